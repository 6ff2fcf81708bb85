// The popup that asks a player with a saved game whether to start a new game,
// continue the saved one, or neither; it keeps the answer and closes, and
// the opener reads the answer when it is active again. Layout under
// "root/gui/new_or_continue_game".
#pragma once

#include <orvex/popcap/BasicScreen.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace Sexy {
class Image;
}

namespace orvex::popcap {
class PopCapPropertyHolder;
class ScreenEffect;
class TextSpotProp;
} // namespace orvex::popcap

namespace orvex::popcap_game::gui {
class ButtonWithSpots;
class FaderPushScreenEffect;
class GameScreenSystem;
} // namespace orvex::popcap_game::gui

namespace orvex::brisvale {

class NewOrContinueGameScreen : public popcap::BasicScreen {
public:
    static constexpr const char* node_path = "root/gui/new_or_continue_game";

    enum Result : std::int32_t { none = 0, new_game = 1, continue_game = 2, cancel = 3 };

    explicit NewOrContinueGameScreen(popcap_game::gui::GameScreenSystem* system);
    ~NewOrContinueGameScreen() override;

    // Answers cancel.
    void on_escape() override;
    void on_draw(Sexy::Graphics* g) override;
    popcap::ScreenEffect* show_effect() override;

    // Keeps the answer and closes the screen.
    void answer(Result value);
    Result result() const { return result_; }

    popcap_game::gui::ButtonWithSpots* new_button() const { return new_.get(); }
    popcap_game::gui::ButtonWithSpots* continue_button() const { return continue_.get(); }
    popcap_game::gui::ButtonWithSpots* cancel_button() const { return cancel_.get(); }

private:
    popcap_game::gui::GameScreenSystem* system_;
    std::unique_ptr<popcap::PopCapPropertyHolder> holder_;
    std::unique_ptr<popcap::TextSpotProp> title_;
    boost::shared_ptr<popcap_game::gui::ButtonWithSpots> new_;
    boost::shared_ptr<popcap_game::gui::ButtonWithSpots> continue_;
    boost::shared_ptr<popcap_game::gui::ButtonWithSpots> cancel_;
    Result result_ = none;
    std::shared_ptr<Sexy::Image> background_;
    std::unique_ptr<popcap_game::gui::FaderPushScreenEffect> effect_;
};

} // namespace orvex::brisvale
