/*
 * Keeps one Lua state for the program, built on first request and ready with libraries, registered
 * classes and the packaged scripts already run. Closing it empties the slot, so the next request
 * builds a fresh state and runs the scripts again. Errors from Lua are turned into plain text,
 * either logged while loading or handed back to the caller of a protected call.
 */
#include "orvex/brisvale/LuaState.h"

#include "orvex/brisvale/LuaSceneWrapper.h"
#include "orvex/brisvale/LuaScriptWrapper.h"

#include <m/log.h>
#include <paklib/PakInterface.h>

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

namespace orvex::brisvale {

namespace {

LogChannel& script_channel() {
    static LogChannel channel("scripts", log_warning);
    return channel;
}

// The limit is inclusive: 1,048,576 bytes, or 256 full buffers of 4096, are accepted, and one byte
// more is refused.
constexpr std::size_t max_script_bytes = 1u << 20;

// The text of a package entry; false when it cannot be read whole.
bool read_entry(paklib::PakInterfaceBase& pak, const std::string& path, std::string& text) {
    paklib::PackageFile* file = pak.open(path.c_str(), "rb");
    if (!file) return false;
    text.clear();
    char buffer[4096];
    std::size_t n = 0;
    // Reading stops once the text passes the limit, so an oversized entry costs at most one extra
    // buffer of memory.
    while ((n = pak.read(buffer, 1, sizeof buffer, file)) > 0 && text.size() <= max_script_bytes)
        text.append(buffer, n);
    pak.close(file);
    return text.size() <= max_script_bytes;
}

// Every script of the packages' scripts folder runs once in the new state,
// in name order, so the classes and functions it defines exist before any
// scene makes or loads a script object. Files beside the program that no
// package holds are not run.
void run_packaged_scripts(lua_State* state) {
    paklib::PakInterfaceBase* pak = paklib::pak_interface();
    if (!pak) return;
    // The set both sorts the names and drops duplicates, so a name reported twice by the search
    // still runs once.
    std::set<std::string> names;
    paklib::FindData data;
    if (paklib::FindHandle find = pak->find_first((std::string(scripts_folder) + "/*.lua").c_str(), &data);
        find != paklib::invalid_find_handle) {
        do {
            if (!(data.attributes & paklib::file_attribute_directory)) names.insert(data.file_name);
        } while (pak->find_next(find, &data));
        pak->find_close(find);
    }
    for (const std::string& name : names) {
        const std::string path = std::string(scripts_folder) + "/" + name;
        if (!pak->is_pak_entry(path.c_str())) continue;
        std::string text;
        if (!read_entry(*pak, path, text)) {
            ORVEX_LOG(script_channel()) << "script " << path << " not read (larger than " << max_script_bytes
                                        << " bytes or unreadable)" << std::endl;
            continue;
        }
        // The leading "@" tells Lua that the chunk name is a file name, so messages show the path
        // and line instead of quoting source text.
        const std::string chunk = "@" + path;
        // A failed load skips the call. Either failure leaves one message on the stack, which
        // take_lua_error pops, and the loop goes on to the next script.
        if (luaL_loadbuffer(state, text.data(), text.size(), chunk.c_str()) != 0 || lua_pcall(state, 0, 0, 0) != 0)
            ORVEX_LOG(script_channel()) << "script " << path << ": " << take_lua_error(state, "failed") << std::endl;
    }
}

lua_State*& state_slot() {
    static lua_State* state = nullptr;
    return state;
}

} // namespace

lua_State* lua_state() {
    lua_State*& state = state_slot();
    if (!state) {
        // The slot is filled before the scripts run, so a call to lua_state() made while they run
        // gets this same state instead of building another.
        state = luaL_newstate();
        luaL_openlibs(state);
        // luabind must be opened before the first module call, and the classes registered before
        // the scripts that derive from them.
        luabind::open(state);
        luabind::module(state)[luabind::class_<LuaSceneWrapper>("LuaSceneWrapper")];
        register_script_wrappers(state);
        run_packaged_scripts(state);
    }
    return state;
}

// luabind objects that refer to this state must be destroyed first, since they release their
// references through it.
void close_lua_state() {
    lua_State*& state = state_slot();
    if (state) lua_close(state);
    state = nullptr;
    lua_creator_names().clear();
}

std::string take_lua_error(lua_State* failed, const char* fallback) {
    if (!failed || lua_gettop(failed) == 0) return fallback;
    const char* message = lua_tostring(failed, -1);
    // The text is copied before the pop, after which Lua may collect the string. An error value
    // that is neither string nor number gives a null message, hence the fallback.
    std::string text = message ? message : fallback;
    lua_pop(failed, 1);
    return text;
}

// On success error is left untouched. luabind::error is itself a std::exception, so it must be
// caught first or the message waiting on the Lua stack would be neither read nor popped.
bool call_lua_protected(const std::function<void()>& call, std::string& error) {
    try {
        call();
        return true;
    } catch (const luabind::error& e) {
        error = take_lua_error(e.state(), e.what());
    } catch (const std::exception& e) {
        error = e.what();
    }
    return false;
}

std::set<std::string>& lua_creator_names() {
    static std::set<std::string> names;
    return names;
}

} // namespace orvex::brisvale
