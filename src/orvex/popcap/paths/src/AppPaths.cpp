/*
 * Works out the executable's folder and the per-user product folder once, under one lock, and
 * builds file paths from them. Whichever public function comes first triggers the computation, so
 * set_path_postfix has to run before the others for the product folder to exist. Separately,
 * resource paths are redirected to a language's folder, either from the current language or
 * through a PathLocalizer that picks its folder when constructed.
 */
#include "orvex/popcap/paths/AppPaths.h"
#include "orvex/popcap/paths/Language.h"

#include <m/clock.h>
#include <m/file_system.h>
#include <m/log.h>

#include <paklib/PakInterface.h>

#include <cctype>
#include <mutex>

namespace orvex::popcap {

namespace {

struct PathState {
    std::mutex lock;
    std::string process;
    std::string user;
    std::string product;
    std::string postfix;
    bool computed = false;
};

PathState& state() {
    static PathState s;
    return s;
}

LogChannel& path_channel() {
    static LogChannel channel("PopCapWrapper.PathManager", 3);
    return channel;
}

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
// above 127 can be.
std::string lower_ascii(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The caller must hold the lock, which is not recursive. An executable at "C:\Games\app.exe" gives
// the process path "C:\Games\"; without any slash it stays empty.
void compute_locked(PathState& s) {
    if (s.computed) return;
    s.computed = true;
    PathBuffer exe;
    module_file_name(exe);
    std::string full = exe.str();
    const auto slash = full.find_last_of("/\\");
    s.process = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
    PathBuffer app_data;
    app_data_folder(app_data);
    s.user = app_data.str() + "/";
    // With no postfix the product path stays empty, which product_path takes as the sign to use
    // the executable's folder.
    if (!s.postfix.empty()) {
        s.product = s.user + s.postfix;
        if (s.product.back() != '/') s.product += '/';
        create_directories(s.product);
    }
    path_channel().record() << "Postfix: " << s.postfix << std::endl;
    path_channel().record() << "Process path: " << s.process << std::endl;
    path_channel().record() << "System's user path: " << s.user << std::endl;
    path_channel().record() << "System's product path: " << s.product << std::endl;
}

} // namespace

void set_path_postfix(const std::string& postfix) {
    PathState& s = state();
    std::lock_guard lock(s.lock);
    s.postfix = postfix;
    compute_locked(s);
}

void update_paths() {
    PathState& s = state();
    std::lock_guard lock(s.lock);
    compute_locked(s);
}

std::string product_path(const std::string& name) {
    PathState& s = state();
    std::lock_guard lock(s.lock);
    compute_locked(s);
    return (s.product.empty() ? s.process : s.product) + name;
}

std::string process_path() {
    PathState& s = state();
    std::lock_guard lock(s.lock);
    compute_locked(s);
    return s.process;
}

// With the language "en", "Data/Images/X.png" becomes "data/en/images/x.png".
std::string resource_local_path(const std::string& path) {
    ORVEX_PROFILE("resource_local_path");
    const std::string lower = lower_ascii(path);
    const std::string process = process_path();
    std::size_t d;
    if (lower.rfind("data", 0) == 0) {
        d = 0;
    } else {
        const std::size_t last = process.rfind("data");
        if (last != std::string::npos) {
            // The search starts behind the last "data" of the executable's own folder, so that one
            // is not taken for the resource folder. For "c:/data/game/" and
            // "c:/data/game/data/x.png" it starts at 7 and finds 13, leaving "/x.png".
            d = lower.find("data", last + 4);
            if (d == std::string::npos) d = 0;
        } else {
            d = lower.find("data");
        }
    }
    // A path without any "data" folder is taken as lying below it.
    if (d == std::string::npos) return "data/" + language() + "/" + lower;
    return "data/" + language() + lower.substr(d + 4);
}

// The first existing candidate wins, in the order "data/de", "data_de", "data-de" for "de". If
// none exists the folder stays empty and localize returns paths unchanged.
PathLocalizer::PathLocalizer(const std::string& language) : language_(language) {
    for (const std::string& candidate : {"data/" + language, "data_" + language, "data-" + language}) {
        if (pak_file_exists(candidate.c_str())) {
            folder_ = candidate;
            break;
        }
    }
}

std::string PathLocalizer::localize(const std::string& path) {
    if (folder_.empty()) return path;
    std::string out = path;
    // The 5 replaced characters include the separator: with "data_de", "data/a.png" becomes
    // "data_de/a.png". Only the first match changes.
    if (auto at = out.find("data/"); at != std::string::npos) out.replace(at, 5, folder_ + "/");
    if (auto at = out.find("data\\"); at != std::string::npos) out.replace(at, 5, folder_ + "/");
    return out;
}

namespace detail {
void reset_paths() {
    PathState& s = state();
    std::lock_guard lock(s.lock);
    s.process.clear();
    s.user.clear();
    s.product.clear();
    s.postfix.clear();
    s.computed = false;
}
} // namespace detail

} // namespace orvex::popcap
