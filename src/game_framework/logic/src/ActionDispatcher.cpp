#include "orvex/popcap_game/logic/ActionDispatcher.h"

#include <m/clock.h>

namespace orvex::popcap_game::logic {

namespace {

// Counts a running dispatch; the outermost one sweeps when it ends, also
// when a handler throws.
class DepthGuard {
public:
    DepthGuard(int& depth, bool& needs_sweep, void (*sweep)(void*), void* owner)
        : depth_(depth), needs_sweep_(needs_sweep), sweep_(sweep), owner_(owner) {
        ++depth_;
    }
    ~DepthGuard() {
        if (--depth_ == 0 && needs_sweep_)
            sweep_(owner_);
    }

private:
    int& depth_;
    bool& needs_sweep_;
    void (*sweep_)(void*);
    void* owner_;
};

} // namespace

ActionDispatcher::~ActionDispatcher() = default;

std::int32_t ActionDispatcher::subscribe(ActionId id, const ActionHandler& handler) {
    HandlerList& list = handlers_[id];
    list.push_back(Entry{handler, true});
    const std::int32_t number = next_subscription_++;
    subscriptions_.emplace(number, Subscription{id, &list, std::prev(list.end())});
    return number;
}

void ActionDispatcher::unsubscribe(std::int32_t subscription) {
    auto found = subscriptions_.find(subscription);
    if (found == subscriptions_.end())
        return;
    const Subscription record = found->second;
    subscriptions_.erase(found);
    if (dispatch_depth_ > 0) {
        // A walk may stand on this entry (or the handler may be running):
        // mark it and erase it when the outermost dispatch ends.
        record.position->live = false;
        needs_sweep_ = true;
        return;
    }
    record.list->erase(record.position);
    if (record.list->empty())
        handlers_.erase(record.id);
}

void ActionDispatcher::dispatch(const BaseAction& action) {
    ProfileScope scope("ActionDispatcher::dispatch");
    auto found = handlers_.find(action.id);
    if (found == handlers_.end())
        return;
    DepthGuard guard(dispatch_depth_, needs_sweep_,
                     [](void* self) { static_cast<ActionDispatcher*>(self)->sweep(); }, this);
    HandlerList& list = found->second;
    // Nothing is erased while a dispatch runs, so the iterator stays valid;
    // handlers appended meanwhile are reached because end() is read each step.
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->live)
            it->handler(action);
    }
}

std::size_t ActionDispatcher::handler_count(ActionId id) const {
    auto found = handlers_.find(id);
    if (found == handlers_.end())
        return 0;
    std::size_t count = 0;
    for (const Entry& e : found->second)
        count += e.live ? 1 : 0;
    return count;
}

void ActionDispatcher::sweep() {
    needs_sweep_ = false;
    for (auto it = handlers_.begin(); it != handlers_.end();) {
        it->second.remove_if([](const Entry& e) { return !e.live; });
        if (it->second.empty())
            it = handlers_.erase(it);
        else
            ++it;
    }
}

void PacketActionRegistrator::register_action(ActionId id, const ActionHandler& handler) {
    subscriptions_.push_back(dispatcher_->subscribe(id, handler));
}

void PacketActionRegistrator::unregister_all() {
    while (!subscriptions_.empty()) {
        const std::int32_t number = subscriptions_.back();
        subscriptions_.pop_back();
        if (dispatcher_)
            dispatcher_->unsubscribe(number);
    }
}

} // namespace orvex::popcap_game::logic
