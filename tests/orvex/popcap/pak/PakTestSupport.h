// Builds small packages in a scratch folder for the package tests.
#pragma once

#include "paklib/PakInterface.h"
#include "paklib/PakWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace paktest {

inline std::vector<std::uint8_t> bytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

inline paklib::PakSource source(const std::string& name, const std::string& text,
                                std::uint64_t time = 0) {
    paklib::PakSource s;
    s.name = name;
    s.data = bytes(text);
    s.file_time = time;
    return s;
}

// A fresh folder per test, made the current folder while the test runs.
class ScratchFolder {
public:
    ScratchFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                ("bv_pak_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" +
                 info->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~ScratchFolder() {
        std::filesystem::current_path(previous_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

inline void write_file(const std::filesystem::path& path, const std::string& text) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void make_package(const std::string& path, const std::vector<paklib::PakSource>& sources) {
    std::string error;
    ASSERT_TRUE(paklib::write_package(path, sources, paklib::scramble_key(), &error)) << error;
}

// The whole content of a file read through the free functions.
inline std::string read_all(const std::string& name) {
    paklib::PackageFile* f = pak_open(name.c_str(), "rb");
    if (!f) return "<missing>";
    std::string out;
    char buf[7];
    std::size_t n;
    while ((n = pak_read(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    pak_close(f);
    return out;
}

} // namespace paktest
