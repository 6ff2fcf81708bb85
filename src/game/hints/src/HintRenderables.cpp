/*
 * Draws a turning ring of hint images around a scene object or an inventory slot, and glides such
 * a marker onto an object. The ring ages in its update, turning the used part of its life into the
 * alpha that drawing reads, while the derived markers choose the image and the centre. They run
 * the ring's update first and then call finish() when what they mark is gone, which switches the
 * ring to a separate fade before removal. Targets are held by weak pointers, so each update locks
 * them again and a marker does not keep its target alive.
 */
#include "orvex/brisvale/HintRenderables.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/InputMaskImage.h"
#include "orvex/brisvale/InventoryControl.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/InventorySlotGameObject.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/RenderableSceneObject.h"

#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <cmath>

namespace orvex::brisvale {

namespace {

// The ring's phases, in single precision widened to double.
constexpr double fade_in_part = double(0.1f);
// An endless ring is put back to this share of its life, so spent becomes 0.575, well inside the
// full-alpha stretch between 0.1 and 0.75.
constexpr double held_part = double(0.425f);

// A null game or missing resources give a null image, which on_draw() accepts by drawing nothing.
popcap_game::ImagePtr hint_image(const popcap_game::logic::BaseGame* game) {
    const auto resources = game ? get_game_resources(*game) : nullptr;
    return resources ? resources->get_image("game/hint") : nullptr;
}

int round_half_away(float v) { return static_cast<int>(std::lround(v)); }

} // namespace

// ---- BaseHintRenderable -------------------------------------------------------------------

BaseHintRenderable::~BaseHintRenderable() { controllers_.clear(); }

// The position is stored before the notification, so on_position_changed() already sees the new
// value.
void BaseHintRenderable::set_position(math::Point2<int> position) {
    position_ = position;
    on_position_changed();
}

// ---- HintRenderable -------------------------------------------------------------------------

void HintRenderable::on_update(float seconds) {
    BaseHintRenderable::on_update(seconds);
    // In radians: half a radian a second, so a full turn takes about 12.6 seconds.
    angle_ += seconds * 0.5f;
    life_left_ -= seconds;
    // Running out of life removes the marker at once, even in the middle of the finish fade below.
    if (life_left_ <= 0.0f && !infinite_) {
        remove();
        return;
    }
    // A finished ring fades from whatever alpha it had, one unit a second: from 0.4 it is gone
    // after 0.4 seconds. The return keeps the life-based alpha below from overwriting the fade.
    if (is_finished()) {
        alpha_ -= seconds;
        if (alpha_ <= 0.0f) {
            alpha_ = 0.0f;
            remove();
        }
        return;
    }
    // 0 with the full life left, 1 at its end; life_ must not be zero.
    const float spent = 1.0f - life_left_ / life_;
    if (double(spent) <= fade_in_part) {
        // Rises in a line from 0 to 1: 0.05 spent gives alpha 0.5.
        alpha_ = float(double(spent) / fade_in_part);
    } else if (spent < 0.75f) {
        alpha_ = 1.0f;
        if (infinite_) life_left_ = float(double(life_) * held_part);
    } else {
        // Falls from 1 at three quarters to 0 at the end, joining the held part without a jump:
        // 0.9 spent gives 0.4.
        alpha_ = 4.0f - 4.0f * spent;
    }
}

void HintRenderable::on_draw(Sexy::Graphics& g) {
    if (!image_) return;
    const math::Point2<int> at = position();
    // Half the scaled size is taken off once, so that the centre of each image, not its corner,
    // lies on the circle.
    const float left = float(at.x) - float(image_->GetWidth()) * scale_ * 0.5f;
    const float top = float(at.y) - float(image_->GetHeight()) * scale_ * 0.5f;
    for (unsigned i = 0; i < count_; ++i) {
        // With count_ 4, image 1 sits at 90 degrees, 1.5708 radians, plus the shared turn. A zero
        // count_ never reaches this division.
        const float a = (360.0f / float(count_) * float(i)) / 180.0f * 3.1415927f + angle_;
        const int x = static_cast<int>(left + std::cos(a) * float(radius_) + 0.5f);
        const int y = static_cast<int>(top + std::sin(a) * float(radius_) + 0.5f);
        popcap::draw_image_scaled_alpha(image_.get(), &g, x, y, alpha_, scale_, 0);
    }
}

// ---- On a scene object ------------------------------------------------------------------------

RenderableSceneObjectHintRenderable::RenderableSceneObjectHintRenderable(boost::weak_ptr<RenderableSceneObject> target)
    : target_(std::move(target)) {
    const boost::shared_ptr<RenderableSceneObject> object = target_.lock();
    // An expired target leaves the marker without an image or a place; its first update then
    // finishes it.
    if (!object) return;
    const math::Point2<int> at = object->position();
    const math::Vector2<int> offset = object->hint_offset();
    const auto* material = dynamic_cast<const MaterialSceneObject*>(object.get());
    // The mask's centre is preferred to the object's own: object at 100, mask offset 10, mask
    // width 40 and hint offset 5 give 135.
    if (material && material->input_mask()) {
        const math::Point2<int> input = material->input_offset();
        set_position({at.x + input.x + material->input_mask()->GetWidth() / 2 + offset.x,
                      at.y + input.y + material->input_mask()->GetHeight() / 2 + offset.y});
    } else {
        const math::Dimensions2<int> size = object->dimensions();
        set_position({at.x + size.width / 2 + offset.x, at.y + size.height / 2 + offset.y});
    }
    set_image(hint_image(object->scene() ? object->scene()->game() : nullptr));
}

RenderableSceneObjectHintRenderable::~RenderableSceneObjectHintRenderable() = default;

void RenderableSceneObjectHintRenderable::on_update(float seconds) {
    HintRenderable::on_update(seconds);
    const boost::shared_ptr<RenderableSceneObject> object = target_.lock();
    const auto* scene = object ? dynamic_cast<const BrisvaleScene*>(object->scene()) : nullptr;
    // While a mini-game is active, objects on layer 0 lose their marker and those on other layers
    // keep it. A scene of another type skips that test.
    if (!object || !object->scene() || !object->is_visible() ||
        (scene && scene->active_mini_game() && object->render_layer() == 0))
        finish();
}

// ---- On an inventory slot ---------------------------------------------------------------------

InventoryItemSceneObjectHintRenderable::InventoryItemSceneObjectHintRenderable(
    boost::weak_ptr<InventorySlotGameObject> entry)
    : entry_(std::move(entry)) {
    if (const auto item = entry_.lock()) set_image(hint_image(item->game()));
    set_radius(50);
    update_position();
}

InventoryItemSceneObjectHintRenderable::~InventoryItemSceneObjectHintRenderable() = default;

void InventoryItemSceneObjectHintRenderable::on_update(float seconds) {
    HintRenderable::on_update(seconds);
    // Worked out again at each update, because the panel can move and the item's index can change.
    update_position();
}

void InventoryItemSceneObjectHintRenderable::update_position() {
    const auto item = entry_.lock();
    if (!item || !item->game()) {
        finish();
        return;
    }
    const auto inventory = find_game_object<InventoryGameObject>(*item->game());
    const InventoryControl* panel = inventory ? inventory->control().get() : nullptr;
    const int index = inventory ? inventory->find_item(item->item_name()) : -1;
    // With no panel or no index for the item, the marker stays where it was and is not finished.
    if (!panel || index < 0) return;
    const math::Point2<int> origin = panel->absolute_position();
    const math::Point2<int> slot = panel->slot_position(index);
    const math::Dimensions2<int> size = panel->slot_dimensions(index);
    // Panel at 10, slot at 100 inside it and slot width 60 put the centre at 140.
    set_position({origin.x + slot.x + size.width / 2, origin.y + slot.y + size.height / 2});
}

// ---- Gliding onto the object ------------------------------------------------------------------

MoveHintRenderableToObject::MoveHintRenderableToObject(boost::weak_ptr<BaseHintRenderable> marker,
                                                       boost::weak_ptr<RenderableSceneObject> target)
    : marker_(std::move(marker)), target_(std::move(target)) {
    // The start is taken once. Reading it during the glide would compound the steps, since
    // on_update() moves this same marker.
    if (const auto hint = marker_.lock()) {
        start_x_ = float(hint->position().x);
        start_y_ = float(hint->position().y);
    }
}

MoveHintRenderableToObject::~MoveHintRenderableToObject() = default;

void MoveHintRenderableToObject::on_update(float seconds) {
    // Two units a second, so the glide lasts half a second.
    progress_ += seconds * 2.0f;
    // No return here: the clamped progress of 1 is still applied below, so the last step lands on
    // the target's centre.
    if (progress_ >= 1.0f) {
        progress_ = 1.0f;
        finish();
    }
    const auto hint = marker_.lock();
    if (!hint || hint->is_removed()) {
        finish();
        return;
    }
    const auto object = target_.lock();
    if (!object || !object->scene() || !object->is_visible()) {
        finish();
        return;
    }
    // Read anew at each update, so the glide also follows a target that moves.
    const math::Point2<int> at = object->position();
    const math::Dimensions2<int> size = object->dimensions();
    const float x = float(at.x + size.width / 2), y = float(at.y + size.height / 2);
    // From 100 towards 300, progress 0.25 gives 150.
    hint->set_position({round_half_away(start_x_ + progress_ * (x - start_x_)),
                        round_half_away(start_y_ + progress_ * (y - start_y_))});
}

// ---- Take-item base ---------------------------------------------------------------------------

TakeItemByNameRenderable::~TakeItemByNameRenderable() { on_removed_ = nullptr; }

void TakeItemByNameRenderable::on_removed() {
    if (on_removed_) on_removed_();
}

} // namespace orvex::brisvale
