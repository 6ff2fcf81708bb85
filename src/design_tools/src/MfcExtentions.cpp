/*
 * Reaches two dialogs of an external library, one for scene conditions and one for text entry.
 * BridgeDecision owns the single instance and keeps it only when load() finds both; edits are made
 * in the caller's own objects.
 */
#include "orvex/brisvale/MfcExtentions.h"

#include "BridgeDecision.h"

#include <orvex/popcap/DesignMode.h>

namespace orvex::brisvale {

namespace mfc = popcap_game::mfc_extentions;

MfcExtentions* MfcExtentions::instance() { return detail::BridgeDecision<MfcExtentions>::current().instance(); }

void MfcExtentions::release_instance() { detail::BridgeDecision<MfcExtentions>::current().release(); }

MfcExtentions::~MfcExtentions() {
    // Cleared before the library is freed, since the dialog points at callback_ inside this
    // object.
    if (conditions_) conditions_->set_callback(nullptr);
    conditions_ = nullptr;
    text_ = nullptr;
    popcap::free_developer_library(library_);
}

bool MfcExtentions::load() {
    library_ = popcap::load_developer_library("mfc_extentions");
    if (!library_) return false;
    if (auto entry = reinterpret_cast<mfc::GameConditionsDialogEntry>(
            popcap::developer_library_proc(library_, "game_conditions_dialog_interface")))
        conditions_ = entry();
    if (conditions_) conditions_->set_callback(&callback_);
    if (auto entry = reinterpret_cast<mfc::EnterTextDialogEntry>(
            popcap::developer_library_proc(library_, "enter_text_dialog_interface")))
        text_ = entry();
    // One dialog alone counts as failure: the bridge is deleted, and instance() answers null until
    // release_instance() allows another try.
    return conditions_ && text_;
}

bool MfcExtentions::edit_conditions(std::vector<mfc::ConditionEntry>& entries) {
    return conditions_ && conditions_->edit_conditions(entries);
}

bool MfcExtentions::enter_text(std::string& text) { return text_ && text_->enter_text(text); }

} // namespace orvex::brisvale
