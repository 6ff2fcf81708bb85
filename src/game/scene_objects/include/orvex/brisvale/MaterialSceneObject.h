// A clickable picture of a scene: the scene keeps these objects in its
// drawing order and the input handler tells them about the cursor.
#pragma once

#include "orvex/brisvale/RenderableSceneObject.h"

#include <orvex/popcap_game/NamedPropertiesStream.h>

#include <list>
#include <map>
#include <memory>
#include <string>

namespace orvex::brisvale {

class InputMaskImage;
using ActionPtr = popcap_game::NamedPropertiesPtr;
using ActionList = std::list<ActionPtr>;

class MaterialSceneObject : public RenderableSceneObject {
public:
    using RenderableSceneObject::RenderableSceneObject;

    // u32 version 0, the renderable record, then the cursor and whether an
    // action set it.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // The cursor entered or left the object.
    virtual void on_over() {}
    virtual void on_leave() {}
    // Dispatches "click_material_object" with the object.
    virtual void on_lb_down(math::Point2<int> point);
    virtual void on_lb_up(math::Point2<int> /*point*/) {}
    virtual const std::string& cursor() const;
    // The hit test: the input mask at the position plus the input offset
    // when there is one, else the picture's opaque pixels.
    virtual bool inside(math::Point2<int> point) const;
    virtual std::string default_cursor() const { return "normal"; }

    // The cursor becomes that name, marked as set by an action.
    void set_cursor(const std::string& cursor);
    bool cursor_changed() const { return cursor_changed_; }

    const std::shared_ptr<InputMaskImage>& input_mask() const { return input_mask_; }
    math::Point2<int> input_offset() const { return input_offset_; }
    void set_input_mask(std::shared_ptr<InputMaskImage> mask, math::Point2<int> offset);

    // The click actions of the current state; a shared empty list when the
    // state has none.
    const ActionList& state_actions() const;
    void set_state_actions(const std::string& state, ActionList actions);

private:
    mutable std::string cursor_;
    bool cursor_changed_ = false;
    std::shared_ptr<InputMaskImage> input_mask_;
    math::Point2<int> input_offset_{};
    std::map<std::string, ActionList> state_actions_;
};

using MaterialSceneObjectPtr = boost::shared_ptr<MaterialSceneObject>;

} // namespace orvex::brisvale
