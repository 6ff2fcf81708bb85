/*
 * Maps package archives into memory and serves their entries through the same calls as disk files,
 * undoing the XOR scrambling as bytes are read. Mounting checks a package's directory and files
 * its entries under normalized upper-case keys; opening for reading tries those keys first and
 * then the disk, where a name may match in another case. An open file has either an entry, read
 * from the mapping, or a stdio stream, and each operation branches on that. The pak_ functions at
 * the end go through the published interface, or straight to the disk while there is none. The
 * entry map has no lock, so mounting must not overlap lookups on other threads.
 */
#include "paklib/PakInterface.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>
#include <dirent.h>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <m/log.h>
#include <m/text.h>

#ifndef BV_PAK_SCRAMBLE_KEY
#error "BV_PAK_SCRAMBLE_KEY must be defined by the build"
#endif

namespace paklib {
namespace {

orvex::LogChannel& pak_errors() {
    static orvex::LogChannel channel("pak", orvex::log_error);
    return channel;
}

// Null while no interface is published; the pak_ functions then work on the disk alone.
std::atomic<PakInterfaceBase*> g_published{nullptr};

// Changes ASCII letters only and ignores the locale, so a key comes out the same everywhere. Bytes
// of accented letters pass unchanged, and such letters match in their own case only.
char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper_text(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = upper(c);
    return out;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Plain reading modes only: "r+" may write, so it is not one of them and open passes it on to the
// disk.
bool read_mode(const char* mode) {
    if (!mode) return false;
    std::string m = upper_text(mode);
    return m == "R" || m == "RB" || m == "RT";
}

// Keeps a position within 0..size, the range read and getc rely on when they compute what is left.
std::int32_t clamp_pos(std::int64_t pos, std::int32_t size) {
    if (pos < 0) return 0;
    if (pos > size) return size;
    return static_cast<std::int32_t>(pos);
}

} // namespace

// ---------------------------------------------------------------- scrambling

std::uint8_t scramble_key() { return static_cast<std::uint8_t>(BV_PAK_SCRAMBLE_KEY); }

// XOR is its own inverse, so the same call scrambles and restores. dest may equal src, since each
// word is loaded before it is stored, but a dest starting a few bytes after src would overwrite
// source bytes not yet read.
void scramble_copy(void* dest, const void* src, std::size_t size, std::uint8_t key) {
    auto* d = static_cast<std::uint8_t*>(dest);
    const auto* s = static_cast<const std::uint8_t*>(src);
    // The product repeats the key in all eight bytes without carries: 0x5A gives
    // 0x5A5A5A5A5A5A5A5A.
    const std::uint64_t wide_key = 0x0101010101010101ull * key;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t w;
        // memcpy, because neither pointer need be aligned to 8 bytes: entries start anywhere in a
        // package.
        std::memcpy(&w, s + i, 8);
        w ^= wide_key;
        std::memcpy(d + i, &w, 8);
    }
    // The bytes left after the last whole word: of 13 bytes, the loop above does 0 to 7 and this
    // one 8 to 12.
    for (; i < size; ++i) d[i] = static_cast<std::uint8_t>(s[i] ^ key);
}

void scramble(void* data, std::size_t size, std::uint8_t key) { scramble_copy(data, data, size, key); }

// Counts in units of 100 ns since 1601. One second and 500 ns after the 1970 epoch gives
// 11644473601 * 10000000 + 5 = 116444736010000005; a time before 1601 gives 0.
std::uint64_t filetime_from_unix(std::int64_t seconds, std::int64_t nanoseconds) {
    constexpr std::int64_t epoch_difference = 11644473600ll; // 1601 to 1970
    const std::int64_t ticks = (seconds + epoch_difference) * 10000000ll + nanoseconds / 100;
    return ticks < 0 ? 0 : static_cast<std::uint64_t>(ticks);
}

// ---------------------------------------------------------------- disk access

namespace {

// The names of the folders looked into for a case-insensitive match, kept
// while the folder stays as it was (same inode, modification and change
// times): a loader probing many missing names reads each folder once, and
// loaders on several threads look into the kept names side by side.
class FolderNames {
public:
    // The entry of folder whose name equals part ignoring case into found
    // (empty when none); false when folder is no folder.
    bool find(const std::string& folder, const std::string& part, std::string& found) {
        found.clear();
        struct stat st{};
        // Done on every call, a hit included: the fresh stamps decide whether the kept listing
        // still holds.
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        const std::string wanted = upper_text(part);
        {
            std::shared_lock lock(mutex_);
            const auto it = listings_.find(folder);
            if (it != listings_.end() && it->second.is_current(st)) {
                // The name is copied out while the shared lock is held, as another thread may
                // replace the listing once it is released.
                it->second.look_up(wanted, found);
                return true;
            }
        }
        // Read without the lock; the stamps are those seen before the read,
        // so a change during it makes the next look read the folder again.
        Listing listing = read_listing(folder, st);
        // Looked up before the lock, because the listing is moved into the map below.
        listing.look_up(wanted, found);
        std::unique_lock lock(mutex_);
        // Searched again, since another thread may have filed the same folder while no lock was
        // held.
        auto it = listings_.find(folder);
        if (it != listings_.end()) {
            it->second = std::move(listing);
        } else {
            // Bounds the memory: when a new folder would exceed the limit, all listings go and are
            // read again as needed.
            if (listings_.size() >= max_folders) listings_.clear();
            listings_.emplace(folder, std::move(listing));
        }
        // True with found empty tells the caller that the folder is there but the name is not, so
        // no further search is needed.
        return true;
    }

private:
    // One folder's names together with the stamps that tell whether they are still good.
    struct Listing {
        ino_t inode = 0;
        dev_t device = 0;
        timespec modified{}, changed{};
        std::unordered_map<std::string, std::string> by_upper; // the first entry of each spelling

