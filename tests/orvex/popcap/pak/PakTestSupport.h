// Builds small packages in a scratch folder for the package tests.
#pragma once

#include "paklib/PakInterface.h"
#include "paklib/PakWriter.h"

#include "../DataTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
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

using ScratchFolder = datatest::Scratch;
using datatest::read_file;
using datatest::write_file;

// ASSERT_TRUE returns from this helper only, so after a failed write the calling test runs on
// unless it checks for the fatal failure itself.
inline void make_package(const std::string& path, const std::vector<paklib::PakSource>& sources) {
    std::string error;
    ASSERT_TRUE(paklib::write_package(path, sources, paklib::scramble_key(), &error)) << error;
}

// The whole content of a file read through the free functions.
inline std::string read_all(const std::string& name) {
    paklib::PackageFile* f = pak_open(name.c_str(), "rb");
    // The marker lets a test tell a file that did not open from an empty one, which gives an empty
    // string.
    if (!f) return "<missing>";
    std::string out;
    // Content longer than seven bytes takes several reads: 10 bytes need at least two before a
    // return of 0 ends the loop.
    char buf[7];
    std::size_t n;
    while ((n = pak_read(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    pak_close(f);
    return out;
}

} // namespace paktest
