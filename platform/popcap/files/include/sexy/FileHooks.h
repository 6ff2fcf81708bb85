#pragma once
// C-runtime-shaped file access that the framework layer reads all data
// through (images, fonts, sounds, music, videos, XML). It serves plain stdio
// until the game installs its package reader with SetFileHooks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Sexy {

class FileHooks {
public:
    virtual ~FileHooks() = default;
    // Opens a file for reading; '\\' and '/' are both separators. Null when absent.
    virtual void* Open(const char* name, const char* mode) = 0;
    virtual int Close(void* file) = 0;
    virtual int Seek(void* file, long offset, int origin) = 0; // SEEK_SET/CUR/END
    virtual long Tell(void* file) = 0;
    virtual size_t Read(void* buffer, size_t size, size_t count, void* file) = 0;
    virtual int Eof(void* file) = 0;
    virtual bool Exists(const char* name) = 0;
};

// The installed hooks; never null (stdio when none are installed).
FileHooks& GetFileHooks();
// Installs hooks (not owned); null restores stdio. Call before other threads read.
void SetFileHooks(FileHooks* hooks);
// The stdio implementation, for hooks that fall back to the disk.
FileHooks& StdioFileHooks();

// A file opened through the hooks, closed on destruction.
class HookedFile {
public:
    HookedFile() = default;
    explicit HookedFile(const std::string& name) { open(name); }
    ~HookedFile() { close(); }
    HookedFile(const HookedFile&) = delete;
    HookedFile& operator=(const HookedFile&) = delete;
    HookedFile(HookedFile&& other) noexcept : mHooks(other.mHooks), mFile(other.mFile) { other.mFile = nullptr; }

    bool open(const std::string& name);
    void close();
    bool is_open() const { return mFile != nullptr; }
    size_t read(void* buffer, size_t bytes);
    bool seek(long offset, int origin);
    long tell();
    // Size in bytes, or -1 when the file can't seek.
    long size();
    void* handle() const { return mFile; }
    FileHooks* hooks() const { return mHooks; }

private:
    FileHooks* mHooks = nullptr;
    void* mFile = nullptr;
};

// Reads a whole file through the hooks. False when it is missing, unreadable
// or larger than maxBytes.
bool ReadWholeFile(const std::string& name, std::vector<uint8_t>& out,
                   size_t maxBytes = size_t(1) << 30);

} // namespace Sexy
