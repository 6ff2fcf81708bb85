/*
 * Lays out and draws one marked-up text from properties that can change while the spot is alive.
 * load binds each key to a callback that passes the value to the markup or stores it as anchor or
 * alignment. position and draw work from those stored values at each call, so a changed property
 * shows the next time the spot is drawn.
 */
#include "orvex/popcap_game/gui/SpotsPanelTextSpot.h"

#include <orvex/popcap_game/gui/ButtonWithSpots.h>
#include <orvex/popcap_game/gui/PropertyBinding.h>
#include <orvex/popcap_game/gui/TextButtonSpot.h>

#include <m/clock.h>

namespace orvex::popcap_game::gui {

SpotsPanelTextSpot::SpotsPanelTextSpot(const std::string& node_path, const std::string& manager_id,
                                       popcap::FontLoaderPtr font_loader)
    : node_path_(node_path), holder_(node_path, manager_id), font_loader_(std::move(font_loader)) {}

SpotsPanelTextSpot::~SpotsPanelTextSpot() = default;

// The flag also stops a "text_key" binding made by an earlier load from replacing this text.
void SpotsPanelTextSpot::set_text(const std::wstring& text) {
    text_given_ = true;
    markup_.set_text(text);
}

void SpotsPanelTextSpot::load() {
    if (!text_given_)
        detail::bind<std::string>(holder_, "text_key", "", [this](const std::string& key) {
            // Checked again because the binding outlives load: set_text may have been called
            // since, and a later change of the key must not undo it.
            if (!text_given_) markup_.set_text(spots::localised_text(key));
        });
    markup_.set_font_loader(std::make_shared<TextMarkup_FontLoader>(font_loader_));
    // The same node path, but in the language manager, so colour and font can differ by language.
    // Each load makes a new holder in place of the last.
    style_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(node_path_,
                                                                   std::string(popcap::lang_property_manager_id));
    detail::bind<Sexy::Color>(*style_holder_, "color", Sexy::Color(255, 255, 255, 255),
                              [this](const Sexy::Color& c) { markup_.set_color(c); });
    detail::bind<std::string>(*style_holder_, "font", "", [this](const std::string& name) { set_font_name(name); });
    detail::bind<math::Point2<int>>(holder_, "position", {0, 0}, [this](const math::Point2<int>& p) { position_ = p; });
    detail::bind<std::string>(holder_, "h_align", "left", [this](const std::string& a) { h_align_ = a; });
    detail::bind<std::string>(holder_, "v_align", "top", [this](const std::string& a) { v_align_ = a; });
    detail::bind<std::string>(holder_, "lines_h_align", "left",
                              [this](const std::string& a) { markup_.set_h_align(lines_alignment(a)); });
    detail::bind<int>(holder_, "line_offset", 0, [this](const int& spacing) { markup_.set_line_spacing(spacing); });
    detail::bind<int>(holder_, "max_width", 1024, [this](const int& width) { markup_.set_max_width(width); });
    spots::register_alignment_choices(holder_, true);
    // The size is not used here; the call has the markup do its layout now rather than at the
    // first draw.
    markup_.dimensions();
}

void SpotsPanelTextSpot::set_font_name(const std::string& name) {
    // An empty name or a missing loader sets no font.
    markup_.set_font(name.empty() || !font_loader_ ? nullptr : font_loader_->load(name));
}

void SpotsPanelTextSpot::draw(Sexy::Graphics& g, math::Point2<int> origin) {
    ORVEX_PROFILE("SpotsPanelTextSpot::draw");
    const math::Point2<int> at = position();
    markup_.set_position({origin.x + at.x, origin.y + at.y});
    markup_.draw(&g);
}

// With the anchor at (100, 50) and a text of 40 by 20, "right" and "bottom" give (60, 30), and
// "center" both ways gives (80, 40).
math::Point2<int> SpotsPanelTextSpot::position() { return spots::align(position_, dimensions(), h_align_, v_align_); }

math::Dimensions2<int> SpotsPanelTextSpot::dimensions() {
    ORVEX_PROFILE("SpotsPanelTextSpot::dimensions");
    return markup_.dimensions();
}

} // namespace orvex::popcap_game::gui
