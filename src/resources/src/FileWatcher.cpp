/*
 * Remembers one file's write time and runs the callback when a poll finds a different one; an
 * empty path turns polling off.
 */
#include "resources/FileWatcher.h"

#include <m/file_system.h>

namespace orvex::resources {

void FileWatcher::set_path(const std::string& path) {
    path_ = path;
    if (!path_.empty())
        last_write_time_ = file_write_time(path_);
}

void FileWatcher::poll() {
    if (path_.empty())
        return;
    const std::int64_t now = file_write_time(path_);
    if (now == last_write_time_)
        return;
    last_write_time_ = now;
    callback_();
}

} // namespace orvex::resources