        // The device is compared as well because inode numbers are unique only within one file
        // system.
        bool is_current(const struct stat& st) const {
            return inode == st.st_ino && device == st.st_dev && same(modified, st.st_mtim) &&
                   same(changed, st.st_ctim);
        }
        void look_up(const std::string& upper_name, std::string& found) const {
            const auto it = by_upper.find(upper_name);
            if (it != by_upper.end()) found = it->second;
        }
    };
    static bool same(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

    static Listing read_listing(const std::string& folder, const struct stat& st) {
        Listing listing{st.st_ino, st.st_dev, st.st_mtim, st.st_ctim, {}};
        // emplace keeps the first of names that differ in case only: with "Readme" and "README" in
        // one folder, whichever readdir returns first answers for both. A folder that cannot be
        // opened gives an empty listing, which is kept until its stamps change.
        if (DIR* dir = ::opendir(folder.c_str())) {
            while (dirent* e = ::readdir(dir)) listing.by_upper.emplace(upper_text(e->d_name), e->d_name);
            ::closedir(dir);
        }
        return listing;
    }

    static constexpr std::size_t max_folders = 256;
    std::shared_mutex mutex_;
    std::unordered_map<std::string, Listing> listings_;
};

// Never destroyed: statics saving files as they are destroyed at exit (the
// settings do) still look names up.
FolderNames& folder_names() {
    static FolderNames* const names = new FolderNames;
    return *names;
}

std::string slashed(const std::string& name) {
    std::string path = name;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// The disk path of a path that does not exist as written.
std::string resolve_missing(const std::string& path) {
    struct stat st{};
    std::string found;
    // Mostly the folder is there as written and only the name is missing or
    // spelt in another case: its listing answers at once.
    const std::size_t last = path.rfind('/');
    // Without a slash, last is npos and last + 1 wraps to 0, so the whole path is the name. A path
    // ending in a slash has no name part and goes to the walk below.
    if (last + 1 < path.size() || last == std::string::npos) {
        const std::string part = path.substr(last + 1);
        const std::string folder = last == std::string::npos ? std::string(".")
                                   : last == 0                ? std::string("/")
                                                              : path.substr(0, last);
        // When the folder is found its listing settles the matter, and an unmatched name returns
        // the path as written. When the folder itself is missing as spelt, the walk takes over.
        if (part != "." && part != ".." && folder_names().find(folder, part, found))
            return found.empty() ? path : path.substr(0, last + 1) + found;
    }
    // Data written on case-insensitive systems: resolve each component. Past
    // a component with no match the rest cannot be there either.
    std::string resolved;
    std::size_t i = 0;
    if (path[0] == '/') {
        resolved = "/";
        i = 1;
    }
    // For "data/Img/a.png" with "data/img/A.png" on disk, "data" is kept, "Img" becomes "img" and
    // "a.png" becomes "A.png". The last component sets i to size + 1, which ends the loop.
    while (i <= path.size()) {
        std::size_t next = path.find('/', i);
        if (next == std::string::npos) next = path.size();
        std::string part = path.substr(i, next - i);
        if (!part.empty()) {
            std::string base = resolved.empty() ? std::string(".") : resolved;
            std::string candidate = resolved + part;
            // lstat accepts a symbolic link as written even when its target is missing. "." and
            // ".." are kept and never looked up in a listing.
            if (::lstat(candidate.c_str(), &st) != 0 && part != "." && part != "..") {
                if (!folder_names().find(base, part, found) || found.empty())
                    return resolved + path.substr(i);
                candidate = resolved + found;
            }
            resolved = candidate;
            // A separator follows a component only where the path had one, so a folder given with
            // a trailing slash keeps it.
            if (next < path.size()) resolved += '/';
        } else if (next < path.size() && !resolved.empty() && resolved.back() != '/') {
            resolved += '/';
        }
        i = next + 1;
    }
    return resolved;
}

} // namespace

// An exact spelling wins over other matches and costs a single stat. The result need not exist:
// with no match it is the best partial resolution, so callers still check their open or stat.
std::string disk_path(const std::string& name) {
    std::string path = slashed(name);
    struct stat st{};
    if (path.empty() || ::stat(path.c_str(), &st) == 0) return path;
    return resolve_missing(path);
}

bool disk_exists(const std::string& name) {
    const std::string path = slashed(name);
    struct stat st{};
    if (path.empty()) return false;
    if (::stat(path.c_str(), &st) == 0) return true;
    // Missing as written: only another spelling can be there.
    const std::string resolved = resolve_missing(path);
    // An unchanged path means that no other spelling was found, and the stat that has already
    // failed is not repeated.
    return resolved != path && ::stat(resolved.c_str(), &st) == 0;
}

std::FILE* open_disk_file(const std::string& name, const char* mode) {
    const std::string path = slashed(name);
    std::FILE* fp = std::fopen(path.c_str(), mode);
    // Only reading modes look for another spelling; "w" and "a" use the name exactly as given.
    // Errors other than a missing file, such as refused access, are returned at once.
    if (!fp && errno == ENOENT && mode && mode[0] == 'r') {
        std::string resolved = disk_path(name);
        if (resolved != path) fp = std::fopen(resolved.c_str(), mode);
    }
    // stdio opens folders for reading too: they are not files.
    struct stat st {};
    if (fp && ::fstat(::fileno(fp), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(fp);
        // Set after fclose, which may change errno itself.
        errno = EISDIR;
        return nullptr;
    }
    return fp;
}

// A snapshot of the disk matches of one pattern, in name order.
class DiskFind {
public:
    // Collects all matches up front, so files created or deleted during the search do not disturb
    // the stepping in next.
    explicit DiskFind(const std::string& pattern) {
        std::string p = pattern;
        for (char& c : p)
            if (c == '\\') c = '/';
        std::string folder;
        std::string mask = p;
        std::size_t slash = p.rfind('/');
        if (slash != std::string::npos) {
            folder = p.substr(0, slash + 1);
            mask = p.substr(slash + 1);
        }
        // Patterns from find_first arrive in upper case, so the folder's real spelling is looked
        // up first: "DATA/IMG/" becomes "data/img/" when that is what the disk holds.
        std::string dir_path = folder.empty() ? std::string(".") : disk_path(folder);
        if (dir_path.empty() || dir_path.back() != '/') dir_path += '/';
        for (const orvex::FoundFile& f : orvex::FileFinder(dir_path + mask, orvex::FileFinder::folders |
                                                                             orvex::FileFinder::files)) {
            // The finder leaves the time 0 for a name it could not stat.
            if (f.name == "." || f.name == ".." || f.write_time == 0) continue;
            FindData d;
            d.attributes = f.is_folder ? file_attribute_directory : 0;
            d.creation_time = d.last_access_time = d.last_write_time =
                f.write_time < 0 ? 0 : static_cast<std::uint64_t>(f.write_time);
            // The size is split into two 32-bit halves: 5368709120 bytes (5 GiB) gives high 1 and
            // low 1073741824.
            d.size_low = static_cast<std::uint32_t>(f.size);
            d.size_high = static_cast<std::uint32_t>(f.size >> 32);
            d.file_name = f.name;
            matches_.push_back(std::move(d));
        }
    }

    // A null data still moves on to the next match.
    bool next(FindData* data) {
        if (index_ >= matches_.size()) return false;
        if (data) *data = matches_[index_];
        ++index_;
        return true;
    }

private:
    std::vector<FindData> matches_;
    std::size_t index_ = 0;
};

// Defined here, after DiskFind, because destroying the find's owned DiskFind needs the complete
// type.
PackageFind::PackageFind() = default;
PackageFind::~PackageFind() = default;

// ---------------------------------------------------------------- base

PackageFile* PakInterfaceBase::open_wide(const wchar_t*, const wchar_t*) { return nullptr; }

wchar_t* PakInterfaceBase::gets_wide(wchar_t* buffer, int, PackageFile*) { return buffer; }

// ---------------------------------------------------------------- PakInterface

PakInterface::PakInterface(std::uint8_t key) : key_(key) {
    PakInterfaceBase* expected = nullptr;
    // Succeeds only while nothing is published: the first interface serves the pak_ functions, and
    // one created beside it must be called directly.
    g_published.compare_exchange_strong(expected, this);
}

PakInterface::~PakInterface() {
    PakInterfaceBase* expected = this;
    // Withdraws this interface only if it is the published one, and before its data goes, so that
    // later pak_ calls turn to the disk.
    g_published.compare_exchange_strong(expected, nullptr);
    entries_.clear();
    for (MountedPackage& p : packages_) {
        // Reads of packaged files use this mapping directly, so none may follow once the interface
        // is destroyed.
        if (p.view) ::munmap(const_cast<std::uint8_t*>(p.view), p.size);
        if (p.fd >= 0) ::close(p.fd);
    }
    packages_.clear();
}

// Computes the key under which entries are filed and looked up. "data//Img/../a.png" becomes
// "DATA\A.PNG": the doubled separator is written once, and ".." removes "IMG\". A ".." at the very
// start has nothing to remove and stays.
std::string PakInterface::normalize_path(const std::string& name) {
    std::string in = name;
    // An absolute path under the current folder becomes relative.
    const bool drive = in.size() >= 2 && in[1] == ':';
    if (drive || (!in.empty() && in[0] == '/')) {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd)) {
            std::string prefix = std::string(cwd);
            // The closing slash stops "/opt/game2/x" from counting as below "/opt/game".
            if (prefix.empty() || prefix.back() != '/') prefix += '/';
            if (in.size() >= prefix.size()) {
                bool match = true;
                for (std::size_t i = 0; i < prefix.size() && match; ++i) {
                    char a = in[i], b = prefix[i];
                    // Either separator matches the other and case is ignored: under "/opt/game",
                    // the name "/OPT/Game\a.txt" is cut to "a.txt". An absolute path elsewhere
                    // keeps its leading separator.
                    if (is_separator(a) && is_separator(b)) continue;
                    match = upper(a) == upper(b);
                }
                if (match) in = in.substr(prefix.size());
            }
        }
    }

