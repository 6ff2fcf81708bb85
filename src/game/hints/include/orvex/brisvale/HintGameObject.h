// The hint game object and the tutorial's per-player state.
#pragma once

#include <orvex/popcap_game/logic/Objects.h>
#include <orvex/popcap_game/logic/Users.h>

namespace orvex::brisvale {

class HintGameObject : public popcap_game::logic::BaseGameObject {
public:
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // From 0 to 1; 1 means a hint is ready.
    float charge() const { return charge_; }
    // Adds delta and keeps the charge within 0 .. 1.
    void add_charge(float delta);

private:
    float charge_ = 0.0f;
};

// The profile object "tutorial".
class TutorialProfileObject : public popcap_game::logic::BaseProfileObject {
public:
    TutorialProfileObject() : BaseProfileObject("tutorial") {}
    // u32 version 0, then the steps already shown.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    std::set<std::string>& shown_steps() { return shown_; }

private:
    std::set<std::string> shown_;
};

} // namespace orvex::brisvale
