/*
 * Keeps a stack of screens and changes it through queued commands, so a screen can ask for a push
 * or pop from inside its own hooks. calculate() runs the queue, which ends by starting, showing
 * and activating what is now visible, and then calculates the shown screens. Hooks can queue more,
 * so this repeats until the queue is empty or execution is held back. A pop-up leaves the screen
 * below it shown, whereas a plain push hides it.
 */
#include "orvex/screens/ScreenSystem.h"

#include <m/clock.h>
#include <m/log.h>

#include <algorithm>
#include <set>

namespace orvex::screens {

struct Screen::Impl {
    Screen* owner;
    // Set as soon as a push is queued and cleared when the screen is popped, so close() works even
    // before the push has run.
    ScreenSystem* system = nullptr;
    bool shown = false;
    bool active = false;
    bool popup = false;
    bool started = false;
    bool release_on_hide = false;
};

namespace {

LogChannel& screen_system_channel() {
    static LogChannel channel("ScreenSystem", log_info);
    return channel;
}

} // namespace

class ScreenSystem_Impl_ {
public:
    enum Kind { push, push_popup, pop, pop_all };
    struct Command {
        Kind kind;
        Screen* screen;
        // Keeps a pushed screen alive while it waits in the queue; a pop carries just the raw
        // pointer, which is compared with the top.
        ScreenPtr keep;
    };

    explicit ScreenSystem_Impl_(ScreenSystem* owner) : owner_(owner) {}
    ~ScreenSystem_Impl_() { ORVEX_LOG(screen_system_channel()) << "screens::~ScreenSystem_Impl_" << std::endl; }

    void execute();
    void run(const Command& command);
    void do_push(const ScreenPtr& screen, bool popup);
    void do_pop(Screen* screen);
    void refresh();
    void take_out(const ScreenPtr& screen) {
        stack.erase(std::remove(stack.begin(), stack.end(), screen), stack.end());
    }

