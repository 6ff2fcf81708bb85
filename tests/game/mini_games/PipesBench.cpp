// The pipes model's chain test. On a 4 x 4 board beside the exhaustive
// path search it replaces (x_peer: the exhaustive search's time over ours);
// on an open 20 x 20 board with 5 chains, where the exhaustive search does
// not end in reasonable time, beside Boost Graph's breadth-first search over
// the same connections (x_peer likewise).
#include <benchmark/benchmark.h>

#include "../../benchkit/BestTime.h"
#include "PipesReference.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/breadth_first_search.hpp>

namespace {

namespace bv = orvex::brisvale;
using Point = orvex::math::Point2<int>;

// Every side open with code 1; chains from the left edge to the far corner,
// whose last one cannot be reached (its end cell is walled in).
bv::PipesBoard open_board(std::uint32_t side) {
    bv::PipesBoard board;
    board.resize(side, side);
    for (std::uint32_t x = 0; x < side; ++x)
        for (std::uint32_t y = 0; y < side; ++y)
            for (std::uint8_t d = 0; d < 4; ++d)
                board.cell(x, y).set_side(bv::PipeDirection(d), 1);
    const int last = int(side) - 1;
    for (std::uint8_t d = 0; d < 4; ++d)
        board.cell(std::uint32_t(last), std::uint32_t(last)).set_side(bv::PipeDirection(d), 2);
    for (int i = 0; i < 4; ++i)
        board.add_chain({i, {0, i % int(side)}, {last, last - 1}});
    board.add_chain({4, {0, 0}, {last, last}});
    return board;
}

bool graph_all_chains(const bv::PipesBoard& board) {
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;
    const int w = int(board.width()), h = int(board.height());
    Graph graph(std::size_t(w * h));
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            if (board.are_connected({x, y}, {x + 1, y})) boost::add_edge(std::size_t(y * w + x), std::size_t(y * w + x + 1), graph);
            if (board.are_connected({x, y}, {x, y + 1})) boost::add_edge(std::size_t(y * w + x), std::size_t((y + 1) * w + x), graph);
        }
    for (const auto& chain : board.chains()) {
        std::vector<boost::default_color_type> colours(boost::num_vertices(graph));
        const auto colour_map = boost::make_iterator_property_map(colours.begin(), boost::get(boost::vertex_index, graph));
        boost::breadth_first_search(graph, std::size_t(chain.start.y * w + chain.start.x), boost::visitor(boost::default_bfs_visitor()).color_map(colour_map));
        if (colours[std::size_t(chain.end.y * w + chain.end.x)] == boost::white_color) return false;
    }
    return true;
}

void run(benchmark::State& state, const bv::PipesBoard& board, const std::function<bool()>& peer) {
    for (auto _ : state) benchmark::DoNotOptimize(board.all_chains_connected());
    if (board.all_chains_connected() != peer()) state.SkipWithError("the peer disagrees");
    const double mine = benchkit::best_seconds([&] { benchmark::DoNotOptimize(board.all_chains_connected()); });
    const double theirs = benchkit::best_seconds([&] { benchmark::DoNotOptimize(peer()); });
    state.counters["x_peer"] = theirs / mine;
    state.counters["ours_us"] = mine * 1e6;
}

void BM_AllChainsOpen4x4BesideExhaustiveSearch(benchmark::State& state) {
    const auto board = open_board(4);
    run(state, board, [&] { return pipes_reference::exhaustive_all_chains(board); });
}
BENCHMARK(BM_AllChainsOpen4x4BesideExhaustiveSearch)->Unit(benchmark::kMicrosecond);

void BM_AllChainsOpen20x20BesideBoostGraph(benchmark::State& state) {
    const auto board = open_board(20);
    run(state, board, [&] { return graph_all_chains(board); });
}
BENCHMARK(BM_AllChainsOpen20x20BesideBoostGraph)->Unit(benchmark::kMicrosecond);

} // namespace
