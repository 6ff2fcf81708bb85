// A star sky frame: 60 star pictures and 40 dot lines of 300 pixels drawn
// into a 1024 x 768 memory image, beside its peer, an alpha blit of a
// 1024 x 768 picture into the same image (x_peer: the blit's time over the
// frame's; frame_us must stay well inside 16 ms).
#include <benchmark/benchmark.h>

#include "../../benchkit/BestTime.h"

#include "orvex/brisvale/StarSkyPictures.h"

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <cmath>

namespace {

namespace bv = orvex::brisvale;
using Point = orvex::math::Point2<int>;

void BM_StarSkyFrameBesideAnAlphaBlit(benchmark::State& state) {
    auto dot = std::make_shared<Sexy::MemoryImage>(3, 3);
    dot->Fill(0x80FFFFFFu);
    auto star_image = std::make_shared<Sexy::MemoryImage>(16, 16);
    star_image->Fill(0xC0FFE080u);
    std::vector<std::shared_ptr<bv::StarSkyStar>> stars;
    orvex::popcap_game::RenderLayers layers;
    for (int i = 0; i < 60; ++i) {
        stars.push_back(std::make_shared<bv::StarSkyStar>(std::to_string(i), Point{40 + (i % 10) * 90, 40 + (i / 10) * 110},
                                                          orvex::math::Dimensions2<int>{16, 16}));
        auto picture = boost::make_shared<orvex::popcap_game::ImageRenderable>(star_image, 0);
        picture->set_position(stars.back()->position());
        layers.add(picture, 5);
    }
    for (int i = 0; i < 40; ++i) {
        // 300 pixels long from each of the first 40 stars.
        const float angle = float(i) * 0.7f;
        const Point c = stars[std::size_t(i)]->centre();
        auto end = std::make_shared<bv::StarSkyStar>(
            "end", Point{c.x + int(std::lround(300 * std::cos(angle))) - 8, c.y + int(std::lround(300 * std::sin(angle))) - 8},
            orvex::math::Dimensions2<int>{16, 16});
        stars.push_back(end);
        auto l = boost::make_shared<bv::StarSkyStarConnectionRenderable>([dot](const std::string&) { return dot; }, "dot",
                                                                         stars[std::size_t(i)], end, 0.0f);
        layers.add(l, 3);
    }
    layers.update(0);
    layers.update(0);
    Sexy::MemoryImage target(1024, 768);
    Sexy::MemoryImage sky(1024, 768);
    sky.Fill(0x80203040u);
    auto frame = [&] {
        Sexy::Graphics g(&target);
        layers.draw(g);
    };
    auto blit = [&] {
        Sexy::Graphics g(&target);
        g.DrawImage(&sky, 0, 0);
    };
    for (auto _ : state) frame();
    const double mine = benchkit::best_seconds(frame);
    const double peer = benchkit::best_seconds(blit);
    state.counters["x_peer"] = peer / mine;
    state.counters["frame_us"] = mine * 1e6;
}
BENCHMARK(BM_StarSkyFrameBesideAnAlphaBlit)->Unit(benchmark::kMicrosecond);

} // namespace
