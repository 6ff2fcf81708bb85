/*
 * Shows a plain panel with the mini-game's name and two buttons, which report the game to the host
 * as complete or left. init() lays the buttons out for the current application size, and on_draw()
 * paints a dimmed backdrop, the panel and the centred name. There is no puzzle state; the outcome
 * goes straight through the callback.
 */
#include "orvex/popcap/mini_games/DefaultMiniGameControl.h"

#include <orvex/popcap/utils.h>

#include <m/text.h>
#include <sexy/Graphics.h>
#include <sexy/SysFont.h>

#include <cmath>

namespace orvex::popcap::mini_games {

namespace {

constexpr int button_width = 100;
constexpr int button_height = 30;
constexpr int panel_side = 500;

} // namespace

DefaultMiniGameControl::DefaultMiniGameControl(std::string name) : name_(std::move(name)) {}
DefaultMiniGameControl::~DefaultMiniGameControl() = default;

void DefaultMiniGameControl::init() {
    move(content_offset());
    const math::Dimensions2<int> size = application_dimensions();
    resize(size);
    // At 800 x 600 both buttons stand at x 350, the first at y 300 and the second at 335, which
    // leaves a gap of 5 between them.
    const int x = (size.width - button_width) / 2;
    complete_button_.set_label("Complete");
    complete_button_.resize({button_width, button_height});
    complete_button_.move({x, size.height - 300});
    complete_button_.set_on_click([this] {
        if (callback()) callback()->set_complete(true);
    });
    leave_button_.set_label("Leave");
    leave_button_.resize({button_width, button_height});
    leave_button_.move({x, size.height - 265});
    leave_button_.set_on_click([this] {
        if (callback()) callback()->set_leave(true);
    });
    // init() can run more than once, so a button that already has a parent is not added again.
    if (!complete_button_.parent()) add_child(&complete_button_);
    if (!leave_button_.parent()) add_child(&leave_button_);
}

void DefaultMiniGameControl::on_draw(Sexy::Graphics* g) {
    const math::Dimensions2<int> size = dimensions();
    const int w = size.width, h = size.height;
    const Sexy::Color saved = g->GetColor();
    g->SetColor(Sexy::Color(0, 0, 0, 150));
    g->FillRect(0, 0, w, h);
    // Signed halves: a window narrower than the panel centres it to the left of 0.
    g->SetColor(Sexy::Color(100, 100, 255, 255));
    g->FillRect((w - panel_side) / 2, (h - panel_side) / 2, panel_side, panel_side);
    g->SetColor(saved);
    const std::shared_ptr<Sexy::SysFont> font = sys_font_cache().font("Courier New", 12);
    if (!font) return;
    const std::wstring text = widen("MiniGame: " + name_);
    const int x = (w - font->StringWidth(text)) / 2;
    // DrawString() takes the baseline, hence the ascent added to the top of the centred line.
    const int y = (h - font->GetHeight()) / 2 + font->GetAscent();
    // The clip is in screen coordinates, so the board's rectangle is shifted by the current
    // translation and then cut to the clip already in force.
    Sexy::Rect clip(static_cast<int>(std::lround(g->mTransX)), static_cast<int>(std::lround(g->mTransY)), w, h);
    clip = clip.Intersection(g->GetClipRect());
    font->DrawString(g, x, y, text, Sexy::Color(0, 0, 0, 255), clip);
}

} // namespace orvex::popcap::mini_games
