/*
 * Draws a text label into four ready-made pictures, for the normal, active, selected and disabled
 * states, and shows one of them as the button. Styles come from the skin or from the setters, and
 * each setter ends in render(), which rebuilds all four pictures and resizes the button. The state
 * handlers then only switch a pointer and mark the button dirty. Without a base font nothing is
 * rendered or drawn.
 */
#include "orvex/popcap/StringPushButton.h"

#include "orvex/popcap/Skin.h"
#include "orvex/popcap/utils.h"

#include <m/exception.h>
#include <m/text.h>
#include <sexy/Font.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/SexyMatrix.h>

namespace orvex::popcap {

struct StringPushButton::Impl {
    std::unique_ptr<Sexy::MemoryImage> normal, active, selected, disabled;
    // Borrowed from normal, active or selected, and null before the first render. It must be set
    // again whenever those pictures are replaced.
    Sexy::MemoryImage* current = nullptr;
    FontPtr font, active_font, selected_font, disabled_font;
    Sexy::Color normal_color{0, 0, 0, 255};
    Sexy::Color active_color{0, 0, 0, 255};
    Sexy::Color selected_color{255, 255, 255, 255};
    Sexy::Color disabled_color{0, 0, 0, 255};
    // Used when the style gives no scale: a label 100 pixels wide shrinks to 95 while selected.
    float on_select_scale = 0.95f;
    std::wstring label;
};

namespace {

// The label drawn into a new picture of width x height with its baseline at
// the font's ascent.
std::unique_ptr<Sexy::MemoryImage> label_picture(Sexy::Font& font, const std::wstring& label,
                                                 const Sexy::Color& color, int width, int height) {
    auto picture = std::make_unique<Sexy::MemoryImage>(width, height);
    Sexy::Graphics g(picture.get());
    font.DrawString(&g, 0, font.GetAscent(), label, color, Sexy::Rect(0, 0, 0, 0));
    return picture;
}

// The skin a style is read from; without one the style's font is missing.
Skin& style_skin(const std::string& node) {
    Skin* look = skin();
    if (!look) throw_runtime_error(ORVEX_HERE, ("Font resource not found: " + node + "/font").c_str());
    return *look;
}

// Falls back to the key itself without a skin, as Skin::text does without a text table.
std::wstring skin_text(const std::string& key) {
    Skin* look = skin();
    return look ? look->text(key) : widen(key);
}

} // namespace

// Has no font yet, so the button stays empty until set_font is called.
StringPushButton::StringPushButton(Control* parent)
    : BasicButton(parent, std::string(), lang_property_manager_id), impl_(std::make_unique<Impl>()) {
    enable_hand_cursor();
}

StringPushButton::StringPushButton(Control* parent, const std::string& name)
    : BasicButton(parent, name, lang_property_manager_id), impl_(std::make_unique<Impl>()) {
    enable_hand_cursor();
    // read_style only fills the fields, so the one render() after it is enough.
    read_style(name);
    render();
}

StringPushButton::StringPushButton(Control* parent, const std::string& name, const std::string& style_node)
    : BasicButton(parent, name, lang_property_manager_id), impl_(std::make_unique<Impl>()) {
    enable_hand_cursor();
    apply_style(name, style_node);
}

// The style constructor has already rendered the label found under the button's own name; this
// replaces it with the one of label_node and renders again.
StringPushButton::StringPushButton(Control* parent, const std::string& name, const std::string& style_node,
                                   const std::string& label_node)
    : StringPushButton(parent, name, style_node) {
    impl_->label = skin_text(label_node + "/@label");
    render();
}

StringPushButton::~StringPushButton() = default;

// Takes fonts, colours and label from one node and leaves the position alone. The label key is the
// node itself here, not "/@label" as in apply_style.
void StringPushButton::read_style(const std::string& node) {
    Skin* look = &style_skin(node);
    impl_->font = look->font(node + "/font");
    // Optional fonts use find_font, so a missing one stays empty and render() falls back to the
    // base font.
    impl_->active_font = look->find_font(node + "/active_font");
    impl_->disabled_font = look->find_font(node + "/disabled_font");
    impl_->normal_color = look->color(node + "/normal");
    impl_->active_color = look->color(node + "/active");
    impl_->disabled_color = look->color(node + "/disabled");
    // Asked first because float_variator without a default throws on a missing attribute; this way
    // the present scale is kept.
    if (look->attribute_exists(node, "on_select_scale"))
        impl_->on_select_scale = look->float_variator(node, "on_select_scale");
    impl_->label = look->text(node);
}

// Position and label come from the button's name, the look from style_node, so several buttons can
// share one style.
void StringPushButton::apply_style(const std::string& name, const std::string& style_node) {
    Skin* look = &style_skin(style_node);
    move(look->position(name));
    // The base font goes first, since render() does nothing without it. Each setter renders with
    // the label held so far.
    set_font(look->font(style_node + "/font"));
    set_active_font(look->find_font(style_node + "/active_font"));
    set_disabled_font(look->find_font(style_node + "/disabled_font"));
    set_normal_color(look->color(style_node + "/normal"));
    set_active_color(look->color(style_node + "/active"));
    set_disabled_color(look->color(style_node + "/disabled"));
    if (look->attribute_exists(style_node, "on_select_scale")) {
        impl_->on_select_scale = look->float_variator(style_node, "on_select_scale");
        render();
    }
    // Written straight to the field, so the render() below is what makes the new label visible.
    impl_->label = look->text(name + "/@label");
    render();
}

// Rebuilds all pictures from the current fields. Pointers handed out earlier by the picture
// getters are invalid afterwards.
void StringPushButton::render() {
    Impl& d = *impl_;
    if (!d.font) return;
    // The base font measures all four pictures, so a label in a wider active, selected or disabled
    // font is cut off at the edge.
    const int width = d.font->StringWidth(d.label);
    const int height = d.font->GetHeight();
    d.normal = label_picture(*d.font, d.label, d.normal_color, width, height);
    d.active = label_picture(d.active_font ? *d.active_font : *d.font, d.label, d.active_color, width, height);
    d.disabled =
        label_picture(d.disabled_font ? *d.disabled_font : *d.font, d.label, d.disabled_color, width, height);

    std::unique_ptr<Sexy::MemoryImage> unscaled;
    // Without a selected font the active picture is reused, and then selected_color has no
    // influence on the result.
    if (d.selected_font) {
        unscaled = label_picture(*d.selected_font, d.label, d.selected_color, width, height);
    } else {
        unscaled = std::make_unique<Sexy::MemoryImage>(width, height);
        Sexy::Graphics g(unscaled.get());
        draw_image(d.active.get(), &g, 0, 0);
    }
    d.selected = std::make_unique<Sexy::MemoryImage>(width, height);
    {
        Sexy::Graphics g(d.selected.get());
        g.SetDrawMode(Sexy::DRAWMODE_REPLACE);
        Sexy::SexyMatrix3 scale;
        scale.m[0][0] = d.on_select_scale;
        scale.m[1][1] = d.on_select_scale;
        // The position is the centre of the drawn picture, so the label shrinks towards its
        // middle. At 100 x 20 and scale 0.95 it covers 95 x 19 around (50, 10).
        g.DrawImageMatrix(unscaled.get(), scale, static_cast<float>(width) * 0.5f,
                          static_cast<float>(height) * 0.5f);
    }
    resize({d.normal->GetWidth(), d.normal->GetHeight()});
    // The picture it pointed to was freed above. The normal look is shown until the next state
    // handler picks another one.
    d.current = d.normal.get();
    mark_dirty();
}

bool StringPushButton::content_flag() { return true; }

void StringPushButton::on_draw(Sexy::Graphics* g) {
    // The disabled picture is chosen at drawing time and not through current, so the earlier state
    // returns by itself when the button is enabled again.
    Sexy::MemoryImage* picture = !is_enabled() && impl_->disabled ? impl_->disabled.get() : impl_->current;
    if (picture) draw_image(picture, g, 0, 0);
}

void StringPushButton::on_selected() {
    BasicButton::on_selected();
    impl_->current = impl_->selected.get();
    mark_dirty();
}

void StringPushButton::on_deselected() {
    BasicButton::on_deselected();
    // After a release the pointer may still be over the button, which then goes back to the active
    // look and not the normal one.
    impl_->current = is_hovered() ? impl_->active.get() : impl_->normal.get();
    mark_dirty();
}

void StringPushButton::on_activated() {
    BasicButton::on_activated();
    // Coming back over the button while it is still pressed shows the selected look again.
    impl_->current = is_pressed() ? impl_->selected.get() : impl_->active.get();
    mark_dirty();
}

void StringPushButton::on_deactivated() {
    BasicButton::on_deactivated();
    // Leaving shows the normal look even if the button is still pressed.
    impl_->current = impl_->normal.get();
    mark_dirty();
}

// The button is measured again with the new font, so its size can change. An empty font makes
// render() return early and keeps the old pictures.
void StringPushButton::set_font(FontPtr font) {
    impl_->font = std::move(font);
    render();
}

void StringPushButton::set_active_font(FontPtr font) {
    impl_->active_font = std::move(font);
    render();
}

// Giving this font also makes selected_color count; an empty one returns to the scaled active
// picture.
void StringPushButton::set_selected_font(FontPtr font) {
    impl_->selected_font = std::move(font);
    render();
}

void StringPushButton::set_disabled_font(FontPtr font) {
    impl_->disabled_font = std::move(font);
    render();
}

void StringPushButton::set_normal_color(const Sexy::Color& color) {
    impl_->normal_color = color;
    render();
}

void StringPushButton::set_active_color(const Sexy::Color& color) {
    impl_->active_color = color;
    render();
}

void StringPushButton::set_selected_color(const Sexy::Color& color) {
    impl_->selected_color = color;
    render();
}

void StringPushButton::set_disabled_color(const Sexy::Color& color) {
    impl_->disabled_color = color;
    render();
}

// Takes effect in the selected picture only; the button keeps its unscaled size.
void StringPushButton::set_on_select_scale(float scale) {
    impl_->on_select_scale = scale;
    render();
}

// Resizes the button to the width of the new text, provided a base font is set.
void StringPushButton::set_label(const std::wstring& label) {
    impl_->label = label;
    render();
}

const StringPushButton::FontPtr& StringPushButton::font() const { return impl_->font; }
// This and the next two getters may return an empty pointer, meaning that no font of its own was
// set for that state.
const StringPushButton::FontPtr& StringPushButton::active_font() const { return impl_->active_font; }
const StringPushButton::FontPtr& StringPushButton::selected_font() const { return impl_->selected_font; }
const StringPushButton::FontPtr& StringPushButton::disabled_font() const { return impl_->disabled_font; }
const Sexy::Color& StringPushButton::normal_color() const { return impl_->normal_color; }
const Sexy::Color& StringPushButton::active_color() const { return impl_->active_color; }
const Sexy::Color& StringPushButton::selected_color() const { return impl_->selected_color; }
const Sexy::Color& StringPushButton::disabled_color() const { return impl_->disabled_color; }
float StringPushButton::on_select_scale() const { return impl_->on_select_scale; }
const std::wstring& StringPushButton::label() const { return impl_->label; }
// The button owns the pictures returned from here on. They are null before the first render and
// replaced by each later one, so do not keep the pointers.
Sexy::MemoryImage* StringPushButton::normal_picture() const { return impl_->normal.get(); }
Sexy::MemoryImage* StringPushButton::active_picture() const { return impl_->active.get(); }
Sexy::MemoryImage* StringPushButton::selected_picture() const { return impl_->selected.get(); }
Sexy::MemoryImage* StringPushButton::disabled_picture() const { return impl_->disabled.get(); }
// Does not reflect the disabled state, because on_draw makes that choice separately.
Sexy::MemoryImage* StringPushButton::current_picture() const { return impl_->current; }

} // namespace orvex::popcap
