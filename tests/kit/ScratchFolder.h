// A fresh folder of this process under the temporary folder, removed with it.
// Free of any test framework, so benchmarks use it as well as tests.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace test_kit {

namespace detail {
struct ExitFolders {
    std::mutex lock;
    std::vector<std::pair<pid_t, std::string>> list;
};
inline ExitFolders& exit_folders() {
    static ExitFolders* folders = new ExitFolders; // outlives every static that may still log into one
    return *folders;
}
inline void remove_exit_folders() {
    ExitFolders& folders = exit_folders();
    std::lock_guard<std::mutex> hold(folders.lock);
    for (const auto& [owner, path] : folders.list) {
        if (owner != ::getpid()) continue; // a forked child leaves its parent's folders alone
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
}
} // namespace detail

// Removes the folder when the process that asked exits normally; for folders a
// process keeps to its end (its working folder, its logs' folder).
inline void remove_at_exit(const std::string& path) {
    static const bool registered = (std::atexit(detail::remove_exit_folders), true);
    (void)registered;
    detail::ExitFolders& folders = detail::exit_folders();
    std::lock_guard<std::mutex> hold(folders.lock);
    folders.list.emplace_back(::getpid(), path);
}

class ScratchFolder {
public:
    // The path is empty when no folder could be made.
    explicit ScratchFolder(const std::string& tag = "orvex") {
        std::string pattern = (std::filesystem::temp_directory_path() / (tag + "_XXXXXX")).string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : "";
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace test_kit
