// Keeps the logs a test program writes of itself (its own log and the Direct3D
// layer's logs, which a program opens in its current folder and beside itself)
// in a scratch folder of the process, kept to its end: test and benchmark
// programs call it first thing in main, before anything logs.
#pragma once

#include "ScratchFolder.h"

#include <stdlib.h>

#include <m/log.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ios>
#include <string>
#include <utility>

namespace test_kit {

// The folder a test program's child processes (death tests run anew) share
// with it.
inline constexpr const char* process_logs_variable = "BV_TEST_LOG_FOLDER";

// Whether the path lies in the temporary folder (or in /tmp, which tests name
// for their working folders too); true when none is known.
inline bool within_temporary_folder(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path temp = fs::weakly_canonical(fs::temp_directory_path(ec), ec);
    const auto within = [&path](const fs::path& folder) {
        return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
    };
    return temp.empty() || within(temp) || within("/tmp");
}

// Whether the current folder lies in a temporary folder.
inline bool works_in_temporary_folder() {
    std::error_code ec;
    return within_temporary_folder(std::filesystem::current_path(ec));
}

// Names the Direct3D layer's logs in the folder; with only_outside_temporary,
// only those named in no temporary folder (the program's folder, where the
// layer names them). A log already open stays where it is.
inline void name_d3d_logs_in(const std::string& folder, bool only_outside_temporary = false) {
    const auto mode = std::ios_base::out | std::ios_base::trunc;
    const std::pair<orvex::LogStream*, const char*> d3d_logs[] = {
        {orvex::d3d_log_stream(), "d3d.log"},
        {orvex::d3d_texture_log_stream(), "d3d_texture.log"},
        {orvex::d3d_texture_errs_log_stream(), "d3d_texture_errs.log"}};
    for (auto [stream, name] : d3d_logs) {
        const std::filesystem::path now = stream->file_buf().file_name();
        if (!only_outside_temporary || (now.is_absolute() && !within_temporary_folder(now)))
            stream->file_buf().set_file(folder + "/" + name, mode);
    }
}

// Names the process's log and the Direct3D layer's logs in the folder.
inline void name_logs_in(const std::string& folder) {
    const auto mode = std::ios_base::out | std::ios_base::trunc;
    orvex::default_log_stream()->file_buf().set_file(folder + "/" + orvex::log_file_name(), mode);
    name_d3d_logs_in(folder);
}

// A process that entered a temporary folder while its statics were built has
// chosen where its logs go: they stay as the program names them. One started
// in a temporary folder (the shell's PWD) keeps its own log there and puts
// the Direct3D layer's there too, instead of beside the program. Any other
// takes its parent test program's folder, or makes one removed at its exit.
inline void keep_logs_in_scratch_folder() {
    namespace fs = std::filesystem;
    if (works_in_temporary_folder()) {
        std::error_code ec;
        const fs::path here = fs::current_path(ec);
        const char* started = std::getenv("PWD");
        if (started && fs::equivalent(started, here, ec)) name_d3d_logs_in(here.string(), true);
        return;
    }
    std::error_code ec;
    std::string folder;
    if (const char* parents = std::getenv(process_logs_variable); parents && fs::is_directory(parents, ec)) {
        folder = parents;
    } else {
        std::string pattern = (fs::temp_directory_path(ec) / (orvex::executable_base_name() + "_logs_XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) return;
        folder = pattern;
        remove_at_exit(folder);
        ::setenv(process_logs_variable, folder.c_str(), 1);
    }
    name_logs_in(folder);
}

} // namespace test_kit
