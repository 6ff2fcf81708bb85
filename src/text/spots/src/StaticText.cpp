/*
 * Three text controls over text spots: each control's Impl derives from its spot class, and the
 * control hands text, font, colour and drawing on to it. A skin entry named at construction is
 * read once impl_ exists. StaticText also runs the letter-by-letter appearance: set_appearance()
 * arms it, updates advance it, and the count of visible characters is written to the spot.
 * StaticString shows a ready-made picture of one string, while StaticTextMarkup places a markup
 * block inside its own rectangle and does so again when text, font or alignment is set.
 */
#include "orvex/popcap/StaticText.h"
#include "orvex/popcap/StaticTextMarkup.h"

#include "TextAppearance.h"

#include "orvex/popcap/Skin.h"

#include <sexy/Font.h>

#include <exception>

namespace orvex::popcap {

namespace {

// The font of the skin node path + "/font": the node's font, else the
// resource of that id through the given lookup; failures keep the old one.
template <class Lookup>
void read_font(Skin& look, const std::string& path, Lookup lookup, std::shared_ptr<Sexy::Font>& out) {
    // One try covers both lookups: when node_font() throws, the second is not tried.
    try {
        std::shared_ptr<Sexy::Font> font = look.node_font(path + "/font");
        if (!font) font = lookup(path + "/font");
        if (font) out = std::move(font);
    } catch (const std::exception&) {
    }
}

} // namespace

// ---- StaticText ----------------------------------------------------------------------

struct StaticText::Impl : TextSpot {
    // Switched off at first, so restarting and updating do nothing until set_appearance() gets a
    // positive time.
    detail::TextAppearance appearance;
    StaticText* owner;

    explicit Impl(StaticText* control) : owner(control) {}
};

StaticText::StaticText() : impl_(std::make_unique<Impl>(this)) {}

StaticText::StaticText(Control* parent)
    : BasicStatic(parent, std::string(), lang_property_manager_id), impl_(std::make_unique<Impl>(this)) {}

StaticText::StaticText(Control* parent, const std::string& name)
    : BasicStatic(parent, name, lang_property_manager_id), impl_(std::make_unique<Impl>(this)) {
    // Called in the body because it writes to impl_, which the initialiser list has just made.
    read_skin(name);
}

StaticText::StaticText(const std::string& name)
    : BasicStatic(name, lang_property_manager_id), impl_(std::make_unique<Impl>(this)) {
    read_skin(name);
}

StaticText::~StaticText() = default;

// An empty path or a missing skin leaves the control as it is. The text goes straight to the spot,
// past set_text(), so no appearance is restarted here.
void StaticText::read_skin(const std::string& path) {
    Skin* look = skin();
    if (path.empty() || !look) return;
    resize(look->dimensions(path));
    impl_->set_text(look->text(path));
    // Starts as the current font, so when no other is found the same one is set back.
    std::shared_ptr<Sexy::Font> font = impl_->font();
    read_font(*look, path, [look](const std::string& id) { return look->find_font(id); }, font);
    impl_->set_font(font);
    impl_->set_color(look->color(path));
}

void StaticText::on_draw(Sexy::Graphics* g) { impl_->draw(g); }
void StaticText::on_update(float seconds) { update_appearance(seconds); }
// The requested size is accepted unchanged. The spot gets it too, as its width is the limit for
// wrapping lines.
void StaticText::correct_dimensions(math::Dimensions2<int>& dimensions) { impl_->set_dimensions(dimensions); }

void StaticText::set_text(const std::wstring& text) {
    // The spot writes its own visible count when the text changes, so the restart has to come
    // after it to set that count back to 0. Setting the same text again leaves the spot alone but
    // still replays an active appearance.
    impl_->set_text(text);
    restart_appearance();
}
const std::wstring& StaticText::text() const { return impl_->text(); }
void StaticText::set_font(std::shared_ptr<Sexy::Font> font) { impl_->set_font(std::move(font)); }
const std::shared_ptr<Sexy::Font>& StaticText::font() const { return impl_->font(); }
void StaticText::set_color(const Sexy::Color& color) { impl_->set_color(color); }
TextSpot& StaticText::text_spot() { return *impl_; }

// The control's width goes in as the wrapping limit and the size of the wrapped text comes out: a
// control 200 wide whose text wraps to lines of at most 150 and a height of 68 becomes 150 by 68.
void StaticText::fit_to_text() {
    impl_->set_dimensions(dimensions());
    impl_->fit_to_text();
    resize(impl_->dimensions());
}

void StaticText::set_appearance(std::int32_t chars, float seconds) {
    detail::TextAppearance& a = impl_->appearance;
    // A time that is not positive shows everything (a negative one would
    // never end a step).
    a.on = seconds > 0;
    // With 2 characters per 0.1 s, an update by 0.25 s completes two steps: 4 characters are
    // visible, and the next 2 are drawn at half their alpha because 0.05 s of the third step has
    // passed.
    a.chars_per_time = chars;
    a.time_appear = seconds;
    restart_appearance();
}

void StaticText::restart_appearance() { impl_->appearance.restart(*impl_); }
void StaticText::update_appearance(float seconds) { impl_->appearance.update(*impl_, seconds); }
std::int32_t StaticText::visible_count() const { return impl_->appearance.visible; }
bool StaticText::is_appearance_finished() const { return impl_->appearance.finished(*impl_); }

// Both counts are set: while the appearance is on, the next update writes its own count to the
// spot, so a change to the spot alone would last just until then.
void StaticText::show_all() {
    impl_->appearance.visible = static_cast<std::int32_t>(impl_->text().size());
    impl_->set_visible_count(impl_->appearance.visible);
}

// ---- StaticString --------------------------------------------------------------------

struct StaticString::Impl : StringSpot {
    StaticString* owner;

