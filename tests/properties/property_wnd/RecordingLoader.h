// A loader hook for the bridge that loads the recording property window
// library and hands it the log set here before its entry is asked.
#pragma once

#include <win/loader.h>

#include <string>
#include <vector>

namespace property_wnd_test {

inline std::vector<std::string>*& log_target() {
    static std::vector<std::string>* log = nullptr;
    return log;
}

inline void* recording_load(const std::string& name) {
    void* library = win::load_library(name);
    using Setup = void (*)(std::vector<std::string>*, bool);
    if (auto setup = reinterpret_cast<Setup>(win::get_proc(library, "property_wnd_test_setup")))
        setup(log_target(), false);
    return library;
}

} // namespace property_wnd_test
