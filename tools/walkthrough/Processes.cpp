#include "Processes.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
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
        const char* eq = std::strchr(*e, '=');
        if (eq) env[std::string(static_cast<const char*>(*e), eq)] = eq + 1;
    }
    for (const auto& [name, value] : launch.env) env[name] = value;
    std::vector<std::string> env_text;
    for (const auto& [name, value] : env) env_text.push_back(name + "=" + value);
    std::vector<char*> envp, argv;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = launch.argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string output = launch.output.empty() ? std::string("/dev/null") : launch.output;
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // The child dies with the runner, however the runner ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(126);
    ::setpgid(0, 0);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (in < 0 || out < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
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
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return ended_of(status);
        if (r < 0) return Ended{};
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

Ended stop(pid_t pid, std::chrono::milliseconds grace) {
    if (pid <= 0) return {};
    if (const auto ended = wait_for(pid, std::chrono::milliseconds(0))) return *ended;
    ::kill(pid, SIGTERM);
    if (const auto ended = wait_for(pid, grace)) return *ended;
    ::kill(pid, SIGKILL);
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

} // namespace walkthrough
