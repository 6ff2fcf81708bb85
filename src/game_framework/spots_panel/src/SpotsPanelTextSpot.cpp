#include "orvex/popcap_game/gui/SpotsPanelTextSpot.h"

#include <orvex/popcap/Skin.h>
#include <orvex/properties/ValueUpdater.h>

#include <m/text.h>

namespace orvex::popcap_game::gui {

namespace {

template <class T, class F>
properties::PropertyValueUpdaterPtr setter(F f) {
    return std::make_shared<properties::PropertyValueUpdater<T>>(std::move(f));
}

// The markup's font tags load through the spot's font loader.
class TextMarkup_FontLoader : public popcap::TextMarkup::FontLoader {
public:
    explicit TextMarkup_FontLoader(popcap::FontLoaderPtr loader) : loader_(std::move(loader)) {}
    std::shared_ptr<Sexy::Font> load(const std::string& name) override {
        return loader_ ? loader_->load(name) : nullptr;
    }

private:
    popcap::FontLoaderPtr loader_;
};

std::int32_t lines_alignment(const std::string& text) {
    if (text == "center") return 1;
    if (text == "right") return 2;
    return 0;
}

int aligned(int anchor, int size, const std::string& align, const char* far_side) {
    if (align == far_side) return anchor - size;
    if (align == "center") return anchor - size / 2;
    return anchor;
}

} // namespace

SpotsPanelTextSpot::SpotsPanelTextSpot(const std::string& node_path, const std::string& manager_id,
                                       popcap::FontLoaderPtr font_loader)
    : node_path_(node_path), holder_(node_path, manager_id), font_loader_(std::move(font_loader)) {}

SpotsPanelTextSpot::~SpotsPanelTextSpot() = default;

void SpotsPanelTextSpot::set_text(const std::wstring& text) {
    text_given_ = true;
    markup_.set_text(text);
}

void SpotsPanelTextSpot::load() {
    // Each value is applied once as read (a holder without a set gives the
    // default and calls no updater), then by its updater on every change.
    if (!text_given_) {
        const auto show_key = [this](const std::string& key) {
            if (text_given_) return;
            popcap::Skin* texts = popcap::skin();
            markup_.set_text(texts ? texts->text(key) : widen(key));
        };
        show_key(holder_.property("text_key", "", setter<std::string>(show_key)));
    }
    markup_.set_font_loader(std::make_shared<TextMarkup_FontLoader>(font_loader_));
    style_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(
        node_path_, std::string(popcap::lang_property_manager_id));
    const auto set_color = [this](Sexy::Color c) { markup_.set_color(c); };
    set_color(style_holder_->color_property("color", Sexy::Color(255, 255, 255, 255), setter<Sexy::Color>(set_color)));
    const auto set_font = [this](const std::string& name) { set_font_name(name); };
    set_font(style_holder_->property("font", "", setter<std::string>(set_font)));
    const auto set_anchor = [this](math::Point2<int> p) { position_ = p; };
    set_anchor(holder_.point_property("position", {0, 0}, setter<math::Point2<int>>(set_anchor)));
    const auto set_h = [this](const std::string& a) { h_align_ = a; };
    set_h(holder_.property("h_align", "left", setter<std::string>(set_h)));
    const auto set_v = [this](const std::string& a) { v_align_ = a; };
    set_v(holder_.property("v_align", "top", setter<std::string>(set_v)));
    const auto set_lines = [this](const std::string& a) { markup_.set_h_align(lines_alignment(a)); };
    set_lines(holder_.property("lines_h_align", "left", setter<std::string>(set_lines)));
    const auto set_spacing = [this](int spacing) { markup_.set_line_spacing(spacing); };
    set_spacing(holder_.int_property("line_offset", 0, setter<int>(set_spacing)));
    const auto set_width = [this](int width) { markup_.set_max_width(width); };
    set_width(holder_.int_property("max_width", 1024, setter<int>(set_width)));
    markup_.dimensions();
}

void SpotsPanelTextSpot::set_font_name(const std::string& name) {
    markup_.set_font(name.empty() || !font_loader_ ? nullptr : font_loader_->load(name));
}

void SpotsPanelTextSpot::draw(Sexy::Graphics& g, math::Point2<int> origin) {
    const math::Point2<int> at = position();
    markup_.set_position({origin.x + at.x, origin.y + at.y});
    markup_.draw(&g);
}

math::Point2<int> SpotsPanelTextSpot::position() {
    const math::Dimensions2<int> size = dimensions();
    return {aligned(position_.x, size.width, h_align_, "right"),
            aligned(position_.y, size.height, v_align_, "bottom")};
}

math::Dimensions2<int> SpotsPanelTextSpot::dimensions() { return markup_.dimensions(); }

} // namespace orvex::popcap_game::gui
