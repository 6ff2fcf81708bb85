// The lantern and hint pictures against their peers: the ultra-violet
// recomputation of a 256 x 256 ray over a 1024 x 768 picture per cursor
// move beside memcpy of the ray's bytes; and a frame of ten hint markers
// over a lit darkness, in software beside SDL2's surface blits and through
// the 3D interface on GL beside SDL2's own renderer (x_peer: the peer's
// time over ours; frame_ms against the 16 ms frame).
#include <benchmark/benchmark.h>

#include "../../benchkit/BestTime.h"
#include "../hints/GlDrawing.h"
#include "LanternSupport.h"

#include "orvex/brisvale/HintRenderables.h"
#include "orvex/brisvale/LanternRenderables.h"

#include <orvex/popcap_game/logic/Objects.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <SDL.h>
#include <boost/make_shared.hpp>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

namespace bv = orvex::brisvale;
namespace logic = orvex::popcap_game::logic;
using renderables_test::Cursor;
using renderables_test::solid;

// A ray clear in its middle, opaque at its edges.
std::shared_ptr<Sexy::MemoryImage> ray(int side) {
    auto image = std::make_shared<Sexy::MemoryImage>(side, side);
    // For side 256 the radius is 85, so the ray's whole border is opaque and its clear disc never
    // touches the edge.
    const int r = side / 3;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int dx = x - side / 2, dy = y - side / 2;
            const std::uint32_t a = dx * dx + dy * dy < r * r ? 0x40u : 0xFFu;
            image->GetBits()[y * side + x] = a << 24 | 0xFFFFFFu;
        }
    // The pixels were written directly through GetBits(), so the image has to be told that they
    // changed.
    image->BitsChanged();
    return image;
}

void BM_UltraVioletRecomputationPerCursorMove(benchmark::State& state) {
    auto cursor = boost::make_shared<Cursor>();
    bv::UltraVioletSceneObjectRenderable writing(solid(1024, 768, 0xC8FF00FFu), 0);
    writing.set_ray_image(ray(256));
    writing.set_cursor_source(cursor);
    // The picture, ray, cursor source and switch are all set before timing, so move() measures
    // only the work that follows a cursor move.
    writing.set_lantern_on(true);
    int step = 0;
    const auto move = [&] {
        ++step;
        // x alternates between 300 and 500 while y cycles through 300, 400 and 500. Two successive
        // positions never match, so no call can profit from a cursor that stayed where it was.
        cursor->set_position({300 + (step % 2) * 200, 300 + (step % 3) * 100}, false);
        // No time passes: the recomputation has to come from the new cursor position alone.
        writing.update(0.0f);
    };
    // The peer copies 256 x 256 pixels of four bytes, 262144 bytes, the size of one ray.
    std::vector<std::uint32_t> from(256 * 256, 0xC8FF00FFu), to(256 * 256);
    const auto peer = [&] {
        std::memcpy(to.data(), from.data(), to.size() * sizeof(std::uint32_t));
        // Keeps the compiler from dropping a copy whose result nobody reads.
        benchmark::DoNotOptimize(to.data());
    };
    for (auto _ : state) move();
    // Checked after the loop because the picture becomes lit only through a move. A ray that
    // missed would make the timing meaningless.
    if (!writing.is_lit()) state.SkipWithError("the ray missed the picture");
    const double mine = benchkit::best_seconds(move), theirs = benchkit::best_seconds(peer);
    // Above 1 means ours is faster: a peer of 20 us against a move of 10 us gives 2.
    state.counters["x_peer"] = theirs / mine;
    state.counters["move_us"] = mine * 1e6;
}
BENCHMARK(BM_UltraVioletRecomputationPerCursorMove)->Unit(benchmark::kMicrosecond);

// Ten markers of 20 sparkles (64 x 64 at a quarter) over a lit 1024 x 1024
// darkness.
struct Frame {
    // The frame has to keep the cursor alive, since the darkness turns whole once its source is
    // gone. The night picture must be declared before the darkness, which is built from it.
    boost::shared_ptr<Cursor> cursor = boost::make_shared<Cursor>();
    std::shared_ptr<Sexy::MemoryImage> sparkle = solid(64, 64, 0xFFFFE080u);
    std::shared_ptr<Sexy::MemoryImage> night = solid(1024, 1024, 0xF0000010u);
    std::shared_ptr<Sexy::MemoryImage> beam = ray(256);
    bv::DarknessSceneObjectRenderable darkness{night, 0};
    std::vector<std::unique_ptr<bv::HintRenderable>> markers;
    Frame() {
        darkness.set_ray(beam, 1.0f);
        darkness.set_cursor_source(cursor);
        darkness.set_lantern_on(true);
        cursor->set_position({500, 380}, false);
        for (int i = 0; i < 10; ++i) {
            auto marker = std::make_unique<bv::HintRenderable>();
            marker->set_image(sparkle);
            marker->set_infinite(true);
            // The markers run diagonally from (150, 200) to (870, 560), so their centres are all
            // on the 1024 x 768 screen.
            marker->set_position({150 + 80 * i, 200 + 40 * i});
            // The markers are advanced once, here. Drawing does not update them, so every timed
            // frame shows the same picture and peer_blits() can read a matching angle and radius.
            marker->update(3.0f);
            markers.push_back(std::move(marker));
        }
    }
    // The darkness goes first so that the markers blend over it; the peer keeps the same order.
    void draw(Sexy::Graphics& g) {
        darkness.draw(g);
        for (const auto& marker : markers) marker->draw(g);
    }
    // The same blits' rectangles: the darkness, then each sparkle copy.
    template <class Blit>
    void peer_blits(Blit blit) const {
        // The index -1 stands for the darkness; sparkle copies count from 0. The callers choose
        // their source picture by that sign.
        blit(-1, SDL_Rect{0, 0, 1024, 1024});
        for (const auto& marker : markers)
            for (unsigned i = 0; i < marker->count(); ++i) {
                // The copies are spread evenly: 20 of them are 18 degrees apart. The step is
                // turned into radians before the marker's own angle is added.
                const double a = (360.0 / marker->count() * i) / 180.0 * 3.1415927 + marker->angle();
                // A 64 pixel sparkle at a quarter is 16 wide, so 8 less moves from its centre to
                // its left edge. Adding 0.5 before the cast rounds to the nearest pixel for
                // positions that are not negative.
                const int x = int(marker->position().x - 8 + std::cos(a) * marker->radius() + 0.5);
                const int y = int(marker->position().y - 8 + std::sin(a) * marker->radius() + 0.5);
                blit(int(i), SDL_Rect{x, y, 16, 16});
            }
    }
};

