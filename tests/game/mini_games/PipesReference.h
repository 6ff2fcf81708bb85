// The exhaustive depth-first path search over the cells of the current path,
// the reference the pipes model's search is checked and timed against.
#pragma once

#include "orvex/brisvale/PipesBoard.h"

#include <functional>
#include <set>
#include <vector>

namespace pipes_reference {

using Point = orvex::math::Point2<int>;

inline bool exhaustive_path(const orvex::brisvale::PipesBoard& board, Point start, Point end) {
    auto less = [](Point a, Point b) { return a.y != b.y ? a.y < b.y : a.x < b.x; };
    std::set<Point, decltype(less)> path(less);
    std::function<bool(Point)> step = [&](Point p) {
        path.insert(p);
        std::vector<Point> next;
        for (Point n : {Point{p.x - 1, p.y}, Point{p.x + 1, p.y}, Point{p.x, p.y - 1}, Point{p.x, p.y + 1}})
            if (board.are_connected(p, n))
                next.push_back(n);
        for (Point n : next)
            if (n == end)
                return true;
        for (Point n : next)
            if (!path.count(n) && step(n))
                return true;
        path.erase(p);
        return false;
    };
    return step(start);
}

inline bool exhaustive_all_chains(const orvex::brisvale::PipesBoard& board) {
    for (const auto& chain : board.chains())
        if (!exhaustive_path(board, chain.start, chain.end))
            return false;
    return true;
}

} // namespace pipes_reference
