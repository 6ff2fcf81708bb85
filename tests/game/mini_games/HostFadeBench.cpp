// A board's fade: the 800 x 600 board drawn into its snapshot once
// (snapshot_us), then each frame the fader of that snapshot advanced and
// drawn into an 800 x 600 target, opaque and at half alpha, beside a memcpy
// of the same bytes (x_peer: the memcpy's time over the frame's; goals 0.5
// opaque and 0.25 at half alpha; frame_us well inside 16 ms).
#include <benchmark/benchmark.h>

#include "../../benchkit/BestTime.h"

#include "orvex/brisvale/MiniGameSceneHost.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <orvex/popcap/Control.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <cstring>
#include <vector>

namespace {

namespace bv = orvex::brisvale;

// A board that fills itself and draws a few panels, as a puzzle's background would.
class Board : public orvex::popcap::Control {
public:
    void on_draw(Sexy::Graphics* g) override {
        if (!g) return;
        g->SetColor(Sexy::Color(40, 60, 90, 255));
        g->FillRect(0, 0, 800, 600);
        g->SetColor(Sexy::Color(200, 180, 120, 255));
        for (int i = 0; i < 6; ++i) g->FillRect(40 + i * 120, 100, 100, 400);
    }
};

void fade_frame(benchmark::State& state, float alpha) {
    Board board;
    board.resize({800, 600});
    Sexy::MemoryImage target(800, 600);
    boost::shared_ptr<bv::AlphaFaderImageRenderable> fader;
    auto snapshot = [&] {
        board.set_visible(true);
        fader = bv::make_board_snapshot(board, alpha, alpha, 1e9f, {});
    };
    snapshot();
    auto frame = [&] {
        fader->update(0.02f);
        Sexy::Graphics g(&target);
        fader->draw(g);
    };
    std::vector<std::uint32_t> from(800 * 600, 0xFF102030u), to(800 * 600);
    auto copy = [&] {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(to.data());
    };
    for (auto _ : state) frame();
    const double mine = benchkit::best_seconds(frame);
    const double peer = benchkit::best_seconds(copy);
    state.counters["x_peer"] = peer / mine;
    state.counters["frame_us"] = mine * 1e6;
    state.counters["snapshot_us"] = benchkit::best_seconds(snapshot) * 1e6;
}

void BM_OpaqueBoardFadeFrameBesideMemcpy(benchmark::State& state) { fade_frame(state, 1.0f); }
void BM_HalfAlphaBoardFadeFrameBesideMemcpy(benchmark::State& state) { fade_frame(state, 0.5f); }
BENCHMARK(BM_OpaqueBoardFadeFrameBesideMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HalfAlphaBoardFadeFrameBesideMemcpy)->Unit(benchmark::kMicrosecond);

} // namespace
