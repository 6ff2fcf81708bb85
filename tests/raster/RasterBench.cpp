// Raster copy and constant-alpha blend of a 1024 x 768 Rgba8888 picture
// beside memcpy of the same bytes. Counters ours_over_memcpy: goals at most 2
// for the copy and 4 for the blend.
#include "m/g/raster/image.h"
#include "m/g/raster/op.h"
#include "raster_test_util.h"

#include <BestTime.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace orvex::g;

constexpr int W = 1024, H = 768;

template <class MakeOp>
void compare(benchmark::State& state, MakeOp make_op) {
    auto source = raster_test::make(W, H, kind_rgba8888, 0x80402010u);
    auto target = raster_test::make(W, H, kind_rgba8888, 0xFF102030u);
    auto ours = [&] {
        raster_test::blit_whole(*target, *source, make_op);
        benchmark::DoNotOptimize(target->bits()[0]);
    };
    const std::size_t bytes = std::size_t(W) * H * 4;
    std::vector<std::uint8_t> from(bytes, 0x5A), to(bytes);
    auto peer = [&] {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to[0]);
    };
    for (auto _ : state) ours();
    state.counters["ours_over_memcpy"] = benchkit::best_seconds(ours) / benchkit::best_seconds(peer);
}

void BM_Copy1024x768(benchmark::State& state) {
    compare(state, [](ImageContext& ctx) { return ctx.new_assign(); });
}
BENCHMARK(BM_Copy1024x768)->Unit(benchmark::kMicrosecond);

void BM_ConstantAlphaBlend1024x768(benchmark::State& state) {
    compare(state, [](ImageContext& ctx) { return ctx.new_alpha_k(128); });
}
BENCHMARK(BM_ConstantAlphaBlend1024x768)->Unit(benchmark::kMicrosecond);

} // namespace
