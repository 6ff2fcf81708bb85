// The toolkit's hot paths: dispatching mouse moves over a full screen,
// reading skin positions, and a frame of that screen over its background.
#include "orvex/popcap/BasicScreen.h"
#include "orvex/popcap/ScreenSystem.h"
#include "orvex/popcap/Skin.h"
#include "orvex/popcap/utils.h"

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/WidgetManager.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

using namespace orvex::popcap;

// A control whose answer to the event filter is fixed at construction, so a scene knows exactly
// how many of its controls want events. It counts the events that reach process_event and answers
// false to each.
class Cell : public Control {
public:
    explicit Cell(bool interested) : interested_(interested) {}
    EventFilterResult filter_event(const events::Event&) override { return interested_; }
    EventProcessResult process_event(const events::Event&) override {
        ++seen;
        return false;
    }
    int seen = 0;

private:
    bool interested_;
};

// A screen of 500 controls in rows of 25, 200 of them interested in events,
// over a full-screen background.
struct Scene {
    // Declared before the system, which keeps its address, and therefore destroyed after it.
    Sexy::WidgetManager manager;
    ScreenSystem system{&manager, nullptr};
    std::shared_ptr<BasicScreen> screen = std::make_shared<BasicScreen>("");
    // The scene owns the cells, while the screen's root control is given plain pointers to them.
    std::vector<std::unique_ptr<Cell>> cells;

    Scene() {
        // Content, manager, root control and background share one size, so the background covers
        // the whole screen.
        set_content_dimensions(1024, 768);
        manager.mWidth = 1024;
        manager.mHeight = 768;
        manager.mFrameTimeMs = 16;
        ScreenControl* root = screen->control();
        root->resize({1024, 768});
        auto background = std::make_shared<Sexy::MemoryImage>(1024, 768);
        background->Fill(0xFF336699u);
        root->set_background_image(background);
        for (int i = 0; i < 500; ++i) {
            // Two of each five cells are interested: 500 x 2 / 5 = 200.
            cells.push_back(std::make_unique<Cell>(i % 5 < 2));
            Cell* c = cells.back().get();
            root->add_child(c);
            // Steps of 40 and 38 leave gaps of 4 pixels between cells. The last one, i = 499,
            // starts at (960, 722) and ends at (996, 756), still on the screen.
            c->move({(i % 25) * 40, (i / 25) * 38});
            c->resize({36, 34});
        }
        system.push(screen);
        // The first update after the push runs here, outside the timed loops.
        system.calculate();
    }
    ~Scene() {
        // The cells leave their parent before the vector frees them; otherwise the root control
        // would be left with dangling pointers.
        for (auto& c : cells) c->remove_from_parent();
        system.clear();
    }
};

void BM_DispatchMouseMoves(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        // x runs from 0 to 999 while y advances by 7 and wraps at 768 (i = 109 gives 763, i = 110
        // gives 2), so the path crosses cells as well as the gaps between them.
        for (int i = 0; i < 1000; ++i) scene.manager.MouseMove(i % 1024, (i * 7) % 768);
    }
    state.counters["moves/s"] = benchmark::Counter(1000.0 * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DispatchMouseMoves)->Unit(benchmark::kMillisecond);

// Owns a skin built from a one-node document in a scratch folder, for as long as the benchmark
// runs.
struct SkinFixture {
    std::string folder;
    SkinFixture() {
        // mkdtemp writes the final name into this buffer, so it has to be a modifiable array.
        char pattern[] = "/tmp/popcap_bench_XXXXXX";
        folder = ::mkdtemp(pattern);
        // The temporary stream is closed at the end of this statement, so the document is complete
        // before create_skin is called.
        std::ofstream(folder + "/skin.xml") << "<root><a position=\"12; 34\"/></root>";
        set_skin_document_path(folder + "/skin.xml");
        create_skin(nullptr);
    }
    ~SkinFixture() {
        destroy_skin();
        std::filesystem::remove_all(folder);
    }
};

// One iteration makes 10000 lookups, as many as the plain map benchmark, so their times compare
// directly.
void BM_SkinPosition(benchmark::State& state) {
    SkinFixture fixture;
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i) benchmark::DoNotOptimize(skin()->position("root/a"));
}
BENCHMARK(BM_SkinPosition)->Unit(benchmark::kMillisecond);

// The peer: the same key looked up in a plain map.
void BM_PlainMapLookup(benchmark::State& state) {
    std::map<std::string, std::wstring> map{{"root/a/@position", L"12; 34"}, {"root/b/@position", L"1; 2"}};
    // The key is joined inside the loop, so the peer also pays for building a string; it does not
    // parse the value it finds.
    const std::string node = "root/a";
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i) benchmark::DoNotOptimize(map.find(node + "/@position"));
}
BENCHMARK(BM_PlainMapLookup)->Unit(benchmark::kMillisecond);

// One frame of the screen: update and draw into a 1024 x 768 image; the
// budget is 16 ms.
void BM_Frame(benchmark::State& state) {
    Scene scene;
    Sexy::MemoryImage target(1024, 768);
    for (auto _ : state) {
        scene.manager.UpdateFrame();
        Sexy::Graphics g(&target);
        scene.manager.DrawWidgetsTo(&g);
    }
    // The rate is iterations x 0.016 / seconds, and inverting it gives the frame time as a share
    // of the budget: 4 ms a frame shows as 0.25.
    state.counters["budget_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.016,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

// The background's draw_image beside memcpy of the same bytes (goal: at
// least half memcpy's speed); "vs_memcpy" is memcpy's time over draw_image's.
void BM_BackgroundDrawImage(benchmark::State& state) {
    Sexy::MemoryImage background(1024, 768);
    background.Fill(0xFF336699u);
    Sexy::MemoryImage target(1024, 768);
    target.Clear();
    std::vector<std::uint32_t> copy(1024 * 768);
    Sexy::Graphics g(&target);
    double draw_seconds = 0, copy_seconds = 0;
    for (auto _ : state) {
        // The framework's own time covers both halves of the loop, so each half is timed
        // separately here.
        const auto t0 = std::chrono::steady_clock::now();
        draw_image(&background, &g, 0, 0);
        const auto t1 = std::chrono::steady_clock::now();
        std::memcpy(copy.data(), background.GetBits(), copy.size() * 4);
        benchmark::ClobberMemory();
        const auto t2 = std::chrono::steady_clock::now();
        draw_seconds += std::chrono::duration<double>(t1 - t0).count();
        copy_seconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // A draw of 0.2 ms beside a copy of 0.1 ms gives 0.5, just at the goal. The test for zero
    // avoids a division by zero.
    state.counters["vs_memcpy"] = draw_seconds > 0 ? copy_seconds / draw_seconds : 0;
    // The product is formed in 64 bits: 683 iterations of 3145728 bytes already exceed a 32-bit
    // int.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024 * 768 * 4);
}
BENCHMARK(BM_BackgroundDrawImage)->Unit(benchmark::kMillisecond);

} // namespace
