// The contour task of one scene: the panel shows silhouettes of the listed
// contour items, items come in from the queue and by the random refill once
// their contour group is enabled, and a taken item fades out where it lies.
#pragma once

#include "orvex/brisvale/TakeableSceneObject.h"

#include <orvex/popcap_game/logic/Objects.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

class NecessaryObjectsByContourControl;
class PacketRenderables;

class NecessaryObjectsByContourSceneObject : public popcap_game::logic::BaseSceneObject {
public:
    using ItemList = std::list<ItemByContourSceneObjectPtr>;
    using TaskList = std::vector<ItemByContourSceneObjectPtr>;
    using StoredContext = std::pair<TaskList, ItemList>;

    // "item_by_contour" decides whether the panel starts attached.
    NecessaryObjectsByContourSceneObject();
    ~NecessaryObjectsByContourSceneObject() override;

    // Version 1 adds the current queue after the detached flag; version 0
    // records (without it) still read.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    void on_update(float seconds) override;
    void on_game_attached() override;
    void on_game_detached() override;

    virtual boost::shared_ptr<NecessaryObjectsByContourControl> create_control();

    std::size_t task_count() const { return task_list_.size(); }
    // std::out_of_range "invalid vector<T> subscript" at or past the end.
    const ItemByContourSceneObjectPtr& task_item(std::size_t index) const;
    const TaskList& task_list() const { return task_list_; }
    // The entry that is the object; empty when none.
    ItemByContourSceneObjectPtr find_task_item(const popcap_game::logic::BaseSceneObject* item) const;
    // Alias of the task list for callers that search it with find_by_pointer.
    const TaskList& items() const { return task_list_; }

    const ItemList& pending_items() const { return pending_items_; }
    const ItemList& taken_items() const { return taken_items_; }
    const std::set<std::string>& enabled_contour_groups() const { return enabled_contour_groups_; }
    const std::string& task_context() const { return task_context_; }
    const std::map<std::string, StoredContext>& stored_contexts() const { return stored_contexts_; }
    const std::map<ItemByContourSceneObjectPtr, bool>& take_flights() const { return take_flights_; }
    unsigned list_size() const { return list_size_; }
    bool control_detached() const { return control_detached_; }
    const boost::shared_ptr<NecessaryObjectsByContourControl>& control() const { return control_; }

private:
    void on_action(const popcap_game::logic::BaseAction& action);
    void on_custom_action(const popcap_game::NamedProperties& action);
    void on_click(const ItemByContourSceneObjectPtr& item);
    void invalidate_control();
    bool is_listed(const ItemByContourSceneObject* item) const;
    void on_fade_finished(const ItemByContourSceneObjectPtr& item);
    void finish_take(const ItemByContourSceneObjectPtr& item);
    void dispatch(const popcap_game::logic::BaseAction& action);

    TaskList task_list_;
    ItemList pending_items_;
    std::set<std::string> enabled_contour_groups_;
    ItemList taken_items_;
    std::string task_context_;
    std::map<std::string, StoredContext> stored_contexts_;
    std::map<ItemByContourSceneObjectPtr, bool> take_flights_;
    bool just_loaded_ = false;
    std::int32_t default_list_size_ = 4;
    std::uint32_t list_size_ = 4;
    bool list_size_follows_default_ = true;
    boost::shared_ptr<NecessaryObjectsByContourControl> control_;
    bool control_detached_ = true;
    std::shared_ptr<popcap::PopCapPropertyHolder> params_holder_;
    popcap_game::logic::PacketActionRegistratorPtr registrator_;
    boost::shared_ptr<PacketRenderables> take_renderables_;
};

using NecessaryObjectsByContourSceneObjectPtr = boost::shared_ptr<NecessaryObjectsByContourSceneObject>;

// The entry of the list that is that very item; null when none.
const ItemByContourSceneObjectPtr* find_by_pointer(const NecessaryObjectsByContourSceneObject::TaskList& items,
                                                   const popcap_game::logic::BaseSceneObject* item);

} // namespace orvex::brisvale
