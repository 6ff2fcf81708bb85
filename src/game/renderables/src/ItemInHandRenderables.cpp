/*
 * Draws the carried item at the input handler's coordinates: its picture with a short pulse in
 * size and, if asked for, an outline that fades in over a target. A separate hint shrinks onto a
 * fixed point. The picture is looked up on first use through picture(), which one class answers
 * from the current scene's resources and the other from the game's. on_update moves the timers,
 * scale and alpha, and on_draw only reads them, building the outline when it is first needed.
 */
#include "orvex/brisvale/ItemInHandRenderables.h"

#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/ValueSelecters.h"

#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/ImageUtils.h>
#include <orvex/popcap_game/logic/Objects.h>
#include <orvex/properties/PropertyView.h>
#include <sexy/MemoryImage.h>

#include <algorithm>
#include <cmath>

namespace orvex::brisvale {

namespace {

int round_int(float v) { return static_cast<int>(std::lround(v)); }

// The entry's in-hand image names, most specific first.
template <class Find>
popcap_game::ImagePtr first_in_hand_image(const InventorySlotGameObject& entry, Find find) {
    const std::string base = "inventory/" + entry.item_name();
    // For an item "key" in state "rusty" the order is inventory/key_rusty_in_hand,
    // inventory/key_in_hand, inventory/key. The first one found wins, and with none found the
    // result is null.
    for (const std::string& name : {base + "_" + entry.state() + "_in_hand", base + "_in_hand", base})
        if (popcap_game::ImagePtr image = find(name)) return image;
    return {};
}

} // namespace

// handler is a raw pointer that on_draw reads, so it must outlive this renderable or be null. The
// item is held weakly and may go away earlier.
InventoryItemInHandRenderable::InventoryItemInHandRenderable(boost::weak_ptr<InventorySlotGameObject> item,
                                                             const popcap_game::logic::BaseInputHandler* handler,
                                                             bool with_contour)
    : item_(std::move(item)), handler_(handler), with_contour_(with_contour) {}

popcap_game::ImagePtr InventoryItemInHandRenderable::picture() const {
    const auto entry = item_.lock();
    if (!entry || !entry->game()) return {};
    const auto resources = get_current_scene_resources(*entry->game());
    if (!resources) return {};
    return first_in_hand_image(*entry, [&](const std::string& name) { return resources->get_image(name); });
}

popcap_game::ImagePtr GlobalInventoryItemInHandRenderable::picture() const {
    const auto item = entry();
    if (!item || !item->game()) return {};
    const auto resources = get_game_resources(*item->game());
    if (!resources) return {};
    return first_in_hand_image(*item, [&](const std::string& name) { return resources->get_image(name); });
}

popcap_game::ImagePtr InventoryItemInHandRenderable::image() {
    // Only a found picture is kept. While the lookup gives null it is repeated at each call, and
    // once a picture is held, a later change of the item's state does not replace it.
    if (!picture_) picture_ = picture();
    return picture_;
}

void InventoryItemInHandRenderable::start_pulse() {
    // Both times are set together: on_update divides by pulse_time_ while pulse_left_ is above 0.
    pulse_time_ = pulse_left_ = 0.2f;
    scale_ = 1.0f;
    pulse_end_scale_ = 1.0f;
    pulse_start_scale_ = 0.5f;
}

void InventoryItemInHandRenderable::on_update(float seconds) {
    if (pulse_left_ > 0.0f) {
        pulse_left_ = std::max(0.0f, pulse_left_ - seconds);
        const float a = 1.0f - pulse_left_ / pulse_time_;
        scale_ = a == 1.0f ? 1.0f : pulse_start_scale_ + (pulse_end_scale_ - pulse_start_scale_) * (1.0f - a);
    }
    // The outline's alpha moves by 5 a second, so a full fade takes 0.2 seconds either way. The
    // clamp lets it rest at 0 or 1 for as long as the target state holds.
    if (with_contour_)
        contour_alpha_ = std::clamp(contour_alpha_ + (over_target_ ? 5.0f : -5.0f) * seconds, 0.0f, 1.0f);
}

void InventoryItemInHandRenderable::build_contour() {
    if (!picture_) return;
    // The settings are read when the outline is built. on_draw keeps the result in contour_, so a
    // later change of a property does not reach an outline already made.
    popcap::PopCapPropertyHolder settings("root/gui/contours/item_in_hand", popcap::common_property_manager_id);
    const Sexy::Color colour = settings.color_property("color", Sexy::Color(255, 200, 100, 255));
    const int min_alpha = settings.int_property("min_alpha", 150);
    const int depth = settings.int_property("depth", 10);
    const bool colorize = settings.bool_property("colorize_min_alpha", true);
    const std::string type = settings.property("contour_type", "outside");
    if (popcap::debug_design_mode())
        register_value_selecter(settings.properties_name(), "contour_type",
                                properties::make_strings_selecter("inside; outside; both", false, false, false));
    // A type other than "inside" or "outside" counts as "both".
    const int kind = type == "inside" ? popcap_game::contour_inside
                     : type == "outside" ? popcap_game::contour_outside
                                         : popcap_game::contour_both;
    popcap_game::ImagePoint offset{};
    // min_alpha is narrowed to one byte here, so the property has to stay within 0 to 255.
    contour_ = popcap_game::make_image_outline(*picture_, colour, kind, static_cast<std::uint8_t>(min_alpha), depth,
                                               colorize, &offset);
}

void InventoryItemInHandRenderable::on_draw(Sexy::Graphics& g) {
    const math::Point2<int> p = handler_ ? math::Point2<int>{handler_->x(), handler_->y()} : math::Point2<int>{};
    // The call to image() also fills picture_, which the lines below use directly. Without a
    // picture a red 50 by 50 square marks the spot, and the drawing colour is put back afterwards.
    if (!image()) {
        const Sexy::Color old = g.GetColor();
        g.SetColor(Sexy::Color(255, 0, 0));
        g.FillRect(p.x - 25, p.y - 25, 50, 50);
        g.SetColor(old);
        return;
    }
    // The scaled size is rounded first and then halved, which keeps the picture centred during a
    // pulse: 101 pixels at scale 0.5 give 51, drawn from 25 pixels left of the point.
    const int w = round_int(float(picture_->GetWidth()) * scale_);
    const int h = round_int(float(picture_->GetHeight()) * scale_);
    popcap::draw_image_stretched(picture_.get(), &g, p.x - w / 2, p.y - h / 2, w, h);
    if (with_contour_ && (over_target_ || contour_alpha_ > 0.0f)) {
        if (!contour_) build_contour();
        if (contour_) {
            // These sizes only centre the outline on the same point as the picture, as the two
            // images may differ in size. The drawing call gets the scale itself.
            const int cw = round_int(float(contour_->GetWidth()) * scale_);
            const int ch = round_int(float(contour_->GetHeight()) * scale_);
            popcap::draw_image_scaled_alpha(contour_.get(), &g, p.x - cw / 2, p.y - ch / 2, contour_alpha_, scale_, 0);
        }
    }
}

ItemInHandTargetHintRenderable::ItemInHandTargetHintRenderable(
    float seconds, math::Point2<int> centre, const boost::shared_ptr<popcap_game::GameResources>& resources)
    : centre_(centre), total_(seconds), left_(seconds) {
    if (resources) set_image(resources->get_image("game/item_in_hand_target_hint"));
    // A duration of 0 or less is removed at once, because on_update divides by total_.
    if (!image() || seconds <= 0.0f) remove();
    else set_position(centre_);
}

void ItemInHandTargetHintRenderable::on_update(float seconds) {
    left_ = std::max(0.0f, left_ - seconds);
    // a runs from 0 to 1 while the scale falls from 1 to 0 and the alpha rises from 0 to 0.5.
    // After 1.5 of 2 seconds a is 0.75, the scale 0.25 and the alpha 0.375. An image 80 pixels
    // wide then starts 10 pixels left of the centre.
    const float a = 1.0f - left_ / total_;
    const float scale = 1.0f - a;
    set_scale(scale);
    set_alpha(0.5f * a);
    const math::Dimensions2<int> size = image_dimensions();
    set_position(math::Point2<int>{centre_.x - round_int(scale * float(size.width) * 0.5f),
                                   centre_.y - round_int(scale * float(size.height) * 0.5f)});
    if (a >= 1.0f) remove();
}

} // namespace orvex::brisvale
