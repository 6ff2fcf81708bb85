// What the Lua debug window test library records and answers; a test hands
// one to it through the loader hook.
#pragma once

#include <orvex/luadebug_wnd/LuaDebugInterface.h>

#include <string>
#include <vector>

namespace devlib_test {

struct LuaDebugScript {
    std::vector<std::string> log;
    bool answer_null = false;
    orvex::luadebug_wnd::LuaDebugCallback* callback = nullptr;
};

} // namespace devlib_test