    explicit Impl(StaticString* control) : owner(control) {}
};

StaticString::StaticString() : impl_(std::make_unique<Impl>(this)) {}

StaticString::StaticString(Control* parent)
    : BasicStatic(parent, std::string(), lang_property_manager_id), impl_(std::make_unique<Impl>(this)) {}

StaticString::StaticString(Control* parent, const std::string& name)
    : BasicStatic(parent, name, lang_property_manager_id), impl_(std::make_unique<Impl>(this)) {
    read_skin(name);
}

StaticString::StaticString(const std::string& name)
    : BasicStatic(name, lang_property_manager_id), impl_(std::make_unique<Impl>(this)) {
    read_skin(name);
}

StaticString::~StaticString() = default;

void StaticString::read_skin(const std::string& path) {
    Skin* look = skin();
    if (path.empty() || !look) return;
    // The size is not read from the skin here. The spot gets the control's present one, which
    // limits how much of the string's picture is drawn.
    impl_->set_dimensions(dimensions());
    impl_->set_text(look->text(path));
    std::shared_ptr<Sexy::Font> font = impl_->font();
    read_font(*look, path, [look](const std::string& id) { return look->find_font(id); }, font);
    impl_->set_font(font);
    impl_->set_color(look->color(path));
}

bool StaticString::content_flag() { return true; }
void StaticString::on_draw(Sexy::Graphics* g) { impl_->draw(g); }

void StaticString::correct_dimensions(math::Dimensions2<int>&) {
    // The requested size is neither used nor changed. The spot takes the size of its picture, so
    // the string is drawn over its full width.
    const auto [width, height] = impl_->image_size();
    impl_->set_dimensions({width, height});
}

void StaticString::set_text(const std::wstring& text) { impl_->set_text(text); }
void StaticString::set_font(std::shared_ptr<Sexy::Font> font) { impl_->set_font(std::move(font)); }
void StaticString::set_color(const Sexy::Color& color) { impl_->set_color(color); }
const std::shared_ptr<Sexy::Font>& StaticString::font() const { return impl_->font(); }
std::pair<std::int32_t, std::int32_t> StaticString::image_size() const { return impl_->image_size(); }
StringSpot& StaticString::string_spot() { return *impl_; }

// The spot's x becomes the middle of the control, and drawing shifts left by half the picture: in
// a control 200 wide, a picture 80 wide starts at 100 - 40 = 60. The middle is worked out once, so
// call this again after a resize.
void StaticString::center() {
    impl_->set_centered();
    impl_->set_position({dimensions().width / 2, impl_->position().y});
}

// ---- StaticTextMarkup ----------------------------------------------------------------

struct StaticTextMarkup::Impl : TextMarkup {
    StaticTextMarkup* owner;
    std::int32_t rect_alignment_hor = 0;
    std::int32_t rect_alignment_ver = 0;

