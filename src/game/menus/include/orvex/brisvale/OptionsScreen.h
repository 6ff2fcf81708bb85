// The options: sound-effect and music volumes, full screen, the custom
// cursor (and a wide-screen box that stores nothing). Volumes and the cursor
// act while the player moves the controls; OK stores everything and
// switches the screen mode when needed, cancel puts the stored values back.
// Layout under "root/gui/options".
#pragma once

#include <orvex/popcap/BasicScreen.h>

#include <boost/shared_ptr.hpp>

#include <array>
#include <memory>
#include <string>

namespace Sexy {
class Image;
}

namespace orvex::popcap {
class BasicSpot;
class ImageCheckButton;
class ControlPropertyHolder;
using PropertyControlHolder = ControlPropertyHolder;
class PropertySpotHolder;
class ScreenEffect;
class Slidebar;
class TextSpotProp;
} // namespace orvex::popcap

namespace orvex::popcap_game::gui {
class ButtonWithSpots;
class FaderPushScreenEffect;
class GameScreenSystem;
} // namespace orvex::popcap_game::gui

namespace orvex::brisvale {

class OptionsScreen : public popcap::BasicScreen {
public:
    static constexpr const char* node_path = "root/gui/options";
    enum Box { full_screen_box = 0, acceleration_3d_box, wide_screen_box, custom_cursor_box };
    enum Slider { sfx_slider = 0, music_slider };
    enum Label { title_text = 0, sfx_text, music_text, full_screen_text, acceleration_3d_text, wide_screen_text,
                 custom_cursor_text };

    explicit OptionsScreen(popcap_game::gui::GameScreenSystem* system);
    ~OptionsScreen() override;

    // OK is enabled while a control differs from the stored options.
    void calculate() override;
    void on_escape() override;
    void on_enter() override;
    void on_draw(Sexy::Graphics* g) override;
    popcap::ScreenEffect* show_effect() override;

    void apply();
    void cancel();
    // The framework's screen-mode switch (forced).
    virtual void switch_screen_mode(bool windowed, bool acceleration_3d);
    // Writes the stored options to the player's file (the application's).
    virtual void keep_options();

    popcap::ImageCheckButton& box(Box which) { return *boxes_.at(which).button; }
    popcap::Slidebar& slider(Slider which) { return *sliders_.at(which).slider; }
    popcap::TextSpotProp& label(Label which) { return *labels_.at(which); }
    popcap_game::gui::ButtonWithSpots* ok_button() const { return ok_.get(); }
    popcap_game::gui::ButtonWithSpots* cancel_button() const { return cancel_.get(); }

private:
    struct CheckBox {
        std::shared_ptr<popcap::ImageCheckButton> button;
        std::shared_ptr<popcap::PropertyControlHolder> holder;
    };
    struct SliderSlot {
        std::shared_ptr<popcap::Slidebar> slider;
        std::unique_ptr<popcap::BasicSpot> spot;
        std::shared_ptr<popcap::PropertySpotHolder> holder;
    };
    bool changed() const;
    void restore_live_values();
    void close_screen();

    popcap_game::gui::GameScreenSystem* system_;
    std::shared_ptr<Sexy::Image> background_;
    std::array<std::unique_ptr<popcap::TextSpotProp>, 7> labels_;
    std::array<SliderSlot, 2> sliders_;
    std::array<CheckBox, 4> boxes_;
    boost::shared_ptr<popcap_game::gui::ButtonWithSpots> ok_;
    boost::shared_ptr<popcap_game::gui::ButtonWithSpots> cancel_;
    std::unique_ptr<popcap_game::gui::FaderPushScreenEffect> effect_;
};

} // namespace orvex::brisvale