    std::string out;
    out.reserve(in.size());
    bool after_separator = false;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (is_separator(c)) {
            if (!after_separator) out += '\\';
            after_separator = true;
            continue;
        }
        // A ".." component (not a name that starts with "..").
        if (c == '.' && after_separator && i + 1 < in.size() && in[i + 1] == '.' &&
            (i + 2 == in.size() || is_separator(in[i + 2]))) {
            // Skips the second dot; the loop's own step then moves past the component.
            ++i;
            // Back up over the component before the separator just written.
            std::size_t end = out.size() - 1; // the separator
            // With end at 0, end - 1 would wrap and find the leading separator itself, hence the
            // test. When out is already empty, end wraps, nothing is found and out stays empty:
            // "a/../../b" gives "B".
            std::size_t prev = end == 0 ? std::string::npos : out.rfind('\\', end - 1);
            if (prev == std::string::npos)
                out.clear();
            else
                out.resize(prev + 1);
            if (out.empty() && end == 0) out = "\\"; // a leading separator stays
            // Makes the separator after the ".." count as doubled, so it is not written again.
            after_separator = true;
            continue;
        }
        out += upper(c);
        after_separator = false;
    }
    return out;
}

// Cuts at the last dot of the last component: "a/b.tar.gz" gives "a/b.tar", while "a.b/c" stays
// whole because its dot belongs to a folder.
std::string PakInterface::strip_extension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return name;
    const std::size_t sep = name.find_last_of("/\\");
    if (sep != std::string::npos && dot < sep) return name;
    return name.substr(0, dot);
}

