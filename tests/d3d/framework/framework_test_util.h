#pragma once
// Shared set-up of the 3D interface's tests: the device layer's logs in a
// scratch folder of this process, an offscreen GL window, an interface with
// its device on it, and the removal hook that drops texture data of freed
// memory images.

#include "d3d/d3d.h"
#include "d3d/framework/D3DImage.h"
#include "d3d/framework/D3DInterface.h"
#include "d3d/framework/TextureData.h"

#include "sexy/Graphics.h"
#include "sexy/MemoryImage.h"

#include <d3d9kit/D3d9Kit.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fwtest {

inline d3d9kit::Scratch& scratch() {
    static d3d9kit::Scratch* s = [] {
        auto* folder = &d3d9kit::Scratch::for_process("d3d_framework");
        orvex::g::d3d::redirect_logs(folder->path().string());
        // Window sizes are read through the window records, as the application base does.
        win::set_window_resolver([](HWND window) { return window ? window->sdl : nullptr; });
        return folder;
    }();
    return *s;
}

// A memory image of one colour, or of a colour per pixel from a function.
inline std::unique_ptr<Sexy::MemoryImage> solid(int w, int h, std::uint32_t argb) {
    auto img = std::make_unique<Sexy::MemoryImage>(w, h);
    img->Fill(argb);
    return img;
}

template <class F>
std::unique_ptr<Sexy::MemoryImage> pattern(int w, int h, F&& f) {
    auto img = std::make_unique<Sexy::MemoryImage>(w, h);
    std::uint32_t* bits = img->GetBits();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bits[y * w + x] = f(x, y);
    img->BitsChanged();
    img->CommitBits();
    return img;
}

// An interface with its device on an offscreen window of w x h (the picture
// size is the window's unless given).
class InterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch();
        d3d9_standin::reset_faults();
        d3d9_standin::reset_call_counts();
        Sexy::reset_texture_limits();
    }
    void TearDown() override {
        Sexy::set_image_removal_hook(nullptr);
        iface_.reset();
        window_.reset();
        d3d9_standin::reset_faults();
        Sexy::reset_texture_limits();
    }

    // Starts the interface; false when the device could not be made.
    bool start(int w = 128, int h = 96) { return start_on(nullptr, w, h); }

    // The same for an application (its picture size set beforehand).
    bool start_on(Sexy::SexyAppBase* app, int w, int h) {
        window_ = std::make_unique<d3d9kit::GLWindow>(w, h);
        if (!window_->ok()) return false;
        iface_ = std::make_unique<Sexy::D3DInterface>(app);
        Sexy::D3DInterface* iface = iface_.get();
        Sexy::set_image_removal_hook([iface](Sexy::MemoryImage* image) { iface->remove_image(image); });
        return iface_->init(window_->hwnd(), true);
    }

    Sexy::D3DInterface& iface() { return *iface_; }
    orvex::g::d3d::Device& device() { return iface_->device(); }

    // A render-target image of w x h on the interface.
    std::unique_ptr<Sexy::RTImage> target(int w, int h) {
        auto rt = std::make_unique<Sexy::RTImage>(iface_.get());
        rt->Create(w, h);
        return rt;
    }

    // Every pixel of an image through a read lock.
    static std::vector<std::uint32_t> read(Sexy::Image& image) {
        std::vector<std::uint32_t> out(std::size_t(image.mWidth) * std::size_t(image.mHeight));
        Sexy::Image::Lock lock(&image, Sexy::Rect(0, 0, image.mWidth, image.mHeight), 1);
        if (!lock.mBits) return {};
        for (int y = 0; y < image.mHeight; ++y)
            for (int x = 0; x < image.mWidth; ++x)
                out[std::size_t(y) * image.mWidth + x] =
                    reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(lock.mBits) +
                                                          std::size_t(y) * std::size_t(lock.mPitch))[x];
        return out;
    }

    std::vector<std::uint32_t> back_buffer(int& w, int& h) {
        std::vector<std::uint32_t> px;
        d3d9_standin::debug_read_back_buffer(device().device_p(), px, w, h);
        return px;
    }

    std::unique_ptr<d3d9kit::GLWindow> window_;
    std::unique_ptr<Sexy::D3DInterface> iface_;
};

// Each channel of a and b within tolerance.
inline bool close(std::uint32_t a, std::uint32_t b, int tolerance = 1) {
    for (int s = 0; s < 32; s += 8) {
        const int d = int((a >> s) & 0xFF) - int((b >> s) & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

} // namespace fwtest
