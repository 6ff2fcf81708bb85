// System libraries opened when a part of the program first needs them, so
// that the program does not load them (and every library under them) at
// start. Only fixed names the program was built against are opened, by the
// dynamic linker's own search, as the start would have.
#pragma once

#include <string>

namespace orvex {

class SystemLibrary {
public:
    // Opens the library of the name ("libcurl.so.4"); what failed goes to
    // the error log once, with what it was for.
    // It stays open to the program's end.
    SystemLibrary(const char* soname, const char* what);
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    bool ok() const { return handle_ && !missing_; }
    // Sets f to the library's function of the name; a missing one makes the
    // library not ok (and is logged).
    template <class F>
    void get(F& f, const char* name) {
        f = reinterpret_cast<F>(symbol(name));
    }

private:
    void* symbol(const char* name);

    void* handle_ = nullptr;
    bool missing_ = false;
    std::string soname_, what_;
};

} // namespace orvex
