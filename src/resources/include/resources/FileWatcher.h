// Watches one file's last-write time and calls back when it changes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace orvex::resources {

class FileWatcher {
public:
    void set_callback(std::function<void()> callback) { callback_ = std::move(callback); }
    // Remembers the file's current write time (0 when it cannot be read).
    void set_path(const std::string& path);
    // Calls the callback when the write time differs from the remembered one.
    // Nothing happens without a path; an empty callback throws bad_function_call.
    void poll();

    const std::string& path() const { return path_; }
    std::int64_t last_write_time() const { return last_write_time_; }

private:
    std::function<void()> callback_;
    std::string path_;
    std::int64_t last_write_time_ = 0;
};

} // namespace orvex::resources
