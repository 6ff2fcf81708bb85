/*
 * Makes the shared dialog manager work with this game's own dialog control: the base class gets
 * the three callbacks and the design mode flag, read once at construction, and
 * create_dialog_control hands out a BVDialogControl built from the given arguments.
 */
#include "orvex/brisvale/BVDialogManager.h"

#include "orvex/brisvale/BVDialogControl.h"

#include <orvex/popcap/DesignMode.h>

namespace orvex::brisvale {

BVDialogManager::BVDialogManager(std::function<void()> on_control_created,
                                 popcap_game::gui::ReadPageActions read_page_actions,
                                 popcap_game::gui::PlayPageSound play_page_sound)
    : DialogManager(std::move(on_control_created), std::move(read_page_actions), std::move(play_page_sound),
                    popcap::debug_design_mode()) {}

BVDialogManager::~BVDialogManager() = default;

popcap_game::gui::DialogControlPtr BVDialogManager::create_dialog_control(popcap_game::gui::DialogControl::Args args) {
    return std::make_shared<BVDialogControl>(std::move(args));
}

} // namespace orvex::brisvale
