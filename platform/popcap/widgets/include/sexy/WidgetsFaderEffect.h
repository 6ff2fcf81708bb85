#pragma once
// Veils everything the widget manager draws beneath a target widget.
// The widget manager calls start before a pass, draw_widget for every widget
// beneath the target while active, finish when it reaches the target, and
// update with the frame time in seconds at every update.

namespace Sexy {

class Graphics;
class Widget;

class WidgetsFaderEffect {
public:
    virtual ~WidgetsFaderEffect() = default;
    virtual bool is_active() = 0;
    virtual void finish(Graphics* g) = 0;
    virtual void draw_widget(Widget* widget) = 0;
    virtual void start() = 0;
    virtual void update(float seconds) = 0;
};

} // namespace Sexy
