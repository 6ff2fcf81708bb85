// Helpers shared by the core library's tests.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace orvex::test {

// Makes a fresh folder under /tmp and makes it the current folder, so log
// and report files of test processes running in parallel never meet. Call it
// while static objects are built, before anything writes a relative file.
inline std::filesystem::path enter_fresh_work_dir(const std::string& tag) {
    std::string tmpl = "/tmp/orvex_" + tag + "_test_XXXXXX";
    const char* dir = ::mkdtemp(tmpl.data());
    if (!dir || ::chdir(dir) != 0) std::abort();
    return std::filesystem::path(dir);
}

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void write_file(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

} // namespace orvex::test
