// Threads of the program: each one started here gets a spare signal stack of
// its own, so that a fault from a stack overflow on it still reaches the
// fatal-signal handler and leaves the crash dump.
#pragma once

#include <functional>
#include <thread>
#include <utility>

namespace orvex {

// Gives the calling thread a spare signal stack for as long as it runs (once
// per thread; later calls do nothing). False when it has none: the mapping or
// sigaltstack failed, or a sanitizer keeps the fatal signals.
bool use_signal_stack();

// A std::thread that runs f(args...) with a spare signal stack of its own.
template <class F, class... Args>
std::thread start_thread(F&& f, Args&&... args) {
    return std::thread([f = std::forward<F>(f), ... args = std::forward<Args>(args)]() mutable {
        use_signal_stack();
        std::invoke(std::move(f), std::move(args)...);
    });
}

} // namespace orvex
