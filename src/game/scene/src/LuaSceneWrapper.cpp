/*
 * Keeps shared records of playing sound instances that are faded out together, on request or when
 * their owner is destroyed, and loads or unloads a list of Lua modules. Unloading clears the names
 * from package.loaded, so a later require_all() runs the module code again instead of getting the
 * cached result. Both module operations put the Lua stack back to the height they found.
 */
#include "orvex/brisvale/LuaSceneWrapper.h"

#include "orvex/brisvale/LuaState.h"

#include <m/stream.h>
#include <orvex/popcap/resources/Sounds.h>

#include <lua.hpp>

namespace orvex::brisvale {

LuaSceneWrapper::~LuaSceneWrapper() {
    stop_sounds();
    watched_.clear();
}

void LuaSceneWrapper::add_sound(int instance) {
    auto entry = std::make_shared<SoundEntry>();
    entry->instance = instance;
    sounds_.push_back(std::move(entry));
}

void LuaSceneWrapper::stop_sounds() {
    for (const auto& entry : sounds_) {
        // Instance 0 counts as nothing to stop. It is also written back after the fade, so whoever
        // shares the entry sees it as stopped.
        if (!entry || entry->instance == 0) continue;
        popcap::fade_out_sound(entry->instance, true, 0.02);
        entry->instance = 0;
    }
    sounds_.clear();
}

void write_script_wrapper_state(io::OStream& os, const LuaSceneWrapper& /*wrapper*/) { io::write_version(os, 0); }

void read_script_wrapper_state(io::IStream& is, LuaSceneWrapper& /*wrapper*/) {
    // The version is read and dropped, so that the stream stands at whatever was written after it.
    std::uint32_t ignored = 0;
    io::read_value(is, ignored);
}

void ScriptModules::unload() {
    if (modules.empty()) return;
    lua_State* lua = lua_state();
    const int top = lua_gettop(lua);
    lua_getglobal(lua, "package");
    if (lua_istable(lua, -1)) {
        lua_getfield(lua, -1, "loaded");
        if (lua_istable(lua, -1))
            for (const std::string& name : modules) {
                // lua_setfield pops the nil, which leaves "loaded" on top again for the next name.
                lua_pushnil(lua);
                lua_setfield(lua, -2, name.c_str());
            }
    }
    lua_settop(lua, top);
}

bool ScriptModules::require_all() {
    if (modules.empty()) return true;
    lua_State* lua = lua_state();
    for (const std::string& name : modules) {
        const int top = lua_gettop(lua);
        lua_getglobal(lua, "require");
        lua_pushlstring(lua, name.data(), name.size());
        if (lua_pcall(lua, 1, LUA_MULTRET, 0) == LUA_OK) {
            // LUA_MULTRET lets a module leave several results, so the height is reset rather than
            // a fixed number popped.
            lua_settop(lua, top);
            continue;
        }
        // The handler runs while the error is still on the Lua stack. Without a handler loading
        // goes on, so true doesn't mean that every module loaded.
        const bool go_on = !on_error || on_error(name);
        take_lua_error(lua, "");
        lua_settop(lua, top);
        if (!go_on) return false;
    }
    return true;
}

ScriptModules& script_modules() {
    static ScriptModules modules;
    return modules;
}

} // namespace orvex::brisvale
