/*
 * Keeps a small per-user registry in memory and mirrors it to a text file behind the Windows Reg
 * calls. One Registry object, guarded by its mutex, holds the keys and the open handles. A call
 * turns its handle into a lower-case path, loads the file if needed and then works on the maps. A
 * change rewrites the whole file before it reports success, and a failed write marks the registry
 * as not loaded, so the next call reads the file again. Only HKEY_CURRENT_USER has content. The
 * helpers that take a Registry& expect the caller to hold the lock.
 */
#include <win/registry.h>

#include <win/shell.h>

#include <m/file_system.h>
#include <m/log.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// The file: a first line "orvex-registry 1", then one line per value:
// key path, value name, type in decimal and the data in hexadecimal, joined
// by tabs; '\', tab and line breaks in paths and names are escaped.

namespace {

// The name keeps the spelling given by the last write, while lookups use the lower-case map key.
// The data are raw bytes, so a text value includes its closing zero if the caller counted it in
// the size.
struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// Keys lie in one flat map; parent and child are related only through the text of their paths.
struct Key {
    std::string path;                   // as first created
    std::map<std::string, Value> values; // by lower-case name
};

struct Registry {
    std::mutex lock;
    bool loaded = false;
    bool explicit_file = false; // set_registry_file was called
    std::string file;
    std::map<std::string, Key> keys; // by lower-case path
    std::map<ULONG_PTR, std::string> handles; // open handle -> lower-case path
    ULONG_PTR next_handle = 0x1000;
};

Registry& registry() {
    static Registry r;
    return r;
}

orvex::LogChannel& registry_errors() {
    static orvex::LogChannel channel("registry", orvex::log_error);
    return channel;
}

// Folds ASCII letters only, whatever the locale, so the map keys stay the same between runs and
// the bytes of UTF-8 characters are left alone.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

// Backslash-separated, no empty parts.
std::string normalize(const std::string& path) {
    std::string out;
    std::string part;
    // Runs at each separator and once after the last character. Empty parts vanish, so
    // "\Software//App\" becomes "Software\App".
    auto flush = [&] {
        if (part.empty()) return;
        if (!out.empty()) out += '\\';
        out += part;
        part.clear();
    };
    for (char c : path) {
        if (c == '\\' || c == '/')
            flush();
        else
            part += c;
    }
    flush();
    return out;
}

// Tab and line breaks separate the fields and lines of the file, so a name that held one unescaped
// would break the line apart on loading.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

std::string unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A character after a backslash that is not t, n or r stands for itself, which also covers
        // the doubled backslash. A single backslash at the very end is kept.
        if (s[i] == '\\' && i + 1 < s.size()) {
            char c = s[++i];
            out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Empty fields are kept, which the loader's count of four relies on: the line for a key without
// values, "App", tab, tab, "0", tab, splits into "App", "", "0" and "".
std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> parts(1);
    for (char c : line) {
        if (c == '\t')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// load_locked calls this with the registry lock held, and per_user_folder takes the shell lock.
// Code that holds the shell lock must therefore not call into the registry, or the two could
// deadlock.
std::string default_file() { return win::per_user_folder() + "/registry.txt"; }

// Returns at once when the right file is already loaded. The open handles are left as they are:
// they hold paths, not pointers, so they still work after a reload.
void load_locked(Registry& r) {
    // Without a file of its own the registry follows the per-user folder.
    if (!r.explicit_file && r.file != default_file()) r.loaded = false;
    if (r.loaded) return;
    // Set before reading, so a file that does not exist counts as an empty registry and is not
    // tried again on each call.
    r.loaded = true;
    r.keys.clear();
    if (!r.explicit_file) r.file = default_file();
    std::ifstream in(r.file, std::ios::binary);
    if (!in) return;
    std::string line;
    if (!std::getline(in, line) || line != "orvex-registry 1") {
        ORVEX_LOG(registry_errors()) << "registry file \"" << r.file << "\" has no known header; ignored"
                                     << std::endl;
        return;
    }
    int number = 1;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        std::vector<std::string> parts = split_tabs(line);
        // Four fields, and two hexadecimal digits for each byte; an odd number of digits means
        // that the line was cut or altered.
        bool ok = parts.size() == 4 && parts[3].size() % 2 == 0;
        Value v;
        if (ok) {
            v.name = unescape(parts[1]);
            char* end = nullptr;
            v.type = static_cast<DWORD>(std::strtoul(parts[2].c_str(), &end, 10));
            // strtoul stops at the first character that is no digit, so the end pointer must have
            // reached the closing zero. The empty field is tested apart, since it would reach the
            // end as well.
            ok = end && *end == 0 && !parts[2].empty();
            // Each pair of digits gives one byte: "4100" becomes 0x41 and 0x00. The first pair
            // that does not parse ends the loop and the whole line is skipped.
            for (std::size_t i = 0; ok && i < parts[3].size(); i += 2) {
                unsigned byte;
                ok = std::sscanf(parts[3].c_str() + i, "%2x", &byte) == 1;
                v.data.push_back(static_cast<BYTE>(byte));
            }
        }
        std::string path = ok ? normalize(unescape(parts[0])) : std::string();
        if (!ok || path.empty()) {
            ORVEX_LOG(registry_errors()) << "registry file \"" << r.file << "\" line " << number
                                         << " is damaged; skipped" << std::endl;
            continue;
        }
        // Several lines usually share a key. The first one sets its spelling and the later ones
        // only add values.
        Key& key = r.keys[lower(path)];
        if (key.path.empty()) key.path = path;
        // A nameless empty value of type 0, however the type is spelled, is
        // the line that keeps a key without values.
        if (v.type != REG_NONE || !v.name.empty() || !v.data.empty()) key.values[lower(v.name)] = std::move(v);
    }
}

// A key without values is written as one line of type 0 with no name, so
// that created keys persist.
LONG save_locked(Registry& r) {
    std::string folder = r.file.substr(0, r.file.rfind('/'));
    // The results are ignored because existing folders are the normal case; a folder that really
    // cannot be made shows up as a failed write below.
    for (std::size_t p = 1; p <= folder.size(); ++p)
        if (p == folder.size() || folder[p] == '/') ::mkdir(folder.substr(0, p).c_str(), 0700);
    std::ostringstream out;
    out << "orvex-registry 1\n";
    // The maps are ordered by lower-case name, so the same content gives the same file.
    for (const auto& [lkey, key] : r.keys) {
        if (key.values.empty()) out << escape(key.path) << "\t\t0\t\n";
        for (const auto& [lname, v] : key.values) {
            out << escape(key.path) << '\t' << escape(v.name) << '\t' << v.type << '\t';
            char hex[3];
            for (BYTE b : v.data) {
                std::snprintf(hex, sizeof hex, "%02x", b);
                out << hex;
            }
            out << '\n';
        }
    }
    if (!orvex::replace_file(r.file, out.view())) {
        ORVEX_LOG(registry_errors()) << "cannot write registry file \"" << r.file << "\"" << std::endl;
        return ERROR_CANTWRITE;
    }
    return ERROR_SUCCESS;
}

bool is_root(HKEY key) {
    return key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT;
}

// The lower-case path a handle stands for; false for unknown handles.
bool path_of(Registry& r, HKEY key, std::string& path) {
    // The current user's root is the empty path. The other two roots have no entry among the
    // handles and come back as false, so callers that want another error for them must test for
    // them separately.
    if (key == HKEY_CURRENT_USER) {
        path.clear();
        return true;
    }
    auto it = r.handles.find(reinterpret_cast<ULONG_PTR>(key));
    if (it == r.handles.end()) return false;
    path = it->second;
    return true;
}

// Avoids a stray backslash when one side is empty: "" with "A/B" gives "A\B", and "a" with ""
// gives "a".
std::string join(const std::string& base, const std::string& sub) {
    std::string s = normalize(sub);
    if (base.empty()) return s;
    if (s.empty()) return base;
    return base + "\\" + s;
}

// The numbers only go up, so a closed handle stays unknown instead of standing for a key opened
// later. Opening one key twice gives two handles, to be closed one by one.
HKEY new_handle(Registry& r, const std::string& lpath) {
    ULONG_PTR id = r.next_handle;
    r.next_handle += 4;
    r.handles[id] = lpath;
    return reinterpret_cast<HKEY>(id);
}

// Creates the key and its missing parents, keeping the given spelling.
void create_locked(Registry& r, const std::string& path) {
    std::string sofar;
    std::size_t pos = 0;
    // For "A\B\C" the rounds create "A", "A\B" and "A\B\C"; parents that exist keep their
    // spelling. The last round sets pos past the end, which stops the loop. The path must be
    // normalized and not empty, or a key with an empty path would appear.
    while (pos <= path.size()) {
        std::size_t next = path.find('\\', pos);
        if (next == std::string::npos) next = path.size();
        sofar = sofar.empty() ? path.substr(pos, next - pos) : sofar + "\\" + path.substr(pos, next - pos);
        Key& key = r.keys[lower(sofar)];
        if (key.path.empty()) key.path = sofar;
        pos = next + 1;
    }
}

// A null name and "" both mean the default value. The pointer leads into the map, so it must be
// used under the same lock and before the next load or change.
Value* find_value(Registry& r, const std::string& lpath, LPCSTR name) {
    auto k = r.keys.find(lpath);
    if (k == r.keys.end()) return nullptr;
    auto v = k->second.values.find(lower(name ? name : ""));
    return v == k->second.values.end() ? nullptr : &v->second;
}

// The type is stored in each case, even when the data do not fit. Without a buffer only the size
// is reported. With 6 bytes stored and room for 4, the size becomes 6, the buffer is left
// untouched and the result is ERROR_MORE_DATA.
LONG copy_out(const Value& v, LPDWORD type, LPBYTE data, LPDWORD size) {
    if (type) *type = v.type;
    DWORD needed = static_cast<DWORD>(v.data.size());
    if (!size) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    if (!data) {
        *size = needed;
        return ERROR_SUCCESS;
    }
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (needed) std::memcpy(data, v.data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

} // namespace

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, void*, PHKEY result,
                     LPDWORD disposition) {
    if (!result) return ERROR_INVALID_PARAMETER;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT) return ERROR_ACCESS_DENIED;
    std::string base;
    if (!path_of(r, key, base)) return ERROR_INVALID_HANDLE;
    load_locked(r);
    // The handle knows only the lower-case path, so the parent's stored spelling is fetched for
    // the new key to carry on.
    std::string path = join(base.empty() ? base : r.keys[base].path, subKey ? subKey : "");
    if (path.empty()) return ERROR_INVALID_PARAMETER;
    bool existed = r.keys.count(lower(path)) != 0;
    // Opening a key that exists does not touch the file.
    if (!existed) {
        create_locked(r, path);
        if (LONG rc = save_locked(r); rc != ERROR_SUCCESS) {
            r.loaded = false; // drop the unsaved change
            return rc;
        }
    }
    // The outputs are filled in only after the save has succeeded, so a failed call leaves no
    // handle behind.
    if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = new_handle(r, lower(path));
    return ERROR_SUCCESS;
}

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT) return ERROR_FILE_NOT_FOUND;
    std::string base;
    if (!path_of(r, key, base)) return ERROR_INVALID_HANDLE;
    load_locked(r);
    std::string path = lower(join(base, subKey ? subKey : ""));
    // The root itself is handed back as its constant and gets no handle entry; RegCloseKey accepts
    // the constant too.
    if (path.empty()) {
        *result = HKEY_CURRENT_USER;
        return ERROR_SUCCESS;
    }
    if (!r.keys.count(path)) return ERROR_FILE_NOT_FOUND;
    *result = new_handle(r, path);
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    if (!data && size) return ERROR_INVALID_PARAMETER;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    std::string path;
    // Values directly on a root are refused. The current user's root arrives here as an empty path
    // and the other roots as false, and both give ERROR_ACCESS_DENIED; a number that is no open
    // handle gives ERROR_INVALID_HANDLE.
    if (!path_of(r, key, path) || path.empty()) return is_root(key) ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE;
    load_locked(r);
    auto k = r.keys.find(path);
    if (k == r.keys.end()) return ERROR_FILE_NOT_FOUND; // deleted meanwhile
    Value v;
    v.name = name ? name : "";
    v.type = type;
    if (size) v.data.assign(data, data + size);
    // Replaces a value whose name differs only in case, along with its type and spelling.
    k->second.values[lower(v.name)] = std::move(v);
    if (LONG rc = save_locked(r); rc != ERROR_SUCCESS) {
        r.loaded = false;
        return rc;
    }
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    std::string path;
    if (!path_of(r, key, path)) return ERROR_INVALID_HANDLE;
    load_locked(r);
    Value* v = find_value(r, path, name);
    if (!v) return ERROR_FILE_NOT_FOUND;
    return copy_out(*v, type, data, size);
}

