// How hard a game is played: whether it is the normal level, by which factor
// timed recharges are slowed, and how configuration paths are suffixed for
// the harder level. A game without rules plays at the normal level.
#pragma once

#include <m/stream.h>

#include <cstdint>
#include <string>

namespace orvex::brisvale {

class BrisvaleGame;

class GameDifficultRules : public io::Object {
public:
    ~GameDifficultRules() override = default;
    virtual bool is_normal() const = 0;
    virtual float time_factor() const = 0;
    virtual void decorate_name(std::string& name) const = 0;
};

// Two levels: 0 normal, 1 expert. A level read from a save that is neither
// counts as hard but decorates nothing.
class BVGameDifficultRules : public GameDifficultRules {
public:
    BVGameDifficultRules() = default;
    explicit BVGameDifficultRules(std::int32_t level) : level_(level) {}

    // u32 version 0, then the level as u32.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    bool is_normal() const override { return level_ == 0; }
    float time_factor() const override { return level_ != 0 ? 2.0f : 1.0f; }
    void decorate_name(std::string& name) const override;

    std::int32_t level() const { return level_; }
    void set_level(std::int32_t level) { level_ = level; }

private:
    std::int32_t level_ = 0;
};

// The game's rules' time factor; 1.0 without a game or rules.
float difficulty_time_factor(const BrisvaleGame* game);
// The rules' is_normal; true without a game or rules.
bool difficulty_is_normal(const BrisvaleGame* game);
// The rules' decorate_name on the text; nothing without a game or rules.
void difficulty_decorate_name(const BrisvaleGame* game, std::string& name);

} // namespace orvex::brisvale
