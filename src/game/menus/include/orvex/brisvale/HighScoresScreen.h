// The table of best times over its background, with the new result marked:
// a highlighted row, or an extra out-of-board row when the time did not make
// the table. Layout under "root/gui/high_scores" (language manager).
#pragma once

#include "orvex/brisvale/HighScores.h"

#include <orvex/popcap/BasicScreen.h>

#include <m/geometry.h>
#include <sexy/Color.h>

#include <memory>
#include <string>

namespace Sexy {
class Font;
class Image;
} // namespace Sexy

namespace orvex::popcap {
class PopCapPropertyHolder;
class ScreenEffect;
class TextSpotProp;
} // namespace orvex::popcap

namespace orvex::popcap_game::gui {
class FaderPushScreenEffect;
class GameScreenSystem;
class StringPushButtonProp;
} // namespace orvex::popcap_game::gui

namespace orvex::brisvale {

// "root/high_scores/@time" with "%hour%", "%min%" and "%sec%" (minutes and
// seconds with two digits) of the seconds.
std::wstring format_time(float seconds);

class HighScoresScreen : public popcap::BasicScreen {
public:
    static constexpr const char* node_path = "root/gui/high_scores";

    explicit HighScoresScreen(popcap_game::gui::GameScreenSystem* system);
    ~HighScoresScreen() override;

    void on_escape() override;
    void on_enter() override;
    void on_draw(Sexy::Graphics* g) override;
    popcap::ScreenEffect* show_effect() override;

    void set_highlight_row(int row) { highlight_ = row; }
    void set_out_of_board_record(std::shared_ptr<HighScores::Record> record) { out_of_board_ = std::move(record); }
    int highlight_row() const { return highlight_; }
    const std::shared_ptr<HighScores::Record>& out_of_board_record() const { return out_of_board_; }
    const std::shared_ptr<Sexy::Font>& font() const { return font_; }
    popcap_game::gui::StringPushButtonProp& ok_button() { return *ok_; }

private:
    popcap_game::gui::GameScreenSystem* system_;
    std::shared_ptr<Sexy::Image> background_;
    math::Point2<int> left_top_{0, 0};
    int line_y_offset_ = 20;
    int result_x_offset_ = 200;
    math::Point2<int> out_board_position_{0, 0};
    Sexy::Color color_{0, 0, 0};
    Sexy::Color out_board_color_{255, 0, 0};
    Sexy::Color result_color_{0, 0, 200};
    std::shared_ptr<Sexy::Font> font_;
    int highlight_ = -1;
    std::shared_ptr<HighScores::Record> out_of_board_;
    std::unique_ptr<popcap::PopCapPropertyHolder> holder_;
    std::unique_ptr<popcap::TextSpotProp> title_;
    std::unique_ptr<popcap_game::gui::StringPushButtonProp> ok_;
    std::unique_ptr<popcap_game::gui::FaderPushScreenEffect> effect_;
};

} // namespace orvex::brisvale
