// A switchable file layer for tests: counts the system calls a crash-safe
// replace makes and fails the Nth call of one kind.
#pragma once

#include <m/file_system.h>

#include <array>
#include <cerrno>
#include <cstddef>

namespace orvex::test {

enum class FileCall { open, write, fsync, close, rename, unlink };
inline constexpr std::array<FileCall, 6> all_file_calls{FileCall::open,  FileCall::write,  FileCall::fsync,
                                                        FileCall::close, FileCall::rename, FileCall::unlink};

inline const char* file_call_name(FileCall call) {
    static const char* const names[] = {"open", "write", "fsync", "close", "rename", "unlink"};
    return names[static_cast<int>(call)];
}

// Installed while it lives; one at a time.
class FileFaults {
public:
    FileFaults() {
        state() = State{};
        before_ = set_file_calls(&faulty_calls());
    }
    ~FileFaults() { set_file_calls(before_); }
    FileFaults(const FileFaults&) = delete;
    FileFaults& operator=(const FileFaults&) = delete;

    // Fails the nth call of the kind (from 1) with the error; counts restart.
    void fail_at(FileCall kind, int nth, int error = EIO) {
        state() = State{};
        state().fail_kind = kind;
        state().fail_nth = nth;
        state().error = error;
    }
    // Counts again from zero, failing nothing.
    void reset() { state() = State{}; }
    int count(FileCall kind) const { return state().counts[static_cast<std::size_t>(kind)]; }
    // Whether the chosen failure happened.
    bool failed() const { return state().failed; }

private:
    struct State {
        std::array<int, 6> counts{};
        FileCall fail_kind = FileCall::open;
        int fail_nth = 0;
        int error = EIO;
        bool failed = false;
    };
    static State& state() {
        static State s;
        return s;
    }
    // True when this call is the one to fail (errno then set).
    static bool fails(FileCall kind) {
        State& s = state();
        const int n = ++s.counts[static_cast<std::size_t>(kind)];
        if (kind != s.fail_kind || n != s.fail_nth) return false;
        s.failed = true;
        errno = s.error;
        return true;
    }
    static const FileCalls& faulty_calls() {
        static const FileCalls calls{
            [](const char* path, int flags, unsigned mode) {
                return fails(FileCall::open) ? -1 : system_file_calls().open(path, flags, mode);
            },
            [](int fd, const void* data, std::size_t size) {
                // Writes go in small pieces, so a save of any size makes several.
                return fails(FileCall::write) ? -1L
                                              : system_file_calls().write(fd, data, size < 64 ? size : 64);
            },
            [](int fd) { return fails(FileCall::fsync) ? -1 : system_file_calls().fsync(fd); },
            [](int fd) {
                // A failed close still releases the descriptor, as the system's does.
                if (!fails(FileCall::close)) return system_file_calls().close(fd);
                const int error = errno;
                system_file_calls().close(fd);
                errno = error;
                return -1;
            },
            [](const char* from, const char* to) {
                return fails(FileCall::rename) ? -1 : system_file_calls().rename(from, to);
            },
            [](const char* path) { return fails(FileCall::unlink) ? -1 : system_file_calls().unlink(path); },
        };
        return calls;
    }

    const FileCalls* before_ = nullptr;
};

} // namespace orvex::test
