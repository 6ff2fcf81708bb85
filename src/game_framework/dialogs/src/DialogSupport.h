// Helpers the dialog sources share.
#pragma once

#include <string>

#include <m/log.h>

namespace orvex::popcap_game::gui::detail {

// The name without its trailing number (and the "_" before it).
std::string kind_of(const std::string& name);
// In design mode, the editor's string-list choices for a key of a node.
void register_choices(const std::string& path, const std::string& key, const std::string& choices, bool f1, bool f2,
                      bool f3);

// The info lines a player driving the game from outside waits on.
LogChannel& dialog_info();

} // namespace orvex::popcap_game::gui::detail