// Maps the package, files it as an entry of its own, then reads its directory through the ordinary
// open and read. The listed entries become visible only when the whole directory has passed.
bool PakInterface::add_pak_file(const std::string& path) {
    std::string native = disk_path(path);
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    // An empty file is refused here because mmap does not accept a length of 0.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        ::close(fd);
        return false;
    }
    // Positions and sizes are 32-bit signed, so every byte of a package must be reachable with
    // one.
    if (st.st_size > INT32_MAX) {
        ORVEX_LOG(pak_errors()) << "package " << path << " is larger than 2 GiB" << std::endl;
        ::close(fd);
        return false;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (view == MAP_FAILED) {
        ::close(fd);
        return false;
    }
    // From here packages_ owns the descriptor and the mapping, and the destructor releases them;
    // the returns below close only the file handle.
    packages_.push_back(MountedPackage{fd, static_cast<const std::uint8_t*>(view), size, path});
    // Entries keep this pointer, so packages_ must be a container that does not move its elements
    // as it grows.
    MountedPackage* package = &packages_.back();

    std::string bare = path;
    const std::size_t sep = bare.find_last_of("/\\");
    if (sep != std::string::npos) bare = bare.substr(sep + 1);
    PackageEntry self;
    self.package = package;
    self.name = bare;
    self.start = 0;
    self.size = static_cast<std::int32_t>(size);
    self.whole_package = true;
    // The bare name holds no separator, so upper-casing alone yields the key that normalize_path
    // computes for the open below.
    entries_[upper_text(bare)] = self;

    PackageFile* file = open(bare.c_str(), "rb");
    if (!file) return false;

    auto fail = [&](const std::string& why) {
        ORVEX_LOG(pak_errors()) << "package " << path << " refused: " << why << std::endl;
        close(file);
        return false;
    };

    std::uint32_t magic = 0, version = 0;
    // The header is scrambled too, so a package written with another key fails here. A wrong magic
    // or version returns false without a log line, unlike a damaged directory.
    if (read(&magic, 4, 1, file) != 1 || magic != pak_magic) {
        close(file);
        return false;
    }
    if (read(&version, 4, 1, file) != 1 || version != pak_version) {
        close(file);
        return false;
    }

    // The directory is checked whole before any of its entries is filed.
    struct Record {
        std::string key;
        PackageEntry entry;
    };
    std::vector<Record> records;
    std::int64_t offset = 0;
    std::uint8_t flags = 0;
    bool ended = false;
    // Each record is a flag byte, a length byte, the name, a 4-byte size and an 8-byte time; a
    // flag byte with the end bit set closes the list.
    while (!ended) {
        if (read(&flags, 1, 1, file) != 1) return fail("the directory has no end marker");
        if (flags & pak_end_of_directory) {
            ended = true;
            continue;
        }
        std::uint8_t length = 0;
        char name[256];
        std::int32_t entry_size = 0;
        std::uint32_t time[2] = {0, 0};
        // A length of 0 passes, since reading no bytes returns 0, so an entry may have an empty
        // name. The name is not terminated in the buffer and is used with its length.
        if (read(&length, 1, 1, file) != 1 || read(name, 1, length, file) != length ||
            read(&entry_size, 4, 1, file) != 1 || read(time, 4, 2, file) != 2)
            return fail("the directory is cut off");
        if (entry_size < 0)
            return fail("entry " + std::string(name, length) + " has a negative size");
        Record r;
        r.entry.package = package;
        r.entry.name.assign(name, length);
        // The low half is stored first: the words 5 and 1 give 4294967296 + 5.
        r.entry.file_time = (static_cast<std::uint64_t>(time[1]) << 32) | time[0];
        r.entry.size = entry_size;
        // Lookups take C strings, which end at the first NUL, so such an entry could not be opened
        // by its full name.
        if (r.entry.name.find('\0') != std::string::npos)
            return fail("an entry name holds a NUL byte");
        // Filed under the key a lookup of the stored name computes, so every
        // listed entry ("a/b", "x\\..\\y" too) opens by its own name.
        r.key = normalize_path(r.entry.name);
        // Checked before the narrowing below. As each size is at most INT32_MAX, the 64-bit sum
        // cannot overflow before this stops it.
        if (offset > INT32_MAX) return fail("the directory is damaged");
        r.entry.start = static_cast<std::int32_t>(offset);
        offset += entry_size;
        records.push_back(std::move(r));
    }
    // The data begins right after the end marker, with the entries in directory order and no gaps.
    // If it begins at 120, sizes 50 and 30 give starts 120 and 170.
    const std::int64_t data_start = tell(file);
    for (Record& r : records) {
        const std::int64_t start = data_start + r.entry.start;
        if (start + r.entry.size > static_cast<std::int64_t>(size))
            return fail("entry " + r.entry.name + " (start " + std::to_string(start) + ", size " +
                        std::to_string(r.entry.size) + ") lies outside the file of " +
                        std::to_string(size) + " bytes");
        // Fits 32 bits because the check above keeps it within the package size.
        r.entry.start = static_cast<std::int32_t>(start);
    }
    close(file);
    // An equal key is replaced, so a package mounted later overrides earlier ones, and within one
    // package the last record wins. The entry is overwritten in place, so do not mount over an
    // entry that is open.
    for (Record& r : records) entries_[r.key] = r.entry;
    return true;
}

