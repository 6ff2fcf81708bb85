// The process's log kept in a scratch folder from before the first test on,
// registered as a test environment, and how often a text stands in it: for
// the lines a player driving the game from outside waits on.
#pragma once

#include "LogsInFolder.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>
#include <m/log.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace test_kit {

class LogCount : public ::testing::Environment {
public:
    void SetUp() override { logs_ = std::make_unique<LogsInFolder>(folder_.path()); }
    static std::size_t count(const std::string& text) {
        orvex::default_log_stream()->flush();
        std::ifstream in(folder_ / (orvex::executable_base_name() + ".log"));
        const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::size_t n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++n;
        return n;
    }

private:
    static inline ScratchFolder folder_{"program_log"};
    std::unique_ptr<LogsInFolder> logs_;
};

// Registers the environment once per test program that includes this.
inline const auto* const log_count_environment = ::testing::AddGlobalTestEnvironment(new LogCount);

} // namespace test_kit
