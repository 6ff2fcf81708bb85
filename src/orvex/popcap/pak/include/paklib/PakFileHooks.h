// Installs the package reader as the framework layer's file hooks, so images,
// sounds and videos of the framework read packaged files.
#pragma once

#include "sexy/FileHooks.h"

namespace paklib {

// Sexy::FileHooks over the pak_* functions (the published package reader,
// or the disk when none is published).
class PakFileHooks final : public Sexy::FileHooks {
public:
    void* Open(const char* name, const char* mode) override;
    int Close(void* file) override;
    int Seek(void* file, long offset, int origin) override;
    long Tell(void* file) override;
    size_t Read(void* buffer, size_t size, size_t count, void* file) override;
    int Eof(void* file) override;
    bool Exists(const char* name) override;
};

// Installs a process-wide PakFileHooks with Sexy::SetFileHooks.
void install_pak_file_hooks();
// Restores the framework's stdio hooks.
void uninstall_pak_file_hooks();

} // namespace paklib
