// An object the player picks up, drags over the scene and lets go on other
// objects: it decides whether it may be picked up, the cursor while it is
// held, and which of its per-target lists run when it is let go.
#pragma once

#include "orvex/brisvale/MaterialSceneObject.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <map>
#include <memory>
#include <string>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

class ObjectInHandSceneObject : public MaterialSceneObject {
public:
    // One target entry: its actions and whether the object stays in the hand.
    struct ObjectData {
        ActionList actions;
        bool keep_in_hand = false;
        std::shared_ptr<popcap::PopCapPropertyHolder> holder;
    };
    using ObjectDataPtr = std::shared_ptr<ObjectData>;

    ObjectInHandSceneObject() = default;
    ObjectInHandSceneObject(const std::string& name, std::int32_t deep_level) : MaterialSceneObject(name, deep_level) {}
    ~ObjectInHandSceneObject() override;

    // u32 version 0, then the material record.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // The material update; once, in design mode without place-back, a
    // warning about the first object at or above its deep level.
    void on_update(float seconds) override;
    // Binds "place_back", "/can_take", "/use_on_objects" and
    // "/cant_take_actions".
    void on_game_attached() override;
    void on_game_detached() override;
    // "normal" when it cannot be taken; "dragging" while held when that
    // cursor exists; else the material cursor.
    const std::string& cursor() const override;
    std::string default_cursor() const override { return "active_object"; }

    // Its "/can_take" conditions hold.
    virtual bool can_take() const;
    // Runs its can't-take actions for its scene; what the runner answers.
    virtual bool run_cant_take_actions();
    // Runs the list of the lowest visible target it overlaps (else
    // "default"), then "any_click"; false when it stays in the hand.
    virtual bool use();
    bool place_back() const { return place_back_; }
    void set_place_back(bool back) { place_back_ = back; }

    const std::map<std::string, ObjectDataPtr>& use_on_objects() const { return use_on_objects_; }

private:
    void read_targets(const std::string& objects);
    boost::shared_ptr<RenderableSceneObject> target(const std::string& name);

    std::map<std::string, ObjectDataPtr> use_on_objects_;
    std::map<std::string, boost::weak_ptr<RenderableSceneObject>> target_cache_;
    bool check_pending_ = true;
    bool place_back_ = true;
    ActionList cant_take_actions_;
    std::string can_take_conditions_;
    std::shared_ptr<popcap::PopCapPropertyHolder> use_on_objects_holder_;
    std::shared_ptr<popcap::PopCapPropertyHolder> can_take_holder_;
    std::shared_ptr<popcap::PopCapPropertyHolder> cant_take_holder_;
};

} // namespace orvex::brisvale
