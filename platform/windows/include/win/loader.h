#pragma once
// Run-time libraries. Libraries load only from the program's own folder by
// absolute path, never by bare name or a search path: a name "Foo.dll" is the
// file "libfoo.so" beside the program. A few names map to built-in tables
// ("Mapi32.dll", see win/mapi.h) that need no file.

#include <win/types.h>

#include <string>

namespace win {

// External developer libraries (files beside the program) load only while
// this is on; the application turns it on in design mode. Built-in tables
// are always there. Off at start.
void set_external_libraries_enabled(bool enabled);
bool external_libraries_enabled();

// The file a library name loads from: program folder + "/lib" + lower-case
// name without a ".dll" ending + ".so"; empty for names with a folder part,
// "..", or characters other than letters, digits, '_', '-' and '.'.
std::string library_file(const std::string& name);

// The library's handle, or null when it is absent, refused or fails to load
// (dlopen with RTLD_NOW | RTLD_LOCAL).
void* load_library(const std::string& name);
// An exported symbol of a handle from load_library; null when absent.
void* get_proc(void* library, const char* name);
void free_library(void* library);

} // namespace win

// The same as Windows-shaped calls.
HMODULE LoadLibraryA(LPCSTR name);
using FARPROC = void (*)();
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
