// The damage done to a player file and the player files read back, for the
// campaign that starts the game on damaged copies of a per-user folder.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace damage_campaign {

// The bytes of a file after one damage the generator chooses: bits flipped,
// a run overwritten or zeroed, a count made huge, bytes cut, inserted,
// removed or appended, the file emptied. Never the bytes given; how says what
// was done, for instance "2 bits flipped at 130".
std::string damage(const std::string& bytes, std::mt19937_64& random, std::string& how);

// A profile record: the player's name (UTF-8) and the folder.
using Record = std::pair<std::string, std::string>;

// The records of a names file (user_names.dat); nothing when it is cut short
// or damaged before its last record.
std::optional<std::vector<Record>> read_names(const std::string& bytes);

// The name a last-player file (last_logged_user.dat) holds; nothing when it
// cannot be read.
std::optional<std::string> read_last_player(const std::string& bytes);

// A high-score table (brisvale.hs) as "name time" lines; nothing when it
// cannot be read whole.
std::optional<std::vector<std::string>> read_high_scores(const std::string& bytes);

} // namespace damage_campaign
