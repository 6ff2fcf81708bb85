// The hint game object and the tutorial's per-player state.
#pragma once

#include <orvex/popcap_game/logic/Objects.h>
#include <orvex/popcap_game/logic/Users.h>

#include <functional>

namespace orvex::brisvale {

class HintGameObject : public popcap_game::logic::BaseGameObject {
public:
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // From 0 to 1; 1 means a hint is ready.
    float charge() const { return charge_; }
    // Adds delta and keeps the charge within 0 .. 1.
    void add_charge(float delta);

    // A running mini-game's answer to "want_hint": it shows its own hint and
    // returns the charge to spend. An empty one clears it.
    using CustomHintHandler = std::function<float(const popcap_game::logic::BaseAction&)>;
    void set_custom_hint_handler(CustomHintHandler handler) { custom_hint_handler_ = std::move(handler); }
    const CustomHintHandler& custom_hint_handler() const { return custom_hint_handler_; }
    // Charge spent by a hint on the object itself.
    float direct_hint_price() const { return direct_hint_price_; }
    void set_direct_hint_price(float price) { direct_hint_price_ = price; }

private:
    float charge_ = 0.0f;
    CustomHintHandler custom_hint_handler_;
    float direct_hint_price_ = 1.0f;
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
