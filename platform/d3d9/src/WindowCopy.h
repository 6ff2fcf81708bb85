#pragma once
// A part of the window's back buffer put on the screen alone: on an X window
// drawn through GLX where GLX_MESA_copy_sub_buffer is offered, a present
// that changed only a rectangle copies that rectangle instead of swapping
// (which sends the whole window to the X server).

#include <atomic>
#include <cstdint>
#include <memory>

struct SDL_Window;
union SDL_Event;

namespace d3d9_standin::detail {

class WindowCopy {
public:
    // For the window whose GL context is current; null where parts can't go
    // alone (another video driver, EGL, no extension).
    static std::unique_ptr<WindowCopy> open(SDL_Window* window);
    ~WindowCopy();
    WindowCopy(const WindowCopy&) = delete;
    WindowCopy& operator=(const WindowCopy&) = delete;

    // Copies the rectangle of the back buffer (rows counted from the top, in a
    // window of the height given) to the screen.
    void copy(int x, int y, int width, int height, int window_height);
    // Whether the window lost pixels (the X server exposed it) since the last
    // ask: the next present must be whole.
    bool take_exposed() { return exposed_.exchange(false, std::memory_order_relaxed); }

private:
    WindowCopy() = default;
    static int watch(void* self, SDL_Event* event);

    void* display_ = nullptr;
    unsigned long drawable_ = 0;
    std::uint32_t window_id_ = 0;
    // Set by SDL's event pump on whatever thread runs it.
    std::atomic<bool> exposed_{false};
};

} // namespace d3d9_standin::detail
