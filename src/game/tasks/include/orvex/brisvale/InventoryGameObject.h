// The inventory: the bar of items the player carries from scene to scene,
// its panel and the pictures flying into it, and the inventory's scenario
// actions.
#pragma once

#include "orvex/brisvale/InventoryItemSceneObject.h"
#include "orvex/brisvale/InventoryItemTaskGameObject.h"
#include "orvex/brisvale/InventorySlotGameObject.h"
#include "orvex/brisvale/TakeableSceneObject.h"
#include "orvex/brisvale/TasksGameObject.h"

#include <orvex/popcap_game/Renderables.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <boost/shared_ptr.hpp>

#include <list>
#include <map>
#include <string>
#include <vector>

namespace orvex::brisvale {

class BVInventoryShowController;
class BaseFlyToInventorySlotRenderable;
class FlyImageRenderable;
class InventoryControl;
class PacketRenderables;

class InventoryGameObject : public popcap_game::logic::BaseGameObject {
public:
    using Slot = std::vector<InventorySlotGameObjectPtr>;
    using FlightPtr = boost::shared_ptr<FlyImageRenderable>;

    // The panel starts detached when "inventory" is not an interface mode.
    InventoryGameObject();
    ~InventoryGameObject() override;

    // Version 3: the slots, the pending, removed and taken lists, the
    // not-takeable marks, the detached flag, the first visible slot and the
    // saved holds. Versions 0 to 2 end earlier.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    void on_update(float seconds) override;
    // Its entries join or leave the game with it.
    void on_added() override;
    void on_removed() override;
    void on_game_attached() override;
    void on_game_detached() override;

    virtual boost::shared_ptr<InventoryControl> create_control();
    virtual boost::shared_ptr<BVInventoryShowController> create_show_controller(InventoryControl* control);
    // "attach_control" with the control, layer 1, priority -1.
    virtual void attach_control(popcap_game::logic::ActionDispatcher* dispatcher, InventoryControl* control);
    // A scene item's flight into the bar; empty gives the standard flight.
    virtual FlightPtr create_take_renderable(const popcap_game::ImagePtr& picture, math::Point2<int> start,
                                             InventoryControl* control, int slot_in_page);
    // The flight of an item a dialog hands over, from the picture of its page's
    // image spot (placement and rectangle on screen) into the slot.
    virtual boost::shared_ptr<BaseFlyToInventorySlotRenderable> create_fly_from_dialog_renderable(
        const popcap_game::ImagePtr& picture, math::Point2<int> placement, math::Rect2 rectangle,
        InventoryControl* control, int slot_in_page);

    int slots_count() const { return static_cast<int>(slots_.size()); }
    // The top entry of the slot; std::out_of_range for a bad index.
    InventorySlotGameObjectPtr slot_item(int index) const;
    int slot_size(int index) const;
    // The first slot whose top entry has that item name; -1 when none.
    int find_item(const std::string& item) const;
    // Any entry of any slot.
    bool has_item(const std::string& item) const;
    // Every entry, slot by slot, each slot from its start.
    std::vector<InventorySlotGameObjectPtr> entries() const;
    // Takes the first entry of that name out of the bar; it leaves the game
    // at the next update. The panel steps back a page when the last one lost
    // its only slot.
    void remove_item(const std::string& item);
    // Into the slot of its slot name, or a new slot at the end; joins the game.
    void place_entry(const InventorySlotGameObjectPtr& entry);
    // Places it, runs its take actions and dispatches "take_inventory_item".
    void add_entry(const InventorySlotGameObjectPtr& entry);
    void move_slot(int from, int to);
    // Drops entries of other scenes (global ones stay); in design mode each
    // is announced first.
    void check_foreign_items(const std::string& scene);

    // No not-takeable mark for the name.
    bool takeable(const std::string& item) const { return !not_takeable_marks_.count(item); }
    const std::map<std::string, std::int32_t>& not_takeable_marks() const { return not_takeable_marks_; }
    const std::map<InventorySlotGameObjectPtr, bool>& pending_entries() const { return pending_entries_; }
    const std::list<InventoryItemSceneObjectPtr>& taken_items() const { return taken_items_; }
    const std::list<float>& hold_timers() const { return hold_timers_; }
    std::uint32_t first_visible_slot() const { return first_visible_slot_; }
    bool control_detached() const { return control_detached_; }
    std::uint32_t saved_show_holds() const { return saved_show_holds_; }

    boost::shared_ptr<InventoryControl> control() const { return control_; }
    boost::shared_ptr<BVInventoryShowController> show_controller() const { return show_controller_; }
    const boost::shared_ptr<PacketRenderables>& renderables() const { return renderables_; }

private:
    void on_action(const popcap_game::logic::BaseAction& action);
    void on_custom_action(const popcap_game::NamedProperties& action);
    void on_item_clicked(const InventoryItemSceneObjectPtr& item);
    // The entry joins the bar; a flight that held the panel open keeps it
    // open a little longer.
    void on_take_flight_finished(const InventorySlotGameObjectPtr& entry, bool held = true);
    void take_from_dialog(const std::string& name);
    // The picture of the "image" spot of the shown dialog page, and its
    // placement and rectangle on screen; false when there is none.
    bool dialog_image(popcap_game::ImagePtr& picture, math::Point2<int>& placement, math::Rect2& rectangle) const;
    // A global entry of a new item of that name, made in the current scene.
    InventorySlotGameObjectPtr make_global_entry(const std::string& name);
    int slot_index_for(const InventorySlotGameObject& entry) const;
    int panel_size() const;
    void show_slot(int index);
    void flush_removed();
    void create_interface();

    std::vector<Slot> slots_;
    std::list<InventorySlotGameObjectPtr> removed_entries_;
    std::list<InventoryItemSceneObjectPtr> taken_items_;
    std::map<std::string, std::int32_t> not_takeable_marks_;
    std::map<InventorySlotGameObjectPtr, bool> pending_entries_;
    boost::shared_ptr<InventoryControl> control_;
    boost::shared_ptr<BVInventoryShowController> show_controller_;
    bool control_detached_ = false;
    // The panel was opened: it comes to the top of its priority at the next update.
    bool raise_pending_ = false;
    std::uint32_t saved_show_holds_ = 0;
    std::uint32_t first_visible_slot_ = 0;
    popcap_game::logic::PacketActionRegistratorPtr subscriptions_;
    boost::shared_ptr<PacketRenderables> renderables_;
    std::list<float> hold_timers_;
};

} // namespace orvex::brisvale
