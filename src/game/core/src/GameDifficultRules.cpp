/*
 * Saves and restores the difficulty level, marks names with it, and gives callers access to the
 * rules through a game pointer that may be null. A missing game or missing rules count as normal
 * difficulty: time factor 1 and names unchanged.
 */
#include "orvex/brisvale/GameDifficultRules.h"

#include "orvex/brisvale/BrisvaleGame.h"

namespace orvex::brisvale {

void BVGameDifficultRules::write(io::OStream& os) const {
    io::write_version(os, 0);
    io::write_value(os, static_cast<std::uint32_t>(level_));
}

void BVGameDifficultRules::read(io::IStream& is) {
    std::uint32_t version = 0, level = 0;
    io::read_value(is, version);
    // level_ keeps its value when the level cannot be read.
    if (io::read_value(is, level)) level_ = static_cast<std::int32_t>(level);
}

void BVGameDifficultRules::decorate_name(std::string& name) const {
    if (level_ == 1) name += "_expert";
}

float difficulty_time_factor(const BrisvaleGame* game) {
    if (!game || !game->difficulty_rules()) return 1.0f;
    return game->difficulty_rules()->time_factor();
}

bool difficulty_is_normal(const BrisvaleGame* game) {
    return !game || !game->difficulty_rules() || game->difficulty_rules()->is_normal();
}

void difficulty_decorate_name(const BrisvaleGame* game, std::string& name) {
    if (game && game->difficulty_rules()) game->difficulty_rules()->decorate_name(name);
}

} // namespace orvex::brisvale
