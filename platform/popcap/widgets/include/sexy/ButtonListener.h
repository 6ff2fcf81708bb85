#pragma once

namespace Sexy {

// Reports of button widgets, by widget id.
class ButtonListener {
public:
    virtual ~ButtonListener() = default;
    virtual void ButtonPress(int /*id*/) {}
    virtual void ButtonPress(int id, int /*clickCount*/) { ButtonPress(id); }
    virtual void ButtonDepress(int /*id*/) {}
    virtual void ButtonDownTick(int /*id*/) {}
    virtual void ButtonMouseEnter(int /*id*/) {}
    virtual void ButtonMouseLeave(int /*id*/) {}
    virtual void ButtonMouseMove(int /*id*/, int /*x*/, int /*y*/) {}
};

} // namespace Sexy
