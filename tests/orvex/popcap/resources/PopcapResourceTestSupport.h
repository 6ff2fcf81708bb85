// Scratch folders and picture files for the framework resource tests.
#pragma once

#include "resources/GroupResourceManager.h"
#include "sexy/ImageLib.h"

#include "../DataTestSupport.h"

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

using datatest::Scratch;
using datatest::write_file;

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
