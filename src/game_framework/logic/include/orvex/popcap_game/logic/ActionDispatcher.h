// Actions and their dispatch: an action is a record that begins with its
// ActionId; handlers subscribed to an id are called at once, in subscription
// order, by ActionDispatcher::dispatch.
#pragma once

#include "orvex/popcap_game/logic/ActionId.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

namespace orvex::popcap_game::logic {

// The record handed to handlers. Each kind of action starts with this and
// appends its payload; handlers compare the id before reading the payload.
struct BaseAction {
    explicit BaseAction(ActionId action_id) : id(action_id) {}
    ActionId id;
};

using ActionHandler = boost::function<void(const BaseAction&)>;

// Per-session map from action id to subscribed handlers.
//
// Dispatch walks the live list of the id: a handler subscribed to the same id
// during the dispatch is called later in it; one unsubscribed before its turn
// is not called. Unsubscribing while any dispatch runs only marks the handler
// (it stays alive, so a handler may unsubscribe itself); marked handlers and
// emptied lists are erased when the outermost dispatch ends.
class ActionDispatcher {
public:
    ActionDispatcher() = default;
    ActionDispatcher(const ActionDispatcher&) = delete;
    ActionDispatcher& operator=(const ActionDispatcher&) = delete;
    ~ActionDispatcher();

    std::int32_t subscribe(ActionId id, const ActionHandler& handler);
    // Unknown numbers are ignored.
    void unsubscribe(std::int32_t subscription);
    // Calls the handlers of the action's id. An empty handler throws
    // boost::bad_function_call, which ends the dispatch.
    void dispatch(const BaseAction& action);

    // Live handlers of an id.
    std::size_t handler_count(ActionId id) const;
    bool has_handlers(ActionId id) const { return handler_count(id) != 0; }
    std::size_t subscription_count() const { return subscriptions_.size(); }

private:
    struct Entry {
        ActionHandler handler;
        bool live = true;
    };
    using HandlerList = std::list<Entry>;
    struct Subscription {
        ActionId id;
        HandlerList* list;
        HandlerList::iterator position;
    };

    void sweep();

    std::int32_t next_subscription_ = 0;
    std::map<ActionId, HandlerList> handlers_;
    std::map<std::int32_t, Subscription> subscriptions_;
    int dispatch_depth_ = 0;
    bool needs_sweep_ = false;
};

// The subscriptions of one object, dropped together (last registered first)
// by unregister_all or the destructor.
class PacketActionRegistrator {
public:
    explicit PacketActionRegistrator(ActionDispatcher* dispatcher) : dispatcher_(dispatcher) {}
    PacketActionRegistrator(const PacketActionRegistrator&) = delete;
    PacketActionRegistrator& operator=(const PacketActionRegistrator&) = delete;
    ~PacketActionRegistrator() { unregister_all(); }

    void register_action(ActionId id, const ActionHandler& handler);
    void unregister_all();

    ActionDispatcher* dispatcher() const { return dispatcher_; }
    const std::vector<std::int32_t>& subscriptions() const { return subscriptions_; }

private:
    ActionDispatcher* dispatcher_;
    std::vector<std::int32_t> subscriptions_;
};

using PacketActionRegistratorPtr = boost::shared_ptr<PacketActionRegistrator>;

} // namespace orvex::popcap_game::logic
