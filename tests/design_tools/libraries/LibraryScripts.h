// What the test libraries of the actions debugger and of the dialog library
// record and answer; a test hands one to each through the loader hook.
#pragma once

#include <orvex/popcap_game/ActionsDebuggerInterface.h>
#include <orvex/popcap_game/MfcExtentionsInterface.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace devlib_test {

struct ActionsDebuggerScript {
    std::vector<std::string> log;
    bool answer_null = false;
    orvex::popcap_game::actions_debugger::ActionsDebuggerCallbackInterface* callback = nullptr;
};

struct DialogScript {
    std::vector<std::string> log;
    // The conditions dialog turns every entry's flag over and answers this.
    bool confirm_conditions = true;
    // The text prompt's answers in turn: confirmed, and the text it leaves;
    // without one left it cancels.
    std::deque<std::pair<bool, std::string>> texts;
    orvex::popcap_game::mfc_extentions::GameConditionsDialogCallbackInterface* callback = nullptr;
};

} // namespace devlib_test
