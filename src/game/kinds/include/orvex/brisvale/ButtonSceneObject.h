// A clickable scene picture that behaves like a push button: "active" while
// hovered, "selected" while held, and a release inside after a press
// announces "game_button_open" and runs its action list.
#pragma once

#include "orvex/brisvale/BoundActions.h"
#include "orvex/brisvale/MaterialSceneObject.h"

#include <memory>
#include <string>

namespace orvex::brisvale {

class ButtonSceneObject : public MaterialSceneObject {
public:
    using MaterialSceneObject::MaterialSceneObject;
    ButtonSceneObject(const ButtonSceneObject& other) : MaterialSceneObject(other), actions_(other.actions_) {}
    ~ButtonSceneObject() override;

    // u32 version 0 and the material record; nothing of the button's own.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    // Reads "actions" of the object's "/button/actions" node.
    void on_game_attached() override;
    void on_game_detached() override;
    void on_over() override;
    void on_leave() override;
    void on_lb_down(math::Point2<int> point) override;
    void on_lb_up(math::Point2<int> point) override;

    // "buttons/" + resource id + "_" + sub-state, or the plain picture for
    // an empty sub-state or one without such an image.
    void show_sub_state(const std::string& sub_state);

    bool is_pressed() const { return pressed_; }
    const ActionVector& actions() const { return actions_.actions; }

private:
    bool pressed_ = false;
    BoundActions actions_;
    std::shared_ptr<popcap::PopCapPropertyHolder> button_props_;
};

} // namespace orvex::brisvale