PackageFile* PakInterface::open(const char* name, const char* mode) {
    if (!name) return nullptr;
    if (read_mode(mode)) {
        auto it = entries_.find(normalize_path(name));
        // The handle points at the entry inside the map and copies nothing, so it depends on the
        // entry staying there.
        if (it != entries_.end()) return new PackageFile{&it->second, 0, nullptr};
    }
    // Reached by writing modes and by names no package holds.
    std::FILE* fp = open_disk_file(name, mode ? mode : "rb");
    if (!fp) return nullptr;
    return new PackageFile{nullptr, 0, fp};
}

int PakInterface::close(PackageFile* file) {
    if (!file) return 0;
    if (file->fp) std::fclose(file->fp);
    delete file;
    return 0;
}

int PakInterface::seek(PackageFile* file, std::int32_t offset, int origin) {
    if (!file->entry) return std::fseek(file->fp, offset, origin);
    // 64 bits, so that adding an offset near the 32-bit limits cannot overflow before the clamp.
    std::int64_t pos = file->pos;
    switch (origin) {
    case SEEK_SET: pos = offset; break;
    case SEEK_CUR: pos += offset; break;
    // Counts backwards from the end, unlike fseek: with 100 bytes, an offset of 10 gives 90, and
    // -10 gives 110, clamped to 100.
    case SEEK_END: pos = static_cast<std::int64_t>(file->entry->size) - offset; break;
    default: break;
    }
    file->pos = clamp_pos(pos, file->entry->size);
    return 0;
}

