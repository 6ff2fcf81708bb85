#include "WindowCopy.h"

#include <SDL.h>
#include <epoxy/glx.h>

#include <cstring>

// Last: Xlib's macros would clash with the others.
#include <SDL_syswm.h>

namespace d3d9_standin::detail {

std::unique_ptr<WindowCopy> WindowCopy::open(SDL_Window* window) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!window || !driver || std::strcmp(driver, "x11") != 0) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    Display* display = info.info.x11.display;
    // The current context is GLX's and draws into this window.
    if (!display || !epoxy_has_glx(display)) return nullptr;
    GLXContext context = glXGetCurrentContext();
    if (!context || glXGetCurrentDrawable() != info.info.x11.window) return nullptr;
    int screen = DefaultScreen(display);
    glXQueryContext(display, context, GLX_SCREEN, &screen);
    if (!epoxy_has_glx_extension(display, screen, "GLX_MESA_copy_sub_buffer")) return nullptr;
    auto copy = std::unique_ptr<WindowCopy>(new WindowCopy());
    copy->display_ = display;
    copy->drawable_ = info.info.x11.window;
    copy->window_id_ = SDL_GetWindowID(window);
    SDL_AddEventWatch(watch, copy.get());
    return copy;
}

WindowCopy::~WindowCopy() { SDL_DelEventWatch(watch, this); }

void WindowCopy::copy(int x, int y, int width, int height, int window_height) {
    // GL's window rows run bottom-up.
    glXCopySubBufferMESA(static_cast<Display*>(display_), drawable_, x, window_height - y - height, width, height);
}

int WindowCopy::watch(void* self, SDL_Event* event) {
    auto* copy = static_cast<WindowCopy*>(self);
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_EXPOSED &&
        event->window.windowID == copy->window_id_)
        copy->exposed_.store(true, std::memory_order_relaxed);
    return 0;
}

} // namespace d3d9_standin::detail
