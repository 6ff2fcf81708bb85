#include "orvex/brisvale/LuaState.h"

#include "orvex/brisvale/LuaSceneWrapper.h"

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
    }
    return state;
}

void close_lua_state() {
    lua_State*& state = state_slot();
    if (state) lua_close(state);
    state = nullptr;
}

std::string take_lua_error(lua_State* failed, const char* fallback) {
    if (!failed || lua_gettop(failed) == 0) return fallback;
    const char* message = lua_tostring(failed, -1);
    std::string text = message ? message : fallback;
    lua_pop(failed, 1);
    return text;
}

} // namespace orvex::brisvale
