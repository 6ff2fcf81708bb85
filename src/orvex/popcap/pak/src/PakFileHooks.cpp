/*
 * Forwards the file hooks of the Sexy framework to the pak_ functions, so its reads reach packaged
 * and disk files alike; Seek alone changes an argument on the way.
 */
#include "paklib/PakFileHooks.h"

#include "paklib/PakInterface.h"

#include <climits>

namespace paklib {

namespace {
PackageFile* as_file(void* file) { return static_cast<PackageFile*>(file); }
} // namespace

void* PakFileHooks::Open(const char* name, const char* mode) { return pak_open(name, mode); }

int PakFileHooks::Close(void* file) { return pak_close(as_file(file)); }

int PakFileHooks::Seek(void* file, long offset, int origin) {
    // The lowest value is refused too, as its negation below would not fit 32 bits. With 100 bytes
    // packaged, -10 from the end becomes 10, and 100 - 10 gives position 90.
    if (offset > INT32_MAX || offset <= INT32_MIN) return -1;
    // The hooks follow the C runtime: an offset from the end counts forwards,
    // while packaged files count it backwards.
    if (origin == SEEK_END && as_file(file)->entry) offset = -offset;
    return pak_seek(as_file(file), static_cast<std::int32_t>(offset), origin);
}

long PakFileHooks::Tell(void* file) { return pak_tell(as_file(file)); }

size_t PakFileHooks::Read(void* buffer, size_t size, size_t count, void* file) {
    return pak_read(buffer, size, count, as_file(file));
}

int PakFileHooks::Eof(void* file) { return pak_eof(as_file(file)); }

bool PakFileHooks::Exists(const char* name) { return pak_file_exists(name); }

void install_pak_file_hooks() {
    static PakFileHooks hooks;
    Sexy::SetFileHooks(&hooks);
}

void uninstall_pak_file_hooks() { Sexy::SetFileHooks(nullptr); }

} // namespace paklib
