// The process-wide Lua state of the scripts: made on first use on the main
// thread, with the standard libraries and the script binding opened.
#pragma once

struct lua_State;

namespace orvex::brisvale {

lua_State* lua_state();
// Closes the state; the next lua_state makes a fresh one.
void close_lua_state();

} // namespace orvex::brisvale
