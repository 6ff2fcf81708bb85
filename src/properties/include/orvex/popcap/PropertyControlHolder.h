// A rectangle holder bound to a control: the control takes the stored
// "position" and "dimensions" at once and follows every later change.
//
// The control type supplies position(), dimensions(), absolute_position(),
// move(Point2<int>), resize(Dimensions2<int>), is_visible() and
// is_on_top_screen(); the GUI toolkit names its instance over its Control.
#pragma once

#include "orvex/popcap/PopCapPropertyHolder.h"

namespace orvex::popcap {

template <class ControlT>
class BasicPropertyControlHolder : public RectanglePropertyHolder {
public:
    template <class ManagerChoice>
    BasicPropertyControlHolder(ControlT* control, const std::string& set_name, ManagerChoice manager)
        : RectanglePropertyHolder(set_name, control->position(), control->dimensions(), manager),
          control_(control) {
        bind_control();
    }
    template <class ManagerChoice>
    BasicPropertyControlHolder(ControlT* control, const std::string& set_name, math::Point2<int> position,
                               math::Dimensions2<int> dimensions, ManagerChoice manager)
        : RectanglePropertyHolder(set_name, position, dimensions, manager), control_(control) {
        bind_control();
    }

    math::Point2<int> absolute_position() const override { return control_->absolute_position(); }
    bool is_shown() const override { return control_->is_visible() && control_->is_on_top_screen(); }
    ControlT* control() const { return control_; }

private:
    void bind_control() {
        ControlT* control = control_;
        point_property("position", control->position(),
                       properties::make_property_value_updater<const math::Point2<int>&>(
                           [control](const math::Point2<int>& p) { control->move(p); }));
        dimensions_property("dimensions", control->dimensions(),
                            properties::make_property_value_updater<const math::Dimensions2<int>&>(
                                [control](const math::Dimensions2<int>& d) { control->resize(d); }));
    }

    ControlT* control_;
};

} // namespace orvex::popcap
