/*
 * Shows a marked-up text as a scene object whose wording, font and layout come from properties.
 * on_resources_loaded() copies the properties into the markup and registers the same setters for
 * later edits. The setters mark the object dirty, and on_update() renders it once for however many
 * changes came since the last update. create_renderable() makes the picture, which is held here
 * only weakly, so the other methods must cope with there being none. In design mode the object
 * also fits its placeholder rectangle to the text.
 */
#include "orvex/brisvale/TextSceneObject.h"
#include "orvex/brisvale/ValuePickers.h"

#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/TextSceneObjectRenderable.h"
#include "orvex/brisvale/ValueSelecters.h"

#include <m/stream.h>
#include <m/text.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/GameResourcesLoaders.h>
#include <orvex/properties/PropertyView.h>
#include <orvex/properties/ValueUpdater.h>
#include <sexy/Image.h>
#include <win/user.h>

namespace orvex::brisvale {

namespace props = properties;

std::shared_ptr<Sexy::Image> TMImageLoader::load(const std::string& name) {
    // The resources are held weakly, so a loader kept by the markup does not keep them alive; once
    // they are gone, images come back null.
    const boost::shared_ptr<SceneResourcesObject> resources = resources_.lock();
    return resources ? resources->get_image(name) : nullptr;
}

// 0 is left or top, 1 the centre, 2 right or bottom. Any other word gives 0, and so does one of
// the wrong axis: "bottom" with vertical false is 0.
std::int32_t text_alignment(const std::string& text, bool vertical) {
    if (text == "center") return 1;
    return text == (vertical ? "bottom" : "right") ? 2 : 0;
}

TextSceneObject::~TextSceneObject() = default;

void TextSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    // The text and its alignment are not saved; on_resources_loaded() reads them from the
    // properties again.
    MaterialSceneObject::write(os);
}

void TextSceneObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    MaterialSceneObject::read(is);
}

void TextSceneObject::on_update(float seconds) {
    MaterialSceneObject::on_update(seconds);
    if (!dirty_) return;
    // Cleared first, so that a change marked during the refresh is not lost but handled in the
    // next update.
    dirty_ = false;
    refresh();
}

void TextSceneObject::refresh() {
    if (const auto picture = renderable_.lock()) picture->render_text();
}

void TextSceneObject::on_game_detached() {
    MaterialSceneObject::on_game_detached();
    // Letting go of this holder also silences the skin text callback registered on load, which
    // holds it weakly and checks it.
    text_holder_.reset();
    lang_text_holder_.reset();
}

void TextSceneObject::set_h_align(std::int32_t align) {
    // Kept as well as passed on, because a picture made later starts from the stored value.
    h_align_ = align;
    if (const auto picture = renderable_.lock()) picture->set_horizontal_alignment(align);
}

void TextSceneObject::set_v_align(std::int32_t align) {
    v_align_ = align;
    if (const auto picture = renderable_.lock()) picture->set_vertical_alignment(align);
}

