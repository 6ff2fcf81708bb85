// A game-screen frame: 1,000 picture renderables spread over the scene,
// interface and top layers, drawn in software into a 1024 x 768 image, beside
// SDL2's software renderer blending the same pictures at the same places
// ("vs_sdl" is SDL's time over ours; "budget_share" our frame over 16 ms).
#include <orvex/popcap_game/Renderables.h>
#include <orvex/popcap_game/gui/BaseGameScreen.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include "SdlPeer.h"

#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include <array>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using orvex::popcap_game::ImageRenderable;
using orvex::popcap_game::gui::RenderLayerControl;

// Times the same 1,000 blends twice per iteration, first through the render layers and then
// through SDL, and reports the ratio of the summed times. Pictures, layers and the SDL peer are
// made before the loop, so only clearing, updating and drawing are measured. Both sides take their
// positions from the same function, which keeps the covered areas equal.
constexpr int count = 1000;

// The remainders keep the whole 64 x 64 picture inside the image. For i = 26, 962 % 960 = 2 and
// 1378 % 704 = 674.
orvex::math::Point2<int> place(int i) { return {(i * 37) % (1024 - 64), (i * 53) % (768 - 64)}; }

void BM_GameScreenFrame(benchmark::State& state) {
    auto picture = std::make_shared<Sexy::MemoryImage>(64, 64);
    // Alpha runs from 0 in the first pixel to (63 + 63) * 2 = 252 in the last, so no pixel is
    // fully opaque.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            picture->GetBits()[y * 64 + x] = (static_cast<std::uint32_t>((x + y) * 2) << 24) | 0x00C08040u;
    std::array<RenderLayerControl, 3> layers;
    for (int i = 0; i < count; ++i) {
        auto renderable = boost::make_shared<ImageRenderable>(picture, i % 7);
        renderable->set_position(place(i));
        // Deals the pictures out in turn: 334 to the first layer and 333 to each of the others.
        layers[static_cast<std::size_t>(i % 3)].add_renderable(renderable, 0);
    }
    Sexy::MemoryImage target(1024, 768);

    SdlPeer sdl(*picture, SDL_BLENDMODE_BLEND);

    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        target.Fill(0xFF000000u);
        {
            // The inner block destroys the Graphics before t1 is read, so its whole lifetime
            // counts as our time.
            Sexy::Graphics g(&target);
            for (RenderLayerControl& layer : layers) {
                layer.update(0.01f);
                layer.on_draw(&g);
            }
        }
        const auto t1 = std::chrono::steady_clock::now();
        if (sdl.begin()) {
            for (int i = 0; i < count; ++i) {
                const orvex::math::Point2<int> at = place(i);
                const SDL_Rect to{at.x, at.y, 64, 64};
                SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, &to);
            }
            SDL_RenderPresent(sdl.renderer);
        }
        const auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        theirs += std::chrono::duration<double>(t2 - t1).count();
    }
    const double frames = static_cast<double>(state.iterations());
    // Without a texture there is nothing to compare with, and the counter is 0 instead of a
    // meaningless ratio.
    state.counters["vs_sdl"] = ours > 0 && sdl.texture ? theirs / ours : 0;
    // The mean frame time over 16 ms: a mean of 8 ms gives 0.5.
    state.counters["budget_share"] = frames > 0 ? ours / frames / 0.016 : 0;
}
BENCHMARK(BM_GameScreenFrame)->Unit(benchmark::kMillisecond);

} // namespace
