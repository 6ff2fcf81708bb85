#pragma once
// Where a clip reads its Ogg bytes from. The clip owns its data source.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TheoraDataSource {
public:
    virtual ~TheoraDataSource();
    // Bytes read into buffer (0 at the end, negative on a read error).
    virtual int read(void* buffer, int bytes) = 0;
    // A name for messages.
    virtual std::string repr() = 0;
    // Moves to an absolute byte offset.
    virtual void seek(uint64_t offset) = 0;
    virtual uint64_t size() = 0;
    virtual uint64_t tell() = 0;
};

// Bytes held in memory.
class TheoraMemoryDataSource : public TheoraDataSource {
public:
    explicit TheoraMemoryDataSource(std::vector<uint8_t> bytes, std::string name = "memory");
    int read(void* buffer, int bytes) override;
    std::string repr() override { return mName; }
    void seek(uint64_t offset) override;
    uint64_t size() override { return mBytes.size(); }
    uint64_t tell() override { return mPos; }

private:
    std::vector<uint8_t> mBytes;
    std::string mName;
    uint64_t mPos = 0;
};

namespace Sexy { class HookedFile; }

// A file read through the framework's file hooks (packages, else the disk).
class TheoraFileDataSource : public TheoraDataSource {
public:
    // Throws std::runtime_error when the file can't be opened.
    explicit TheoraFileDataSource(const std::string& path);
    ~TheoraFileDataSource() override;
    int read(void* buffer, int bytes) override;
    std::string repr() override { return mPath; }
    void seek(uint64_t offset) override;
    uint64_t size() override { return mSize; }
    uint64_t tell() override;

private:
    std::string mPath;
    std::unique_ptr<Sexy::HookedFile> mFile;
    uint64_t mSize = 0;
};
