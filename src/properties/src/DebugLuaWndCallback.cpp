/*
 * Connects the program to an optional Lua debugger window that lives in a developer library loaded
 * at run time. Showing or hiding the window first tries the load, and without the library or its
 * entry point both calls leave the window alone.
 */
#include "orvex/lua_debug_wnd/DebugLuaWndCallback.h"

#include "orvex/popcap/DesignMode.h"

#include <memory>

namespace orvex::lua_debug_wnd {

namespace {
std::unique_ptr<DebugLuaWndCallback>& bridge() {
    static std::unique_ptr<DebugLuaWndCallback> instance;
    return instance;
}
} // namespace

// After release() the next call builds a new object, which may try the load again.
DebugLuaWndCallback& DebugLuaWndCallback::instance() {
    if (!bridge()) bridge() = std::make_unique<DebugLuaWndCallback>();
    return *bridge();
}

void DebugLuaWndCallback::release() { bridge().reset(); }

DebugLuaWndCallback::~DebugLuaWndCallback() {
    if (!library_) return;
    interface_ = nullptr;
    // The callback is detached while the library is still loaded, because afterwards the entry
    // point's code is gone.
    if (luadebug_wnd::LuaDebugInterface* window = current_interface()) window->set_callback(nullptr);
    popcap::free_developer_library(library_);
}

void DebugLuaWndCallback::load() {
    if (load_attempted_) return;
    // Set before the attempt, so a failed load is not repeated on later calls.
    load_attempted_ = true;
    library_ = popcap::load_developer_library("LuaDebug");
    if (!library_) return;
    entry_ = reinterpret_cast<luadebug_wnd::LuaDebugInterfaceEntry>(popcap::developer_library_proc(library_, "lua_debug_interface"));
    if (!entry_) return;
    interface_ = entry_();
    if (interface_) interface_->set_callback(this);
}

luadebug_wnd::LuaDebugInterface* DebugLuaWndCallback::current_interface() { return entry_ ? entry_() : nullptr; }

void DebugLuaWndCallback::show() {
    load();
    if (luadebug_wnd::LuaDebugInterface* window = current_interface()) {
        shown_ = true;
        window->show();
    }
}

void DebugLuaWndCallback::hide() {
    load();
    // Cleared even when there is no window, whereas show() sets it only when there is one.
    shown_ = false;
    if (luadebug_wnd::LuaDebugInterface* window = current_interface()) window->hide();
}

} // namespace orvex::lua_debug_wnd