    ScreenSystem* owner_;
    std::vector<ScreenPtr> stack;
    std::vector<Command> queue;
    bool suspended = false;
};

Screen::Screen() : impl_(std::make_unique<Impl>()) { impl_->owner = this; }
Screen::~Screen() = default;

void Screen::close() {
    if (impl_->system) impl_->system->pop(this);
}
ScreenSystem* Screen::screen_system() const { return impl_->system; }
bool Screen::is_in_system() const { return impl_->system != nullptr; }
bool Screen::is_shown() const { return impl_->shown; }
bool Screen::is_active() const { return impl_->active; }
bool Screen::is_popup() const { return impl_->popup; }
bool Screen::is_started() const { return impl_->started; }
bool Screen::is_top() const {
    if (!impl_->system) return false;
    const std::vector<ScreenPtr>& stack = impl_->system->screens();
    return !stack.empty() && stack.back().get() == this;
}
bool Screen::release_on_hide() const { return impl_->release_on_hide; }

void Screen::set_release_on_hide(bool release) {
    impl_->release_on_hide = release;
    if (!release && !impl_->shown && impl_->started) {
        impl_->started = false;
        on_stop();
    }
}

void Screen::start() {
    if (impl_->started) return;
    impl_->started = true;
    on_start();
}

void Screen::set_shown(bool shown) {
    if (shown == impl_->shown) return;
    // The flag changes before the hooks run, so a nested call with the same value returns at once;
    // when hiding, on_stop() comes before on_hide().
    impl_->shown = shown;
    if (shown) {
        on_show();
        return;
    }
    if (impl_->started && impl_->release_on_hide) {
        impl_->started = false;
        on_stop();
    }
    on_hide();
}

void Screen::hide() {
    if (impl_->shown) set_shown(false);
}

void Screen::activate() {
    if (impl_->active) return;
    impl_->active = true;
    on_activate();
}

void Screen::deactivate() {
    if (!impl_->active) return;
    impl_->active = false;
    on_deactivate();
}

ScreenSystem::ScreenSystem() : impl_(std::make_unique<ScreenSystem_Impl_>(this)) {}
ScreenSystem::~ScreenSystem() = default;

void ScreenSystem::push(const ScreenPtr& screen) {
    if (!screen) return;
    screen->impl_->system = this;
    on_push_queued(screen);
    impl_->queue.push_back({ScreenSystem_Impl_::push, screen.get(), screen});
}

void ScreenSystem::push_popup(const ScreenPtr& screen) {
    if (!screen) return;
    screen->impl_->system = this;
    on_push_popup_queued(screen);
    impl_->queue.push_back({ScreenSystem_Impl_::push_popup, screen.get(), screen});
}

// Null means whatever screen is on top when the command runs; a named screen is popped only if it
// is on top then.
void ScreenSystem::pop(Screen* screen) {
    on_pop_queued();
    impl_->queue.push_back({ScreenSystem_Impl_::pop, screen, nullptr});
}

void ScreenSystem::pop_all() { impl_->queue.push_back({ScreenSystem_Impl_::pop_all, nullptr, nullptr}); }

ScreenPtr ScreenSystem::top() const { return impl_->stack.empty() ? ScreenPtr() : impl_->stack.back(); }
const std::vector<ScreenPtr>& ScreenSystem::screens() const { return impl_->stack; }
bool ScreenSystem::is_empty() const { return impl_->stack.empty(); }
bool ScreenSystem::no_commands_pending() const { return !impl_ || impl_->queue.empty(); }
bool ScreenSystem::is_suspended() const { return impl_->suspended; }

bool ScreenSystem::will_change_screen() const {
    std::vector<Screen*> copy;
    for (const ScreenPtr& s : impl_->stack) copy.push_back(s.get());
    for (const ScreenSystem_Impl_::Command& c : impl_->queue) {
        switch (c.kind) {
        case ScreenSystem_Impl_::push: return true;
        // Null stands in for a queued pop-up, since its popup flag is not set until do_push()
        // runs; popping it again does not count as a change.
        case ScreenSystem_Impl_::push_popup: copy.push_back(nullptr); break;
        case ScreenSystem_Impl_::pop:
            if (!copy.empty()) {
                if (copy.back() && !copy.back()->is_popup()) return true;
                copy.pop_back();
            }
            break;
        case ScreenSystem_Impl_::pop_all:
            while (!copy.empty()) {
                if (copy.back() && !copy.back()->is_popup()) return true;
                copy.pop_back();
            }
            break;
        }
    }
    return false;
}

std::vector<ScreenPtr> ScreenSystem::stack_after_commands() const {
    std::vector<ScreenPtr> copy = impl_->stack;
    for (const ScreenSystem_Impl_::Command& c : impl_->queue) {
        switch (c.kind) {
        case ScreenSystem_Impl_::push:
        case ScreenSystem_Impl_::push_popup: copy.push_back(c.keep); break;
        case ScreenSystem_Impl_::pop:
            if (!copy.empty()) copy.pop_back();
            break;
        case ScreenSystem_Impl_::pop_all: copy.clear(); break;
        }
    }
    return copy;
}

void ScreenSystem::calculate() {
    ORVEX_PROFILE("screens::ScreenSystem::calculate()");
    if (impl_->suspended) return;
    // Remembers who has been calculated, so a screen runs at most once per call even when new
    // commands make the loop repeat.
    std::set<Screen*> calculated;
    do {
        impl_->execute();
        // The copy keeps the screens alive and the loop valid if calculate() changes the stack.
        const std::vector<ScreenPtr> copy = impl_->stack;
        for (const ScreenPtr& screen : copy) {
            if (screen->is_shown() && calculated.insert(screen.get()).second) screen->calculate();
            // New commands may hide or remove the remaining screens, so they are executed before
            // going on.
            if (!impl_->queue.empty()) break;
        }
        after_calculate();
    } while (!impl_->queue.empty() && can_execute_commands() && !impl_->suspended);
}

void ScreenSystem::suspend() {
    impl_->suspended = true;
    if (ScreenPtr t = top()) t->deactivate();
}

void ScreenSystem::resume() {
    impl_->suspended = false;
    if (ScreenPtr t = top()) t->activate();
}

// Sets the flag alone; unlike in suspend() and resume(), the top screen is not told.
void ScreenSystem::set_suspended_flag(bool suspended) { impl_->suspended = suspended; }

void ScreenSystem::clear() {
    impl_->queue.clear();
    impl_->stack.clear();
    on_cleared();
}

void ScreenSystem_Impl_::execute() {
    if (queue.empty() || !owner_->can_execute_commands()) return;
    while (!queue.empty() && owner_->can_execute_commands()) {
        std::vector<Command> batch;
        // Commands queued by hooks during the batch go into the emptied queue and run in the next
        // round, so the vector being walked does not change.
        batch.swap(queue);
        for (const Command& command : batch) run(command);
        refresh();
    }
    owner_->on_commands_executed();
}

void ScreenSystem_Impl_::run(const Command& command) {
    switch (command.kind) {
    case push: do_push(command.keep, false); break;
    case push_popup: do_push(command.keep, true); break;
    case pop: do_pop(command.screen); break;
    case pop_all:
        while (!stack.empty()) {
            owner_->on_pop_queued();
            do_pop(nullptr);
        }
        break;
    }
}

void ScreenSystem_Impl_::do_push(const ScreenPtr& screen, bool popup) {
    if (popup) {
        if (!stack.empty() && stack.back()) stack.back()->deactivate();
    } else {
        // Hide down to the first screen that is not a pop-up, that one included.
        const std::vector<ScreenPtr> copy = stack;
        // With A, B and a pop-up on the stack, pushing C hides the pop-up and B and stops there; A
        // was already hidden when B was pushed.
        for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
            if (!*it) continue;
            (*it)->deactivate();
            (*it)->hide();
            if (!(*it)->is_popup()) break;
        }
    }
    // A screen pushed again moves to the top instead of appearing twice.
    take_out(screen);
    screen->impl_->system = owner_;
    if (popup) screen->impl_->popup = true;
    stack.push_back(screen);
    if (popup)
        owner_->on_screen_pushed_popup(screen);
    else
        owner_->on_screen_pushed(screen);
    screen->on_pushed();
}

