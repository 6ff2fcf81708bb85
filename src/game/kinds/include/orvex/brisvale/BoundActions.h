// An action list kept in step with the "actions" property of one property
// node: read when bound and again whenever the designer edits the value.
#pragma once

#include "orvex/brisvale/EnumActions.h"

#include <memory>
#include <string>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

struct BoundActions {
    BoundActions() = default;
    // A copy holds the list but follows no node (the updater points at the
    // original's list).
    BoundActions(const BoundActions& other) : actions(other.actions) {}
    BoundActions& operator=(const BoundActions& other) {
        holder.reset();
        actions = other.actions;
        return *this;
    }
    ~BoundActions();

    // Holds the node of the manager and reads its "actions" (default empty)
    // into actions, with the node's name as prefix and reader_manager_id as
    // the manager of the action nodes.
    void bind(const std::string& node, const std::string& manager_id, const std::string& reader_manager_id);
    void bind(const std::string& node, const std::string& manager_id) { bind(node, manager_id, manager_id); }
    // Stops following the node; the list stays.
    void release();

    std::shared_ptr<popcap::PopCapPropertyHolder> holder;
    ActionVector actions;
};

} // namespace orvex::brisvale
