/*
 * Counts the scopes open across the process in one mutex-guarded number, and lets a thread ask
 * whether it is zero or wait, up to a time limit, until it is.
 */
#include "orvex/popcap_game/logic/LoadingGate.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace orvex::popcap_game::logic {

namespace {

struct Gate {
    std::mutex lock;
    std::condition_variable idle;
    int open = 0;
};

Gate& gate() {
    static Gate value;
    return value;
}

} // namespace

LoadingGate::Scope::Scope() { enter(); }

LoadingGate::Scope::~Scope() { leave(); }

void LoadingGate::enter() {
    Gate& g = gate();
    std::lock_guard guard(g.lock);
    ++g.open;
}

void LoadingGate::leave() {
    Gate& g = gate();
    {
        std::lock_guard guard(g.lock);
        --g.open;
    }
    // Sent after the lock is released, so a woken waiter does not block on it; waiters recheck the
    // count.
    g.idle.notify_all();
}

bool LoadingGate::busy() {
    Gate& g = gate();
    std::lock_guard guard(g.lock);
    return g.open != 0;
}

bool LoadingGate::wait_idle_for(int milliseconds) {
    Gate& g = gate();
    std::unique_lock guard(g.lock);
    return g.idle.wait_for(guard, std::chrono::milliseconds(milliseconds), [&] { return g.open == 0; });
}

} // namespace orvex::popcap_game::logic
