#pragma once

// Timing of a peer beside our own code inside one benchmark: on a shared
// machine the best of several runs of each gives a steadier ratio than two
// separate benchmark means.

#include <algorithm>
#include <chrono>
#include <functional>

namespace benchkit {

// Best time of one call of f, in seconds: at least min_runs calls and as
// many more as fit in budget_ms (at most max_runs).
inline double best_seconds(const std::function<void()>& f, int min_runs = 3, int budget_ms = 300,
                           int max_runs = 2000) {
    using clock = std::chrono::steady_clock;
    f(); // warm caches and lazily made buffers
    double best = 1e30;
    const auto until = clock::now() + std::chrono::milliseconds(budget_ms);
    for (int run = 0; run < max_runs && (run < min_runs || clock::now() < until); ++run) {
        const auto t0 = clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(clock::now() - t0).count());
    }
    return best;
}

// Best time of work over fresh set-ups, in seconds (the set-up is not timed).
template <class Setup, class Work>
double best_seconds_after(Setup setup, Work work, int runs = 5) {
    using clock = std::chrono::steady_clock;
    double best = 1e30;
    for (int run = 0; run < runs; ++run) {
        setup();
        const auto t0 = clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(clock::now() - t0).count());
    }
    return best;
}

} // namespace benchkit
