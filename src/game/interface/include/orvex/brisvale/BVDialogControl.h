// The game's dialog control: the framework's, showing the skip-page cursor
// while the player may skip.
#pragma once

#include <orvex/popcap_game/gui/DialogManager.h>

namespace orvex::brisvale {

class BVDialogControl : public popcap_game::gui::DialogControl {
public:
    using DialogControl::DialogControl;
    ~BVDialogControl() override;

    // The framework update, then the skip cursor: wanted once the skip delay
    // is over, while the dialog runs and custom cursors are on.
    void update(float seconds) override;
    // Installs the skip cursor's drawer as the custom cursor, or clears it
    // and asks the scene for the normal cursor. Needs the game's dialog
    // resources with their scene resources, scene and game.
    void set_skip_cursor(bool show);
    bool skip_cursor_shown() const { return skip_cursor_shown_; }

private:
    bool skip_cursor_shown_ = false;
};

} // namespace orvex::brisvale
