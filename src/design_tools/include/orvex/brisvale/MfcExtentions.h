// The bridge to the external dialog library with the scene conditions
// dialog and the text prompt. It exists only in design mode, when the
// library loads with both dialogs.
#pragma once

#include <orvex/popcap_game/MfcExtentionsInterface.h>

namespace orvex::brisvale {

namespace detail {
template <class Bridge>
class BridgeDecision;
}

class GameConditionsDialogCallback : public popcap_game::mfc_extentions::GameConditionsDialogCallbackInterface {};

class MfcExtentions {
public:
    // Decided at the first call: null outside design mode or without both
    // dialogs. release_instance lets the next call decide again.
    static MfcExtentions* instance();
    static void release_instance();

    bool edit_conditions(std::vector<popcap_game::mfc_extentions::ConditionEntry>& entries);
    bool enter_text(std::string& text);

private:
    friend class detail::BridgeDecision<MfcExtentions>;
    MfcExtentions() = default;
    ~MfcExtentions();
    // Called once, by the bridge's decision, on a new bridge.
    bool load();

    void* library_ = nullptr;
    GameConditionsDialogCallback callback_;
    popcap_game::mfc_extentions::GameConditionsDialogInterface* conditions_ = nullptr;
    popcap_game::mfc_extentions::EnterTextDialogInterface* text_ = nullptr;
};

} // namespace orvex::brisvale
