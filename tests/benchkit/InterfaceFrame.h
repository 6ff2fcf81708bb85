#pragma once

// The frame benchmarks of the 3D interface: the interface on an offscreen GL
// window beside SDL2's own GL renderer, and the frame object made once on the
// headless drivers and kept for the program's life (its textures belong to
// GL contexts that outlive every benchmark). The caller links the 3D
// interface, the device test kit, the application kit and SDL2.

#include "BestTime.h"

#include "d3d/d3d.h"
#include "d3d/framework/D3DInterface.h"

#include <appkit/AppKit.h>
#include <d3d9kit/D3d9Kit.h>
#include <sexy/MemoryImage.h>
#include <win/user.h>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace benchkit {

// The interface on a window of w x h (the device's logs in logs), and SDL's
// GL renderer on a hidden window of its own.
struct InterfaceAndSdl {
    InterfaceAndSdl(int w, int h, const std::filesystem::path& logs) : window(w, h) {
        orvex::g::d3d::redirect_logs(logs.string());
        // Window sizes are read through the window records, as the application base does.
        win::set_window_resolver([](HWND record) { return record ? record->sdl : nullptr; });
        app.mWidth = w;
        app.mHeight = h;
        if (window.ok()) {
            iface = std::make_unique<Sexy::D3DInterface>(&app);
            Sexy::D3DInterface* i = iface.get();
            Sexy::set_image_removal_hook([i](Sexy::MemoryImage* image) { i->remove_image(image); });
            started = iface->init(window.hwnd(), true);
        }
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        sdl_window = SDL_CreateWindow("sdl", 0, 0, w, h, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
        if (sdl_window) renderer = SDL_CreateRenderer(sdl_window, -1, SDL_RENDERER_ACCELERATED);
    }
    InterfaceAndSdl(const InterfaceAndSdl&) = delete;
    InterfaceAndSdl& operator=(const InterfaceAndSdl&) = delete;
    // A derived frame frees its pictures and SDL textures first.
    ~InterfaceAndSdl() {
        Sexy::set_image_removal_hook(nullptr);
        iface.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (sdl_window) SDL_DestroyWindow(sdl_window);
    }

    bool ok() const { return started && renderer; }

    // A blending SDL texture of the picture, or null.
    SDL_Texture* sdl_texture(Sexy::MemoryImage& image) {
        if (!renderer) return nullptr;
        SDL_Texture* t =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, image.mWidth, image.mHeight);
        if (!t) return nullptr;
        SDL_UpdateTexture(t, nullptr, image.GetBits(), image.mWidth * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return t;
    }

    d3d9kit::GLWindow window;
    appkit::FakeApp app;
    std::unique_ptr<Sexy::D3DInterface> iface;
    SDL_Window* sdl_window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool started = false;
};

// The frame, or null with the benchmark skipped when frame.ok() is false.
// Frame::through_interface() draws one frame and waits for the driver.
template <class Frame>
Frame* interface_frame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    static Frame* frame = new Frame;
    if (!frame->ok()) {
        state.SkipWithError("no GL 3.3 context, 3D interface or SDL renderer");
        return nullptr;
    }
    for (auto _ : state) frame->through_interface();
    return frame;
}

} // namespace benchkit
