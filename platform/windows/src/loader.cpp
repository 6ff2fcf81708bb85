/*
 * Resolves Windows-style library names to built-in function tables or to shared objects beside the
 * program. load_library checks the name, tries the built-ins, and goes to dlopen only if external
 * libraries are enabled. The handle it returns then decides how get_proc and free_library treat
 * it. The Windows calls at the end wrap these functions, and the two that look something up set an
 * error code on failure.
 */
#include <win/loader.h>

#include <win/kernel.h>
#include <win/mapi.h>

#include <m/log.h>

#include <atomic>
#include <cctype>
#include <cstring>

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

// Off until switched on; built-in tables load either way.
std::atomic<bool> external_enabled{false};

orvex::LogChannel& loader_channel() {
    static orvex::LogChannel channel("loader", orvex::log_info);
    return channel;
}

// Handles of built-in tables are the addresses of these markers.
struct BuiltIn {
    const char* name; // lower case, without ".dll"
    void* (*proc)(const char*);
};
const BuiltIn built_ins[] = {{"mapi32", &win::mapi_proc}};

// Tells a built-in handle from a dlopen handle by address, so built-in markers are never passed to
// dlsym or dlclose.
const BuiltIn* built_in_of(const void* handle) {
    for (const BuiltIn& b : built_ins)
        if (handle == &b) return &b;
    return nullptr;
}

std::string base_name(const std::string& name) {
    std::string lower;
    for (char c : name) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    // "MAPI32.DLL" becomes "mapi32". A name that is just ".dll" is left whole, since the size must
    // exceed 4.
    if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".dll") == 0) lower.resize(lower.size() - 4);
    return lower;
}

// No slash or ".." is allowed, so a name cannot point outside the program folder.
bool plain_name(const std::string& name) {
    if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

} // namespace

namespace win {

void set_external_libraries_enabled(bool enabled) { external_enabled = enabled; }
bool external_libraries_enabled() { return external_enabled; }

std::string library_file(const std::string& name) {
    if (!plain_name(name)) return {};
    const std::string& folder = program_folder();
    // Needs an absolute folder, so the "." fallback of program_folder gives no file. In
    // "/opt/app", "Sound.dll" maps to "/opt/app/libsound.so".
    if (folder.empty() || folder[0] != '/') return {};
    return folder + "/lib" + base_name(name) + ".so";
}

void* load_library(const std::string& name) {
    if (!plain_name(name)) {
        ORVEX_LOG(loader_channel()) << "refused library name \"" << name << "\"" << std::endl;
        return nullptr;
    }
    std::string base = base_name(name);
    for (const BuiltIn& b : built_ins)
        if (base == b.name) return const_cast<BuiltIn*>(&b);
    if (!external_enabled) return nullptr;
    std::string file = library_file(name);
    struct stat st;
    // A missing file returns null without a log line; only a failed dlopen is logged.
    if (file.empty() || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    // RTLD_NOW makes unresolved symbols fail here, not at a later call, and RTLD_LOCAL keeps the
    // library's symbols from serving libraries loaded afterwards.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = ::dlerror();
        ORVEX_LOG(loader_channel()) << "cannot load \"" << file << "\": " << (error ? error : "") << std::endl;
    }
    return handle;
}

void* get_proc(void* library, const char* name) {
    if (!library || !name) return nullptr;
    if (const BuiltIn* b = built_in_of(library)) return b->proc(name);
    ::dlerror();
    return ::dlsym(library, name);
}

void free_library(void* library) {
    // Built-in tables are static and need no release.
    if (!library || built_in_of(library)) return;
    ::dlclose(library);
}

} // namespace win

HMODULE LoadLibraryA(LPCSTR name) {
    void* handle = name ? win::load_library(name) : nullptr;
    if (!handle) SetLastError(ERROR_MOD_NOT_FOUND);
    return static_cast<HMODULE>(handle);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    void* p = win::get_proc(module, name);
    if (!p) SetLastError(ERROR_PROC_NOT_FOUND);
    return reinterpret_cast<FARPROC>(p);
}

BOOL FreeLibrary(HMODULE module) {
    if (!module) return FALSE;
    win::free_library(module);
    return TRUE;
}
