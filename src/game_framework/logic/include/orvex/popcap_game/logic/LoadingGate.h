// Marks the time a background thread loads a scene while the game is
// paused, so that main-thread events that would reach the game (focus and
// window events of the application) can wait until it is done.
#pragma once

namespace orvex::popcap_game::logic {

class LoadingGate {
public:
    // Held by the loading thread for the whole load.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // The same without a scope object: a thread started by the caller
    // leaves what the caller entered.
    static void enter();
    static void leave();
    static bool busy();
    // Waits at most the milliseconds for no scope to be open; true when none is.
    static bool wait_idle_for(int milliseconds);
};

} // namespace orvex::popcap_game::logic
