/*
 * Feeds a clip its bytes from a vector in memory or through the framework's file hooks. Both seeks
 * clamp an offset past the end to the size, which the file source takes once, when it is opened.
 */
#include "theoraplayer/TheoraDataSource.h"

#include "sexy/FileHooks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

TheoraDataSource::~TheoraDataSource() = default;

TheoraMemoryDataSource::TheoraMemoryDataSource(std::vector<uint8_t> bytes, std::string name)
    : mBytes(std::move(bytes)), mName(std::move(name)) {}

int TheoraMemoryDataSource::read(void* buffer, int bytes) {
    // mPos stays within the size, because seek clamps and reads take at most what is left, so the
    // subtraction below can't wrap.
    if (bytes <= 0 || mPos >= mBytes.size()) return 0;
    size_t n = std::min<size_t>(size_t(bytes), mBytes.size() - mPos);
    std::memcpy(buffer, mBytes.data() + mPos, n);
    mPos += n;
    return int(n);
}

void TheoraMemoryDataSource::seek(uint64_t offset) { mPos = std::min<uint64_t>(offset, mBytes.size()); }

TheoraFileDataSource::TheoraFileDataSource(const std::string& path)
    : mPath(path), mFile(std::make_unique<Sexy::HookedFile>(path)) {
    if (!mFile->is_open()) throw std::runtime_error("Can't open video file: " + path);
    // A size of zero or less becomes 0, and seek then clamps every offset to 0.
    long size = mFile->size();
    mSize = size > 0 ? uint64_t(size) : 0;
}

TheoraFileDataSource::~TheoraFileDataSource() = default;

int TheoraFileDataSource::read(void* buffer, int bytes) {
    if (bytes <= 0) return 0;
    return int(mFile->read(buffer, size_t(bytes)));
}

void TheoraFileDataSource::seek(uint64_t offset) {
    mFile->seek(long(std::min<uint64_t>(offset, mSize)), SEEK_SET);
}

uint64_t TheoraFileDataSource::tell() {
    long at = mFile->tell();
    return at < 0 ? 0 : uint64_t(at);
}
