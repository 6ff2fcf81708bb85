#pragma once
// The slot for the hardware drawing interface. While it is empty the
// application draws into its software screen.

#include <memory>

#include "sexy/Rect.h"

#include <win/types.h>

namespace Sexy {

class BaseCursorDrawer;
class Image;
class MemoryImage;

class Interface3D {
public:
    virtual ~Interface3D() = default;
    // Per window creation (and re-creation after a mode switch).
    virtual bool init(HWND window, bool windowed) = 0;
    // Before a mode switch.
    virtual void cleanup() = 0;
    // Once per drawn frame; whether the frame was presented.
    virtual bool redraw() = 0;
    // A memory image goes away or drops its textures.
    virtual void remove_image(MemoryImage* image) = 0;
    virtual void set_cursor_position(int x, int y) = 0;
    virtual bool set_cursor_drawer(const std::shared_ptr<BaseCursorDrawer>& drawer) = 0;
    // The screen as an image: the application draws its widgets and
    // overlays into it between its begin and end of drawing. Null without a
    // device.
    virtual Image* screen_image() { return nullptr; }
    // Whether the window still shows the frame presented last (false before
    // the first one and once the device lost its surfaces), so a frame that
    // would draw the same may be left undrawn.
    virtual bool holds_picture() const { return false; }
    // Until the next redraw, drawing into the screen image stays inside the
    // region (null: the whole screen), and the present shows what changed;
    // the screen keeps the rest of its picture. False, and nothing limited,
    // when the interface draws every frame whole.
    virtual bool set_frame_region(const Rect* /*region*/) { return false; }
    // Counters of the last drawn frame, for the statistics overlay.
    virtual int triangles() const { return 0; }
    virtual int render_states() const { return 0; }
    virtual int video_time() const { return 0; }
    virtual int draw_calls() const { return 0; }
    virtual void clear_frame_counters() {}
    // Milliseconds per display refresh; the drawing step waits that long
    // between presented frames (0: no wait).
    virtual int ms_per_frame() const { return 0; }
};

} // namespace Sexy
