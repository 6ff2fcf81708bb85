// The bridge to the external Lua debug window library "LuaDebug": loaded on
// first use through the platform loader, which refuses external libraries
// outside design mode, so without the library showing does nothing.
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

namespace orvex::lua_debug_wnd {

class DebugLuaWndCallback : public luadebug_wnd::LuaDebugCallback {
public:
    // The process-wide bridge, made on first call.
    static DebugLuaWndCallback& instance();
    // Detaches the callback and frees the library when it was loaded.
    static void release();

    DebugLuaWndCallback() = default;
    DebugLuaWndCallback(const DebugLuaWndCallback&) = delete;
    DebugLuaWndCallback& operator=(const DebugLuaWndCallback&) = delete;
    ~DebugLuaWndCallback() override;

    void* debug_target() override { return nullptr; }
    const std::map<std::string, std::string>& debug_entries() override { return entries_; }

    // Load once; shown only when the library gives an interface.
    void show();
    void hide();
    bool is_shown() const { return shown_; }
    bool load_attempted() const { return load_attempted_; }

private:
    void load();
    luadebug_wnd::LuaDebugInterface* current_interface();

    luadebug_wnd::LuaDebugInterface* interface_ = nullptr;
    std::map<std::string, std::string> entries_;
    void* library_ = nullptr;
    luadebug_wnd::LuaDebugInterfaceEntry entry_ = nullptr;
    bool load_attempted_ = false;
    bool shown_ = false;
};

} // namespace orvex::lua_debug_wnd
