// Runs a shell command line of a test (a built tool with its arguments) and
// gives its exit code and standard output.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace test_kit {

struct CommandRun {
    int status = -1; // the exit code; -1 when it did not exit by itself or could not start
    std::string out;
};

inline CommandRun run_command(const std::string& line) {
    CommandRun result;
    FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, got);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace test_kit