std::int32_t PakInterface::tell(PackageFile* file) {
    if (!file->entry) return static_cast<std::int32_t>(std::ftell(file->fp));
    return file->pos;
}

std::size_t PakInterface::read(void* dest, std::size_t element_size, std::size_t count,
                               PackageFile* file) {
    if (!file->entry) return std::fread(dest, element_size, count, file->fp);
    if (element_size == 0) return 0;
    const PackageEntry& e = *file->entry;
    // Never negative, because the position stays within 0..size.
    const std::size_t left = static_cast<std::size_t>(e.size - file->pos);
    std::size_t n = element_size * count;
    // Two elements of 2^63 bytes multiply to 0, and 0 / 2 is not 2^63, so the wrap shows and the
    // request becomes all that is left.
    if (count != 0 && n / count != element_size) n = left; // overflow
    n = std::min(n, left);
    scramble_copy(dest, e.package->view + e.start + file->pos, n, key_);
    file->pos += static_cast<std::int32_t>(n);
    // Counts whole elements, though the position also passes a partial one: with 10 bytes left,
    // three elements of 4 copy 10 bytes and return 2.
    return n / element_size;
}

// Drops every carriage return of a packaged file, so CR LF text reads as LF; read delivers all
// bytes. Bytes come back as 0 to 255, which keeps them apart from the -1 at the end.
int PakInterface::getc(PackageFile* file) {
    if (!file->entry) return std::fgetc(file->fp);
    const PackageEntry& e = *file->entry;
    while (file->pos < e.size) {
        const std::uint8_t c = e.package->view[e.start + file->pos++] ^ key_;
        if (c != 0x0D) return c;
    }
    return -1;
}

int PakInterface::getc_wide(PackageFile* file) {
    if (!file->entry) {
        const wint_t c = std::fgetwc(file->fp);
        return c == WEOF ? 0xFFFF : static_cast<int>(c);
    }
    const PackageEntry& e = *file->entry;
    while (file->pos + 2 <= e.size) {
        const std::uint8_t* p = e.package->view + e.start + file->pos;
        file->pos += 2;
        // Units are stored low byte first: the unscrambled bytes 41 00 (hex) give 0x0041. A lone
        // last byte is not read and yields 0xFFFF.
        const int unit = (p[0] ^ key_) | ((p[1] ^ key_) << 8);
        if (unit != 0x000D) return unit;
    }
    return 0xFFFF;
}

int PakInterface::ungetc(int c, PackageFile* file) {
    if (!file->entry) return std::ungetc(c, file->fp);
    // The mapping is read-only, so c is not stored: the next getc reads the previous byte again.
    // Use it only to put back what getc has just returned; it steps one byte, not a two-byte unit.
    if (file->pos > 0) --file->pos;
    return c;
}

// Works like fgets on top of getc, so carriage returns are gone: "ab", CR, LF, "cd" gives "ab"
// with its LF, then "cd", then null.
char* PakInterface::gets(char* buffer, int size, PackageFile* file) {
    if (!file->entry) return std::fgets(buffer, size, file->fp);
    if (size <= 0) return nullptr;
    int stored = 0;
    bool at_end = false;
    // Leaves room for the terminator. A size of 1 reads nothing and returns an empty string.
    while (stored < size - 1) {
        const int c = getc(file);
        if (c < 0) {
            at_end = true;
            break;
        }
        buffer[stored++] = static_cast<char>(c);
        if (c == 0x0A) break;
    }
    buffer[stored] = 0;
    return (at_end && stored == 0) ? nullptr : buffer;
}

int PakInterface::eof(PackageFile* file) {
    if (!file->entry) return std::feof(file->fp);
    // True as soon as the last byte has been consumed, whereas feof on a disk file needs a read
    // that runs into the end.
    return file->pos >= file->entry->size ? 1 : 0;
}

