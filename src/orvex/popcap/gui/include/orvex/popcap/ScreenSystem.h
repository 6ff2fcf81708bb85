// The stack of screens: pushes and pops are queued and carried out by the
// next calculate, which then calculates every screen on the stack once.
#pragma once

#include <win/types.h>

#include <deque>
#include <memory>
#include <vector>

namespace orvex::popcap::screens {

class ScreenSystem;

class Screen {
public:
    virtual ~Screen() = default;
    // The screen reached the stack / left it.
    virtual void on_pushed() {}
    virtual void on_popped() {}
    // Once per frame while on the stack.
    virtual void calculate() {}
    // The window was (re-)created.
    virtual void on_window_created() {}

    // True when the screen is the top of its system's stack.
    bool is_top() const;
    ScreenSystem* system() const { return system_; }

private:
    friend class ScreenSystem;
    ScreenSystem* system_ = nullptr;
};

using ScreenPtr = std::shared_ptr<Screen>;

class ScreenSystem {
public:
    ScreenSystem() = default;
    ScreenSystem(const ScreenSystem&) = delete;
    ScreenSystem& operator=(const ScreenSystem&) = delete;
    virtual ~ScreenSystem();

    // Queues a push; the screen learns its system at once.
    void push(const ScreenPtr& screen);
    // Queues a pop of the screen on top (of that screen only, when given).
    void pop(Screen* screen = nullptr);
    // Carries out the queued commands, then calculates every screen once.
    void calculate();
    // Drops the queued commands and the stack (popped screens are told).
    void clear();

    bool empty() const { return stack_.empty(); }
    bool has_queued_commands() const { return !commands_.empty(); }
    const std::vector<ScreenPtr>& stack() const { return stack_; }
    Screen* top() const { return stack_.empty() ? nullptr : stack_.back().get(); }

private:
    struct Command {
        ScreenPtr push;     // null for a pop
        Screen* pop = nullptr;
    };
    std::vector<ScreenPtr> stack_;
    std::deque<Command> commands_;
};

} // namespace orvex::popcap::screens

namespace orvex::popcap {

// The application's screen system, with the window's hooks.
class ScreenSystem : public screens::ScreenSystem {
public:
    // Passes the window's creation to every screen on the stack.
    virtual void on_window_created();
    // Every message of the game window, after the framework handled it.
    virtual void on_window_message(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {}
};

} // namespace orvex::popcap
