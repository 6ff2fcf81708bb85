// Names the process's log and the Direct3D layer's logs in a folder of the
// test, before an application enters the program's folder (the test
// program's folder), where they would open otherwise. A log already open
// stays where it is.
#pragma once

#include <m/g/d3d/excd3d.h>
#include <m/log.h>

#include <filesystem>
#include <ios>

namespace test_kit {

struct LogsInFolder {
    explicit LogsInFolder(const std::filesystem::path& folder) {
        orvex::default_log_stream()->file_buf().set_file(
            (folder / (orvex::executable_base_name() + ".log")).string(), std::ios_base::out | std::ios_base::trunc);
        orvex::g::d3d::redirect_logs(folder.string());
    }
};

} // namespace test_kit
