// The developer save mailer: the game's save and a screenshot handed to the
// mail system (whose outbox on this platform is a folder of the per-user
// folder; nothing is ever sent).
#pragma once

#include <orvex/popcap_game/logic/Objects.h>

#include <string>

namespace orvex::brisvale {

// The address the mail goes to ("debug/@saved_game_mailer_address", empty
// by default).
std::string saved_game_mailer_address();

// Writes the game and a screenshot into the per-user folder, hands both to
// MAPISendMail with the subject "<product> <version>: save file", then
// deletes them. False when nothing was handed over.
bool mail_debug_save(const popcap_game::logic::BaseGame& game, const std::string& product_name,
                     const std::string& product_version);

} // namespace orvex::brisvale
