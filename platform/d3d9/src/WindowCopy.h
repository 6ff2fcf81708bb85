#pragma once
// A part of the picture put on the screen alone: on an X window drawn through
// GLX where GLX_MESA_copy_sub_buffer is offered, a present that changed only a
// rectangle copies that rectangle instead of swapping (which sends the whole
// window to the X server); where the window's pixels are 32-bit 0x00RRGGBB
// and Xlib is loaded (by SDL's and GLX's X drivers), the rectangle's pixels
// can also go to the window straight, without the window's GL back buffer.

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
    // Whether put() can serve this window.
    bool can_put() const { return put_image_ != nullptr; }
    // Puts rows of 0x..RRGGBB pixels, top-down, `pitch` pixels apart, on the
    // window at (x, y), rows counted from the top.
    void put(int x, int y, int width, int height, const std::uint32_t* pixels, int pitch);
    // Whether the window lost pixels (the X server exposed it) since the last
    // ask: the next present must be whole.
    bool take_exposed() { return exposed_.exchange(false, std::memory_order_relaxed); }

private:
    WindowCopy() = default;
    static int watch(void* self, SDL_Event* event);

    void find_put();

    void* display_ = nullptr;
    // Xlib's XInitImage, XPutImage and XFlush from the copy SDL's and GLX's
    // drivers loaded (not linked here); the window's depth.
    void* init_image_ = nullptr;
    void* put_image_ = nullptr;
    void* flush_ = nullptr;
    void* gc_ = nullptr;
    int depth_ = 0;
    unsigned long drawable_ = 0;
    std::uint32_t window_id_ = 0;
    // Set by SDL's event pump on whatever thread runs it.
    std::atomic<bool> exposed_{false};
};

} // namespace d3d9_standin::detail
