// a3d drawing and loading beside peers doing the same work:
// - 100 instances of one keyed animation (20 objects, 2,000 triangles),
//   updated and drawn per frame into a 1024 x 768 MemoryImage, all at one
//   time and at 100 different times, beside SDL2's software renderer
//   drawing the same triangles (SDL_RenderGeometry); counters: frame_ms,
//   frames_per_16ms and sdl_ratio (our time over SDL's);
// - loading a 1 MB animation beside copying its bytes (memcpy_ratio).
#include "A3dTestSupport.h"

#include <BestTime.h>

#include <sexy/Graphics.h>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

namespace {

using namespace a3dtest;

constexpr int width = 1024, height = 768, instances = 100, objects = 20, cells = 50; // 2 triangles a cell

// 20 objects of 100 triangles, each a 10 x 5 grid of 1.2-pixel cells over a
// 32 x 32 texture, moving back and forth over 2 s.
a3d::AnimationPtr keyed_animation(const std::shared_ptr<Sexy::MemoryImage>& texture) {
    auto a = std::make_shared<a3d::Animation>();
    for (int o = 0; o < objects; ++o) {
        auto object = std::make_shared<a3d::Object>();
        object->kind = a3d::Object::static_mesh;
        object->material.diffuse = Sexy::Color(255, 255, 255, 255);
        object->material.diffuse_map.texture = texture;
        for (int row = 0; row <= 5; ++row)
            for (int column = 0; column <= 10; ++column)
                object->mesh.vertices.push_back({column * 1.2f, -row * 1.2f, static_cast<float>(o), column / 10.0f,
                                                 row / 5.0f, 0xFFFFFFFF});
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 10; ++column) {
                const auto i = static_cast<std::uint16_t>(row * 11 + column);
                object->mesh.indices.insert(object->mesh.indices.end(),
                                            {i, static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 11),
                                             static_cast<std::uint16_t>(i + 12), static_cast<std::uint16_t>(i + 11),
                                             static_cast<std::uint16_t>(i + 1)});
            }
        move_keys(*object, {{0, static_cast<float>(o % 5) * 14, static_cast<float>(o / 5) * 8},
                            {2, static_cast<float>(o % 5) * 14 + 20, static_cast<float>(o / 5) * 8}});
        object->transformation.set_loop_mode(2);
        a->objects.push_back(object);
    }
    return a;
}

struct Stage {
    std::shared_ptr<Sexy::MemoryImage> texture = std::make_shared<Sexy::MemoryImage>(32, 32);
    a3d::AnimationPtr animation;
    std::vector<std::unique_ptr<a3d::AnimationRender>> renders;
    Sexy::MemoryImage screen{width, height};
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* sdl_texture = nullptr;

    Stage() {
        for (int i = 0; i < 32 * 32; ++i)
            texture->GetBits()[i] = 0xC0000000u | static_cast<std::uint32_t>(i * 0x010305);
        texture->BitsChanged();
        animation = keyed_animation(texture);
        for (int i = 0; i < instances; ++i) {
            auto render = std::make_unique<a3d::AnimationRender>();
            render->set_animation(animation);
            render->set_position({static_cast<float>((i % 10) * 100), static_cast<float>((i / 10) * 75)});
            renders.push_back(std::move(render));
        }
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormatFrom(texture->GetBits(), 32, 32, 32, 32 * 4,
                                                                 SDL_PIXELFORMAT_ARGB8888);
        sdl_texture = SDL_CreateTextureFromSurface(renderer, pixels);
        SDL_SetTextureBlendMode(sdl_texture, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(pixels);
    }
    ~Stage() {
        SDL_DestroyTexture(sdl_texture);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }

    void ours(bool distinct_times) {
        for (int i = 0; i < instances; ++i) {
            if (distinct_times)
                renders[static_cast<std::size_t>(i)]->set_time(0.02f * static_cast<float>(i));
            renders[static_cast<std::size_t>(i)]->update(0.016f);
        }
        Sexy::Graphics g(&screen);
        for (const auto& render : renders)
            render->render(g);
    }
    // The same triangles for SDL, taken from the chunks at each instance's time.
    std::vector<std::vector<SDL_Vertex>> peer_geometry() {
        std::vector<std::vector<SDL_Vertex>> all;
        for (const auto& render : renders) {
            std::vector<SDL_Vertex> vertices;
            for (const auto& chunk : animation->get_render_chunks(render->time()))
                for (const Sexy::TriVertex& v : chunk.vertices)
                    vertices.push_back({{v.x + render->position().x, v.y + render->position().y},
                                        {255, 255, 255, 255},
                                        {v.u, v.v}});
            all.push_back(std::move(vertices));
        }
        return all;
    }
    void peer(const std::vector<std::vector<SDL_Vertex>>& geometry) {
        for (const auto& vertices : geometry)
            SDL_RenderGeometry(renderer, sdl_texture, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
        SDL_RenderFlush(renderer);
    }
};

void draw_frames(benchmark::State& state, bool distinct_times) {
    Stage stage;
    for (auto _ : state)
        stage.ours(distinct_times);
    const double ours = benchkit::best_seconds([&] { stage.ours(distinct_times); });
    const auto geometry = stage.peer_geometry();
    const double sdl = benchkit::best_seconds([&] { stage.peer(geometry); });
    state.counters["frame_ms"] = ours * 1000;
    state.counters["frames_per_16ms"] = 0.016 / ours;
    state.counters["sdl_ratio"] = ours / sdl;
    state.counters["triangles"] = static_cast<double>(instances * objects * cells * 2);
}

void BM_DrawAtOneTime(benchmark::State& state) { draw_frames(state, false); }
void BM_DrawAtHundredTimes(benchmark::State& state) { draw_frames(state, true); }
BENCHMARK(BM_DrawAtOneTime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawAtHundredTimes)->Unit(benchmark::kMillisecond);

void BM_LoadOneMegabyte(benchmark::State& state) {
    Scratch scratch;
    a3d::Animation big;
    // About 1 MB: 18 objects of 2,000 vertices and 6,000 indices.
    for (int o = 0; o < 18; ++o) {
        auto object = std::make_shared<a3d::Object>();
        object->kind = a3d::Object::static_mesh;
        object->material.diffuse_map.texture_name = "tex";
        for (int v = 0; v < 2000; ++v)
            object->mesh.vertices.push_back({float(v), float(v % 7), 0, 0.5f, 0.5f, 0xFFFFFFFF});
        for (int i = 0; i < 6000; ++i)
            object->mesh.indices.push_back(static_cast<std::uint16_t>(i % 2000));
        move_keys(*object, {{0, 0, 0}, {1, 10, 0}});
        big.objects.push_back(object);
    }
    const std::string bytes = orvex::a3d_tools::animation_bytes(big);
    write_file("big.a3d", bytes);
    FakeLoader loader;
    auto load = [&] { benchmark::DoNotOptimize(a3d::load_animation_with_loader("big.a3d", 2, loader)); };
    for (auto _ : state)
        load();
    std::string copy(bytes.size(), '\0');
    const double ours = benchkit::best_seconds(load);
    const double peer = benchkit::best_seconds([&] {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
    });
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.counters["load_ms"] = ours * 1000;
    state.counters["memcpy_ratio"] = ours / peer;
}
BENCHMARK(BM_LoadOneMegabyte)->Unit(benchmark::kMillisecond);

} // namespace
