#include "orvex/brisvale/LuaState.h"

#include "orvex/brisvale/LuaSceneWrapper.h"
#include "orvex/brisvale/LuaScriptWrapper.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

extern "C" {
#include <lualib.h>
}

namespace orvex::brisvale {

namespace {

lua_State*& state_slot() {
    static lua_State* state = nullptr;
    return state;
}

} // namespace

lua_State* lua_state() {
    lua_State*& state = state_slot();
    if (!state) {
        state = luaL_newstate();
        luaL_openlibs(state);
        luabind::open(state);
        luabind::module(state)[luabind::class_<LuaSceneWrapper>("LuaSceneWrapper")];
        register_script_wrappers(state);
    }
    return state;
}

void close_lua_state() {
    lua_State*& state = state_slot();
    if (state) lua_close(state);
    state = nullptr;
    lua_creator_names().clear();
}

std::string take_lua_error(lua_State* failed, const char* fallback) {
    if (!failed || lua_gettop(failed) == 0) return fallback;
    const char* message = lua_tostring(failed, -1);
    std::string text = message ? message : fallback;
    lua_pop(failed, 1);
    return text;
}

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
