// A software fader pass over 1024 x 768: a full-screen widget drawn beneath
// the target into the render target, the render target's blit (beside memcpy
// of the same bytes, goal at least 0.5 x its speed) and the half-black veil
// (an alpha blend, goal at least 0.25 x). "vs_memcpy": memcpy's time over ours.
#include <sexy/BlackWidgetsFaderEffect.h>

#include <BestTime.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/WidgetManager.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int width = 1024, height = 768;

class Picture : public Sexy::Widget {
public:
    // Only the pointer is kept, so the image must outlive the widget.
    explicit Picture(Sexy::MemoryImage* image) : image_(image) {}
    void Draw(Sexy::Graphics* g) override { g->DrawImage(image_, 0, 0); }

private:
    Sexy::MemoryImage* image_;
};

// The member order matters: below takes the address of scene, and members are destroyed in reverse
// order, so the picture outlives the widget that draws it.
struct Pass {
    Sexy::MemoryImage scene{width, height};
    Sexy::MemoryImage screen{width, height};
    Picture below{&scene};
    Sexy::Widget top;
    Sexy::WidgetManager manager;
    std::shared_ptr<Sexy::BlackWidgetsFaderEffect> fader = std::make_shared<Sexy::BlackWidgetsFaderEffect>();
    std::vector<std::uint32_t> copy = std::vector<std::uint32_t>(std::size_t(width) * height);

    Pass() {
        scene.Fill(0xFF336699u);
        manager.mWidth = width;
        manager.mHeight = height;
        below.Resize(0, 0, width, height);
        top.Resize(0, 0, 10, 10);
        manager.AddWidget(&below);
        // The target comes second to lie above the picture, and at 10 x 10 it adds little drawing
        // of its own to the measured pass.
        manager.AddWidget(&top);
        manager.SetFaderTarget(&top, fader);
    }
    ~Pass() {
        manager.RemoveWidget(&below);
        manager.RemoveWidget(&top);
    }
    void draw() {
        Sexy::Graphics g(&screen);
        manager.DrawWidgetsTo(&g);
    }
    void memcpy_frame() {
        // One frame of 4-byte pixels: 1024 * 768 * 4 = 3145728 bytes.
        std::memcpy(copy.data(), scene.GetBits(), copy.size() * 4);
        // Nothing reads the copy, so without this barrier the compiler could drop the memcpy and
        // the comparison would be meaningless.
        benchmark::ClobberMemory();
    }
};

void BM_FaderPass(benchmark::State& state) {
    Pass pass;
    for (auto _ : state) pass.draw();
    // Measured after the timed loop, so these extra runs do not enter the reported time. If memcpy
    // takes 1 ms and a pass 4 ms, the counter shows 0.25.
    state.counters["vs_memcpy"] =
        benchkit::best_seconds([&] { pass.memcpy_frame(); }) / benchkit::best_seconds([&] { pass.draw(); });
}
BENCHMARK(BM_FaderPass)->Unit(benchmark::kMillisecond);

void BM_FaderRenderTargetBlit(benchmark::State& state) {
    Pass pass;
    // The render target exists only after a pass has drawn a widget beneath, so one pass runs
    // before the pointer is fetched.
    pass.draw();
    Sexy::MemoryImage* target = pass.fader->render_target();
    Sexy::Graphics g(&pass.screen);
    const auto blit = [&] { g.DrawImage(target, 0, 0); };
    for (auto _ : state) blit();
    state.counters["vs_memcpy"] = benchkit::best_seconds([&] { pass.memcpy_frame(); }) / benchkit::best_seconds(blit);
    // The cast comes first, so the whole product is computed in 64 bits; at 3145728 bytes a frame,
    // an int would overflow after 682 iterations.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * width * height * 4);
}
BENCHMARK(BM_FaderRenderTargetBlit)->Unit(benchmark::kMillisecond);

void BM_FaderVeil(benchmark::State& state) {
    Pass pass;
    Sexy::Graphics g(&pass.screen);
    // The alpha is read from the fader, so the fill blends with the same strength as the effect's
    // own setting.
    g.SetColor(Sexy::Color(0, 0, 0, pass.fader->alpha()));
    const auto veil = [&] { g.FillRect(0, 0, width, height); };
    for (auto _ : state) veil();
    state.counters["vs_memcpy"] = benchkit::best_seconds([&] { pass.memcpy_frame(); }) / benchkit::best_seconds(veil);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * width * height * 4);
}
BENCHMARK(BM_FaderVeil)->Unit(benchmark::kMillisecond);

} // namespace
