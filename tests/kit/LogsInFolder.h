// Names the process's log and the Direct3D layer's logs in a folder of the
// test, before an application enters the program's folder (the test
// program's folder), where they would open otherwise. A log already open
// stays where it is.
#pragma once

#include "ProcessLogs.h"

#include <filesystem>

namespace test_kit {

struct LogsInFolder {
    explicit LogsInFolder(const std::filesystem::path& folder) { name_logs_in(folder.string()); }
};

} // namespace test_kit
