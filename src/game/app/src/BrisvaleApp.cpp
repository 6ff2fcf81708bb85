#include "orvex/brisvale/BrisvaleApp.h"

namespace orvex::brisvale {

BrisvaleApp::~BrisvaleApp() = default;

BrisvaleScreenSystem::BrisvaleScreenSystem(BrisvaleApp* app)
    : GameScreenSystem(app ? app->mWidgetManager : nullptr, app ? app->mResourceManager : nullptr), app_(app) {}

popcap_game::gui::GameScreenSystem* BrisvaleApp::create_game_screen_system() {
    return new BrisvaleScreenSystem(this);
}

bool BrisvaleApp::can_close() { return true; }

BrisvaleScreenSystem* BrisvaleApp::brisvale_screen_system() const {
    return dynamic_cast<BrisvaleScreenSystem*>(screen_system());
}

} // namespace orvex::brisvale
