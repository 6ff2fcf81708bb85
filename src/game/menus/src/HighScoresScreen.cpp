/*
 * Shows the session's high scores as rows of name and time, plus an optional extra line for a time
 * outside the table. The constructor binds positions, colours and the font to properties, whose
 * updaters write later changes into the members that on_draw reads. Each draw fetches the table
 * from the session again, so the screen keeps no copy of it. Times pass through format_time, which
 * takes its pattern from the skin when there is one. The ok button, escape and enter all close the
 * screen.
 */
#include "orvex/brisvale/HighScoresScreen.h"

#include "orvex/brisvale/BrisvaleGameSession.h"
#include "orvex/brisvale/MenuSupport.h"

#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/TextSpotProp.h>
#include <orvex/popcap_game/gui/FaderPushScreenEffect.h>
#include <orvex/popcap_game/gui/GameScreenSystem.h>
#include <orvex/popcap_game/gui/StringPushButtonProp.h>
#include <orvex/properties/ValueUpdater.h>

#include <m/text.h>

#include <sexy/Font.h>
#include <sexy/Graphics.h>
#include <sexy/Image.h>

#include <cmath>
#include <limits>

namespace orvex::brisvale {

namespace props = orvex::properties;
using popcap_game::gui::StringPushButtonProp;

std::wstring format_time(float seconds) {
    // A damaged scores file may hold any float: a time that is not a number,
    // negative or beyond every count of hours shows as none.
    const double t = std::isfinite(seconds) && seconds >= 0.0f && seconds < 3600.0 * std::numeric_limits<int>::max()
                         ? static_cast<double>(seconds)
                         : 0.0;
    // The bound above, 3600 times the largest int, keeps this cast in range. For example, 3725.9
    // seconds give 1 hour; the remaining 125.9 give 2 minutes, and 5 seconds are left with the
    // fraction cut off, so the built-in pattern yields 1:02:05.
    const int hours = static_cast<int>(t / 3600.0);
    const int minutes = static_cast<int>((t - hours * 3600.0) / 60.0);
    const int rest = static_cast<int>(t - hours * 3600.0 - minutes * 60.0);
    // Pads minutes and seconds to two digits; hours are left unpadded.
    const auto two = [](int n) { return (n <= 9 ? L"0" : L"") + std::to_wstring(n); };
    const WSubstitutionMap values{{L"%hour%", std::to_wstring(hours)}, {L"%min%", two(minutes)}, {L"%sec%", two(rest)}};
    if (popcap::Skin* look = popcap::skin()) return look->formatted_text("root/high_scores/@time", values);
    std::wstring text = L"%hour%:%min%:%sec%";
    apply_substitutions(text, values);
    return text;
}

HighScoresScreen::HighScoresScreen(popcap_game::gui::GameScreenSystem* system) : system_(system) {
    const std::string node(node_path);
    set_log_name(node.substr(node.rfind('/') + 1));
    popcap::Control& root = *control();
    // The updaters registered below capture this and write to members, so the holder must not
    // outlive the screen.
    holder_ = std::make_unique<popcap::PopCapPropertyHolder>(node, popcap::lang_property_manager_id);
    title_ = make_menu_text(&root, node + "/title", "root/screens/highscores/@title", system);
    ok_ = make_menu_button(&root, node + "/ok", StringPushButtonProp::menu_style, system);
    effect_ = std::make_unique<popcap_game::gui::FaderPushScreenEffect>(this, system, 0.25f);
    background_ = menu_image(system, "high_scores/background");
    if (background_) root.resize({background_->GetWidth(), background_->GetHeight()});

    popcap::PopCapPropertyHolder& h = *holder_;
    using P = math::Point2<int>;
    // The member's current value is passed as the default and the returned value is stored at
    // once; the updater handles later changes. The other positions and offsets follow the same
    // pattern.
    left_top_ = h.point_property("left_top", left_top_, props::make_property_value_updater<P>([this](P p) { left_top_ = p; }));
    line_y_offset_ = h.int_property("line_y_offset", line_y_offset_,
                                    props::make_property_value_updater<int>([this](int n) { line_y_offset_ = n; }));
    result_x_offset_ = h.int_property("result_x_offset", result_x_offset_,
                                      props::make_property_value_updater<int>([this](int n) { result_x_offset_ = n; }));
    out_board_position_ = h.point_property("out_board_position", out_board_position_,
                                           props::make_property_value_updater<P>([this](P p) { out_board_position_ = p; }));
    // The table's colours are opaque whatever alpha the data gives.
    const auto colour = [&h](const char* name, Sexy::Color& target) {
        const auto opaque = [](Sexy::Color c) {
            c.mAlpha = 255;
            return c;
        };
        // The updater outlives this call, so it copies the local opaque but refers to target,
        // which must therefore be a member and not a local. Alpha is forced both on the first
        // value and on each update.
        target = opaque(h.color_property(
            name, target, props::make_property_value_updater<Sexy::Color>([&target, opaque](Sexy::Color c) { target = opaque(c); })));
    };
    colour("color", color_);
    colour("out_board_color", out_board_color_);
    colour("result_color", result_color_);
    // The returned name is not used: font_ is assigned only inside the updater, by looking the
    // name up in the game resources.
    h.property("font", "", props::make_property_value_updater<std::string>([this](std::string name) {
        font_ = menu_font(system_, name);
    }));
    ok_->set_on_click([this] { on_escape(); });
}

HighScoresScreen::~HighScoresScreen() = default;

void HighScoresScreen::on_escape() {
    if (screen_system()) screen_system()->pop_top();
}

void HighScoresScreen::on_enter() { on_escape(); }

void HighScoresScreen::on_draw(Sexy::Graphics* g) {
    if (!g) return;
    if (background_) g->DrawImage(background_.get(), 0, 0);
    // Without a font, drawing ends after the background.
    if (!font_) return;
    g->SetFont(font_.get());
    int y = left_top_.y;
    if (BrisvaleGameSession* session = menu_session(system_)) {
        const HighScores& table = session->high_scores();
        for (std::size_t i = 0; i < table.size(); ++i) {
            // highlight_ is a zero-based row index; the cast makes the comparison signed, so a
            // negative value matches no row.
            g->SetColor(static_cast<int>(i) == highlight_ ? result_color_ : color_);
            g->DrawString(table.at(i).name, left_top_.x, y);
            g->DrawString(format_time(table.at(i).time), left_top_.x + result_x_offset_, y);
            // Rows are spaced by the property alone, not by the font's height: with a top of 100
            // and an offset of 20, the third row is drawn at 140.
            y += line_y_offset_;
        }
    }
    // The extra line has its own position and colour but shares the table's horizontal offset for
    // the time. Without a skin its label is empty and the time is still drawn.
    if (out_of_board_) {
        g->SetColor(out_board_color_);
        const std::wstring label = popcap::skin() ? popcap::skin()->text("root/high_scores/@out_of_board") : L"";
        g->DrawString(label, out_board_position_.x, out_board_position_.y);
        g->DrawString(format_time(out_of_board_->time), out_board_position_.x + result_x_offset_, out_board_position_.y);
    }
    title_->spot()->draw(g);
}

popcap::ScreenEffect* HighScoresScreen::show_effect() { return effect_.get(); }

} // namespace orvex::brisvale