    // The loaders are null when the control is made without a name.
    Impl(StaticTextMarkup* control, FontLoaderPtr fonts, ImageLoaderPtr images) : owner(control) {
        set_position({0, 0});
        set_font_loader(std::move(fonts));
        set_image_loader(std::move(images));
    }
};

StaticTextMarkup::StaticTextMarkup() : impl_(std::make_unique<Impl>(this, nullptr, nullptr)) {}

StaticTextMarkup::StaticTextMarkup(Control* parent)
    : BasicStatic(parent, std::string(), lang_property_manager_id),
      impl_(std::make_unique<Impl>(this, nullptr, nullptr)) {}

StaticTextMarkup::StaticTextMarkup(Control* parent, const std::string& name, TextMarkup::FontLoaderPtr font_loader,
                                   TextMarkup::ImageLoaderPtr image_loader, const std::string& property_manager_id)
    : BasicStatic(parent, name, property_manager_id),
      impl_(std::make_unique<Impl>(this, std::move(font_loader), std::move(image_loader))) {
    // The size has to be set before place(), which reads it to work out the offset. A missing skin
    // or an empty name leaves the size alone.
    if (Skin* look = skin(); look && !name.empty()) resize(look->dimensions(name));
    place();
}

StaticTextMarkup::StaticTextMarkup(const std::string& name, TextMarkup::FontLoaderPtr font_loader,
                                   TextMarkup::ImageLoaderPtr image_loader, const std::string& property_manager_id)
    : BasicStatic(name, property_manager_id),
      impl_(std::make_unique<Impl>(this, std::move(font_loader), std::move(image_loader))) {
    if (Skin* look = skin(); look && !name.empty()) resize(look->dimensions(name));
    place();
}

StaticTextMarkup::~StaticTextMarkup() = default;

bool StaticTextMarkup::content_flag() { return true; }
void StaticTextMarkup::on_draw(Sexy::Graphics* g) { impl_->draw(g); }
TextMarkup& StaticTextMarkup::markup() { return *impl_; }
const std::wstring& StaticTextMarkup::text() const { return impl_->text(); }

void StaticTextMarkup::set_text(const std::wstring& text) {
    // New text can change the size of the block, so its offset is worked out again. The same holds
    // for the font, while a new colour needs no placing.
    impl_->set_text(text);
    place();
}

void StaticTextMarkup::set_font(std::shared_ptr<Sexy::Font> font) {
    impl_->set_font(std::move(font));
    place();
}

void StaticTextMarkup::set_color(const Sexy::Color& color) { impl_->set_color(color); }

void StaticTextMarkup::set_rect_alignment_hor(std::int32_t align) {
    impl_->rect_alignment_hor = align;
    place();
}

void StaticTextMarkup::set_rect_alignment_ver(std::int32_t align) {
    impl_->rect_alignment_ver = align;
    place();
}

std::int32_t StaticTextMarkup::rect_alignment_hor() const { return impl_->rect_alignment_hor; }
std::int32_t StaticTextMarkup::rect_alignment_ver() const { return impl_->rect_alignment_ver; }
void StaticTextMarkup::fit_to_text() { resize(impl_->dimensions()); }

// The axes are handled separately: 1 centres the block, 2 puts it at the far edge, and other
// values leave it at 0. With 200 outside and 120 inside, 1 gives 40 and 2 gives 80. A block larger
// than the control gets a negative offset: 100 outside and 120 inside give -10 when centred, so it
// sticks out on both sides.
void StaticTextMarkup::place() {
    const math::Dimensions2<int> outer = dimensions();
    const math::Dimensions2<int> inner = impl_->dimensions();
    int x = 0, y = 0;
    if (impl_->rect_alignment_hor == 1) x = (outer.width - inner.width) / 2;
    else if (impl_->rect_alignment_hor == 2) x = outer.width - inner.width;
    if (impl_->rect_alignment_ver == 1) y = (outer.height - inner.height) / 2;
    else if (impl_->rect_alignment_ver == 2) y = outer.height - inner.height;
    impl_->set_position({x, y});
}

} // namespace orvex::popcap
