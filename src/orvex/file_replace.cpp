// Crash-safe replacing of files: temporary file, fsync, rename, fsync of the folder.
#include <m/file_system.h>

#include <m/log.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace orvex {

namespace {

// ::open is variadic, so this wrapper gives it the fixed signature a FileCalls entry needs.
int sys_open(const char* path, int flags, unsigned mode) { return ::open(path, flags, static_cast<mode_t>(mode)); }
long sys_write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int sys_fsync(int fd) { return ::fsync(fd); }
int sys_close(int fd) { return ::close(fd); }
int sys_rename(const char* from, const char* to) { return ::rename(from, to); }
int sys_unlink(const char* path) { return ::unlink(path); }

constexpr FileCalls system_calls{&sys_open, &sys_write, &sys_fsync, &sys_close, &sys_rename, &sys_unlink};

// Null stands for the system calls. Only the pointer is kept, so an installed table must stay
// alive while it can be used.
std::atomic<const FileCalls*> installed_calls{nullptr};

const FileCalls& calls() {
    const FileCalls* c = installed_calls.load(std::memory_order_acquire);
    return c ? *c : system_calls;
}

// A file system that cannot sync a file reports EINVAL: nothing is lost then.
bool synced(int fd) { return calls().fsync(fd) == 0 || errno == EINVAL; }

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const long n = calls().write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes leaves errno unset; ENOSPC gives fail a cause to report, and
            // returning ends a loop that would make no progress.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool sync_folder(const std::string& folder) {
    const int fd = calls().open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool sync_ok = synced(fd);
    // Kept because closing the folder may overwrite errno, and the sync error is the one to
    // report.
    const int sync_error = errno;
    const bool close_ok = calls().close(fd) == 0;
    if (!sync_ok) errno = sync_error;
    return sync_ok && close_ok;
}

bool fail(const std::string& path, const char* step) {
    // Logging may change errno, so it is saved first and put back for the caller.
    const int saved = errno;
    ORVEX_LOG(general_error_channel()) << "cannot replace \"" << path << "\": " << step << " failed: "
                                       << std::strerror(saved) << std::endl;
    errno = saved;
    return false;
}

} // namespace

const FileCalls& system_file_calls() { return system_calls; }

// The result is never null, so it can be passed back later to restore the previous calls; passing
// null selects the system calls.
const FileCalls* set_file_calls(const FileCalls* c) {
    const FileCalls* before = installed_calls.exchange(c, std::memory_order_acq_rel);
    return before ? before : &system_calls;
}

// Until the rename the target keeps its old contents, and a failure up to then removes the
// temporary file. A failed folder sync also returns false, but by then the new contents are
// already in place. options.temporary must lie on the target's file system, as rename does not
// cross file systems.
bool replace_file(const std::string& path, std::string_view bytes, const ReplaceOptions& options) {
    const std::string target = native_path(path);
    const std::string temporary = options.temporary.empty() ? target + ".tmp" : native_path(options.temporary);
    const std::size_t slash = target.find_last_of('/');
    // The folder whose entry the rename changes: "a.txt" gives ".", "/a.txt" gives "/",
    // "/data/a.txt" gives "/data".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);

    unsigned mode = 0666;
    struct stat st{};
    const bool existed = ::stat(target.c_str(), &st) == 0;
    // The new file replaces the old one whole, so its permission bits have to be carried over; a
    // new file gets 0666 less the umask.
    if (existed) mode = st.st_mode & 07777;
    // A file that already holds these bytes stays as it is: no write, no sync
    // (the program's files are written again as it quits, mostly unchanged).
    if (existed && !options.before_rename && S_ISREG(st.st_mode) &&
        static_cast<std::size_t>(st.st_size) == bytes.size()) {
        std::string present;
        if (read_whole_file(path, present) && present == bytes) return true;
    }

    const int fd = calls().open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return fail(path, "creating the temporary file");
    if (existed) ::fchmod(fd, static_cast<mode_t>(mode)); // not narrowed by the umask
    const char* step = nullptr;
    if (!write_all(fd, bytes)) step = "writing";
    else if (!synced(fd)) step = "syncing";
    // Taken before close, which may change errno. A close error counts only if no earlier step
    // failed, so the first cause is the one reported.
    int saved = errno;
    if (calls().close(fd) != 0 && !step) {
        step = "closing";
        saved = errno;
    }
    // The hook runs when the new bytes are complete and the target still has the old ones, the
    // last moment to keep a copy. Returning false cancels the replacement.
    if (!step && options.before_rename && !options.before_rename()) {
        step = "keeping the backup";
        saved = errno;
    }
    if (!step && calls().rename(temporary.c_str(), target.c_str()) != 0) {
        step = "renaming";
        saved = errno;
    }
    if (step) {
        calls().unlink(temporary.c_str());
        // unlink may have changed errno, and fail reads it for the message.
        errno = saved;
        return fail(path, step);
    }
    // The rename is durable only once the folder is synced.
    if (!sync_folder(folder)) return fail(path, "syncing the folder");
    return true;
}

// An empty file succeeds with empty bytes. After a read error the result is false, though bytes
// may hold the part read so far.
bool read_whole_file(const std::string& path, std::string& bytes) {
    bytes.clear();
    std::FILE* f = std::fopen(native_path(path).c_str(), "rb");
    if (!f) return false;
    char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool keep_backup(const std::string& path, const std::string& backup) {
    const std::string from = native_path(path), to = native_path(backup);
    ::unlink(to.c_str());
    // The link shares the old file's data without copying. A later rename over path only changes
    // that name, so the backup keeps the old contents.
    if (::link(from.c_str(), to.c_str()) == 0) return true;
    // A copy cannot help here: either the source or the backup's folder is missing, or the old
    // backup could not be removed.
    if (errno == ENOENT || errno == EEXIST) return false;
    // File systems without hard links: a copy.
    std::string bytes;
    // Going through replace_file means an interrupted copy does not leave a half-written backup
    // under the final name.
    return read_whole_file(from, bytes) && replace_file(to, bytes);
}

} // namespace orvex
