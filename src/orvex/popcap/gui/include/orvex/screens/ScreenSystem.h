// The stack of screens. Pushes and pops are queued and carried out by
// calculate, once per frame, which then brings the screens' started, shown
// and active flags up to date and calculates every shown screen once.
#pragma once

#include <memory>
#include <vector>

namespace orvex::screens {

class ScreenSystem;
class ScreenSystem_Impl_;

class Screen {
public:
    Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    virtual ~Screen();

    virtual void on_start() {}
    virtual void on_stop() {}
    virtual void on_pushed() {}
    virtual void on_popped() {}
    virtual void on_show() {}
    virtual void on_hide() {}
    virtual void on_activate() {}
    virtual void on_deactivate() {}
    virtual void calculate() {}
    virtual void on_unused() {}

    // Queues a pop of this screen on its own system.
    void close();
    ScreenSystem* screen_system() const;
    bool is_in_system() const;
    bool is_shown() const;
    bool is_active() const;
    bool is_popup() const;
    bool is_started() const;
    bool is_top() const;
    void set_release_on_hide(bool release);
    bool release_on_hide() const;

    // Flag changes; the screen system calls them.
    void start();
    void set_shown(bool shown);
    void hide();
    void activate();
    void deactivate();

private:
    friend class ScreenSystem_Impl_;
    friend class ScreenSystem;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

using ScreenPtr = std::shared_ptr<Screen>;

class ScreenSystem {
public:
    ScreenSystem();
    ScreenSystem(const ScreenSystem&) = delete;
    ScreenSystem& operator=(const ScreenSystem&) = delete;
    virtual ~ScreenSystem();

    virtual void on_push_queued(const ScreenPtr& /*screen*/) {}
    virtual void on_push_popup_queued(const ScreenPtr& /*screen*/) {}
    virtual void on_pop_queued() {}
    virtual void on_commands_executed() {}
    virtual void on_screen_pushed(const ScreenPtr& /*screen*/) {}
    virtual void on_screen_pushed_popup(const ScreenPtr& /*screen*/) {}
    // The top screen is about to leave the stack (it is still the top).
    virtual void on_screen_popping() {}
    virtual void after_calculate() {}
    virtual void on_unused() {}
    // While false, queued commands wait.
    virtual bool can_execute_commands() { return true; }
    virtual void on_cleared() {}

    void push(const ScreenPtr& screen);
    void push_popup(const ScreenPtr& screen);
    // A pop of that screen (null: of whatever screen is on top).
    void pop(Screen* screen);
    void pop_top() { pop(nullptr); }
    void pop_all();

    ScreenPtr top() const;
    const std::vector<ScreenPtr>& screens() const;
    bool is_empty() const;
    bool no_commands_pending() const;
    // Whether the queue would replace the top screen that is not a pop-up.
    bool will_change_screen() const;
    std::vector<ScreenPtr> stack_after_commands() const;

    void calculate();
    void suspend();
    void resume();
    bool is_suspended() const;
    // Drops every screen and command without a screen hook.
    void clear();

protected:
    // Clears or sets the suspended flag without touching the top screen.
    void set_suspended_flag(bool suspended);

private:
    friend class Screen;
    std::unique_ptr<ScreenSystem_Impl_> impl_;
};

} // namespace orvex::screens
