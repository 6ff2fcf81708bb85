// An application without screens of its own, and a test fixture keeping the
// registry stand-in in a scratch folder, for tests of the game window.
#pragma once

#include "ScratchFolder.h"

#include "orvex/popcap/App.h"

#include <win/registry.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Made before the application, which enters the program's folder: the
// test's folder, current again once the application is made.
struct TestFolder {
    std::filesystem::path folder = std::filesystem::current_path();
};

// Once made, the test's folder is current again, so that what the test and
// the application write lands there and not beside the test program.
class ScreenlessApp : private TestFolder, public orvex::popcap::App {
public:
    ScreenlessApp() { std::filesystem::current_path(folder); }
    bool has_no_screens() override { return true; }
    orvex::popcap::ScreenSystem* make_screen_system() override { return nullptr; }
};

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::set_registry_file((scratch_.path() / "registry.txt").string());
        win::reload_registry();
    }
    void TearDown() override { win::set_registry_file(""); }

    // The text stored under the key of the current user; empty when none.
    static std::string stored(const std::string& key) {
        char buffer[256] = {};
        LONG size = sizeof buffer - 1;
        if (RegQueryValueA(HKEY_CURRENT_USER, key.c_str(), buffer, &size) != ERROR_SUCCESS) return {};
        return buffer;
    }
    static void store(const std::string& key, const std::string& text) {
        RegSetValueA(HKEY_CURRENT_USER, key.c_str(), REG_SZ, text.c_str(), static_cast<DWORD>(text.size()));
    }

    ScratchFolder scratch_;
};
