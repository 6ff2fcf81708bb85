#pragma once
// Draws a custom mouse cursor; one drawer per cursor number can be installed
// in the application. Implemented by system code.

namespace Sexy {

class Graphics;

class BaseCursorDrawer {
public:
    virtual ~BaseCursorDrawer() = default;
    // Advances the drawer by the seconds since the previous cursor draw.
    virtual void update(float /*seconds*/) {}
    virtual void draw(Graphics* g, int x, int y) = 0;
    // Whether the picture changes with time alone (update), so every frame
    // showing it must be drawn.
    virtual bool animated() const { return false; }
};

} // namespace Sexy