bool PakInterface::exists(const char* name) {
    if (!name) return false;
    std::string key = normalize_path(name);
    if (entries_.count(key)) return true;
    // Packages list files only: a folder exists when an entry lies below it.
    while (!key.empty() && key.back() == '\\') key.pop_back();
    if (!key.empty()) {
        // The added separator keeps "DATA" from matching "DATABASE\X".
        key += '\\';
        // Keys are sorted, so if any begins with this prefix, the first one not below it does.
        auto below = entries_.lower_bound(key);
        if (below != entries_.end() && below->first.compare(0, key.size(), key) == 0) return true;
    }
    return disk_exists(name);
}

// Unlike exists, looks for an entry of exactly this name and considers neither folders nor the
// disk.
bool PakInterface::is_pak_entry(const char* name) {
    return name && entries_.count(normalize_path(name)) != 0;
}

bool PakInterface::has_entry_ignoring_extension(const char* name) {
    if (!name) return false;
    // Extensions are removed on both sides, so "img/a.png" also matches an entry "IMG\A.JPG". Each
    // call goes through the entries one by one.
    const std::string wanted = normalize_path(strip_extension(name));
    for (const auto& [key, entry] : entries_)
        if (strip_extension(key) == wanted) return true;
    return false;
}

// The result points into the entry map and must not be kept beyond the interface's life.
const PackageEntry* PakInterface::find_entry(const std::string& name) const {
    auto it = entries_.find(normalize_path(name));
    return it == entries_.end() ? nullptr : &it->second;
}

// Gives the names as the packages spell them, in key order, leaving out the entries that stand for
// whole packages.
std::vector<std::string> PakInterface::entry_names() const {
    std::vector<std::string> names;
    for (const auto& [key, entry] : entries_)
        if (!entry.whole_package) names.push_back(entry.name);
    return names;
}

// Returns one match per call and remembers its key in find, so the next call resumes behind it.
// After the last match packages_done keeps later calls from scanning again.
bool PakInterface::find_in_packages(PackageFind& find, FindData* data) {
    if (find.packages_done) return false;
    const std::string& pattern = find.pattern;
    const std::size_t star = pattern.find('*');
    // A pattern without a star yields nothing here and is left to the disk search.
    if (star == std::string::npos) {
        find.packages_done = true;
        return false;
    }
    const std::string head = pattern.substr(0, star);
    // Only the first star is a wildcard: "IMG\*.PNG" splits into "IMG\" and ".PNG". The suffix may
    // occur anywhere in the rest of a name, and an empty one or ".*" accepts all names.
    const std::string suffix = pattern.substr(star + 1);
    auto it = entries_.begin();
    // An entry with an empty name has the empty key: whether a key was
    // returned is kept apart from the key itself.
    if (find.last_key_set) {
        // Resumes by key instead of a kept iterator, so the find holds nothing that points into
        // the map between calls.
        it = entries_.find(find.last_key);
        if (it == entries_.end()) {
            find.packages_done = true;
            return false;
        }
        ++it;
    }
    for (; it != entries_.end(); ++it) {
        const std::string& key = it->first;
        if (key.compare(0, head.size(), head) != 0 || key.size() < head.size()) continue;
        std::string rest = key.substr(head.size());
        bool directory = false;
        const std::size_t sep = rest.find('\\');
        if (sep != std::string::npos) {
            std::string dir = rest.substr(0, sep);
            // A deeper key stands for its folder, reported once: for "IMG\*", the keys "IMG\SUB\A"
            // and "IMG\SUB\B" give a single "SUB".
            if (!find.seen_dirs.insert(dir).second) continue;
            rest = dir;
            directory = true;
        }
        if (!(suffix.empty() || suffix == ".*" || rest.find(suffix) != std::string::npos)) continue;
        if (data) {
            const std::size_t last_sep = head.rfind('\\');
            // The part of the name typed before the star is put back: for "IMG\AB*" and the key
            // "IMG\ABC.PNG", "AB" and "C.PNG" join to "ABC.PNG". Names found here are in upper
            // case, as the keys are.
            const std::string lead = last_sep == std::string::npos ? head : head.substr(last_sep + 1);
            data->attributes = directory ? file_attribute_directory : 0;
            data->file_name = lead + rest;
            data->size_low = static_cast<std::uint32_t>(it->second.size);
            data->size_high = 0;
            data->creation_time = data->last_access_time = data->last_write_time = it->second.file_time;
        }
        find.last_key = key;
        find.last_key_set = true;
        return true;
    }
    find.packages_done = true;
    return false;
}

// Package matches come first and the disk is searched only when they run out. With no match the
// find is freed here, so the caller has nothing to close.
FindHandle PakInterface::find_first(const char* pattern, FindData* data) {
    if (!pattern) return invalid_find_handle;
    auto* find = new PackageFind;
    find->pattern = normalize_path(pattern);
    if (find_in_packages(*find, data)) return find;
    find->disk = std::make_unique<DiskFind>(find->pattern);
    find->disk_started = true;
    if (find->disk->next(data)) return find;
    delete find;
    return invalid_find_handle;
}

