// The boards' log channel: data warnings of saved records and configuration.
#pragma once

#include <m/log.h>

namespace orvex::popcap::mini_games {

// "mini_games" at warning level.
LogChannel& mini_games_warning_channel();

} // namespace orvex::popcap::mini_games
