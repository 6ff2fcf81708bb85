// Child processes started with fork and exec (never through a shell), which
// die with the runner.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace walkthrough {

struct Launch {
    std::vector<std::string> argv;              // argv[0] is looked up on PATH
    std::map<std::string, std::string> env;     // set over the runner's own environment
    std::string folder;                         // working folder; empty: the runner's
    std::string output;                         // file for stdout and stderr; empty: /dev/null
    int keep_fd = -1;                           // a descriptor the child keeps open
    bool keep_preload = false;                  // keeps the runner's LD_PRELOAD (the game's own
                                                // sanitizer set-up); other tools run without it
};

// The child's pid; -1 when fork failed. An exec failure ends the child with 127.
pid_t start(const Launch& launch);

struct Ended {
    bool exited = false;
    int code = -1;
    int signal = 0;
};

// Waits for the child; nothing when it still runs at the deadline.
std::optional<Ended> wait_for(pid_t pid, std::chrono::milliseconds timeout);
// SIGTERM, then SIGKILL after the grace time; always reaps the child.
Ended stop(pid_t pid, std::chrono::milliseconds grace);
// Starts a short command and waits for it; a run past the time-out is killed
// and reported as failed.
bool run(const Launch& launch, std::chrono::milliseconds timeout, std::string* why = nullptr);
std::string describe(const Ended& ended);

// An X server of its own (Xvfb, one screen of the size given, on a free
// display, with the further arguments given), its output in the file; throws
// when it does not start.
struct XServer {
    pid_t pid = -1;
    std::string display; // ":N"
};
XServer start_x_server(int width, int height, const std::filesystem::path& output,
                       const std::vector<std::string>& arguments = {});

// The id of a top-level window of the display with this title ("0x600002"),
// found with xwininfo; empty when there is none. scratch keeps xwininfo's output.
std::string find_window(const std::string& display, const std::string& title, const std::filesystem::path& scratch);

} // namespace walkthrough
