// The pop-up box the screen system shows for the control under a resting
// cursor. The framed, mirrorable box comes with the ready-made controls; the
// screen system needs only its offset and its hide hook.
#pragma once

#include "orvex/popcap/Control.h"

namespace orvex::popcap {

class Tooltip : public Control {
public:
    using Control::Control;

    // The offset of the box's pointer from its top-left corner.
    virtual math::Point2<int> offset() const { return offset_; }
    void set_offset(math::Point2<int> offset) { offset_ = offset; }
    // The screen system stops showing it.
    virtual void on_hide() {}

private:
    math::Point2<int> offset_;
};

} // namespace orvex::popcap
