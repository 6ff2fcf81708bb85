// The objects of the hidden-object play that the player takes, drags or
// carries into the inventory.
#pragma once

#include "orvex/brisvale/MaterialSceneObject.h"

#include <set>
#include <string>

namespace orvex::brisvale {

// An object the player searches for and takes.
class TakeableSceneObject : public MaterialSceneObject {
public:
    using MaterialSceneObject::MaterialSceneObject;

    // u32 version 0, the material record, the takeable flag.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // The material click, then "click_takeable_object" with this item.
    void on_lb_down(math::Point2<int> point) override;

    bool takeable() const { return takeable_; }
    void set_takeable(bool takeable) { takeable_ = takeable; }
    // The actions of its "/on_take_actions" node.
    const ActionList& take_actions() const { return take_actions_; }
    void set_take_actions(ActionList actions) { take_actions_ = std::move(actions); }

private:
    bool takeable_ = true;
    ActionList take_actions_;
};

class ItemByNameSceneObject : public TakeableSceneObject {
public:
    using TakeableSceneObject::TakeableSceneObject;
    // Names of objects that must exist in its scene.
    const std::set<std::string>& dependencies() const { return dependencies_; }
    void set_dependencies(std::set<std::string> names) { dependencies_ = std::move(names); }

private:
    std::set<std::string> dependencies_;
};

class ItemByTypeSceneObject : public TakeableSceneObject {
public:
    using TakeableSceneObject::TakeableSceneObject;
    const std::string& type_name() const { return type_name_; }
    void set_type_name(std::string type) { type_name_ = std::move(type); }

private:
    std::string type_name_;
};

class ItemByContourSceneObject : public TakeableSceneObject {
public:
    using TakeableSceneObject::TakeableSceneObject;
};

// An object that goes into an inventory slot when taken.
class InventoryItemSceneObject : public MaterialSceneObject {
public:
    using MaterialSceneObject::MaterialSceneObject;
    // Whether its "/can_take" conditions hold.
    virtual bool can_take() const { return can_take_; }
    void set_can_take(bool can) { can_take_ = can; }
    std::string default_cursor() const override { return "active_object"; }

private:
    bool can_take_ = true;
};

// An object the player picks up, drags and drops on other objects.
class ObjectInHandSceneObject : public MaterialSceneObject {
public:
    using MaterialSceneObject::MaterialSceneObject;
    virtual bool can_take() const { return can_take_; }
    // Runs its "/cant_take_actions"; true when an action ran.
    virtual bool run_cant_take_actions() { return false; }
    // Runs the use actions of the objects it overlaps (else its "default"
    // actions), then its "any_click" actions; false when it stays in the
    // hand.
    virtual bool use() { return true; }
    // Whether a dropped object flies back to its place.
    bool place_back() const { return place_back_; }
    void set_place_back(bool back) { place_back_ = back; }
    void set_can_take(bool can) { can_take_ = can; }
    std::string default_cursor() const override { return "active_object"; }

private:
    bool can_take_ = true;
    bool place_back_ = false;
};

} // namespace orvex::brisvale
