// The data home of a game test process and the files its tests write: one
// temporary folder per process, fixed before the first path is computed.
#pragma once

#include <m/log.h>
#include <orvex/popcap/paths/AppPaths.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <unistd.h>

namespace game_test_folders {

namespace fs = std::filesystem;

// The first call names the folder (prefix + "_XXXXXX" in the temporary folder)
// and makes it current, so that the log file, opened in the current folder at
// its first write, is the process's own and not one that the parallel
// processes of a test program truncate under each other.
// The folder goes when the process that made it ends (a forked child leaves it).
inline const fs::path& process_home(const char* prefix) {
    struct Home {
        fs::path path;
        pid_t maker = ::getpid();
        ~Home() {
            std::error_code ec;
            if (::getpid() == maker) fs::remove_all(path, ec);
        }
    };
    static const Home home{[prefix] {
        std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "_XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) std::abort();
        fs::current_path(pattern);
        ::setenv("XDG_DATA_HOME", pattern.c_str(), 1);
        orvex::popcap::set_path_postfix("BrisvaleTest");
        return fs::path(pattern);
    }()};
    return home.path;
}

// A benchmark's working folder: "bench" in the process home, made current.
inline void enter_bench_folder(const char* prefix) {
    const fs::path& home = process_home(prefix);
    fs::create_directories(home / "bench");
    fs::current_path(home / "bench");
}

inline void write_file(const fs::path& path, const std::string& bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What this process has logged so far: its log file, read through the
// descriptor it holds (the file may lie in a work folder since removed).
inline std::string logged_text() {
    const int fd = orvex::default_log_descriptor();
    return fd < 0 ? std::string() : read_file("/proc/self/fd/" + std::to_string(fd));
}

// A fresh working folder per test inside the process home, the current
// folder from enter() until leave(), then removed.
class WorkFolder {
public:
    void enter(const fs::path& home) {
        static int counter = 0;
        path_ = home / ("work_" + std::to_string(++counter));
        fs::create_directories(path_);
        previous_ = fs::current_path();
        fs::current_path(path_);
    }
    void leave() {
        fs::current_path(previous_);
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_, previous_;
};

} // namespace game_test_folders
