// The pause menu over a running game: the game is paused while it is the
// active screen; "resume", "options" and "save_and_exit" record the choice
// and close it, and the game screen acts on the choice. Layout under
// "root/gui/game_menu".
#pragma once

#include <orvex/popcap/BasicScreen.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>

namespace Sexy {
class Image;
}

namespace orvex::popcap {
class ScreenEffect;
class TextSpotProp;
} // namespace orvex::popcap

namespace orvex::popcap_game::gui {
class ButtonWithSpots;
class FaderPushScreenEffect;
class GameScreenSystem;
} // namespace orvex::popcap_game::gui

namespace orvex::brisvale {

class GameMenuScreen : public popcap::BasicScreen {
public:
    static constexpr const char* node_path = "root/gui/game_menu";
    // 0: closed without a button (Escape, Enter).
    enum Result { none = 0, resume = 1, options = 2, save_and_exit = 3 };

    explicit GameMenuScreen(popcap_game::gui::GameScreenSystem* system);
    ~GameMenuScreen() override;

    // "pause" on the session's dispatcher.
    void on_activate() override;
    // "resume".
    void on_deactivate() override;
    void on_escape() override;
    void on_enter() override;
    void on_draw(Sexy::Graphics* g) override;
    popcap::ScreenEffect* show_effect() override;

    // Keeps the choice and closes.
    void choose(std::int32_t result);
    std::int32_t result() const { return result_; }
    popcap_game::gui::ButtonWithSpots* resume_button() const { return resume_.get(); }
    popcap_game::gui::ButtonWithSpots* options_button() const { return options_.get(); }
    popcap_game::gui::ButtonWithSpots* save_and_exit_button() const { return save_and_exit_.get(); }

private:
    void dispatch(bool pause);

    popcap_game::gui::GameScreenSystem* system_;
    std::int32_t result_ = none;
    std::shared_ptr<Sexy::Image> background_;
    std::unique_ptr<popcap::TextSpotProp> title_;
    std::unique_ptr<popcap::TextSpotProp> pause_;
    boost::shared_ptr<popcap_game::gui::ButtonWithSpots> resume_;
    boost::shared_ptr<popcap_game::gui::ButtonWithSpots> options_;
    boost::shared_ptr<popcap_game::gui::ButtonWithSpots> save_and_exit_;
    std::unique_ptr<popcap_game::gui::FaderPushScreenEffect> effect_;
};

} // namespace orvex::brisvale
