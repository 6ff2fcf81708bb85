// A clickable picture that collects its listed items onto a ring of circles:
// clicking a listed item (or a "take_object" action, or the inventory) flies
// its picture onto its place, then the item leaves the scene and its take
// actions run; once every item has arrived the completion actions run and
// the object stops for good. The ring itself is a CirclesControl.
#pragma once

#include "orvex/brisvale/BoundActions.h"
#include "orvex/brisvale/MaterialSceneObject.h"

#include <orvex/popcap_game/ResourcesLoader.h>
#include <orvex/popcap_game/logic/ActionDispatcher.h>

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orvex::brisvale {

class CirclesControl;

class CirclesSceneObject : public MaterialSceneObject {
public:
    // One item's action lists: run on its arrival, and when the player
    // presses its empty place.
    struct ItemData {
        BoundActions on_take;
        BoundActions on_hint;
    };

    using MaterialSceneObject::MaterialSceneObject;
    CirclesSceneObject(const CirclesSceneObject& other);
    ~CirclesSceneObject() override;

    // u32 version 1, the material record, the taken objects by name, the
    // objects still to remove and those in flight, then the enabled,
    // complete and finished flags (version 0 has no finished flag).
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // Removes the arrived objects from the scene; once every item has
    // arrived, runs the completion actions, closes and finishes for good.
    void on_update(float seconds) override;
    // Subscribes, reads the "/circles" set (falling back to the common
    // "root/gui/circles"), creates and attaches the ring, and lands the
    // flights of a loaded game; detaching releases all but the state.
    void on_game_attached() override;
    void on_game_detached() override;
    // The ring loads its look.
    void on_resources_loaded() override;
    // While enabled: opens a closed or closing ring, else closes it.
    void on_lb_down(math::Point2<int> point) override;

    // While enabled: the ring opens unless opening or open, closes unless
    // closed or closing.
    void open();
    void close();
    bool is_open() const;
    bool is_enabled() const { return enabled_; }
    bool is_finished() const { return finished_; }
    bool has_item(const std::string& name) const;
    std::size_t item_count() const { return items_.size(); }
    // std::out_of_range for an index at or past the count.
    const std::string& item_name(std::size_t index) const { return items_.at(index); }
    // The circles set's holder; empty while detached.
    const std::shared_ptr<popcap::PopCapPropertyHolder>& circles_holder() const { return circles_holder_; }
    math::Vector2<int> position_offset() const { return position_offset_; }
    // The object that arrived under the name; empty while none has.
    MaterialSceneObjectPtr find_item(const std::string& name) const;

    // Nothing while disabled, complete or finished. Not instantly the
    // object hides and flies onto the ring (at once without a ring); an
    // arrival records it, runs its take actions and tests completion.
    void take_item(const MaterialSceneObjectPtr& object, bool instantly);
    // The object's picture flies from the screen point onto its place; the
    // flight always ends in an arrival.
    void take_item_from(const MaterialSceneObjectPtr& object, popcap_game::ImagePtr image, math::Point2<int> start);
    void on_item_arrived(const MaterialSceneObjectPtr& object);
    // The item's hint actions, while it has not arrived.
    void show_item_hint(const std::string& name);

    void on_action(const popcap_game::logic::BaseAction& action);
    // The "items" list changed: the item names become its entries, each
    // with its take and hint lists.
    void on_items_changed(const std::string& text);

    const std::shared_ptr<CirclesControl>& control() const { return control_; }
    const std::map<std::string, std::shared_ptr<ItemData>>& item_data() const { return item_data_; }
    const std::set<MaterialSceneObjectPtr>& flying() const { return flying_; }

protected:
    // The game's animation of that name (the ring's unfolding).
    virtual popcap_game::AnimationPtr find_game_animation(const std::string& name);

private:
    class Host;
    void arrive(const MaterialSceneObjectPtr& object);
    void fly(const MaterialSceneObjectPtr& object, const popcap_game::ImagePtr* image, math::Point2<int> start);

    std::shared_ptr<CirclesControl> control_;
    std::vector<std::string> items_;
    std::map<std::string, MaterialSceneObjectPtr> taken_;
    std::list<MaterialSceneObjectPtr> to_remove_;
    std::set<MaterialSceneObjectPtr> flying_;
    math::Vector2<int> position_offset_{0, 0};
    bool enabled_ = true;
    bool complete_ = false;
    bool finished_ = false;
    BoundActions on_complete_;
    std::shared_ptr<popcap::PopCapPropertyHolder> circles_holder_;
    std::map<std::string, std::shared_ptr<ItemData>> item_data_;
    popcap_game::logic::PacketActionRegistratorPtr subscriptions_;
    std::shared_ptr<Host> host_;
    // Held by the flights while attached: a flight ending after the object
    // is detached or gone does nothing (a loaded game lands it at attach).
    std::shared_ptr<char> attached_token_;
};

using CirclesSceneObjectPtr = boost::shared_ptr<CirclesSceneObject>;

} // namespace orvex::brisvale
