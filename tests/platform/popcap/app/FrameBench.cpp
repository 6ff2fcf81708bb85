// One frame with 500 widgets: pump, update, 100 hit-tested mouse moves and
// the software-screen draw (offscreen video driver); and the software
// screen's present beside SDL2's renderer showing the same picture from a
// streaming texture (x_peer: SDL2's time over ours).

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "BestTime.h"

#include <cstdlib>
#include <vector>

#include "appkit/AppKit.h"
#include "sexy/Graphics.h"
#include "sexy/MemoryImage.h"
#include "sexy/WidgetManager.h"

namespace {

// The widget the frame benchmark fills the screen with. It counts its updates and takes its colour
// from the count, so a frame's update feeds the draw that follows.
struct Box : Sexy::Widget {
    void Update() override {
        Sexy::Widget::Update();
        ++ticks;
    }
    void Draw(Sexy::Graphics* g) override {
        // Red runs from 40 to 239 and then wraps: tick 199 gives 239, tick 200 gives 40 again.
        // Consecutive updates therefore never paint the same colour.
        g->SetColor(Sexy::Color(40 + ticks % 200, 80, 120));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    void MouseMove(int, int) override { ++moves; }
    int ticks = 0;
    int moves = 0;
};

void BM_FrameWith500Widgets(benchmark::State& state) {
    // The last argument 0 keeps a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    appkit::FakeApp app;
    app.Init();
    appkit::FlushEvents();
    // Sized once and never grown, since the widget tree holds the addresses of its elements.
    std::vector<Box> boxes(500);
    for (size_t i = 0; i < boxes.size(); ++i) {
        // 25 columns by 20 rows. The last box starts at 964,726 and ends at 1000,760, inside the
        // 1024 by 768 area the mouse positions below are wrapped to.
        int col = int(i % 25), row = int(i / 25);
        boxes[i].Resize(col * 40 + 4, row * 38 + 4, 36, 34);
        // Box 5 goes into box 4, box 10 into box 9. The parent's index is never a multiple of 5,
        // so nesting is one level deep.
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
    // The boxes are destroyed before the application, as they are declared after it, so both the
    // manager's links and those between boxes are cut first.
    app.mWidgetManager->RemoveAllWidgets();
    for (Box& b : boxes) b.RemoveAllWidgets();
}
BENCHMARK(BM_FrameWith500Widgets)->Unit(benchmark::kMillisecond);

// Each present reads one pixel back, so the driver's work is done when the
// call returns.
void BM_PresentSoftwareScreen(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    appkit::FakeApp app;
    app.Init();
    appkit::FlushEvents();
    app.DrawDirtyStuff(); // makes the screen image
    Sexy::MemoryImage* screen = app.GetScreenImage();
    if (!app.HasGL() || !screen) {
        state.SkipWithError("no GL 3.3 core context");
        return;
    }
    const int w = screen->mWidth, h = screen->mHeight;
    uint32_t* bits = screen->GetBits();
    // The product wraps at 32 bits and the shift leaves 24 bits of scattered colour under an
    // opaque alpha.
    for (int i = 0; i < w * h; ++i) bits[i] = 0xFF000000u | (uint32_t(i) * 2654435761u >> 8);
    uint32_t pixel = 0;
    const auto ours = [&] {
        app.PresentSoftwareScreen();
        glReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &pixel);
    };
    SDL_Window* window = SDL_CreateWindow("peer", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h) : nullptr;
    if (!texture) {
        state.SkipWithError("no SDL2 renderer");
        return;
    }
    const SDL_Rect one{0, 0, 1, 1};
    // The pixel is read before the present, because the back buffer's content is not defined after
    // it.
    const auto peer = [&] {
        SDL_UpdateTexture(texture, nullptr, bits, w * 4);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        SDL_RenderPresent(renderer);
    };
    for (auto _ : state) ours();
    const double mine = benchkit::best_seconds(ours), theirs = benchkit::best_seconds(peer);
    // Above 1 means ours is faster: 4 ms for SDL2 against 2 ms gives 2.
    state.counters["x_peer"] = theirs / mine;
    state.counters["present_ms"] = mine * 1e3;
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    // The screen's GL objects go with the application's own context.
    SDL_GL_MakeCurrent(app.GetWindow()->sdl, static_cast<SDL_GLContext>(app.GetWindow()->gl));
}
BENCHMARK(BM_PresentSoftwareScreen)->Unit(benchmark::kMillisecond);

} // namespace
