// The game's entry: start-up, main loop and shutdown.
#pragma once

namespace orvex::brisvale {

// The whole life of the process; returns 0.
int game_main(int argc, char** argv);

} // namespace orvex::brisvale
