#include "WindowCopy.h"

#include <SDL.h>
#include <epoxy/glx.h>

#include <dlfcn.h>

#include <bit>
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
    copy->find_put();
    SDL_AddEventWatch(watch, copy.get());
    return copy;
}

void WindowCopy::find_put() {
    // Only a library already in the process: this never loads Xlib itself.
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return;
    auto* get_attributes = reinterpret_cast<decltype(&::XGetWindowAttributes)>(dlsym(xlib, "XGetWindowAttributes"));
    void* init = dlsym(xlib, "XInitImage");
    void* put = dlsym(xlib, "XPutImage");
    void* flush = dlsym(xlib, "XFlush");
    // The handle stays open, as the drivers that loaded Xlib keep it.
    XWindowAttributes a{};
    if (!get_attributes || !init || !put || !flush ||
        !get_attributes(static_cast<Display*>(display_), drawable_, &a) || !a.visual)
        return;
    // A window of 8-bit red, green and blue in that order takes 32-bit
    // 0x..RRGGBB pixels as GL's own present puts them (through the window's
    // colour map where its visual has one); the screen's default graphics
    // context serves a window of the screen's default depth.
    if ((a.visual->c_class != TrueColor && a.visual->c_class != DirectColor) || a.visual->red_mask != 0xFF0000 || a.visual->green_mask != 0xFF00 ||
        a.visual->blue_mask != 0xFF || a.depth != 24 || !a.screen || DefaultDepthOfScreen(a.screen) != a.depth)
        return;
    depth_ = a.depth;
    gc_ = DefaultGCOfScreen(a.screen);
    init_image_ = init, put_image_ = put, flush_ = flush;
}

void WindowCopy::put(int x, int y, int width, int height, const std::uint32_t* pixels, int pitch) {
    if (!put_image_ || width <= 0 || height <= 0 || pitch < width) return;
    auto* display = static_cast<Display*>(display_);
    XImage image{};
    image.width = width;
    image.height = height;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(const_cast<std::uint32_t*>(pixels));
    image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = depth_;
    image.bytes_per_line = pitch * 4;
    image.bits_per_pixel = 32;
    image.red_mask = 0xFF0000;
    image.green_mask = 0xFF00;
    image.blue_mask = 0xFF;
    if (!reinterpret_cast<decltype(&::XInitImage)>(init_image_)(&image)) return;
    reinterpret_cast<decltype(&::XPutImage)>(put_image_)(display, drawable_, static_cast<GC>(gc_),
                                                          &image, 0, 0, x, y, unsigned(width), unsigned(height));
    reinterpret_cast<decltype(&::XFlush)>(flush_)(display);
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
