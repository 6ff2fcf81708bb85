// A test program's own logs, kept by its main in a scratch folder of the
// process: neither in its working folder nor beside the program.
#include "ProcessLogs.h"

#include <m/file_system.h>
#include <m/log.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path program_folder() {
    orvex::PathBuffer path;
    orvex::module_file_name(path);
    return fs::path(path.str()).parent_path();
}

// Run from a temporary folder, the program keeps the logs as the program names them.
class ProcessLogs : public ::testing::Test {
protected:
    void SetUp() override {
        if (test_kit::works_in_temporary_folder()) GTEST_SKIP() << "started in a temporary folder";
    }
};

TEST_F(ProcessLogs, EveryLogOfTheProgramIsNamedInOneScratchFolder) {
    const fs::path log = orvex::default_log_stream()->file_buf().file_name();
    const fs::path folder = log.parent_path();
    EXPECT_EQ(log.filename(), orvex::log_file_name());
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
    EXPECT_NE(fs::weakly_canonical(folder), fs::weakly_canonical(fs::current_path()));
    EXPECT_NE(fs::weakly_canonical(folder), fs::weakly_canonical(program_folder()));
    const orvex::LogStream* d3d_logs[] = {orvex::d3d_log_stream(), orvex::d3d_texture_log_stream(),
                                          orvex::d3d_texture_errs_log_stream()};
    for (const orvex::LogStream* stream : d3d_logs)
        EXPECT_EQ(fs::path(stream->file_buf().file_name()).parent_path(), folder);
    // Child processes (death tests run anew) find it.
    const char* shared = std::getenv(test_kit::process_logs_variable);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(fs::path(shared), folder);
}

TEST_F(ProcessLogs, RecordsLandInTheScratchFolder) {
    *orvex::default_log_stream() << "a record of the program" << std::endl;
    *orvex::d3d_log_stream() << "a record of the device" << std::endl;
    const fs::path folder = fs::path(orvex::default_log_stream()->file_buf().file_name()).parent_path();
    EXPECT_NE(read_file(folder / orvex::log_file_name()).find("a record of the program\n"), std::string::npos);
    EXPECT_NE(read_file(folder / "d3d.log").find("a record of the device\n"), std::string::npos);
}

// A program started in a temporary folder keeps its own log where it names
// it, but the Direct3D layer's logs, named beside the program, go into that
// folder; those already named in a temporary folder stay.
TEST(ProcessLogsFromATemporaryFolder, OnlyTheLogsBesideTheProgramMove) {
    orvex::LogFileBuf& device = orvex::d3d_log_stream()->file_buf();
    orvex::LogFileBuf& textures = orvex::d3d_texture_log_stream()->file_buf();
    const std::string device_was = device.file_name(), textures_was = textures.file_name();
    const auto mode = std::ios_base::out | std::ios_base::trunc;
    device.set_file((program_folder() / "d3d.log").string(), mode);
    const std::string kept = (fs::temp_directory_path() / "elsewhere" / "d3d_texture.log").string();
    textures.set_file(kept, mode);
    test_kit::name_d3d_logs_in("/tmp/started_here", true);
    EXPECT_EQ(device.file_name(), "/tmp/started_here/d3d.log");
    EXPECT_EQ(textures.file_name(), kept);
    device.set_file(device_was, mode);
    textures.set_file(textures_was, mode);
}

} // namespace
