// A game-screen frame composited through the 3D interface on GL, offscreen at
// 1024 x 768: 1,000 picture renderables spread over the scene, interface and
// top layers, beside SDL2's own GL renderer making the same blits on the same
// driver. Counters: interface_ms, interface_over_sdl (goal: at most 0.5) and
// budget_share (our frame over 16 ms).
#include <orvex/popcap_game/Renderables.h>
#include <orvex/popcap_game/gui/BaseGameScreen.h>

#include <BestTime.h>
#include <InterfaceFrame.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <boost/make_shared.hpp>

#include <array>
#include <filesystem>
#include <memory>

namespace {

using orvex::popcap_game::ImageRenderable;
using orvex::popcap_game::gui::RenderLayerControl;

constexpr int W = 1024, H = 768, count = 1000, size = 64;

orvex::math::Point2<int> place(int i) { return {(i * 37) % (W - size), (i * 53) % (H - size)}; }

// The scratch folder of the device's logs.
const std::filesystem::path& logs() {
    static const auto* folder = &d3d9kit::Scratch::for_process("game_screen_3d");
    return folder->path();
}

// Everything made once; the interface and SDL's renderer each own a window.
struct Frame : benchkit::InterfaceAndSdl {
    std::shared_ptr<Sexy::MemoryImage> picture = std::make_shared<Sexy::MemoryImage>(size, size);
    std::array<RenderLayerControl, 3> layers;
    SDL_Texture* sdl_picture = nullptr;

    Frame() : InterfaceAndSdl(W, H, logs()) {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                picture->GetBits()[y * size + x] = (static_cast<std::uint32_t>((x + y) * 2) << 24) | 0x00C08040u;
        picture->BitsChanged();
        for (int i = 0; i < count; ++i) {
            auto renderable = boost::make_shared<ImageRenderable>(picture, i % 7);
            renderable->set_position(place(i));
            layers[static_cast<std::size_t>(i % 3)].add_renderable(renderable, 0);
        }
        sdl_picture = sdl_texture(*picture);
    }

    ~Frame() {
        if (sdl_picture) SDL_DestroyTexture(sdl_picture);
    }

    bool ok() const { return InterfaceAndSdl::ok() && sdl_picture; }

    void through_interface() {
        app.mFramesSinceFlush = 1;
        Sexy::Image* target = iface->screen_image();
        target->begin_draw();
        {
            Sexy::Graphics g(target);
            g.SetColor(Sexy::Color(0, 0, 0));
            g.FillRect(0, 0, W, H);
            for (RenderLayerControl& layer : layers) {
                layer.update(0.01f);
                layer.on_draw(&g);
            }
        }
        iface->redraw();
        glFinish();
    }

    void by_sdl() {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0xFF);
        SDL_RenderClear(renderer);
        for (int i = 0; i < count; ++i) {
            const orvex::math::Point2<int> at = place(i);
            const SDL_Rect to{at.x, at.y, size, size};
            SDL_RenderCopy(renderer, sdl_picture, nullptr, &to);
        }
        SDL_RenderPresent(renderer);
        glFinish();
    }
};

void BM_GameScreenFrameThroughThe3dInterface(benchmark::State& state) {
    Frame* frame = benchkit::interface_frame<Frame>(state);
    if (!frame) return;
    const double mine = benchkit::best_seconds([&] { frame->through_interface(); });
    state.counters["interface_ms"] = mine * 1000;
    state.counters["interface_over_sdl"] = mine / benchkit::best_seconds([&] { frame->by_sdl(); });
    state.counters["budget_share"] = mine / 0.016;
}
BENCHMARK(BM_GameScreenFrameThroughThe3dInterface)->Unit(benchmark::kMillisecond);

} // namespace
