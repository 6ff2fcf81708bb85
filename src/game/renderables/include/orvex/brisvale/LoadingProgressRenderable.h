// The game's loading progress, drawn by its loading screens: for now the
// framework's plain bar (the loading animation joins it later).
#pragma once

#include <orvex/popcap_game/gui/BaseMainMenuScreen.h>

namespace orvex::brisvale {

class LoadingProgressRenderable : public popcap_game::gui::DefaultLoadProgressRenderable {};

} // namespace orvex::brisvale
