// Helpers shared by the core library's tests and the tests of the layers on it.
#pragma once

#include "../kit/ScratchFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace orvex::test {

// Makes a fresh folder under /tmp and makes it the current folder, so log
// and report files of test processes running in parallel never meet; it goes
// when the process exits. Call it while static objects are built, before
// anything writes a relative file.
inline std::filesystem::path enter_fresh_work_dir(const std::string& tag) {
    std::string tmpl = "/tmp/orvex_" + tag + "_test_XXXXXX";
    const char* dir = ::mkdtemp(tmpl.data());
    if (!dir || ::chdir(dir) != 0) std::abort();
    test_kit::remove_at_exit(dir);
    return std::filesystem::path(dir);
}

// The sub-folder of base by that name, emptied or made.
inline std::filesystem::path fresh_folder(const std::filesystem::path& base, const std::string& name) {
    std::filesystem::path p = base / name;
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

// A fresh folder of this process under the temporary folder, removed at the
// end; a test fails when it cannot be made.
class ScratchFolder : public test_kit::ScratchFolder {
public:
    explicit ScratchFolder(const std::string& tag = "orvex") : test_kit::ScratchFolder(tag) {
        EXPECT_FALSE(path().empty());
    }
};

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Writes the text, making the parent folders first.
inline void write_file(const std::filesystem::path& p, const std::string& text) {
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

} // namespace orvex::test