void TextSceneObject::on_resources_loaded() {
    MaterialSceneObject::on_resources_loaded();
    const popcap_game::logic::BaseSceneObject& self = *this;
    markup_.set_font_loader(
        std::make_shared<popcap_game::TextMarkupGameResourcesFontLoader>(get_scene_object_game_resources(self)));
    markup_.set_image_loader(std::make_shared<TMImageLoader>(get_object_scene_resources(self)));
    popcap::PopCapPropertyHolder* holder = property_holder();
    if (!holder) return;
    const auto dirty = [this] { mark_dirty(); };
    // Registered for its updater alone, so that a new size leads to a new render; the returned
    // value is not used.
    if (popcap::debug_design_mode())
        holder->dimensions_property("dimensions", {1, 1}, props::make_property_value_updater<math::Dimensions2<int>>(
                                                              [dirty](math::Dimensions2<int>) { dirty(); }));

    text_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(holder->properties_name() + "/text",
                                                                  holder->property_manager_id());
    // The same path as the text holder but read through the language manager: font, colour and
    // line offset can differ by language, while the text key, width and alignments are shared.
    lang_text_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(text_holder_->properties_name(),
                                                                       popcap::lang_property_manager_id);
    const auto set_text = [this](const std::string& key) {
        popcap::Skin* texts = popcap::skin();
        // Without a skin the key itself is shown.
        markup_.set_text(texts ? texts->text(key) : widen(key, code_page_utf8));
        mark_dirty();
    };
    const auto text_updater = [](auto apply) { return props::make_property_value_updater<std::string>(apply); };
    set_text(text_holder_->property("text_key", "", text_updater(set_text)));

    const auto set_width = [this](int width) {
        markup_.set_max_width(width);
        mark_dirty();
    };
    set_width(text_holder_->int_property("max_width", 1024, props::make_property_value_updater<int>(set_width)));
    const auto set_lines_align = [this](const std::string& text) {
        // This one goes to the markup and concerns its lines; h_align and v_align below go to the
        // picture instead.
        markup_.set_h_align(text_alignment(text, false));
        mark_dirty();
    };
    set_lines_align(text_holder_->property("lines_h_align", "left", text_updater(set_lines_align)));
    const auto set_h = [this](const std::string& text) {
        set_h_align(text_alignment(text, false));
        mark_dirty();
    };
    set_h(text_holder_->property("h_align", "left", text_updater(set_h)));
    const auto set_v = [this](const std::string& text) {
        set_v_align(text_alignment(text, true));
        mark_dirty();
    };
    set_v(text_holder_->property("v_align", "top", text_updater(set_v)));

    const auto set_font = [this](const std::string& name) {
        // Looked up at each change and not captured, so the stored lambda does not hold on to the
        // resources.
        const boost::shared_ptr<popcap_game::GameResources> resources = get_scene_object_game_resources(*this);
        markup_.set_font(resources && !name.empty() ? resources->get_font(name) : nullptr);
        mark_dirty();
    };
    set_font(lang_text_holder_->property("font", "", text_updater(set_font)));
    const auto set_color = [this](Sexy::Color color) {
        markup_.set_color(color);
        mark_dirty();
    };
    set_color(lang_text_holder_->color_property("color", Sexy::Color(255, 255, 255, 255),
                                                props::make_property_value_updater<Sexy::Color>(set_color)));
    const auto set_spacing = [this](int spacing) {
        markup_.set_line_spacing(spacing);
        mark_dirty();
    };
    set_spacing(
        lang_text_holder_->int_property("line_offset", 0, props::make_property_value_updater<int>(set_spacing)));

    const std::string& text_node = text_holder_->properties_name();
    // A skin text chosen in the editor becomes the text at once, while the
    // object (its text holder) lives.
    std::weak_ptr<popcap::PopCapPropertyHolder> alive = text_holder_;
    register_value_selecter(text_node, "text_key",
                            popcap::SkinTextPropertyValueSelecter::create([this, alive](const std::wstring& text) {
                                if (!alive.lock()) return;
                                markup_.set_text(text);
                                mark_dirty();
                            }));
    register_value_selecter(text_node, "lines_h_align", props::make_strings_selecter("left; center; right", false, false, false));
    register_value_selecter(text_node, "h_align", props::make_strings_selecter("left; center; right", false, false, false));
    register_value_selecter(text_node, "v_align", props::make_strings_selecter("top; center; bottom", false, false, false));

    // Renders at once without waiting for an update. The setters above have left the object dirty,
    // so the next on_update() renders it once more.
    refresh();
    // The markup had no text yet when the picture was made.
    if (popcap::debug_design_mode()) fit_placeholder_rectangle();
}

SceneObjectRenderablePtr TextSceneObject::create_renderable(SceneResourcesObject* resources) {
    auto picture = boost::make_shared<TextSceneObjectRenderable>(*this);
    picture->set_horizontal_alignment(h_align_);
    picture->set_vertical_alignment(v_align_);
    renderable_ = picture;
    if (popcap::debug_design_mode()) {
        const std::shared_ptr<Sexy::Image> image = resources ? resources->get_image(resource_id()) : nullptr;
        // A text object is expected to sit on a 1x1 picture. A missing picture or another size
        // brings up the warning, which blocks until it is dismissed.
        if (!image || image->GetWidth() != 1 || image->GetHeight() != 1) {
            const std::string text =
                "Текстовый объект ( " + resource_id() + " ) должен быть связан с пустым объектом";
            MessageBoxA(nullptr, text.c_str(), "Warning", MB_OK | MB_ICONWARNING);
        }
        fit_placeholder_rectangle();
    }
    return picture;
}

void TextSceneObject::fit_placeholder_rectangle() {
    auto* rectangle = dynamic_cast<popcap::RectanglePropertyHolderBase*>(property_holder());
    // Only a rectangle still at 1x1 is touched, so a size chosen by hand stays. With a text of
    // 120x18 it becomes 120x18, and the next call returns here.
    if (!rectangle || rectangle->dimensions() != math::Dimensions2<int>{1, 1}) return;
    const math::Dimensions2<int> size = markup_.dimensions();
    // A text that measures zero leaves the rectangle at 1x1, so a later call can still fit it.
    if (size.width > 0 && size.height > 0) rectangle->set_dimensions(size);
}

} // namespace orvex::brisvale
