// The visual editor with 1,000 holders: one mouse move (the hovered holder
// looked up) and one redraw of the overlay with its labels into a 1024 x 768
// memory image, beside SDL2's software renderer drawing the frame without
// the overlay (a clear of the same size). "x_sdl_frame": the frame's time
// over the overlay's (1 = as fast); both should stay far inside 16 ms.
#include "orvex/popcap/PopCapPropertyHolder.h"
#include "orvex/popcap/PropertyManagerSelecter.h"
#include "orvex/popcap/VisualHoldersOverlay.h"

#include <BestTime.h>
#include <ScratchFolder.h>
#include <appkit/AppKit.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/SysFont.h>
#include <sexy/WidgetManager.h>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orvex::popcap;
namespace math = orvex::math;

void BM_OverlayMouseMoveAndRedraw(benchmark::State& state) {
    const test_kit::ScratchFolder folder("bv_overlay_bench");
    const std::string file = folder / "common.xml";
    std::ofstream(file) << "<root/>";
    appkit::FakeApp app;
    {
        auto selecter = std::make_shared<PropertyManagerSelecter>();
        PropertyManagerSelecter::set_instance(selecter);
        selecter->register_property_manager(common_property_manager_id, file);
        PopCapVisualHoldersManager editor;
        PopCapVisualHoldersManager::set_instance(&editor);
        Sexy::SysFont font("Courier New", 8);
        PopCapVisualHoldersManager::set_font_source([&font] { return &font; });
        std::vector<std::unique_ptr<RectanglePropertyHolder>> holders;
        for (int i = 0; i < 1000; ++i)
            holders.push_back(std::make_unique<RectanglePropertyHolder>(
                "root/scene/object" + std::to_string(i), math::Point2<int>{(i * 37) % 960, (i * 53) % 700},
                math::Dimensions2<int>{40 + i % 30, 30 + i % 20}, true));
        editor.show();
        Sexy::MemoryImage target(1024, 768);
        Sexy::Graphics g(&target);
        int step = 0;
        const auto ours = [&] {
            ++step;
            app.mWidgetManager->MouseMove((step * 13) % 1024, (step * 7) % 768);
            editor.impl().Draw(&g);
        };

        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
        const auto frame = [&] {
            SDL_SetRenderDrawColor(renderer, 0x20, 0x30, 0x40, 0xFF);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
        };

        for (auto _ : state) ours();
        // The best single call would be a move over no holder, without labels:
        // time whole rounds of moves and take the mean of a round.
        constexpr int round = 64;
        const auto moves = [&] {
            for (int i = 0; i < round; ++i) ours();
        };
        const double overlay = benchkit::best_seconds(moves, 3, 500) / round;
        const double sdl = benchkit::best_seconds(frame, 3, 500);
        state.counters["x_sdl_frame"] = sdl / overlay;
        state.counters["overlay_ms"] = overlay * 1000.0;
        state.counters["sdl_frame_ms"] = sdl * 1000.0;
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        editor.hide();
        holders.clear();
        PopCapVisualHoldersManager::set_font_source({});
        PopCapVisualHoldersManager::set_instance(nullptr);
        PropertyManagerSelecter::set_instance(nullptr);
    }
}
BENCHMARK(BM_OverlayMouseMoveAndRedraw)->Unit(benchmark::kMicrosecond);

} // namespace