bool PakInterface::find_next(FindHandle handle, FindData* data) {
    auto* find = static_cast<PackageFind*>(handle);
    if (!find) return false;
    if (!find->disk_started) {
        if (find_in_packages(*find, data)) return true;
        // The disk snapshot is taken at this point, not when the search began.
        find->disk = std::make_unique<DiskFind>(find->pattern);
        find->disk_started = true;
    }
    return find->disk->next(data);
}

// Frees the find, so pass each handle from a successful find_first once and do not use it
// afterwards.
bool PakInterface::find_close(FindHandle handle) {
    delete static_cast<PackageFind*>(handle);
    return true;
}

// The acquire pairs with the exchange in the constructor: a thread that sees the pointer also sees
// what was written before it was published.
PakInterfaceBase* pak_interface() { return g_published.load(std::memory_order_acquire); }

} // namespace paklib

// ---------------------------------------------------------------- free functions

using paklib::PackageFile;
using paklib::pak_interface;

PackageFile* pak_open(const char* name, const char* mode) {
    if (auto* pak = pak_interface()) return pak->open(name, mode);
    if (!name) return nullptr;
    std::FILE* fp = paklib::open_disk_file(name, mode ? mode : "rb");
    // With no entry set, this handle also works through an interface created later, which then
    // uses the stream.
    return fp ? new PackageFile{nullptr, 0, fp} : nullptr;
}

int pak_close(PackageFile* file) {
    if (auto* pak = pak_interface()) return pak->close(file);
    if (!file) return 0;
    // fp is null for a packaged file whose interface is already gone; then just the handle is
    // freed.
    const int result = file->fp ? std::fclose(file->fp) : 0;
    delete file;
    return result;
}

int pak_seek(PackageFile* file, std::int32_t offset, int origin) {
    if (auto* pak = pak_interface()) return pak->seek(file, offset, origin);
    return std::fseek(file->fp, offset, origin);
}

std::int32_t pak_tell(PackageFile* file) {
    if (auto* pak = pak_interface()) return pak->tell(file);
    return static_cast<std::int32_t>(std::ftell(file->fp));
}

std::size_t pak_read(void* dest, std::size_t element_size, std::size_t count, PackageFile* file) {
    if (auto* pak = pak_interface()) return pak->read(dest, element_size, count, file);
    return std::fread(dest, element_size, count, file->fp);
}

int pak_getc(PackageFile* file) {
    if (auto* pak = pak_interface()) return pak->getc(file);
    return std::fgetc(file->fp);
}

int pak_getc_wide(PackageFile* file) {
    if (auto* pak = pak_interface()) return pak->getc_wide(file);
    const wint_t c = std::fgetwc(file->fp);
    // Maps WEOF to 0xFFFF, the end value getc_wide gives for packaged files.
    return c == WEOF ? 0xFFFF : static_cast<int>(c);
}

int pak_ungetc(int c, PackageFile* file) {
    if (auto* pak = pak_interface()) return pak->ungetc(c, file);
    return std::ungetc(c, file->fp);
}

int pak_eof(PackageFile* file) {
    if (auto* pak = pak_interface()) return pak->eof(file);
    return std::feof(file->fp);
}

bool pak_file_exists(const char* name) {
    if (auto* pak = pak_interface()) return pak->exists(name);
    return name && paklib::disk_exists(name);
}

paklib::FindHandle pak_find_first(const char* pattern, paklib::FindData* data) {
    if (auto* pak = pak_interface()) return pak->find_first(pattern, data);
    if (!pattern) return paklib::invalid_find_handle;
    auto* find = new paklib::PackageFind;
    find->pattern = pattern;
    // Together with disk_started this marks the packages as finished, so an interface created
    // during the search goes on with the disk matches.
    find->packages_done = true;
    find->disk = std::make_unique<paklib::DiskFind>(pattern);
    find->disk_started = true;
    if (find->disk->next(data)) return find;
    delete find;
    return paklib::invalid_find_handle;
}

bool pak_find_next(paklib::FindHandle handle, paklib::FindData* data) {
    if (auto* pak = pak_interface()) return pak->find_next(handle, data);
    auto* find = static_cast<paklib::PackageFind*>(handle);
    // disk is null when the search began in the packages of an interface that has since gone; the
    // search then simply ends.
    return find && find->disk && find->disk->next(data);
}

bool pak_find_close(paklib::FindHandle handle) {
    if (auto* pak = pak_interface()) return pak->find_close(handle);
    delete static_cast<paklib::PackageFind*>(handle);
    return true;
}
