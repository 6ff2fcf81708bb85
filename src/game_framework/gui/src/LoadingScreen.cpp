#include "orvex/popcap_game/gui/LoadingScreen.h"

namespace orvex::popcap_game::gui {

bool& survey_enabled() {
    static bool enabled = false;
    return enabled;
}

} // namespace orvex::popcap_game::gui
