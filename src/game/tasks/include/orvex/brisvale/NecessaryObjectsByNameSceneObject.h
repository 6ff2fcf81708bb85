// The find-by-name task of one scene: which items by name the panel lists,
// the order in which queued and random items come in, the take of a clicked
// listed item (hidden, a sound, its picture flying into its panel slot) and
// the end of the task.
#pragma once

#include "orvex/brisvale/TakeableSceneObject.h"

#include <orvex/popcap_game/Renderables.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

class ItemsByNameGroupManagerSceneObject;
class KeyHolderSceneObject;
class NecessaryObjectsByNameControl;
class PacketRenderables;
class TakeObjectRenderable;

class NecessaryObjectsByNameSceneObject : public popcap_game::logic::BaseSceneObject {
public:
    using ItemList = std::list<ItemByNameSceneObjectPtr>;
    using TaskList = std::vector<ItemByNameSceneObjectPtr>;
    // A stored context: its task list and its queue.
    using StoredContext = std::pair<TaskList, ItemList>;

    // "item_by_name" decides whether the panel starts attached.
    NecessaryObjectsByNameSceneObject();
    ~NecessaryObjectsByNameSceneObject() override;

    // Version 1: the lists, the flights, the size, the context, the stored
    // contexts and the panel's detached flag. Version 0 ends after the size.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    void on_update(float seconds) override;
    void on_game_attached() override;
    void on_game_detached() override;

    // Hook for derived managers: the entry about to leave the task list.
    virtual void on_task_item_removed(const ItemByNameSceneObjectPtr& item);
    virtual boost::shared_ptr<NecessaryObjectsByNameControl> create_control();
    // The flight of an item's picture into the arrival box at the point.
    virtual boost::shared_ptr<TakeObjectRenderable> create_take_renderable(const ItemByNameSceneObjectPtr& item,
                                                                           math::Point2<int> point,
                                                                           math::Dimensions2<int> box);
    virtual void on_control_created() {}

    // The panel's entries; std::out_of_range "invalid vector<T> subscript"
    // at or past the end.
    std::size_t task_count() const { return task_list_.size(); }
    const ItemByNameSceneObjectPtr& task_item(std::size_t index) const;
    const TaskList& task_list() const { return task_list_; }
    // The entry that is the object, else the first multi-piece entry that
    // holds it as a piece; empty when none.
    ItemByNameSceneObjectPtr find_task_item(const popcap_game::logic::BaseSceneObject* item) const;
    // While takes are in flight or taken items wait to leave the list.
    bool is_busy() const { return !take_flights_.empty() || !taken_items_.empty(); }

    // Whether the task still has items: with a group manager, an item by
    // name of a group not complete; without one, any item by name.
    bool has_items_left() const;
    // Starts the take of an item shown in the panel slot of that index.
    void take_item(const ItemByNameSceneObjectPtr& item, unsigned slot);

    const ItemList& pending_items() const { return pending_items_; }
    const ItemList& taken_items() const { return taken_items_; }
    const std::string& task_context() const { return task_context_; }
    const std::map<std::string, StoredContext>& stored_contexts() const { return stored_contexts_; }
    const std::map<ItemByNameSceneObjectPtr, bool>& take_flights() const { return take_flights_; }
    unsigned list_size() const { return list_size_; }
    int default_list_size() const { return default_list_size_; }
    bool list_size_follows_default() const { return list_size_follows_default_; }
    bool control_detached() const { return control_detached_; }
    const boost::shared_ptr<NecessaryObjectsByNameControl>& control() const { return control_; }

private:
    void on_action(const popcap_game::logic::BaseAction& action);
    void on_custom_action(const popcap_game::NamedProperties& action);
    void recreate_control();
    void invalidate_control();
    bool is_task_candidate(const ItemByNameSceneObject& item, const KeyHolderSceneObject* marks,
                           const ItemsByNameGroupManagerSceneObject* groups) const;
    bool is_listed(const ItemByNameSceneObject* item) const;
    void on_take_flight_finished(const ItemByNameSceneObjectPtr& item);
    void on_slot_effect_finished(const ItemByNameSceneObjectPtr& item);
    void finish_flight(const ItemByNameSceneObjectPtr& item);
    void finish_take(const ItemByNameSceneObjectPtr& item);
    void dispatch(const popcap_game::logic::BaseAction& action);

    TaskList task_list_;
    ItemList pending_items_;
    ItemList taken_items_;
    std::string task_context_;
    std::map<std::string, StoredContext> stored_contexts_;
    std::map<ItemByNameSceneObjectPtr, bool> take_flights_;
    bool just_loaded_ = false;
    boost::shared_ptr<NecessaryObjectsByNameControl> control_;
    bool control_detached_ = true;
    std::int32_t default_list_size_ = 4;
    std::uint32_t list_size_ = 4;
    bool list_size_follows_default_ = true;
    std::shared_ptr<popcap::PopCapPropertyHolder> params_holder_;
    popcap_game::logic::PacketActionRegistratorPtr registrator_;
    boost::shared_ptr<PacketRenderables> take_renderables_;
};

using NecessaryObjectsByNameSceneObjectPtr = boost::shared_ptr<NecessaryObjectsByNameSceneObject>;

} // namespace orvex::brisvale
