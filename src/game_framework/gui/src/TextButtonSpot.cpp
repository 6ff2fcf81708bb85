/*
 * Draws and hit-tests a button's caption, with one TextMarkup for each button state. Property
 * callbacks pass text, fonts, colours and layout to the markups, and drop the cached pictures
 * where the change affects what was drawn. positions_ keeps the anchors from the properties, while
 * align_text() writes the aligned place into the markup, where position(), draw() and inside()
 * read it. At scale 1 the markup draws directly; at other positive scales it is drawn once into a
 * picture that is reused.
 */
#include "orvex/popcap_game/gui/TextButtonSpot.h"

#include "orvex/popcap_game/gui/PropertyBinding.h"

#include "orvex/popcap/utils.h"

#include <m/clock.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

namespace orvex::popcap_game::gui {

// Adapts the shared font loader for use by a TextMarkup; without a loader it gives a null font
// instead of failing.
std::shared_ptr<Sexy::Font> TextMarkup_FontLoader::load(const std::string& name) {
    return loader_ ? loader_->load(name) : nullptr;
}

// Text other than "center" and "right", misspellings included, counts as left.
std::int32_t lines_alignment(const std::string& text) {
    if (text == "center") return 1;
    if (text == "right") return 2;
    return 0;
}

TextButtonSpot::TextButtonSpot(const std::wstring& text, const std::string& node_path, const std::string& manager_id,
                               popcap::FontLoaderPtr font_loader, bool text_given)
    : holder_(node_path, manager_id), language_holder_(node_path, popcap::lang_property_manager_id),
      font_loader_(std::move(font_loader)) {
    ORVEX_PROFILE("TextButtonSpot::ctor");
    constexpr int n = ButtonWithSpots::state_count;
    // The markups must exist before the first binding, because the callbacks dereference them
    // unchecked.
    for (auto& markup : markups_) markup = std::make_unique<popcap::TextMarkup>();
    // The callbacks below copy this helper rather than refer to it, since they outlive the
    // constructor; it holds only this, so the copy stays valid as long as the spot.
    const auto each = [this](auto call) {
        for (auto& markup : markups_) call(*markup);
    };
    // A given text is final as far as the node is concerned: "text_key" is not bound, so no
    // property can replace it.
    if (text_given) {
        each([&](popcap::TextMarkup& m) { m.set_text(text); });
    } else {
        detail::bind<std::string>(holder_, "text_key", "", [this, each](const std::string& key) {
            drop_pictures();
            const std::wstring caption = spots::localised_text(key);
            each([&](popcap::TextMarkup& m) { m.set_text(caption); });
        });
    }
    const auto tags = std::make_shared<TextMarkup_FontLoader>(font_loader_);
    each([&](popcap::TextMarkup& m) { m.set_font_loader(tags); });

    // Fonts and colours are read through language_holder_, while text, place, scale and layout
    // come from holder_; both use the same node path.
    for (int s = 0; s < n; ++s)
        detail::bind<std::string>(language_holder_, spots::state_key(s, "_font"), "",
                                  [this, s](const std::string& name) {
                                      // The cached picture still shows the old font, so it goes.
                                      // The new font can also change the caption's size, hence the
                                      // alignment at the end.
                                      pictures_[s].reset();
                                      markups_[s]->set_font(name.empty() || !font_loader_ ? nullptr
                                                                                          : font_loader_->load(name));
                                      align_text(s);
                                  });
    for (int s = 0; s < n; ++s)
        detail::bind<Sexy::Color>(language_holder_, spots::state_key(s, "_color"), Sexy::Color(255, 255, 255, 255),
                                  [this, s](const Sexy::Color& c) {
                                      pictures_[s].reset();
                                      markups_[s]->set_color(c);
                                  });
    for (int s = 0; s < n; ++s)
        detail::bind<math::Point2<int>>(holder_, spots::state_key(s, "_position"), {0, 0},
                                        [this, s](const math::Point2<int>& p) {
                                            // The cached picture is kept here: it is drawn from
                                            // its own origin and placed only when shown, so moving
                                            // the caption does not spoil it.
                                            positions_[s] = p;
                                            align_text(s);
                                        });
    for (int s = 0; s < n; ++s)
        detail::bind<float>(holder_, spots::state_key(s, "_scale"), 1.0f, [this, s](const float& scale) {
            pictures_[s].reset();
            scales_[s] = scale;
        });
    detail::bind<std::string>(holder_, "h_align", "left", [this](const std::string& a) {
        h_align_ = a;
        align_all();
    });
    detail::bind<std::string>(holder_, "v_align", "top", [this](const std::string& a) {
        v_align_ = a;
        align_all();
    });
    detail::bind<std::string>(holder_, "lines_h_align", "left", [this, each](const std::string& a) {
        drop_pictures();
        each([&](popcap::TextMarkup& m) { m.set_h_align(lines_alignment(a)); });
    });
    detail::bind<int>(holder_, "line_offset", 0, [this, each](const int& spacing) {
        drop_pictures();
        each([&](popcap::TextMarkup& m) { m.set_line_spacing(spacing); });
        align_all();
    });
    // The width limit can change the caption's measured size, so the pictures are dropped and the
    // states are aligned anew, as for "line_offset".
    detail::bind<int>(holder_, "max_width", 1024, [this, each](const int& width) {
        drop_pictures();
        each([&](popcap::TextMarkup& m) { m.set_max_width(width); });
        align_all();
    });
    detail::bind<int>(holder_, "deep_level", 0, [this](const int& level) { set_level(level); });
    detail::bind<bool>(holder_, "input_enabled", true, [this](const bool& on) { input_enabled_ = on; });
    spots::register_alignment_choices(holder_, true);
}

TextButtonSpot::~TextButtonSpot() = default;

void TextButtonSpot::drop_pictures() {
    for (auto& picture : pictures_) picture.reset();
}

void TextButtonSpot::align_all() {
    for (int s = 0; s < ButtonWithSpots::state_count; ++s) align_text(s);
}

// The anchor in positions_ is read but not overwritten, so repeated alignment starts from the same
// point and does not drift.
void TextButtonSpot::align_text(int state) {
    markups_.at(state)->set_position(spots::align(positions_[state], dimensions(state), h_align_, v_align_));
}

math::Point2<int> TextButtonSpot::position(int state) {
    ORVEX_PROFILE("TextButtonSpot::position");
    return markups_.at(state)->position();
}

// Gives the size as shown on screen: a 200 by 40 caption at scale 0.5 measures 100 by 20. The
// markup itself keeps its unscaled size.
math::Dimensions2<int> TextButtonSpot::dimensions(int state) {
    const math::Dimensions2<int> size = markups_.at(state)->dimensions();
    const float scale = scales_[state];
    return scale == 1.0f ? size : spots::scaled(scale, size);
}

void TextButtonSpot::draw(Sexy::Graphics& g, int state) {
    ORVEX_PROFILE("TextButtonSpot::draw");
    popcap::TextMarkup& markup = *markups_.at(state);
    const float scale = scales_[state];
    if (scale == 1.0f) {
        markup.draw(&g);
        return;
    }
    // A scale of 0 or below hides the caption, and no picture is made for it.
    if (scale <= 0) return;
    std::shared_ptr<Sexy::Image>& picture = pictures_[state];
    const math::Point2<int> at = markup.position();
    if (!picture) {
        const math::Dimensions2<int> size = markup.dimensions();
        // An empty caption would ask for an image without area, so nothing is drawn or cached and
        // the next draw measures again.
        if (size.width <= 0 || size.height <= 0) return;
        std::shared_ptr<Sexy::MemoryImage> drawn = popcap::create_rt_image(size.width, size.height);
        Sexy::Graphics into(drawn.get());
        // The picture has the caption's own size, so the markup is moved to its corner for this
        // drawing. The old place must be put back afterwards, because position() and later draws
        // read it from the markup.
        markup.set_position({0, 0});
        markup.draw(&into);
        markup.set_position(at);
        picture = drawn;
    }
    // The picture is stored unscaled and the scale is applied here on each draw. Colour is already
    // in the picture, so only an opacity of 1 is passed.
    popcap::draw_image_scaled_alpha(picture.get(), &g, at.x, at.y, 1.0f, scale, 0);
}

// The whole rectangle counts, gaps between letters included, unlike ImageButtonSpot, which tests
// single pixels.
bool TextButtonSpot::inside(math::Point2<int> point, int state) {
    ORVEX_PROFILE("TextButtonSpot::inside");
    if (!input_enabled_) return false;
    return math::Rect2(position(state), dimensions(state)).inside(point);
}

TextButtonSpotPtr make_text_button_spot(const std::string& node_path, const std::string& manager_id,
                                        popcap::FontLoaderPtr font_loader) {
    // The final false binds "text_key", so the empty text is only a placeholder and the caption
    // comes from the property node.
    return std::make_shared<TextButtonSpot>(std::wstring(), node_path, manager_id, std::move(font_loader), false);
}

TextButtonSpotPtr make_text_button_spot(const std::wstring& text, const std::string& node_path,
                                        const std::string& manager_id, popcap::FontLoaderPtr font_loader) {
    // The final true makes the given text the caption, even when it is empty.
    return std::make_shared<TextButtonSpot>(text, node_path, manager_id, std::move(font_loader), true);
}

} // namespace orvex::popcap_game::gui
