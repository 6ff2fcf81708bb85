// A clickable picture of a scene: the cursor shown over it, an optional input
// mask that replaces the picture's shape for hit tests, and per-state action
// lists run on click, on hover and on leaving. The scene keeps these objects
// in its drawing order and the input handler tells them about the cursor.
#pragma once

#include "orvex/brisvale/RenderableSceneObject.h"
#include "orvex/brisvale/SceneObjectPropHolders.h"

#include <list>
#include <map>
#include <memory>
#include <string>

namespace orvex::brisvale {

class InputMaskImage;
class AlphaFaderImageRenderable;

class MaterialSceneObject : public RenderableSceneObject {
public:
    // The action lists of one state and the nodes they are bound to.
    struct StateData {
        ActionList click_actions;
        std::shared_ptr<popcap::PopCapPropertyHolder> click_holder;
        ActionList over_actions;
        std::shared_ptr<popcap::PopCapPropertyHolder> over_holder;
        ActionList leave_actions;
        std::shared_ptr<popcap::PopCapPropertyHolder> leave_holder;
    };
    using StateDataPtr = std::shared_ptr<StateData>;

    // Where and how the scene's blinks object sparkles over the object.
    struct BlinkData {
        std::string blink_type = "small";  // "small" or "hos"
        math::Vector2<int> offset{};       // from the object's position
        math::Dimensions2<int> area_dim{};
    };
    // The blink settings and the holder of the "/blink" node they stay bound to.
    struct BlinkDataProp {
        std::shared_ptr<BlinkData> data;
        std::shared_ptr<popcap::PopCapPropertyHolder> holder;
    };

    using RenderableSceneObject::RenderableSceneObject;
    ~MaterialSceneObject() override;

    // u32 version 3, the renderable record, the cursor-changed flag, the
    // cursor when set, the hovered flag, the blink flags.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    // The cursor unless set at run time, the contour style, the normal state's lists.
    void on_game_attached() override;
    // Runs the leave actions of an object still hovered; drops the bindings.
    void on_game_detached() override;
    // The input mask, then the leave actions of an object saved while hovered.
    void on_resources_loaded() override;
    std::shared_ptr<popcap::PopCapPropertyHolder> create_prop_holder() override;

    // The cursor entered or left the object: runs the state's over or leave list.
    virtual void on_over();
    virtual void on_leave();
    // Dispatches "click_material_object" with the object.
    virtual void on_lb_down(math::Point2<int> point);
    virtual void on_lb_up(math::Point2<int> /*point*/) {}
    virtual const std::string& cursor() const;
    // The input mask, turned back by the angle about the rotation centre,
    // when there is one; else the picture's own hit test.
    virtual bool inside(math::Point2<int> point) const;
    virtual std::string default_cursor() const { return "normal"; }

    // The cursor becomes that name, marked as set at run time.
    void set_cursor(const std::string& cursor);
    bool cursor_changed() const { return cursor_changed_; }
    bool hovered() const { return hovered_; }
    const std::string& contour() const { return contour_; }
    // The hover outline on the screen (fading in, shown or fading out); empty
    // when none.
    const boost::shared_ptr<AlphaFaderImageRenderable>& contour_picture() const { return contour_picture_; }
    // Switches blinking on, its settings bound to the object's "/blink" node
    // (type "small", offset half the dimensions, area 0 x 0 by default), or
    // off; either is kept over a save.
    void enable_blink();
    void disable_blink();
    // The blink settings while blinking is on; empty otherwise.
    const std::shared_ptr<BlinkData>& blink_data() const;
    bool blink_disabled() const { return blink_disabled_; }
    void set_blink_disabled(bool disabled) { blink_disabled_ = disabled; }
    bool blink_enabled() const { return blink_enabled_; }
    void set_blink_enabled(bool enabled) { blink_enabled_ = enabled; }

    const std::shared_ptr<InputMaskImage>& input_mask() const { return input_mask_; }
    math::Point2<int> input_offset() const { return input_offset_; }
    void set_input_mask(std::shared_ptr<InputMaskImage> mask, math::Point2<int> offset);

    // The lists of the current state, loaded from the object's node when the
    // state is first met in a scene; empty outside a scene.
    StateDataPtr state_data() const;
    // The click actions of the current state; a shared empty list without any.
    const ActionList& state_actions() const;
    // Replaces the click list of a state.
    void set_state_actions(const std::string& state, ActionList actions);
    const std::map<std::string, StateDataPtr>& states() const { return states_; }

private:
    StateDataPtr load_state(const std::string& state) const;
    void run_leave_actions();
    // Dispatches the actions of the current state's list for the scene.
    void run_state_list(ActionList StateData::*list);
    // Puts the outline on the screen's layer 0 at the point.
    void show_contour(boost::shared_ptr<AlphaFaderImageRenderable> picture, math::Point2<int> at);
    void drop_contour();

    mutable std::string cursor_;
    mutable std::map<std::string, StateDataPtr> states_;
    bool cursor_changed_ = false;
    bool hovered_ = false;
    std::shared_ptr<InputMaskImage> input_mask_;
    math::Point2<int> input_offset_{};
    std::shared_ptr<BlinkDataProp> blink_;
    bool blink_disabled_ = false;
    bool blink_enabled_ = false;
    std::string contour_;
    boost::shared_ptr<AlphaFaderImageRenderable> contour_picture_;
};

using MaterialSceneObjectPtr = boost::shared_ptr<MaterialSceneObject>;

// The object's rectangle for the editor: the mask's when there is one.
class MaterialSceneObjectPropHolder : public RenderableSceneObjectPropHolder {
public:
    MaterialSceneObjectPropHolder(MaterialSceneObject& object, const std::string& scene_name)
        : RenderableSceneObjectPropHolder(object, scene_name), material_(object) {}

    math::Point2<int> position() const override;
    math::Dimensions2<int> dimensions() const override;
    // A 1 x 1 object moves its mask; any other moves so that its mask lands there.
    void set_position(math::Point2<int> position) override;

private:
    MaterialSceneObject& material_;
};

} // namespace orvex::brisvale
