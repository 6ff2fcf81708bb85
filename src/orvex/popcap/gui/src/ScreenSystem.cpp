#include "orvex/popcap/ScreenSystem.h"

#include <algorithm>

namespace orvex::popcap::screens {

bool Screen::is_top() const { return system_ && system_->top() == this; }

ScreenSystem::~ScreenSystem() { clear(); }

void ScreenSystem::push(const ScreenPtr& screen) {
    if (!screen) return;
    screen->system_ = this;
    commands_.push_back({screen, nullptr});
}

void ScreenSystem::pop(Screen* screen) { commands_.push_back({nullptr, screen}); }

void ScreenSystem::calculate() {
    // Commands queued while carrying these out wait for the next frame.
    std::deque<Command> commands;
    commands.swap(commands_);
    for (Command& command : commands) {
        if (command.push) {
            stack_.push_back(command.push);
            command.push->on_pushed();
        } else if (!stack_.empty() && (!command.pop || command.pop == stack_.back().get())) {
            ScreenPtr screen = stack_.back();
            stack_.pop_back();
            screen->on_popped();
        }
    }
    // A copy: a screen may queue commands while it calculates.
    std::vector<ScreenPtr> screens = stack_;
    for (const ScreenPtr& screen : screens) screen->calculate();
}

void ScreenSystem::clear() {
    commands_.clear();
    while (!stack_.empty()) {
        ScreenPtr screen = stack_.back();
        stack_.pop_back();
        screen->on_popped();
    }
}

} // namespace orvex::popcap::screens

namespace orvex::popcap {

void ScreenSystem::on_window_created() {
    std::vector<screens::ScreenPtr> screens = stack();
    for (const screens::ScreenPtr& screen : screens) screen->on_window_created();
}

} // namespace orvex::popcap
