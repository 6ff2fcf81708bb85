// Package archives: mounting scrambled ".pak" files, one process-wide table
// of their entries, and C-runtime-shaped file functions that read packaged
// files first and fall back to the disk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace paklib {

inline constexpr std::uint32_t pak_magic = 0xBAC04AC0u;
inline constexpr std::uint32_t pak_version = 0;
inline constexpr std::uint8_t pak_end_of_directory = 0x80;

// The one-byte constant every byte of a package is XOR-ed with. One setting,
// shared by the reader and the package tool (BV_PAK_SCRAMBLE_KEY at build time).
std::uint8_t scramble_key();

// XORs every byte of [data, data + size) with key.
void scramble(void* data, std::size_t size, std::uint8_t key);
void scramble_copy(void* dest, const void* src, std::size_t size, std::uint8_t key);

inline constexpr std::uint32_t file_attribute_directory = 0x10;

// What a file search fills in for each match. Times are Windows FILETIME
// values (100 ns ticks since 1601).
struct FindData {
    std::uint32_t attributes = 0;
    std::uint64_t creation_time = 0;
    std::uint64_t last_access_time = 0;
    std::uint64_t last_write_time = 0;
    std::uint32_t size_high = 0;
    std::uint32_t size_low = 0;
    std::string file_name;
};

// Search handle; null is the invalid handle.
using FindHandle = void*;
inline constexpr FindHandle invalid_find_handle = nullptr;

// FILETIME of a POSIX time.
std::uint64_t filetime_from_unix(std::int64_t seconds, std::int64_t nanoseconds = 0);

struct MountedPackage {
    int fd = -1;
    const std::uint8_t* view = nullptr;
    std::size_t size = 0;
    std::string path;
};

struct PackageEntry {
    MountedPackage* package = nullptr;
    std::string name;             // as stored
    std::uint64_t file_time = 0;
    std::int32_t start = 0;       // from the start of the package file
    std::int32_t size = 0;
    bool whole_package = false;   // the entry of the package file itself
};

// What open returns. A null entry means a disk file.
struct PackageFile {
    const PackageEntry* entry = nullptr;
    std::int32_t pos = 0;
    std::FILE* fp = nullptr;
};

class DiskFind;

struct PackageFind {
    std::unique_ptr<DiskFind> disk;   // null until the disk part starts
    bool disk_started = false;
    std::string last_key;
    bool last_key_set = false;
    std::string pattern;
    std::set<std::string> seen_dirs;
    bool packages_done = false;
    PackageFind();
    ~PackageFind();
};

class PakInterfaceBase {
public:
    virtual ~PakInterfaceBase() = default;
    virtual PackageFile* open_wide(const wchar_t* name, const wchar_t* mode);
    virtual PackageFile* open(const char* name, const char* mode) = 0;
    virtual int close(PackageFile* file) = 0;
    virtual int seek(PackageFile* file, std::int32_t offset, int origin) = 0;
    virtual std::int32_t tell(PackageFile* file) = 0;
    virtual std::size_t read(void* dest, std::size_t element_size, std::size_t count,
                             PackageFile* file) = 0;
    virtual int getc(PackageFile* file) = 0;
    virtual int getc_wide(PackageFile* file) = 0;
    virtual int ungetc(int c, PackageFile* file) = 0;
    virtual wchar_t* gets_wide(wchar_t* buffer, int size, PackageFile* file);
    virtual char* gets(char* buffer, int size, PackageFile* file) = 0;
    virtual int eof(PackageFile* file) = 0;
    virtual bool exists(const char* name) = 0;
    virtual bool is_pak_entry(const char* name) = 0;
    virtual bool has_entry_ignoring_extension(const char* name) = 0;
    virtual FindHandle find_first(const char* pattern, FindData* data) = 0;
    virtual bool find_next(FindHandle handle, FindData* data) = 0;
    virtual bool find_close(FindHandle handle) = 0;
};

class PakInterface : public PakInterfaceBase {
public:
    // Publishes itself when no instance is published yet. The key is the
    // scramble constant of the packages it mounts.
    explicit PakInterface(std::uint8_t key = scramble_key());
    ~PakInterface() override;
    PakInterface(const PakInterface&) = delete;
    PakInterface& operator=(const PakInterface&) = delete;

    // Mounts one package; false when it cannot be opened or is damaged.
    bool add_pak_file(const std::string& path);

    PackageFile* open(const char* name, const char* mode) override;
    int close(PackageFile* file) override;
    int seek(PackageFile* file, std::int32_t offset, int origin) override;
    std::int32_t tell(PackageFile* file) override;
    std::size_t read(void* dest, std::size_t element_size, std::size_t count,
                     PackageFile* file) override;
    int getc(PackageFile* file) override;
    int getc_wide(PackageFile* file) override;
    int ungetc(int c, PackageFile* file) override;
    char* gets(char* buffer, int size, PackageFile* file) override;
    int eof(PackageFile* file) override;
    bool exists(const char* name) override;
    bool is_pak_entry(const char* name) override;
    bool has_entry_ignoring_extension(const char* name) override;
    FindHandle find_first(const char* pattern, FindData* data) override;
    bool find_next(FindHandle handle, FindData* data) override;
    bool find_close(FindHandle handle) override;

    // The lookup key of a name: separators folded to '\', ".." resolved,
    // ASCII letters upper-cased, a path under the current folder made relative.
    static std::string normalize_path(const std::string& name);
    // The name without the extension of its last component.
    static std::string strip_extension(const std::string& name);

    // Stored names of the directory entries of every mounted package (the
    // packages' own entries left out), in key order.
    std::vector<std::string> entry_names() const;
    const PackageEntry* find_entry(const std::string& name) const;
    std::uint8_t key() const { return key_; }

private:
    bool find_in_packages(PackageFind& find, FindData* data);

    std::uint8_t key_;
    std::list<MountedPackage> packages_;
    std::map<std::string, PackageEntry> entries_;
};

// The published instance, or null.
PakInterfaceBase* pak_interface();

// The program's instance, created during static initialisation; deleted by
// the application at shutdown (the free functions then use the disk).
extern PakInterface* g_pak_interface;
void delete_program_pak_interface();

// Opens a disk file; '\' counts as '/', and a path that does not exist as
// written is looked up ignoring ASCII case when opened for reading.
std::FILE* open_disk_file(const std::string& name, const char* mode);
// The disk path of a name ('\' as '/', letter case resolved when needed).
std::string disk_path(const std::string& name);
// Whether the disk path of a name exists (stat of disk_path, without asking
// twice for a name missing as written).
bool disk_exists(const std::string& name);

} // namespace paklib

// C-runtime-shaped functions over the published instance, or the disk.
paklib::PackageFile* pak_open(const char* name, const char* mode);
int pak_close(paklib::PackageFile* file);
int pak_seek(paklib::PackageFile* file, std::int32_t offset, int origin);
std::int32_t pak_tell(paklib::PackageFile* file);
std::size_t pak_read(void* dest, std::size_t element_size, std::size_t count,
                     paklib::PackageFile* file);
int pak_getc(paklib::PackageFile* file);
int pak_getc_wide(paklib::PackageFile* file);
int pak_ungetc(int c, paklib::PackageFile* file);
int pak_eof(paklib::PackageFile* file);
bool pak_file_exists(const char* name);
paklib::FindHandle pak_find_first(const char* pattern, paklib::FindData* data);
bool pak_find_next(paklib::FindHandle handle, paklib::FindData* data);
bool pak_find_close(paklib::FindHandle handle);
