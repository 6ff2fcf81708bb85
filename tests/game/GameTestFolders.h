// The data home of a game test process and the files its tests write: one
// temporary folder per process, fixed before the first path is computed.
#pragma once

#include <orvex/popcap/paths/AppPaths.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace game_test_folders {

namespace fs = std::filesystem;

// The first call names the folder (prefix + "_XXXXXX" in the temporary folder).
inline const fs::path& process_home(const char* prefix) {
    static const fs::path home = [prefix] {
        std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "_XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) std::abort();
        ::setenv("XDG_DATA_HOME", pattern.c_str(), 1);
        orvex::popcap::set_path_postfix("BrisvaleTest");
        return fs::path(pattern);
    }();
    return home;
}

inline void write_file(const fs::path& path, const std::string& bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace game_test_folders
