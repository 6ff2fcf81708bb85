/*
 * Implements the base behaviour of dialog page spots, the image and colour spots, and the factory
 * that turns a kind name into a spot. Each spot binds its fields to property nodes through
 * updaters, so a property change reaches the spot without a separate reload step. The base owns
 * alpha: page actions start fades, on_update advances them, and the drawing methods read the
 * result. Pictures are loaded lazily, on the first draw or hit test after the image name was set.
 * The factory looks through a fixed table first and then asks an optional extension.
 */
#include "orvex/popcap_game/gui/DialogPageSpot.h"

#include "orvex/popcap_game/gui/DialogControl.h"
#include "orvex/popcap_game/gui/DialogPage.h"
#include "orvex/popcap_game/gui/DialogPageButtonSpot.h"
#include "orvex/popcap_game/gui/DialogPageAnimationSpots.h"
#include "orvex/popcap_game/gui/DialogPageQuestionSpot.h"
#include "orvex/popcap_game/gui/DialogPageTextSpots.h"

#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/NamedProperties.h>
#include <orvex/properties/PropertyView.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <boost/make_shared.hpp>

#include <algorithm>

namespace orvex::popcap_game::gui {

// Does nothing outside design mode. The value that property() returns is dropped, so the call
// matters just for what it does to the common button node.
void provide_common_button_sound(bool design_mode) {
    if (!design_mode) return;
    popcap::PopCapPropertyHolder common(dialog_button_node, popcap::common_property_manager_id);
    common.property("sound", "data/sounds/dialog_button_%state%");
}

// ---- Base -------------------------------------------------------------------------------------

void DialogPageSpot::on_update(float seconds) {
    // Without a running fade, alpha_ keeps its last value. Otherwise alpha_ is interpolated
    // linearly from the share of time used up: fading 0 to 1 over 2 seconds, after 0.5 seconds
    // remaining is 1.5 and alpha_ is (1 - 0.75) * 1 = 0.25.
    if (!fade_) return;
    fade_->remaining -= seconds;
    // The last step assigns the target itself, so a long frame cannot overshoot it and rounding
    // leaves no residue. The target must be read before the reset destroys the fade.
    if (fade_->remaining <= 0) {
        alpha_ = fade_->to;
        fade_.reset();
    } else {
        alpha_ = fade_->from + (1 - fade_->remaining / fade_->duration) * (fade_->to - fade_->from);
    }
}

void DialogPageSpot::start_fade(float from, float to, float time) {
    if (time <= 0) {
        alpha_ = to;
        return;
    }
    alpha_ = from;
    // Remaining and duration start equal, so the interpolation in on_update begins exactly at
    // from.
    fade_ = Fade{time, time, from, to};
}

// Both "show" and "hide" fade to the alpha given in the action; the names differ just in which
// time parameter they read. If either parameter is not delivered, the action has no effect and is
// not passed on to on_custom_action. Fades start from the current alpha_, so an action that
// arrives in the middle of a fade continues from the value reached without a jump.
void DialogPageSpot::apply_action(const NamedProperties& action) {
    float time = 0, alpha = 0;
    if (action.name() == "show") {
        if (action.get_float_param("show_time", time) && action.get_float_param("alpha", alpha))
            start_fade(alpha_, alpha, time);
    } else if (action.name() == "hide") {
        if (action.get_float_param("hide_time", time) && action.get_float_param("alpha", alpha))
            start_fade(alpha_, alpha, time);
    } else {
        on_custom_action(action);
    }
}

// ---- Image spot -------------------------------------------------------------------------------

DialogPageImageSpot::DialogPageImageSpot(DialogResources* resources, const std::string& path,
                                         const std::string& manager_id, bool design_mode, DialogControl* control)
    : resources_(resources), design_mode_(design_mode) {
    // This rectangle is in place before the holder is built on top of it; the holder's position
    // and dimensions are then copied back, so that both agree from the start.
    rect_.set_rect({0, 0, 50, 50});
    rect_holder_ = std::make_unique<popcap::PropertySpotHolder>(&rect_, control, manager_id, math::Point2<int>{0, 0},
                                                                false, path);
    rect_.set_position(rect_holder_->position());
    rect_.set_dimensions(rect_holder_->dimensions());
    holder_ = std::make_unique<popcap::PopCapPropertyHolder>(path, manager_id);
    using properties::make_property_value_updater;
    using properties::make_value_updater;
    holder_->bool_property("unload_resource_on_die", false, make_value_updater(&unload_resource_on_die_));
    holder_->int_property("die_on_page", 1, make_value_updater(&die_on_page_));
    holder_->bool_property("common_resource", false, make_value_updater(&common_resource_));
    holder_->int_property("deep_level", 0, make_property_value_updater<int>([this](int level) { set_deep_level(level); }));
    // Setting the name loads nothing. The flags common_resource_ and fit_in_rect_ are consulted
    // when the picture is first needed, which is why "fit_in_rect" can be registered after
    // "image".
    holder_->property("image", "", make_property_value_updater<const std::string&>(
                                       [this](const std::string& name) { set_image_name(name); }));
    holder_->point_property("position", {0, 0}, make_property_value_updater<const math::Point2<int>&>(
                                                    [this](const math::Point2<int>& p) { set_position(p); }));
    holder_->property("h_align", "left", make_value_updater(&h_align_));
    holder_->property("v_align", "top", make_value_updater(&v_align_));
    holder_->bool_property("fit_in_rect", false, make_value_updater(&fit_in_rect_));
    // The registry of selecters may be absent. The choices offered match the strings that
    // draw_position compares against.
    if (properties::PropertyValueSelecters* selecters = properties::property_value_selecters()) {
        selecters->set(path, "h_align", properties::make_strings_selecter("left; center; right", false, false, false));
        selecters->set(path, "v_align", properties::make_strings_selecter("top; center; bottom", false, false, false));
    }
}

// The updaters point at members and capture this, and rect_holder_ refers to rect_. Both holders
// therefore go first, while everything they can reach still exists.
DialogPageImageSpot::~DialogPageImageSpot() {
    holder_.reset();
    rect_holder_.reset();
}

// Dropping the cached picture is what makes the next loaded_image() fetch the new name.
void DialogPageImageSpot::set_image_name(const std::string& name) {
    image_name_ = name;
    image_.reset();
    image_given_ = false;
}

// Returns the cached picture or tries to load it. A failed load is not remembered, so each later
// call asks the resources again; callers must cope with an empty pointer. The reference is to the
// member and changes with it.
const std::shared_ptr<Sexy::Image>& DialogPageImageSpot::loaded_image() {
    if (image_ || !resources_) return image_;
    std::shared_ptr<Sexy::Image> picture = resources_->image(image_name_, common_resource_);
    if (!picture) return image_;
    if (fit_in_rect_) {
        const math::Dimensions2<int> outer = rect_size();
        const int w = picture->GetWidth(), h = picture->GetHeight();
        if (w > 0 && h > 0 && outer.width > 0 && outer.height > 0) {
            // The smaller ratio keeps the proportions and fits both sides. A 200x200 picture in a
            // 100x50 rectangle gets s = min(0.5, 0.25) = 0.25, is drawn 50x50 and starts at (25,
            // 0).
            const float s = std::min(static_cast<float>(outer.width) / w, static_cast<float>(outer.height) / h);
            const int sw = static_cast<int>(w * s + 0.5f), sh = static_cast<int>(h * s + 0.5f);
            // The canvas has the full size of the rectangle, not of the scaled picture, so the
            // alignment offsets in draw_position come out as zero while the rectangle keeps its
            // size.
            auto fitted = std::make_shared<Sexy::MemoryImage>(outer.width, outer.height);
            fitted->Clear();
            Sexy::Graphics g(fitted.get());
            popcap::draw_image_stretched(picture.get(), &g, (outer.width - sw) / 2, (outer.height - sh) / 2, sw, sh);
            image_ = fitted;
        }
        // Nothing visible fits into an empty rectangle: no picture.
        return image_;
    }
    image_ = picture;
    // In the editor the rectangle follows the picture's size. Other alignments are excluded
    // because they need a rectangle that differs from the picture: with equal sizes there would be
    // nothing to align within.
    if (design_mode_ && h_align_ == "left" && v_align_ == "top")
        rect_holder_->set_dimensions({picture->GetWidth(), picture->GetHeight()});
    return image_;
}

// Shifts the picture inside the rectangle. With x = 10, a rectangle 100 wide and a picture 40
// wide, "center" gives 40 and "right" gives 70; unknown strings behave like "left" and "top". A
// picture larger than the rectangle gets a negative shift. Without a loaded picture the plain
// position is returned, so on_draw loads first.
math::Point2<int> DialogPageImageSpot::draw_position() {
    math::Point2<int> p = position();
    if (image_) {
        const math::Dimensions2<int> outer = rect_size();
        const int w = image_->GetWidth(), h = image_->GetHeight();
        if (h_align_ == "center") p.x += (outer.width - w) / 2;
        else if (h_align_ == "right") p.x += outer.width - w;
        if (v_align_ == "center") p.y += (outer.height - h) / 2;
        else if (v_align_ == "bottom") p.y += outer.height - h;
    }
    draw_position_ = p;
    return p;
}

void DialogPageImageSpot::on_draw(Sexy::Graphics& g) {
    if (!loaded_image()) return;
    const math::Point2<int> p = draw_position();
    popcap::draw_image_alpha(image_.get(), &g, p.x, p.y, alpha());
}

bool DialogPageImageSpot::hit_test(math::Point2<int> point) {
    if (!loaded_image()) return false;
    return is_image_pixel_opaque(image_.get(), {point.x - position().x, point.y - position().y});
}

// Unloads with the same name and flag that loaded_image uses, so both calls address the same
// resource.
void DialogPageImageSpot::on_die() {
    if (unload_resource_on_die_ && resources_) resources_->unload_image(image_name_, common_resource_);
}

// ---- Colour spot ------------------------------------------------------------------------------

DialogPageRectSpot::DialogPageRectSpot(DialogControl* control, const std::string& path, const std::string& manager_id) {
    rect_.set_rect({0, 0, 0, 0});
    // The holder gives a node without "dimensions" a default size; the spot
    // itself stays empty until the node is given one.
    const properties::PropertyManager* manager = popcap::property_manager(manager_id);
    // This lookup must come before rect_holder_ is built, because afterwards a default size could
    // not be told from one set in the node. A missing manager or node counts as unsized.
    const properties::Properties* node = manager ? manager->find_properties(path) : nullptr;
    const bool sized = node && node->own_property("dimensions");
    rect_holder_ = std::make_unique<popcap::PropertySpotHolder>(&rect_, control, manager_id, false, path);
    rect_.set_position(rect_holder_->position());
    if (sized) rect_.set_dimensions(rect_holder_->dimensions());
}

DialogPageRectSpot::~DialogPageRectSpot() = default;

// The common properties are read by separate methods, so a derived constructor decides which ones
// it takes and in what order. DialogPageColorSpot reads its colour between the deep level and the
// position.
void DialogPageRectSpot::read_die_on_page() {
    rect_holder_->int_property("die_on_page", 1, properties::make_value_updater(&die_on_page_));
}

void DialogPageRectSpot::read_deep_level() {
    rect_holder_->int_property("deep_level", 0, properties::make_property_value_updater<int>(
                                                    [this](int level) { set_deep_level(level); }));
}

void DialogPageRectSpot::read_position() {
    rect_holder_->point_property("position", {0, 0}, properties::make_property_value_updater<const math::Point2<int>&>(
                                                         [this](const math::Point2<int>& p) { set_position(p); }));
}

DialogPageColorSpot::DialogPageColorSpot(DialogResources* /*resources*/, DialogControl* control,
                                         const std::string& path, const std::string& manager_id,
                                         bool /*design_mode*/)
    : DialogPageRectSpot(control, path, manager_id) {
    read_die_on_page();
    read_deep_level();
    rect_holder_->color_property("color", {0, 0, 0, 150}, properties::make_value_updater(&color_));
    read_position();
}

DialogPageColorSpot::~DialogPageColorSpot() = default;

void DialogPageColorSpot::on_draw(Sexy::Graphics& g) {
    if (alpha() == 0) return;
    Sexy::Color fill = color_;
    // The spot's alpha scales the colour's own alpha instead of replacing it: the default 150 at
    // alpha 0.5 gives 75. At full alpha the colour is used unchanged.
    if (alpha() < 1) fill.mAlpha = static_cast<int>(alpha() * fill.mAlpha + 0.5f);
    const Sexy::Color previous = g.GetColor();
    g.SetColor(fill);
    const math::Rect2& r = rect_.rect();
    g.FillRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // The Graphics object belongs to the caller, so its colour is put back for whatever is drawn
    // next.
    g.SetColor(previous);
}

// The whole rectangle reacts, whatever the colour or current alpha; picture spots test single
// pixels instead.
bool DialogPageColorSpot::hit_test(math::Point2<int> point) {
    return rect_.rect().inside(point);
}

// ---- Factory ----------------------------------------------------------------------------------

namespace {

// Bundles the factory's arguments so that the table entries share one signature. Several members
// are references to the caller's arguments, so an instance must not outlive the
// create_dialog_page_spot call.
struct SpotMaking {
    const std::string& path;
    const std::string& manager_id;
    DialogControl* control;
    DialogResources* resources;
    DialogPageActionDispatcher* dispatcher;
    const ReadPageActions& read_page_actions;
    bool design;
};

// The lambdas in the table must stay free of captures, since that is what lets them convert to
// this plain function pointer.
struct SpotKind {
    const char* kind;
    DialogPageSpotPtr (*make)(const SpotMaking& m);
};

// The built-in kinds in the order they are compared (and the editor offers).
const SpotKind spot_kinds[] = {
    {"text",
     [](const SpotMaking& m) -> DialogPageSpotPtr {
         return boost::make_shared<DialogPageTextSpot>(m.resources, m.control, m.path, m.manager_id, m.design);
     }},
    {"color",
     [](const SpotMaking& m) -> DialogPageSpotPtr {
         return boost::make_shared<DialogPageColorSpot>(m.resources, m.control, m.path, m.manager_id, m.design);
     }},
    {"image",
     [](const SpotMaking& m) -> DialogPageSpotPtr {
         return boost::make_shared<DialogPageImageSpot>(m.resources, m.path, m.manager_id, m.design, m.control);
     }},
    {"baloon",
     [](const SpotMaking& m) -> DialogPageSpotPtr {
         return boost::make_shared<DialogPageBaloonSpot>(m.resources, m.control, m.path, m.manager_id, m.design);
     }},
    {"animation",
     [](const SpotMaking& m) -> DialogPageSpotPtr {
         return boost::make_shared<DialogPageAnimationSpot>(m.resources, m.control, m.path, m.manager_id, m.design);
     }},
    {"animation_3d",
     [](const SpotMaking& m) -> DialogPageSpotPtr {
         return boost::make_shared<DialogPageAnimation3dSpot>(m.resources, m.control, m.path, m.manager_id, m.design);
     }},
    {"button",
     [](const SpotMaking& m) -> DialogPageSpotPtr {
         // This kind and "question" also receive the dispatcher, as a raw pointer. Nothing here
         // extends its life, so the owner must keep it for as long as the spot uses it.
         return boost::make_shared<DialogPageButtonSpot>(m.resources, m.dispatcher, m.read_page_actions, m.control,
                                                         m.path, m.manager_id, m.design);
     }},
    {"question",
     [](const SpotMaking& m) -> DialogPageSpotPtr {
         return boost::make_shared<DialogPageQuestionSpot>(m.resources, m.dispatcher, m.read_page_actions, m.control,
                                                           m.path, m.manager_id, m.design);
     }},
};

} // namespace

// Built once, on first use, from the same table the factory searches, so a new table row appears
// in both. Kinds that come from an extension are not listed.
const std::vector<std::string>& dialog_spot_kinds() {
    static const std::vector<std::string> kinds = [] {
        std::vector<std::string> out;
        for (const SpotKind& kind : spot_kinds) out.emplace_back(kind.kind);
        return out;
    }();
    return kinds;
}

DialogPageSpotPtr create_dialog_page_spot(const std::string& kind, const std::string& path,
                                          const std::string& manager_id, DialogControl* control,
                                          DialogResources* resources, const DialogSpotExtensionPtr& extension,
                                          const boost::shared_ptr<DialogPageActionDispatcher>& dispatcher,
                                          const ReadPageActions& read_page_actions, bool design_mode) {
    const SpotMaking making{path, manager_id, control, resources, dispatcher.get(), read_page_actions, design_mode};
    // Built-in kinds are compared first, so an extension cannot replace one of them. An unknown
    // kind without an extension yields an empty pointer, which the caller has to check.
    for (const SpotKind& built_in : spot_kinds)
        if (kind == built_in.kind) return built_in.make(making);
    if (extension)
        return extension->create_spot(kind, path, manager_id, control, resources, extension, dispatcher,
                                      read_page_actions, design_mode);
    return {};
}

} // namespace orvex::popcap_game::gui
