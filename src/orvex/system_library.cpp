/*
 * Opens a shared library by name and looks up its symbols, logging failures instead of throwing; a
 * library that did not open answers null to each lookup.
 */
#include "m/system_library.h"

#include "m/log.h"

#include <dlfcn.h>

namespace orvex {

SystemLibrary::SystemLibrary(const char* soname, const char* what) : soname_(soname), what_(what) {
    handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* error = ::dlerror();
        ORVEX_LOG(general_error_channel()) << "Cannot open " << soname_ << " for " << what_ << ": "
                                           << (error ? error : "") << std::endl;
    }
}

void* SystemLibrary::symbol(const char* name) {
    if (!handle_) return nullptr;
    ::dlerror();
    void* found = ::dlsym(handle_, name);
    if (!found) {
        // Only the first missing symbol is logged; later ones just return null.
        if (!missing_)
            ORVEX_LOG(general_error_channel()) << soname_ << " has no " << name << " for " << what_ << std::endl;
        missing_ = true;
    }
    return found;
}

} // namespace orvex
