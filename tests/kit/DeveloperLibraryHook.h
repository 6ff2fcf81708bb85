// A loader hook for the developer-library bridges: counts loads by name,
// answers null for exports a test hides, hands each test library its script
// (export "test_library_setup") before a bridge reaches the library, can
// answer an export with an entry of the test's own, and
// writes "free" into the library's log when it is freed. Installing it also
// enables external libraries; the destructor gives the loader back to the
// hook it replaced (or the default, with external libraries off).
#pragma once

#include <orvex/popcap/DesignMode.h>
#include <win/loader.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace devlib_test {

class Hook {
public:
    Hook() : previous_(current()) {
        current() = this;
        orvex::popcap::PropertyWnd::set_loader({&load, &get_proc, &free});
        win::set_external_libraries_enabled(true);
    }
    ~Hook() {
        current() = previous_;
        win::set_external_libraries_enabled(previous_ != nullptr);
        if (!previous_) orvex::popcap::PropertyWnd::set_loader(orvex::popcap::PropertyWnd::default_loader());
    }
    Hook(const Hook&) = delete;
    Hook& operator=(const Hook&) = delete;

    // The script the library of this name gets, and the log its free goes to.
    void script(const std::string& name, void* script, std::vector<std::string>* log) {
        scripts_[name] = {script, log};
    }
    void hide(const std::string& export_name) { hidden_.insert(export_name); }
    // The export of this name answers the given entry instead.
    void replace(const std::string& export_name, void* entry) { replaced_[export_name] = entry; }
    // Loads of this name find nothing (counted all the same).
    void refuse(const std::string& name) { refused_.insert(name); }
    int loads(const std::string& name) const { return loads_.count(name) ? loads_.at(name) : 0; }
    int total_loads() const {
        int total = 0;
        for (const auto& [name, count] : loads_) total += count;
        return total;
    }

private:
    struct Script {
        void* script = nullptr;
        std::vector<std::string>* log = nullptr;
    };
    static Hook*& current() {
        static Hook* hook = nullptr;
        return hook;
    }
    static void* load(const std::string& name) {
        Hook& hook = *current();
        ++hook.loads_[name];
        void* library = hook.refused_.count(name) ? nullptr : win::load_library(name);
        if (!library) return nullptr;
        hook.names_[library] = name;
        using Setup = void (*)(void*);
        if (auto setup = reinterpret_cast<Setup>(win::get_proc(library, "test_library_setup")))
            setup(hook.scripts_[name].script);
        return library;
    }
    static void* get_proc(void* library, const char* name) {
        Hook& hook = *current();
        if (hook.hidden_.count(name)) return nullptr;
        if (const auto it = hook.replaced_.find(name); it != hook.replaced_.end()) return it->second;
        return win::get_proc(library, name);
    }
    static void free(void* library) {
        Hook& hook = *current();
        if (std::vector<std::string>* log = hook.scripts_[hook.names_[library]].log) log->push_back("free");
        win::free_library(library);
    }

    Hook* previous_;
    std::map<std::string, int> loads_;
    std::set<std::string> hidden_, refused_;
    std::map<std::string, void*> replaced_;
    std::map<std::string, Script> scripts_;
    std::map<void*, std::string> names_;
};

} // namespace devlib_test
