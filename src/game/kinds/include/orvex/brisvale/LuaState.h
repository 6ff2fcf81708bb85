// The process-wide Lua state of the scripts: made on first use on the main
// thread, with the standard libraries and the script binding opened.
#pragma once

#include <functional>
#include <set>
#include <string>

struct lua_State;

namespace orvex::brisvale {

// The packages' folder whose "*.lua" scripts the state runs when it is made.
inline constexpr const char* scripts_folder = "xml/scripts";

lua_State* lua_state();
// Closes the state; the next lua_state makes a fresh one.
void close_lua_state();
// The text of the error value that a failed call left on top of the state,
// or the fallback when it has none; the value is popped whatever its type.
std::string take_lua_error(lua_State* failed, const char* fallback);
// Runs the call, catching what a call into Lua raises (a Lua error, a
// failed cast, any std::exception); false with its text in error.
bool call_lua_protected(const std::function<void()>& call, std::string& error);
// The script names whose creator functions the present state holds.
std::set<std::string>& lua_creator_names();

} // namespace orvex::brisvale
