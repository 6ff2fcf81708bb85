/*
 * Sends file reads through one shared hooks pointer, falling back to stdio while it is null.
 * HookedFile takes the current hooks when it opens and keeps using them for that handle, so they
 * must outlive it. ReadWholeFile opens, measures and reads through a HookedFile.
 */
#include "sexy/FileHooks.h"

#include <atomic>
#include <cstdio>
#include <sys/stat.h>

namespace Sexy {
namespace {

std::string native_path(const char* name) {
    std::string path = name ? name : "";
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

class Stdio final : public FileHooks {
public:
    void* Open(const char* name, const char* mode) override {
        return std::fopen(native_path(name).c_str(), mode);
    }
    int Close(void* file) override { return std::fclose(static_cast<FILE*>(file)); }
    int Seek(void* file, long offset, int origin) override {
        return std::fseek(static_cast<FILE*>(file), offset, origin);
    }
    long Tell(void* file) override { return std::ftell(static_cast<FILE*>(file)); }
    size_t Read(void* buffer, size_t size, size_t count, void* file) override {
        return std::fread(buffer, size, count, static_cast<FILE*>(file));
    }
    int Eof(void* file) override { return std::feof(static_cast<FILE*>(file)); }
    bool Exists(const char* name) override {
        struct stat st{};
        // A directory exists for stat too, but only regular files count here.
        return ::stat(native_path(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
};

std::atomic<FileHooks*> g_hooks{nullptr};

} // namespace

FileHooks& StdioFileHooks() {
    static Stdio stdio;
    return stdio;
}

FileHooks& GetFileHooks() {
    FileHooks* hooks = g_hooks.load(std::memory_order_acquire);
    return hooks ? *hooks : StdioFileHooks();
}

// The release store pairs with the acquire load in GetFileHooks: a thread that sees the new
// pointer also sees the object as set up before it.
void SetFileHooks(FileHooks* hooks) { g_hooks.store(hooks, std::memory_order_release); }

bool HookedFile::open(const std::string& name) {
    close();
    mHooks = &GetFileHooks();
    mFile = mHooks->Open(name.c_str(), "rb");
    return mFile != nullptr;
}

void HookedFile::close() {
    if (mFile) mHooks->Close(mFile);
    mFile = nullptr;
}

size_t HookedFile::read(void* buffer, size_t bytes) {
    // With an item size of 1 the count returned is bytes, so a short read shows exactly how much
    // arrived.
    return mFile ? mHooks->Read(buffer, 1, bytes, mFile) : 0;
}

bool HookedFile::seek(long offset, int origin) {
    return mFile && mHooks->Seek(mFile, offset, origin) == 0;
}

long HookedFile::tell() { return mFile ? mHooks->Tell(mFile) : -1; }

long HookedFile::size() {
    if (!mFile) return -1;
    // The position is put back afterwards: at offset 10 of a 100-byte file this gives 100 and the
    // next read goes on from 10.
    long here = tell();
    if (here < 0 || !seek(0, SEEK_END)) return -1;
    long end = tell();
    seek(here, SEEK_SET);
    return end;
}

bool ReadWholeFile(const std::string& name, std::vector<uint8_t>& out, size_t maxBytes) {
    out.clear();
    HookedFile file(name);
    if (!file.is_open()) return false;
    long size = file.size();
    if (size < 0 || static_cast<unsigned long>(size) > maxBytes) return false;
    out.resize(static_cast<size_t>(size));
    // A short read gives false but leaves out at the full size, zeros where nothing was read.
    return file.read(out.data(), out.size()) == out.size();
}

} // namespace Sexy
