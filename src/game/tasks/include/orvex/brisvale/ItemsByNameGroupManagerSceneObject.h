// The item-by-name groups of one scene: which groups are enabled, how many
// items each needs and has given, and which have run their completion
// actions (once per game).
#pragma once

#include "orvex/brisvale/TakeableSceneObject.h"

#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <boost/shared_ptr.hpp>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

class ItemsByNameGroupManagerSceneObject : public popcap_game::logic::BaseSceneObject {
public:
    // A group's completion action list, following its node.
    struct ActionsProp {
        ActionList actions;
        std::shared_ptr<popcap::PopCapPropertyHolder> holder;
    };

    ItemsByNameGroupManagerSceneObject();
    ~ItemsByNameGroupManagerSceneObject() override;

    // u32 version 0, the enabled groups, the counts, the completed groups.
    void write(io::OStream& os) const override;
    // Also clears the counted flag: the next update counts again.
    void read(io::IStream& is) override;

    // Counts the groups at the first update after an attach or a read.
    void on_update(float seconds) override;
    // Counts the groups now unless counted since the last attach or read.
    void ensure_counted();
    void on_game_attached() override;
    void on_game_detached() override;

    bool is_group_enabled(const std::string& group) const { return enabled_groups_.count(group) != 0; }
    // With a need and a count: count at least need; with a count only:
    // true; without a count: false.
    bool is_group_complete(const std::string& group) const;
    // 0 for a group not counted.
    int group_need(const std::string& group) const;
    int group_count(const std::string& group) const;

    // The needs of the groups of the items in the scene, their completion
    // lists and, in design mode, the multi-piece checks.
    void recount_groups();

    const std::set<std::string>& enabled_groups() const { return enabled_groups_; }
    const std::map<std::string, int>& group_needs() const { return group_needs_; }
    const std::map<std::string, int>& group_counts() const { return group_counts_; }
    const std::set<std::string>& completed_groups() const { return completed_groups_; }
    bool counted() const { return counted_; }

private:
    void on_action(const popcap_game::logic::BaseAction& action);
    void load_group_actions(const std::string& group);
    void run_group_actions(const std::string& group);
    void check_multi_items();
    int need_objects(const std::string& group) const;

    std::set<std::string> enabled_groups_;
    std::map<std::string, int> group_needs_;
    std::map<std::string, int> group_counts_;
    std::set<std::string> completed_groups_;
    bool counted_ = false;
    std::map<std::string, boost::shared_ptr<ActionsProp>> group_actions_;
    popcap_game::logic::PacketActionRegistratorPtr registrator_;
};

using ItemsByNameGroupManagerSceneObjectPtr = boost::shared_ptr<ItemsByNameGroupManagerSceneObject>;

} // namespace orvex::brisvale
