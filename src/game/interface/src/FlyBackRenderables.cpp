/*
 * Carries pictures back to their place, either in a straight line over a fixed time or with a
 * whirl, for inventory items and for the object in hand. The whirling kinds settle their target in
 * the constructor and start the whirl on the first update that finds them valid; its finish
 * callback sets finished_, and an update that sees this removes the renderable. They hold the
 * inventory or the scene picture weakly and give up when it is gone.
 */
#include "orvex/brisvale/FlyBackRenderables.h"

#include "orvex/brisvale/InterfaceHelpers.h"
#include "orvex/brisvale/InventoryControl.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/InventoryShowController.h"
#include "orvex/brisvale/RenderableControllers.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <orvex/popcap/utils.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>

namespace orvex::brisvale {

// The target equals the start until it is set, so a flight without a target stays in place.
FlightRenderable::FlightRenderable(popcap_game::ImagePtr image, math::Point2<int> start)
    : picture_(std::move(image)), start_(start), target_(start) {
    picture_.set_position(start);
}

// Returns true just once, on the step that arrives; later calls return false and move nothing.
bool FlightRenderable::advance(float seconds) {
    if (finished_) return false;
    elapsed_ += seconds;
    // The cap makes a long frame land exactly on the target instead of past it.
    const float t = std::min(1.0f, elapsed_ / flight_time);
    const auto lerp = [t](int a, int b) { return static_cast<int>(std::lround(float(a) + float(b - a) * t)); };
    picture_.set_position(math::Point2<int>{lerp(start_.x, target_.x), lerp(start_.y, target_.y)});
    if (t < 1.0f) return false;
    finished_ = true;
    return true;
}

float FlightRenderable::progress() const { return finished_ ? 1.0f : std::min(1.0f, elapsed_ / flight_time); }

WhirlBackRenderable::WhirlBackRenderable(popcap_game::ImagePtr image, math::Point2<int> start)
    : picture_(boost::make_shared<popcap_game::ImageRenderable>(std::move(image), 0)) {
    picture_->set_position(start);
}

// Kept out of the constructor because derived constructors fill in target_ and target_size_ after
// this base is built. The result is true on the first call alone, which lets a caller tie a
// one-time sound to it.
bool WhirlBackRenderable::start_whirl() {
    if (started_) return false;
    started_ = true;
    auto whirl = boost::make_shared<WhirlMoveImageRenderableController>(picture_, target_, target_size_, 1, 0.5f);
    whirl->set_on_finish([this] { finished_ = true; });
    controllers_.add(whirl);
    return true;
}

InventoryItemFlyBackRenderable::InventoryItemFlyBackRenderable(popcap_game::ImagePtr image, math::Point2<int> start,
                                                               boost::weak_ptr<InventoryGameObject> inventory,
                                                               std::string item_name)
    : WhirlBackRenderable(std::move(image), start), inventory_(std::move(inventory)), item_name_(std::move(item_name)) {
    const boost::shared_ptr<InventoryGameObject> owner = inventory_.lock();
    const int index = owner ? owner->find_item(item_name_) : -1;
    const InventoryControl* panel = owner ? owner->control().get() : nullptr;
    if (!owner || index < 0 || index >= owner->slots_count() || !panel) {
        remove();
        return;
    }
    const auto controller = owner->show_controller();
    if (controller) controller->hold(owner->slots_count(), 1.0f);
    const math::Point2<int> item = panel->item_position(index);
    // Aims at where the panel will stand when shown, since it may still be hidden or moving. The
    // parts add up per axis: item 10, panel 100, parent 0 and content offset 20 give 130.
    const math::Point2<int> open = controller ? controller->shown_position(1) : panel->position();
    const math::Point2<int> parent = panel->parent() ? panel->parent()->absolute_position() : math::Point2<int>{0, 0};
    const math::Point2<int> content = popcap::content_offset();
    target_ = {item.x + open.x + parent.x + content.x, item.y + open.y + parent.y + content.y};
    target_size_ = panel->slot_dimensions(index);
}

void InventoryItemFlyBackRenderable::on_update(float seconds) {
    if (is_finished()) {
        remove();
        return;
    }
    start_whirl();
    step(seconds);
    const boost::shared_ptr<InventoryGameObject> owner = inventory_.lock();
    // An item that leaves the inventory during the flight ends it early.
    if (!owner || !owner->has_item(item_name_)) remove();
}

ObjectInHandFlyBackRenderable::ObjectInHandFlyBackRenderable(boost::weak_ptr<SceneObjectRenderableInterface> object_picture,
                                                             math::Point2<int> start, math::Point2<int> home)
    : WhirlBackRenderable(nullptr, start), object_picture_(std::move(object_picture)), home_(home) {
    target_ = home;
    const auto picture = boost::dynamic_pointer_cast<SceneObjectRenderable>(object_picture_.lock());
    if (!picture || !picture->image()) {
        remove();
        return;
    }
    // The original is hidden while its copy flies, so the object is not seen twice. hid_picture_
    // records this for on_removed.
    picture->hide();
    hid_picture_ = true;
    picture_->set_image(picture->image());
    target_size_ = picture->dimensions();
}

void ObjectInHandFlyBackRenderable::on_update(float seconds) {
    if (is_finished() || !object_picture_.lock()) {
        remove();
        return;
    }
    if (start_whirl()) play_common_sound("object_in_hand_fly_back");
    step(seconds);
}

// Shows the scene picture again however the flight ended, but only if this flight hid it.
void ObjectInHandFlyBackRenderable::on_removed() {
    if (const auto picture = object_picture_.lock(); picture && hid_picture_) picture->set_visible(true);
    WhirlBackRenderable::on_removed();
}

} // namespace orvex::brisvale
