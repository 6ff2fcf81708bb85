// A menu frame of text buttons: hovering them in turn and drawing them, the
// label pictures' blit beside memcpy of the same bytes, and one relabelling.
#include "orvex/popcap/BasicScreen.h"
#include "orvex/popcap/ScreenSystem.h"
#include "orvex/popcap/Skin.h"
#include "orvex/popcap/StringPushButton.h"
#include "orvex/popcap/utils.h"

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/SysFont.h>
#include <sexy/WidgetManager.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orvex::popcap;

// 40 text buttons in four columns over a screen, labelled in DejaVu Sans 20.
struct Menu {
    Sexy::WidgetManager manager;
    ScreenSystem system{&manager, nullptr};
    std::shared_ptr<BasicScreen> screen = std::make_shared<BasicScreen>("");
    std::shared_ptr<Sexy::SysFont> font = std::make_shared<Sexy::SysFont>("DejaVu Sans", 20);
    std::vector<std::unique_ptr<StringPushButton>> buttons;

    Menu() {
        manager.mWidth = 1024;
        manager.mHeight = 768;
        manager.mFrameTimeMs = 16;
        ScreenControl* root = screen->control();
        root->resize({1024, 768});
        for (int i = 0; i < 40; ++i) {
            buttons.push_back(std::make_unique<StringPushButton>(root));
            StringPushButton& b = *buttons.back();
            b.set_normal_color(Sexy::Color(240, 232, 210));
            b.set_active_color(Sexy::Color(255, 214, 120));
            b.set_label(L"Menu entry " + std::to_wstring(i + 1));
            b.set_font(font);
            b.move({40 + (i % 4) * 250, 40 + (i / 4) * 70});
        }
        system.push(screen);
        system.calculate();
    }
    ~Menu() {
        for (auto& b : buttons) b->remove_from_parent();
        system.clear();
    }
    // The centre of a button on the screen.
    std::pair<int, int> centre(int i) const {
        const StringPushButton& b = *buttons[static_cast<std::size_t>(i % 40)];
        return {b.position().x + b.dimensions().width / 2, b.position().y + b.dimensions().height / 2};
    }
};

// 1,000 moves hovering the buttons in turn, an update and a draw into a
// 1024 x 768 image; "budget_share" is the frame's part of 16 ms.
void BM_MenuFrame(benchmark::State& state) {
    Menu menu;
    Sexy::MemoryImage target(1024, 768);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const auto [x, y] = menu.centre(i / 25);
            menu.manager.MouseMove(x + i % 5, y);
        }
        menu.manager.UpdateFrame();
        Sexy::Graphics g(&target);
        menu.manager.DrawWidgetsTo(&g);
    }
    state.counters["budget_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.016,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond);

// The 40 label pictures blitted (alpha) into a 1024 x 768 image beside
// memcpy of the same bytes; "vs_memcpy" is memcpy's time over the blit's
// (goal: at least 0.25).
void BM_LabelBlit(benchmark::State& state) {
    Menu menu;
    Sexy::MemoryImage target(1024, 768);
    target.Fill(0xFF1C2C48u);
    Sexy::Graphics g(&target);
    std::size_t bytes = 0;
    for (const auto& b : menu.buttons)
        bytes += static_cast<std::size_t>(b->normal_picture()->GetWidth()) * b->normal_picture()->GetHeight() * 4;
    std::vector<std::uint8_t> source(bytes, 0x5A), copy(bytes);
    double blit_seconds = 0, copy_seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (const auto& b : menu.buttons) draw_image(b->normal_picture(), &g, b->position().x, b->position().y);
        const auto t1 = std::chrono::steady_clock::now();
        std::memcpy(copy.data(), source.data(), bytes);
        benchmark::ClobberMemory();
        const auto t2 = std::chrono::steady_clock::now();
        blit_seconds += std::chrono::duration<double>(t1 - t0).count();
        copy_seconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["vs_memcpy"] = blit_seconds > 0 ? copy_seconds / blit_seconds : 0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_LabelBlit)->Unit(benchmark::kMicrosecond);

// One set_label: the four pictures rendered again.
void BM_SetLabel(benchmark::State& state) {
    StringPushButton button(nullptr);
    button.set_font(std::make_shared<Sexy::SysFont>("DejaVu Sans", 20));
    int n = 0;
    for (auto _ : state) button.set_label(n++ % 2 ? L"New game" : L"Continue");
}
BENCHMARK(BM_SetLabel)->Unit(benchmark::kMicrosecond);

} // namespace