// Runs the frame, then reports the best times of ours and the peer's.
void time_frame(benchmark::State& state, const std::function<void()>& mine, const std::function<void()>& peer) {
    // The library's loop must run for the benchmark to report at all. The ratio comes from
    // separate best times, taken the same way for both sides.
    for (auto _ : state) mine();
    const double ours = benchkit::best_seconds(mine), theirs = benchkit::best_seconds(peer);
    state.counters["x_peer"] = theirs / ours;
    state.counters["frame_ms"] = ours * 1e3;
}

void BM_TenMarkersOverALitDarknessInSoftware(benchmark::State& state) {
    Frame frame;
    Sexy::MemoryImage screen(1024, 768);
    const auto mine = [&] {
        // The Graphics is made anew for each frame, so its set-up is part of our time.
        Sexy::Graphics g(&screen);
        frame.draw(g);
    };
    // Surfaces live in plain memory and need no video subsystem, hence no flags.
    SDL_Init(0);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ARGB8888);
    auto surface_of = [](Sexy::MemoryImage& image) {
        // SDL uses the image's own pixels here and does not copy them. The frame must outlive
        // these surfaces, and freeing a surface leaves the pixels alone.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(image.GetBits(), image.GetWidth(), image.GetHeight(), 32,
                                                            image.GetWidth() * 4, SDL_PIXELFORMAT_ARGB8888);
        // Set explicitly so that SDL blends by alpha, as a translucent night and sparkles on top
        // of it require.
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
        return s;
    };
    SDL_Surface* night = surface_of(*frame.night);
    SDL_Surface* sparkle = surface_of(*frame.sparkle);
    const auto peer = [&] {
        // The rectangle is taken by value because SDL writes the clipped result back into it.
        frame.peer_blits([&](int which, SDL_Rect to) {
            if (which < 0)
                SDL_BlitSurface(night, nullptr, target, &to);
            else
                SDL_BlitScaled(sparkle, nullptr, target, &to);
        });
    };
    time_frame(state, mine, peer);
    SDL_FreeSurface(sparkle);
    SDL_FreeSurface(night);
    SDL_FreeSurface(target);
    SDL_Quit();
}
BENCHMARK(BM_TenMarkersOverALitDarknessInSoftware)->Unit(benchmark::kMillisecond);

void BM_TenMarkersOverALitDarknessOnGl(benchmark::State& state) {
    gl_drawing::Device device(1024, 768);
    if (!device.ok()) {
        state.SkipWithError("no GL device");
        return;
    }
    Frame frame;
    // The drawing comes back as pixels, so our time includes the read back from GL. The peer
    // therefore reads its target back too.
    const auto mine = [&] { benchmark::DoNotOptimize(device.draw(1024, 768, [&](Sexy::Graphics& g) { frame.draw(g); })); };
    // SDL2's renderer on its own hidden window, into a target texture read back the same way.
    SDL_Window* window = SDL_CreateWindow("peer", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE) : nullptr;
    // Without a peer renderer there is no ratio to give, but our frame is still run and reported,
    // with frame_ms and no x_peer.
    if (!renderer) {
        if (window) SDL_DestroyWindow(window);
        for (auto _ : state) mine();
        state.counters["frame_ms"] = benchkit::best_seconds(mine) * 1e3;
        return;
    }
    const auto texture_of = [&](Sexy::MemoryImage& image) {
        // Textures are filled once, before timing, so the peer's frames contain no uploads of
        // these pictures.
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                           image.GetWidth(), image.GetHeight());
        SDL_UpdateTexture(t, nullptr, image.GetBits(), image.GetWidth() * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return t;
    };
    SDL_Texture* night = texture_of(*frame.night);
    SDL_Texture* sparkle = texture_of(*frame.sparkle);
    SDL_Texture* target =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1024, 768);
    std::vector<std::uint32_t> back(1024 * 768);
    const auto peer = [&] {
        // Target and clearing belong to each frame, so blending always starts from transparent
        // pixels and not from the previous result.
        SDL_SetRenderTarget(renderer, target);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderClear(renderer);
        frame.peer_blits([&](int which, SDL_Rect to) { SDL_RenderCopy(renderer, which < 0 ? night : sparkle, nullptr, &to); });
        // Reading back makes SDL finish its queued drawing; otherwise the peer's time could cover
        // little more than the queuing.
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, back.data(), 1024 * 4);
    };
    time_frame(state, mine, peer);
    // Textures belong to their renderer and the renderer to its window, so they are released in
    // that order.
    SDL_DestroyTexture(target);
    SDL_DestroyTexture(sparkle);
    SDL_DestroyTexture(night);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}
BENCHMARK(BM_TenMarkersOverALitDarknessOnGl)->Unit(benchmark::kMillisecond);

} // namespace


