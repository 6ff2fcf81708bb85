// Small routines shared by the high-score table and the script objects.
#pragma once

#include <cstdint>

struct lua_State;

namespace orvex::io {
class IStream;
}

namespace orvex::popcap_game {

struct TimeParts {
    std::int32_t hours = 0;
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;
    std::int32_t milliseconds = 0;

    bool operator==(const TimeParts&) const = default;
};

// Splits a time in seconds, rounded to the nearest millisecond; a rounding
// that reaches a whole second carries into the seconds (and on). Negative
// times count as 0.
void split_seconds(TimeParts& parts, float seconds);

// What a script object hands its script wrapper to restore the script's
// saved state from a saved game.
struct LuaReadContext {
    LuaReadContext(io::IStream& stream_, lua_State* state_) : stream(stream_), state(state_) {}

    std::int32_t count = 0;
    io::IStream& stream;
    lua_State* state;
};

} // namespace orvex::popcap_game
