// Folders and paths: creating and deleting folders, moving and testing
// files, the executable's, temporary and per-user folders, path parts, and
// opening files with backups, unique names and fallback folders.
// Both '\' and '/' separate path components; the system sees '/'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ios>
#include <functional>
#include <string>
#include <string_view>

namespace orvex {

class AbstractFile;

// A fixed path buffer. Text that would not fit is refused, never cut: the
// buffer then keeps its old content, reports false and is marked failed, and
// the refusal is logged to the general error channel.
class PathBuffer {
public:
    static constexpr std::size_t capacity = 4095;

    PathBuffer() { data_[0] = '\0'; }
    explicit PathBuffer(std::string_view text) : PathBuffer() { append(text); }

    bool append(std::string_view text);
    bool append(char c) { return append(std::string_view(&c, 1)); }
    // The value in base 36 with lower-case digits, only its last 6 digits;
    // with pad, zero-padded to 6 digits.
    bool append_number(std::uint64_t value, bool pad);
    // Appends a separator unless empty or already ending in one.
    bool append_separator();
    void erase(std::size_t from, std::size_t count = std::string_view::npos);
    void resize(std::size_t length) { erase(length); }
    void clear() { erase(0); failed_ = false; }

    const char* c_str() const { return data_; }
    std::string_view view() const { return std::string_view(data_, end_); }
    std::string str() const { return std::string(data_, end_); }
    std::size_t size() const { return end_; }
    bool empty() const { return end_ == 0; }
    // True once text was refused for being too long.
    bool failed() const { return failed_; }

private:
    char data_[capacity + 1];
    std::size_t end_ = 0;
    bool failed_ = false;
};

// The path with '\' turned into '/', as the system wants it.
std::string native_path(std::string_view path);
bool is_path_separator(char c);

bool create_directories(const char* path);
bool create_directories(const std::string& path);
bool delete_directory_tree(const std::string& folder);
bool delete_file(const std::string& path);
// Creates the destination's folders, then moves; an existing destination is
// never replaced (false, errno EEXIST), also across file systems.
bool move_file(const std::string& source, const std::string& destination);
// Renames without ever replacing an existing target; false with errno set
// (EEXIST when the target exists, EXDEV across file systems).
bool rename_no_replace(const std::string& source, const std::string& target);
bool file_exists(const std::string& path);
// Last-write time in 100-nanosecond units since 1601; 0 on failure.
std::int64_t file_write_time(const std::string& path);

// Full path of the executable; 0 and an empty buffer on failure.
std::size_t module_file_name(PathBuffer& buf);
// The system's temporary folder, ending with '/'.
std::size_t temp_path(PathBuffer& buf);
// A new empty file in the temporary folder named prefix + a random part +
// suffix, created exclusively (never over an existing file or link) with
// owner-only access. Its open descriptor (read and write; the caller closes
// it) and path, or -1 and an empty path with errno set.
int create_temp_file(std::string_view prefix, std::string_view suffix, std::string& path);

// Per-user folder ids (the Windows numbering).
inline constexpr int folder_personal = 0x05;
inline constexpr int folder_app_data = 0x1a;
inline constexpr int folder_local_app_data = 0x1c;
// The per-user folder for the id: the XDG data home ($XDG_DATA_HOME or
// ~/.local/share) for application data, the home folder for personal files;
// empty for other ids or on failure.
PathBuffer& special_folder_path(PathBuffer& buf, int folder_id);
PathBuffer& app_data_folder(PathBuffer& buf);

struct PathParts {
    std::string_view folder;    // before the last separator, without it
    std::string_view name;      // up to the last '.' of the last component
    std::string_view extension; // from that '.' on; empty without one
};
PathParts split_path(std::string_view path);

// Opens folder/prefix<counter>suffix with the first counter that works, in
// at most 101 attempts.
bool create_unique_file(AbstractFile& file, PathBuffer& folder, std::string_view prefix,
                        std::uint64_t counter, bool pad, std::string_view suffix,
                        std::ios_base::openmode mode);
// Opens folder/name+extension; for writing, an existing file is kept as
// name.prev+extension, and a file that cannot be opened is replaced by a
// unique name.
bool rotate_prev_backup(AbstractFile& file, PathBuffer& folder, std::string_view name,
                        std::string_view extension, std::ios_base::openmode mode);

using FileOpener = bool (*)(AbstractFile& file, PathBuffer& folder, std::string_view name,
                            std::string_view extension, std::ios_base::openmode mode);
// Tries the path's own folder, the executable's folder and, for writing,
// the per-user folder/<name>, the temporary folder and the current folder.
bool open_with_fallbacks(AbstractFile& file, const std::string& path,
                         std::ios_base::openmode mode, FileOpener opener = &rotate_prev_backup);

// ---- crash-safe replacing ----

// The system calls a safe replace makes. The system's own are used unless
// another set is installed (tests install one that fails the Nth call).
struct FileCalls {
    int (*open)(const char* path, int flags, unsigned mode);
    long (*write)(int fd, const void* data, std::size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
};
const FileCalls& system_file_calls();
// Installs the calls (null: the system's) and returns the ones before.
const FileCalls* set_file_calls(const FileCalls* calls);

struct ReplaceOptions {
    // The temporary file; empty: the target's path followed by ".tmp".
    std::string temporary;
    // Runs once the temporary file is complete on disk, just before it is
    // renamed over the target (backups are kept here); false fails the replace.
    std::function<bool()> before_rename;
};

// Replaces the file at path with bytes so that a crash or a failure at any
// moment leaves either the old or the new file whole: writes the temporary
// file in the target's folder (which must exist), flushes and fsyncs it,
// renames it over the target, then fsyncs the folder. An existing target's
// permission bits are kept. On failure the reason is logged and false is
// returned with errno set; the old file is as it was (the temporary file is
// removed), unless only the last fsync of the folder failed. A file that
// already holds the bytes is left untouched (unless a before_rename is given).
bool replace_file(const std::string& path, std::string_view bytes,
                  const ReplaceOptions& options = {});

// Keeps the file's present content under the backup name, replacing an
// older backup, while the file itself stays in place (a hard link, or a copy
// through replace_file where links are refused). False when the file is
// missing or the backup cannot be made.
bool keep_backup(const std::string& path, const std::string& backup);

// The whole file into bytes; false when it cannot be read.
bool read_whole_file(const std::string& path, std::string& bytes);

} // namespace orvex
