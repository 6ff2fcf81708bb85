#pragma once
// Shared set-up of the device layer's tests: a scratch folder holding the
// layer's logs, the stand-in's faults reset, an offscreen GL window.

#include "d3d/Device.h"
#include "d3d/DeviceMode.h"
#include "d3d/d3d.h"

#include <d3d9kit/D3d9Kit.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace d3dtest {

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The layer's logs go to one scratch folder per process.
inline d3d9kit::Scratch& scratch() {
    static d3d9kit::Scratch* s = [] {
        auto* folder = &d3d9kit::Scratch::for_process("d3d_layer");
        orvex::g::d3d::redirect_logs(folder->path().string());
        return folder;
    }();
    return *s;
}

inline std::string d3d_log() { return read_file(scratch().path() / "d3d.log"); }

class LayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch();
        d3d9_standin::reset_faults();
        d3d9_standin::reset_call_counts();
        ASSERT_TRUE(window_.ok());
    }
    void TearDown() override {
        device_.reset();
        orvex::g::d3d::exit();
        d3d9_standin::reset_faults();
    }

    // d3d::init, a windowed mode of the default adapter and the device.
    void start(int width = 64, int height = 48) {
        orvex::g::d3d::init();
        orvex::g::d3d::DeviceModeRequest request;
        request.window = window_.hwnd();
        request.width = width;
        request.height = height;
        request.pixel_format_class = 3;
        request.full_screen = 0;
        request.depth_kind = 0;
        mode_.create(request);
        mode_.multithreaded = 1;
        device_ = std::make_unique<orvex::g::d3d::Device>();
        device_->create(mode_);
    }

    d3d9kit::GLWindow window_{64, 48};
    orvex::g::d3d::DeviceMode mode_;
    std::unique_ptr<orvex::g::d3d::Device> device_;
};

} // namespace d3dtest
