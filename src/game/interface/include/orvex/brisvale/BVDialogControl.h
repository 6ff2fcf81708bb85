// The game's dialog control: the framework's, made from the same arguments.
#pragma once

#include <orvex/popcap_game/gui/DialogManager.h>

namespace orvex::brisvale {

class BVDialogControl : public popcap_game::gui::DialogControl {
public:
    using DialogControl::DialogControl;
    ~BVDialogControl() override;
};

} // namespace orvex::brisvale
