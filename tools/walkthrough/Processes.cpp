/*
 * Starts child processes with a chosen environment, output file and working folder, waits for them
 * by polling and stops them by signal. The short-command runner, the X server start-up and the
 * window search are built on these three operations. A successful wait reaps the child, so its pid
 * must not be used afterwards. A child that fails before exec ends with 126, and one whose exec
 * fails with 127.
 */
#include "Processes.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace walkthrough {

pid_t start(const Launch& launch) {
    if (launch.argv.empty()) return -1;
    // Everything the child needs is built before the fork.
    std::map<std::string, std::string> env;
    for (char** e = environ; e && *e; ++e) {
        // Splits at the first '=', so "A=b=c" becomes A with the value "b=c"; an entry without one
        // is dropped.
        const char* eq = std::strchr(*e, '=');
        if (eq) env[std::string(static_cast<const char*>(*e), eq)] = eq + 1;
    }
    if (!launch.keep_preload) env.erase("LD_PRELOAD");
    // Applied after the erase, so a launch can still set an LD_PRELOAD of its own.
    for (const auto& [name, value] : launch.env) env[name] = value;
    std::vector<std::string> env_text;
    for (const auto& [name, value] : env) env_text.push_back(name + "=" + value);
    std::vector<char*> envp, argv;
    // The pointers lead into the strings of env_text and args, so they are taken once those
    // vectors have stopped growing.
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = launch.argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string output = launch.output.empty() ? std::string("/dev/null") : launch.output;
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    // The parent and a failed fork leave here. What follows runs in the child and must end in exec
    // or _exit, which skips the exit handlers and stream buffers copied from the runner.
    if (pid != 0) return pid;
    // The child dies with the runner, however the runner ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Had the runner ended between fork and prctl, the death signal would not come; a changed
    // parent pid shows that case.
    if (::getppid() != parent) ::_exit(126);
    ::setpgid(0, 0);
    const int in = ::open("/dev/null", O_RDONLY);
    // Opened before chdir, so a relative path counts from the runner's folder. Output is appended
    // to what the file holds.
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (in < 0 || out < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    // Keeps the runner's other descriptors out of the new program; the default keep_fd of -1
    // matches none.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != launch.keep_fd) ::close(fd);
    if (!launch.folder.empty() && ::chdir(launch.folder.c_str()) != 0) ::_exit(126);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

namespace {

Ended ended_of(int status) {
    Ended ended;
    ended.exited = WIFEXITED(status);
    ended.code = ended.exited ? WEXITSTATUS(status) : -1;
    ended.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return ended;
}

} // namespace

std::optional<Ended> wait_for(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        // With WNOHANG the result is 0 while the child runs. The status is asked before the clock,
        // so a timeout of 0 is a single check.
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return ended_of(status);
        // There is no such child to wait for, for instance because it was reaped before;
        // describe() calls this result an unknown way of ending.
        if (r < 0) return Ended{};
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

Ended stop(pid_t pid, std::chrono::milliseconds grace) {
    // kill() takes 0 and negative numbers as process groups or as everything it may signal, so
    // these must not reach it.
    if (pid <= 0) return {};
    // A child that ended on its own is reaped first, so its own exit is reported.
    if (const auto ended = wait_for(pid, std::chrono::milliseconds(0))) return *ended;
    ::kill(pid, SIGTERM);
    if (const auto ended = wait_for(pid, grace)) return *ended;
    ::kill(pid, SIGKILL);
    // SIGKILL cannot be caught or ignored, so this wait may block without a limit.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return ended_of(status);
}

bool run(const Launch& launch, std::chrono::milliseconds timeout, std::string* why) {
    const pid_t pid = start(launch);
    if (pid < 0) {
        if (why) *why = "cannot start " + launch.argv.front();
        return false;
    }
    const auto ended = wait_for(pid, timeout);
    if (!ended) {
        stop(pid, std::chrono::milliseconds(500));
        if (why) *why = launch.argv.front() + " did not end in time";
        return false;
    }
    if (ended->exited && ended->code == 0) return true;
    if (why) *why = launch.argv.front() + " " + describe(*ended);
    return false;
}

std::string describe(const Ended& ended) {
    if (ended.exited) return ended.code == 127 ? "could not be started (exit 127)" : "exited with " + std::to_string(ended.code);
    if (ended.signal) return std::string("was killed by signal ") + std::to_string(ended.signal) + " (" + strsignal(ended.signal) + ")";
    return "ended in an unknown way";
}

XServer start_x_server(int width, int height, const std::filesystem::path& output,
                       const std::vector<std::string>& arguments) {
    // Xvfb picks a free display and writes its number to the pipe. The runner closes its own write
    // end after the start, so the read sees the end of the pipe if the server dies.
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("cannot make a pipe");
    Launch launch;
    launch.argv = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                   std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp", "-noreset"};
    launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
    launch.output = output.string();
    launch.keep_fd = fds[1];
    XServer server;
    server.pid = start(launch);
    ::close(fds[1]);
    std::string number;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // The number may arrive in pieces; the newline marks it as complete. Polling for 100 ms at a
    // time keeps the 15 s limit in view.
    while (std::chrono::steady_clock::now() < until && number.find('\n') == std::string::npos) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            char buffer[32];
            const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
            if (got <= 0) break;
            number.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (server.pid < 0 || number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        if (server.pid > 0) stop(server.pid, std::chrono::seconds(2));
        throw std::runtime_error("the X server (Xvfb) did not start; see " + output.string());
    }
    server.display = ":" + number;
    return server;
}

std::string find_window(const std::string& display, const std::string& title, const std::filesystem::path& scratch) {
    // start() appends to its output file, so an older listing would be searched as well.
    std::filesystem::remove(scratch);
    Launch launch;
    launch.argv = {"xwininfo", "-root", "-children"};
    launch.env = {{"DISPLAY", display}};
    launch.output = scratch.string();
    // A failed xwininfo looks the same to the caller as a missing window.
    if (!run(launch, std::chrono::seconds(10))) return {};
    // Each child is a line: 0x600002 "Title": ("instance" "class")  590x127+217+213  +217+213
    std::ifstream in(scratch);
    std::string line;
    // The quotes and the colon belong to the search, so "Brisvale" does not find a window titled
    // "Brisvale 2".
    const std::string quoted = " \"" + title + "\":";
    while (std::getline(in, line)) {
        const std::size_t at = line.find(quoted);
        if (at == std::string::npos) continue;
        std::istringstream words(line.substr(0, at));
        std::string id;
        if (words >> id && id.rfind("0x", 0) == 0) return id;
    }
    return {};
}

} // namespace walkthrough
