/*
 * Builds and splits paths and wraps the file system calls that the rest of the program uses to
 * find, create, move and delete files. Most functions taking a path first turn backslashes into
 * slashes, so callers may use either separator. PathBuffer is the bounded workspace: helpers
 * append to it, remember a length and cut back to it to try another name. open_with_fallbacks sits
 * on top, handing one candidate folder after another to an opener such as rotate_prev_backup,
 * which may go on to create_unique_file. Failures come back as false, zero, -1 or an emptied
 * buffer, often with the reason in errno.
 */
#include <m/file_system.h>

#include <m/file.h>
#include <m/log.h>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace orvex {

// ---- PathBuffer ----

bool PathBuffer::append(std::string_view text) {
    // Comparing with the room that is left cannot wrap around, as adding the two sizes could. A
    // refused text leaves the buffer's contents as they were and sets failed_.
    if (text.size() > capacity - end_) {
        failed_ = true;
        ORVEX_LOG(general_error_channel())
            << "path refused: " << (end_ + text.size()) << " characters exceed the limit of "
            << capacity << ": " << view() << text.substr(0, 200)
            << (text.size() > 200 ? "..." : "") << std::endl;
        // Set after the logging, which makes system calls of its own and could overwrite errno.
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(data_ + end_, text.data(), text.size());
    end_ += text.size();
    data_[end_] = '\0';
    return true;
}

// Writes the value in base 36 with at most six digits, and pads with leading zeros to six when
// asked. 40 gives remainder 4, then 1, so the text is "14", or "000014" padded. From 36^6 upwards
// the higher digits are dropped, so different values can give the same text.
bool PathBuffer::append_number(std::uint64_t value, bool pad) {
    char digits[8];
    int n = 0;
    do {
        int d = static_cast<int>(value % 36);
        digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        value /= 36;
    } while (value && n < 6);
    while (pad && n < 6) digits[n++] = '0';
    char text[8];
    // The digits were produced lowest first, so they are copied in reverse.
    for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    return append(std::string_view(text, static_cast<std::size_t>(n)));
}

// An empty buffer gets no separator, because adding one would turn "no folder" into the root
// folder.
bool PathBuffer::append_separator() {
    if (end_ == 0 || is_path_separator(data_[end_ - 1])) return true;
    return append('/');
}

// A range reaching past the end is cut to the text that exists. Erasing 2 characters from position
// 1 of "abcdef" moves "def" down and leaves "adef"; erasing 9 leaves "a".
void PathBuffer::erase(std::size_t from, std::size_t count) {
    if (from >= end_) return;
    std::size_t rest = end_ - from;
    if (count >= rest) {
        end_ = from;
    } else {
        std::memmove(data_ + from, data_ + from + count, rest - count);
        end_ -= count;
    }
    data_[end_] = '\0';
}

// ---- paths ----

bool is_path_separator(char c) { return c == '/' || c == '\\'; }

std::string native_path(std::string_view path) {
    std::string p(path);
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

// The extension starts at the last dot of the last component and keeps that dot. "/a/b.tar.gz"
// gives folder "/a", name "b.tar" and extension ".gz"; ".profile" gives an empty name and
// extension ".profile". A file directly under the root gets an empty folder, just like a bare
// name, so callers that care must look at the first character of the path.
PathParts split_path(std::string_view path) {
    PathParts parts;
    std::size_t sep = path.find_last_of("/\\");
    std::string_view last = path;
    if (sep != std::string_view::npos) {
        parts.folder = path.substr(0, sep);
        last = path.substr(sep + 1);
    }
    std::size_t dot = last.find_last_of('.');
    if (dot == std::string_view::npos) {
        parts.name = last;
    } else {
        parts.name = last.substr(0, dot);
        parts.extension = last.substr(dot);
    }
    return parts;
}

// True for folders as well as files. Symbolic links are followed, so a link whose target is gone
// counts as absent.
bool file_exists(const std::string& path) {
    struct stat st;
    return ::stat(native_path(path).c_str(), &st) == 0;
}

bool create_directories(const std::string& path) { return create_directories(path.c_str()); }

bool create_directories(const char* path) {
    if (!path) return false;
    std::string p = native_path(path);
    // The last component is a file name: only the folder part is created.
    std::size_t sep = p.find_last_of('/');
    if (sep == std::string::npos) return true;
    // The trailing separator is kept, so a path that ends in one has all its components created:
    // "a/b/" makes "a" and "a/b", while "a/b" makes just "a".
    std::string folders = p.substr(0, sep + 1);
    std::string result;
    if (!folders.empty() && folders[0] == '/') result = "/";
    std::size_t pos = 0;
    while (pos < folders.size()) {
        std::size_t next = folders.find('/', pos);
        if (next == std::string::npos) next = folders.size();
        std::string component = folders.substr(pos, next - pos);
        pos = next + 1;
        if (component.empty()) continue;
        if (!result.empty() && result.back() != '/') result += '/';
        result += component;
        // Dot components stay in the path but are never created themselves.
        if (component == "." || component == "..") continue;
        struct stat st;
        if (::stat(result.c_str(), &st) == 0) continue;
        // EEXIST is accepted because another process may create the folder between the stat and
        // this call.
        if (::mkdir(result.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return true;
}

namespace {

// Deletes depth first and carries on after a failure, so as much as possible is removed even when
// the result is false.
bool delete_tree(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir && errno == EACCES) {
        // A folder without read or search permission is opened up first.
        ::chmod(folder.c_str(), 0700);
        dir = ::opendir(folder.c_str());
    }
    if (!dir) return false;
    bool all_deleted = true;
    // The names are collected and the folder is closed before anything is deleted. Deleting
    // therefore cannot disturb the listing, and the recursion does not hold one open descriptor
    // per level.
    std::vector<std::string> entries;
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        entries.push_back(e->d_name);
    }
    ::closedir(dir);
    struct stat self;
    // Removing an entry needs write and search permission on the folder that contains it, not on
    // the entry.
    if (::stat(folder.c_str(), &self) == 0 && !(self.st_mode & S_IWUSR))
        ::chmod(folder.c_str(), self.st_mode | S_IWUSR | S_IXUSR);
    for (const std::string& name : entries) {
        std::string path = folder + "/" + name;
        struct stat st;
        // lstat does not follow links, so a link to a folder found inside the tree is unlinked and
        // the folder it points to is left alone.
        if (::lstat(path.c_str(), &st) != 0) {
            all_deleted = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (!delete_tree(path)) all_deleted = false;
        } else if (::unlink(path.c_str()) != 0) {
            all_deleted = false;
        }
    }
    return all_deleted && ::rmdir(folder.c_str()) == 0;
}

} // namespace

bool delete_directory_tree(const std::string& folder) {
    std::string f = native_path(folder);
    if (f.size() > 1 && f.back() == '/') f.pop_back();
    if (f.empty()) return false;
    return delete_tree(f);
}

bool delete_file(const std::string& path) { return ::unlink(native_path(path).c_str()) == 0; }

// Fails with EEXIST when the target exists. On failure errno keeps the reason, which move_file
// needs to recognise a move between file systems.
bool rename_no_replace(const std::string& source, const std::string& target) {
    const std::string from = native_path(source), to = native_path(target);
    if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // These two codes mean that the flag or the call is not supported; any other error is a real
    // refusal and ends the attempt.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the flag: a hard link never replaces (folders fail).
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

bool move_file(const std::string& source, const std::string& destination) {
    std::string from = native_path(source), to = native_path(destination);
    if (!create_directories(to)) return false;
    if (rename_no_replace(from, to)) return true;
    if (errno != EXDEV) return false;
    // Another file system: copy into a file that must not exist yet, then
    // delete the source.
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    // O_EXCL makes the open fail if the target has appeared, so the copy keeps the no-replace rule
    // of the rename.
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    std::FILE* out = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (fd >= 0 && !out) ::close(fd);
    bool ok = out != nullptr;
    // Saved here because closing the input below may change errno.
    const int open_error = errno;
    char buf[65536];
    while (ok) {
        std::size_t n = std::fread(buf, 1, sizeof buf, in);
        if (n == 0) break;
        ok = std::fwrite(buf, 1, n, out) == n;
    }
    ok = ok && !std::ferror(in);
    std::fclose(in);
    // Closing flushes the last buffered bytes, so a full disk may show up only here. The source is
    // deleted only after this has succeeded.
    if (out && std::fclose(out) != 0) ok = false;
    if (!ok) {
        // The target is removed only if this call created and opened it; otherwise it may be
        // somebody else's file.
        if (out) ::unlink(to.c_str());
        else errno = open_error;
        return false;
    }
    return ::unlink(from.c_str()) == 0;
}

// Returns 100-nanosecond units counted from 1601, or 0 when the file cannot be examined. A file
// written at the start of 1970 gives 116444736000000000.
std::int64_t file_write_time(const std::string& path) {
    struct stat st;
    if (::stat(native_path(path).c_str(), &st) != 0) return 0;
    constexpr std::int64_t seconds_1601_to_1970 = 11644473600LL;
    return (static_cast<std::int64_t>(st.st_mtim.tv_sec) + seconds_1601_to_1970) * 10000000LL +
           st.st_mtim.tv_nsec / 100;
}

std::size_t module_file_name(PathBuffer& buf) {
    buf.clear();
    // One byte longer than the limit, because readlink cuts long results silently: a length above
    // capacity reveals a path that did not fit. readlink also adds no terminator, so the length
    // must be passed on.
    char path[PathBuffer::capacity + 1];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0 || static_cast<std::size_t>(n) > PathBuffer::capacity ||
        !buf.append(std::string_view(path, static_cast<std::size_t>(n)))) {
        buf.clear();
        return 0;
    }
    return buf.size();
}

// An unset or empty TMPDIR means "/tmp". The result ends in a separator, so a file name can be
// appended directly.
std::size_t temp_path(PathBuffer& buf) {
    buf.clear();
    const char* tmp = std::getenv("TMPDIR");
    if (!tmp || !*tmp) tmp = "/tmp";
    if (!buf.append(tmp) || !buf.append_separator()) {
        buf.clear();
        return 0;
    }
    return buf.size();
}

// On success the caller owns the returned descriptor and path holds the file's name; on failure
// path is empty and the result is -1.
int create_temp_file(std::string_view prefix, std::string_view suffix, std::string& path) {
    path.clear();
    PathBuffer folder;
    if (temp_path(folder) == 0) {
        errno = ENAMETOOLONG;
        return -1;
    }
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(folder.view());
        name.append(prefix);
        for (int i = 0; i < 12; ++i) name += letters[random() % (sizeof letters - 1)];
        name.append(suffix);
        // O_EXCL checks and creates in one step, so two processes that draw the same name cannot
        // share a file. Mode 0600 keeps other users out.
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            path = std::move(name);
            return fd;
        }
        // Only a name collision is worth another draw; a missing or read-only folder would fail
        // the same way each time.
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

// Returns the buffer it was given, left empty for an unknown id, a missing HOME or a path that is
// too long. With HOME set to "/home/u" and no XDG_DATA_HOME, the application data folder is
// "/home/u/.local/share".
PathBuffer& special_folder_path(PathBuffer& buf, int folder_id) {
    buf.clear();
    const char* home = std::getenv("HOME");
    bool ok = false;
    if (folder_id == folder_app_data || folder_id == folder_local_app_data) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        // The XDG rules ignore a relative value.
        if (xdg && xdg[0] == '/') ok = buf.append(xdg);
        else if (home && *home) ok = buf.append(home) && buf.append("/.local/share");
    } else if (folder_id == folder_personal) {
        ok = home && *home && buf.append(home);
    }
    if (!ok) buf.clear();
    return buf;
}

PathBuffer& app_data_folder(PathBuffer& buf) { return special_folder_path(buf, folder_app_data); }

// Tries up to 101 consecutive numbers: prefix "run_", counter 1 and suffix ".log" give
// "run_1.log", then "run_2.log". Any failed open moves on to the next number. On success folder
// holds the full path of the opened file.
bool create_unique_file(AbstractFile& file, PathBuffer& folder, std::string_view prefix,
                        std::uint64_t counter, bool pad, std::string_view suffix,
                        std::ios_base::openmode mode) {
    if (!folder.append_separator() || !folder.append(prefix)) return false;
    std::size_t base = folder.size();
    for (int attempt = 0; attempt < 101; ++attempt) {
        if (attempt > 0)
            ORVEX_LOG(general_info_channel()) << "can't create unique file, trying again"
                                              << std::endl;
        // Cuts off the previous number and suffix, so each attempt starts from the folder and
        // prefix.
        folder.resize(base);
        if (!folder.append_number(counter, pad) || !folder.append(suffix)) return false;
        ++counter;
        if (file.open(folder.str(), mode)) break;
    }
    return file.is_open();
}

// Before writing, an existing "game.log" becomes "game.prev.log" and replaces the older backup. If
// "game.log" still cannot be opened, "game_1.log" and its successors are tried, except when
// reading.
bool rotate_prev_backup(AbstractFile& file, PathBuffer& folder, std::string_view name,
                        std::string_view extension, std::ios_base::openmode mode) {
    if (!folder.append_separator()) return false;
    std::size_t base = folder.size();
    if (!folder.append(name) || !folder.append(extension)) return false;
    std::string path = folder.str();
    if ((mode & (std::ios_base::out | std::ios_base::trunc)) && file_exists(path)) {
        std::string prev = std::string(folder.view().substr(0, base)) + std::string(name) +
                           ".prev" + std::string(extension);
        if (prev.size() <= PathBuffer::capacity) {
            delete_file(prev);
            std::rename(native_path(path).c_str(), native_path(prev).c_str());
        }
    }
    if (file.open(path, mode)) return true;
    if (mode & std::ios_base::in) return false;
    folder.resize(base);
    std::string prefix = std::string(name) + "_";
    return create_unique_file(file, folder, prefix, 1, false, extension, mode);
}

// The order is the path's own folder, the executable's folder, a per-user folder named after the
// file, the temporary folder and the current folder. Reading stops after the first place that
// applies, so a file of the same name elsewhere is not picked up by mistake. Each place gets a
// fresh PathBuffer, because openers append to the one they receive.
bool open_with_fallbacks(AbstractFile& file, const std::string& path,
                         std::ios_base::openmode mode, FileOpener opener) {
    if (file.is_open()) return false;
    if (path.size() > PathBuffer::capacity) {
        PathBuffer refuse;
        refuse.append(path); // logs the refusal
        return false;
    }
    PathParts parts = split_path(path);
    bool reading = (mode & std::ios_base::in) != 0;
    bool ok = false;

    if (!parts.folder.empty() || (!path.empty() && is_path_separator(path[0]))) {
        // "/x.log" splits into an empty folder, so the root is put back here.
        PathBuffer folder(parts.folder.empty() ? std::string_view("/") : parts.folder);
        ok = !folder.failed() && opener(file, folder, parts.name, parts.extension, mode);
        if (ok || reading) return ok;
    }
    {
        PathBuffer exe;
        if (module_file_name(exe)) {
            std::size_t sep = exe.view().find_last_of("/\\");
            exe.resize(sep == std::string_view::npos ? 0 : sep);
            ok = opener(file, exe, parts.name, parts.extension, mode);
            if (ok || reading) return ok;
        } else if (reading) {
            return false;
        }
    }
    {
        PathBuffer user;
        app_data_folder(user);
        // The trailing separator makes create_directories treat the last component as a folder
        // too.
        if (!user.empty() && user.append('/') && user.append(parts.name) && user.append('/')) {
            create_directories(user.str());
            ok = opener(file, user, parts.name, parts.extension, mode);
            if (ok) return true;
        }
    }
    {
        PathBuffer tmp;
        if (temp_path(tmp)) {
            ok = opener(file, tmp, parts.name, parts.extension, mode);
            if (ok) return true;
        }
    }
    PathBuffer current("./");
    return opener(file, current, parts.name, parts.extension, mode);
}

} // namespace orvex