void ScreenSystem_Impl_::do_pop(Screen* screen) {
    if (stack.empty()) return;
    // Ignores a stale request: if close() was queued twice, the second finds the screen no longer
    // on top.
    if (screen && stack.back().get() != screen) return;
    // Holds the screen until the function ends, as erasing its entry may drop the last other
    // reference.
    const ScreenPtr top = stack.back();
    if (top) {
        top->deactivate();
        top->hide();
        top->on_popped();
        top->impl_->system = nullptr;
    }
    owner_->on_screen_popping();
    // The hooks may have changed the stack: take this entry out wherever it is.
    auto it = std::find(stack.rbegin(), stack.rend(), top);
    // base() of a reverse iterator points one past its element, so next() comes first to reach the
    // element itself.
    if (it != stack.rend()) stack.erase(std::next(it).base());
    if (!stack.empty() && !stack.back()) do_pop(nullptr);
}

void ScreenSystem_Impl_::refresh() {
    // With commands pending the stack is about to change, so the visible screens are left for the
    // refresh after the next batch.
    if (!queue.empty() || stack.empty()) return;
    const std::vector<ScreenPtr> copy = stack;
    // The visible range: the top non-pop-up screen and the pop-ups above it.
    std::vector<Screen*> range;
    for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
        if (!*it) continue;
        range.push_back(it->get());
        if (!(*it)->is_popup()) break;
    }
    // Two passes, so each screen in the range is started before the first is shown. A hook that
    // queues a command ends the refresh, as the range may no longer hold.
    for (Screen* s : range) {
        if (!queue.empty()) return;
        s->start();
    }
    for (Screen* s : range) {
        if (!queue.empty()) return;
        s->set_shown(true);
    }
    if (!queue.empty()) return;
    // Read from stack again, since the hooks may have changed it; only the top screen becomes
    // active.
    if (!stack.empty() && stack.back()) stack.back()->activate();
}

} // namespace orvex::screens
