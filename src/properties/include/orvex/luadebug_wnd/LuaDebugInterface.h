// What the external Lua debug window library offers and what it is given:
// its export "lua_debug_interface" answers the window's interface.
#pragma once

#include <map>
#include <string>

namespace orvex::luadebug_wnd {

// What the window may ask the game for.
class LuaDebugCallback {
public:
    virtual ~LuaDebugCallback() = default;
    virtual void* debug_target() = 0;
    virtual const std::map<std::string, std::string>& debug_entries() = 0;
};

// The window's interface, as the library's entry "lua_debug_interface" returns it.
class LuaDebugInterface {
public:
    virtual void reserved() = 0;
    virtual void set_callback(LuaDebugCallback* callback) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;

protected:
    ~LuaDebugInterface() = default;
};

using LuaDebugInterfaceEntry = LuaDebugInterface* (*)();

} // namespace orvex::luadebug_wnd
