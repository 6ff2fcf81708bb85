// The game's dialog manager: the framework's queue, shown by the game's own
// dialog control.
#pragma once

#include <orvex/popcap_game/gui/DialogManager.h>

namespace orvex::brisvale {

class BVDialogManager : public popcap_game::gui::DialogManager {
public:
    // The scene's three callbacks; the design-mode switch of the configuration.
    BVDialogManager(std::function<void()> on_control_created, popcap_game::gui::ReadPageActions read_page_actions,
                    popcap_game::gui::PlayPageSound play_page_sound);
    ~BVDialogManager() override;

protected:
    popcap_game::gui::DialogControlPtr create_dialog_control(popcap_game::gui::DialogControl::Args args) override;
};

} // namespace orvex::brisvale
