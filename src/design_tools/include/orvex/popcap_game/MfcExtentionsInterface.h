// What the external dialog library "mfc_extentions" offers and what it is
// given: its export "game_conditions_dialog_interface" answers the scene
// conditions dialog, "enter_text_dialog_interface" the text prompt.
#pragma once

#include <string>
#include <vector>

namespace orvex::popcap_game::mfc_extentions {

// One line of the conditions dialog; the dialog edits `set`.
struct ConditionEntry {
    bool set = false;
    std::string kind;
    std::string name;
};

class GameConditionsDialogCallbackInterface {
public:
    virtual ~GameConditionsDialogCallbackInterface() = default;
};

class GameConditionsDialogInterface {
public:
    virtual void reserved() {}
    virtual void set_callback(GameConditionsDialogCallbackInterface* callback) = 0;
    // True when the designer confirmed.
    virtual bool edit_conditions(std::vector<ConditionEntry>& entries) = 0;

protected:
    ~GameConditionsDialogInterface() = default;
};

class EnterTextDialogInterface {
public:
    virtual void reserved() {}
    // Edits the text in place; true when the designer confirmed.
    virtual bool enter_text(std::string& text) = 0;

protected:
    ~EnterTextDialogInterface() = default;
};

using GameConditionsDialogEntry = GameConditionsDialogInterface* (*)();
using EnterTextDialogEntry = EnterTextDialogInterface* (*)();

} // namespace orvex::popcap_game::mfc_extentions
