// The boards' log channels: data warnings of saved records and configuration,
// and what a player driving the game from outside waits on.
#pragma once

#include <m/log.h>

namespace orvex::popcap::mini_games {

// "mini_games" at warning level.
LogChannel& mini_games_warning_channel();
// "mini_games" at info level.
LogChannel& mini_games_info_channel();

} // namespace orvex::popcap::mini_games
