// One frame with 500 widgets: pump, update, 100 hit-tested mouse moves and
// the software-screen draw (offscreen video driver).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "appkit/AppKit.h"
#include "sexy/Graphics.h"
#include "sexy/WidgetManager.h"

namespace {

struct Box : Sexy::Widget {
    void Update() override {
        Sexy::Widget::Update();
        ++ticks;
    }
    void Draw(Sexy::Graphics* g) override {
        g->SetColor(Sexy::Color(40 + ticks % 200, 80, 120));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    void MouseMove(int, int) override { ++moves; }
    int ticks = 0;
    int moves = 0;
};

void BM_FrameWith500Widgets(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    appkit::FakeApp app;
    app.Init();
    appkit::FlushEvents();
    std::vector<Box> boxes(500);
    for (size_t i = 0; i < boxes.size(); ++i) {
        int col = int(i % 25), row = int(i / 25);
        boxes[i].Resize(col * 40 + 4, row * 38 + 4, 36, 34);
        if (i % 5 == 0 && i > 0) {
            // Some nesting, as controls nest.
            boxes[i].Resize(4, 4, 20, 20);
            boxes[i - 1].AddWidget(&boxes[i]);
        } else {
            app.mWidgetManager->AddWidget(&boxes[i]);
        }
    }
    int frame = 0;
    for (auto _ : state) {
        appkit::PushMouseMotion(app, frame % 1024, frame % 768);
        app.ProcessMessages();
        app.mWidgetManager->mFrameTimeMs = 16;
        app.UpdateFrames();
        for (int m = 0; m < 100; ++m) app.mWidgetManager->MouseMove((m * 37 + frame) % 1024, (m * 53) % 768);
        benchmark::DoNotOptimize(app.DrawDirtyStuff());
        ++frame;
    }
    app.mWidgetManager->RemoveAllWidgets();
    for (Box& b : boxes) b.RemoveAllWidgets();
}
BENCHMARK(BM_FrameWith500Widgets)->Unit(benchmark::kMillisecond);

} // namespace
