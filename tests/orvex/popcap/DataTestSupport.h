// Scratch folders and file helpers for the shell data tests and the layers on it.
#pragma once

#include "../core_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace datatest {

using orvex::test::read_file;
using orvex::test::ScratchFolder;
using orvex::test::write_file;

// A fresh folder per test, the current folder while the test runs.
class Scratch {
public:
    Scratch() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(folder_.path()); }
    ~Scratch() { std::filesystem::current_path(previous_); }
    const std::string& path() const { return folder_.path(); }

private:
    ScratchFolder folder_{"bv_data"};
    std::filesystem::path previous_;
};

} // namespace datatest