LONG RegDeleteValueA(HKEY key, LPCSTR name) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    std::string path;
    if (!path_of(r, key, path)) return ERROR_INVALID_HANDLE;
    load_locked(r);
    auto k = r.keys.find(path);
    // erase returns the number of values removed, so a missing value ends here without rewriting
    // the file.
    if (k == r.keys.end() || !k->second.values.erase(lower(name ? name : ""))) return ERROR_FILE_NOT_FOUND;
    if (LONG rc = save_locked(r); rc != ERROR_SUCCESS) {
        r.loaded = false;
        return rc;
    }
    return ERROR_SUCCESS;
}

// Forgets the handle only; the key and its values stay. The roots are accepted without effect
// because they were never opened.
LONG RegCloseKey(HKEY key) {
    if (is_root(key)) return ERROR_SUCCESS;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.handles.erase(reinterpret_cast<ULONG_PTR>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Works through the public calls without taking the lock itself: each of them locks the mutex,
// which is not recursive.
LONG RegSetValueA(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD) {
    if (type != REG_SZ || !data) return ERROR_INVALID_PARAMETER;
    HKEY sub = key;
    if (subKey && *subKey) {
        if (LONG rc = RegCreateKeyExA(key, subKey, 0, nullptr, 0, KEY_WRITE, nullptr, &sub, nullptr);
            rc != ERROR_SUCCESS)
            return rc;
    }
    // The size comes from the text, closing zero included, and not from the caller's last
    // argument: "abc" is stored as 4 bytes.
    LONG rc = RegSetValueExA(sub, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                             static_cast<DWORD>(std::strlen(data) + 1));
    // Only a handle opened here is closed; without a subkey, sub is still the caller's own.
    if (sub != key) RegCloseKey(sub);
    return rc;
}

LONG RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR data, PLONG size) {
    HKEY sub = key;
    if (subKey && *subKey) {
        if (LONG rc = RegOpenKeyExA(key, subKey, 0, KEY_READ, &sub); rc != ERROR_SUCCESS) return rc;
    }
    DWORD type = REG_NONE;
    DWORD n = size ? static_cast<DWORD>(*size) : 0;
    LONG rc = RegQueryValueExA(sub, "", nullptr, &type, reinterpret_cast<LPBYTE>(data), size ? &n : nullptr);
    if (sub != key) RegCloseKey(sub);
    // Reached only for an existing subkey or the given key itself, since a subkey that cannot be
    // opened has returned above.
    if (rc == ERROR_FILE_NOT_FOUND) {
        // A key without a default value reads as an empty text.
        if (size) {
            if (data && *size >= 1) data[0] = 0;
            *size = 1;
        }
        return ERROR_SUCCESS;
    }
    // This older call serves texts only, so a default value of another type is reported as
    // missing.
    if (rc == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_FILE_NOT_FOUND;
    // Passed on after ERROR_MORE_DATA as well, so the caller learns how large a buffer to bring.
    if (size) *size = static_cast<LONG>(n);
    return rc;
}

namespace win {

// Only notes the choice; the next registry call reads the file. An empty path goes back to the
// file in the per-user folder.
void set_registry_file(const std::string& path) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.file = path;
    r.explicit_file = !path.empty();
    r.loaded = false;
}

std::string registry_file() {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // Works the default out afresh, because r.file is brought up to date only by the next load.
    return r.explicit_file ? r.file : default_file();
}

void reload_registry() {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.loaded = false;
}

} // namespace win
