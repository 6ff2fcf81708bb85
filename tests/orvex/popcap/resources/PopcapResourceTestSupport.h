// Scratch folders and picture files for the framework resource tests.
#pragma once

#include "resources/GroupResourceManager.h"
#include "sexy/ImageLib.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace resources = orvex::resources;

namespace prtest {

class Scratch {
public:
    Scratch() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                ("bv_pres_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~Scratch() {
        std::filesystem::current_path(previous_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::filesystem::path path_, previous_;
};

inline void write_file(const std::string& path, const std::string& text) {
    const std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// A width x height PNG filled with one 0xAARRGGBB colour.
inline void write_png(const std::string& path, int width, int height, std::uint32_t argb) {
    const std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height, argb);
    ASSERT_TRUE(ImageLib::WritePNGImage(path, bits.data(), width, height, width * 4));
}

// Moves a file's write time forward so a watcher sees a change.
inline void touch_later(const std::string& path) {
    auto t = std::filesystem::last_write_time(path);
    std::filesystem::last_write_time(path, t + std::chrono::seconds(5));
}

} // namespace prtest
