#pragma once
// The input hook of the widget manager: every mouse and keyboard input reaches
// it after the widgets have had it. Implemented by the GUI toolkit.

namespace Sexy {

class InputProcessorBase {
public:
    virtual ~InputProcessorBase() = default;
    virtual void mouse_move(int x, int y) = 0;
    // count: 1 left, 2 left double, 3 middle, -1 right, -2 right double.
    virtual void mouse_down(int x, int y, int count) = 0;
    virtual void mouse_up(int x, int y, int count) = 0;
    // +1 / -1 per wheel notch.
    virtual void mouse_wheel(int amount) = 0;
    virtual void mouse_hover(int x, int y) = 0;
    virtual void mouse_leave() = 0;
    virtual void key_up(int key) = 0;
    virtual void key_down(int key) = 0;
    virtual void key_char(wchar_t ch) = 0;
};

} // namespace Sexy
