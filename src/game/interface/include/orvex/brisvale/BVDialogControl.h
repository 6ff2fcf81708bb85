// The game's dialog control: the framework's, with a hook after each update
// where the game screen switches its skip-page cursor.
#pragma once

#include <orvex/popcap_game/gui/DialogManager.h>

namespace orvex::brisvale {

class BVDialogControl : public popcap_game::gui::DialogControl {
public:
    using DialogControl::DialogControl;
    ~BVDialogControl() override;

    void update(float seconds) override;
    // Whether the skip-page cursor hint applies: the skip delay is over and
    // input does not pass to the scene.
    bool skip_cursor_wanted() const { return skip_delay() == 0 && !input_transparent(); }

protected:
    // Called after every update.
    virtual void after_update(float /*seconds*/) {}
};

} // namespace orvex::brisvale
