// Drawing through the 3D interface on an offscreen GL window, to hold a
// software picture against the same drawing on the device.
#pragma once

#include "d3d/d3d.h"
#include "d3d/framework/D3DImage.h"
#include "d3d/framework/D3DInterface.h"

#include <d3d9kit/D3d9Kit.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <win/user.h>

#include <functional>
#include <memory>
#include <vector>

namespace gl_drawing {

class Device {
public:
    Device(int width, int height) : window_((prepare(), width), height) {
        if (!window_.ok()) return;
        iface_ = std::make_unique<Sexy::D3DInterface>(nullptr);
        Sexy::D3DInterface* iface = iface_.get();
        Sexy::set_image_removal_hook([iface](Sexy::MemoryImage* image) { iface->remove_image(image); });
        ok_ = iface_->init(window_.hwnd(), true);
    }
    ~Device() {
        Sexy::set_image_removal_hook(nullptr);
        iface_.reset();
    }
    bool ok() const { return ok_; }

    // The pixels of a cleared w x h render target after the drawing.
    std::vector<std::uint32_t> draw(int width, int height, const std::function<void(Sexy::Graphics&)>& drawing) {
        Sexy::RTImage target(iface_.get());
        target.Create(width, height);
        return pixels(target, drawing);
    }

    // The same into any image: cleared, drawn between begin and end.
    static std::vector<std::uint32_t> pixels(Sexy::MemoryImage& target,
                                             const std::function<void(Sexy::Graphics&)>& drawing) {
        target.Clear();
        target.begin_draw();
        {
            Sexy::Graphics g(&target);
            drawing(g);
        }
        target.end_draw();
        const std::uint32_t* bits = target.GetBits();
        return {bits, bits + std::size_t(target.GetWidth()) * std::size_t(target.GetHeight())};
    }

private:
    // The device's logs in a folder of this process, removed when it ends;
    // window sizes through the window records, as the application base reads them.
    static void prepare() {
        static const d3d9kit::Scratch folder("gl_drawing");
        static const bool prepared = [] {
            orvex::g::d3d::redirect_logs(folder.path().string());
            win::set_window_resolver([](HWND window) { return window ? window->sdl : nullptr; });
            return true;
        }();
        (void)prepared;
    }

    d3d9kit::GLWindow window_;
    std::unique_ptr<Sexy::D3DInterface> iface_;
    bool ok_ = false;
};

// The largest difference of one channel between two pictures of one size.
inline int largest_difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    int worst = a.size() == b.size() ? 0 : 256;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int shift : {0, 8, 16, 24}) {
            const int d = int(a[i] >> shift & 0xFF) - int(b[i] >> shift & 0xFF);
            worst = std::max(worst, d < 0 ? -d : d);
        }
    return worst;
}

} // namespace gl_drawing
