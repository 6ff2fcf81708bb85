#include "orvex/brisvale/FlyBackRenderables.h"

#include "orvex/brisvale/InterfaceHelpers.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <algorithm>
#include <cmath>

namespace orvex::brisvale {

FlightRenderable::FlightRenderable(popcap_game::ImagePtr image, math::Point2<int> start)
    : picture_(std::move(image)), start_(start), target_(start) {
    picture_.set_position(start);
}

bool FlightRenderable::advance(float seconds) {
    if (finished_) return false;
    elapsed_ += seconds;
    const float t = std::min(1.0f, elapsed_ / flight_time);
    const auto lerp = [t](int a, int b) { return static_cast<int>(std::lround(float(a) + float(b - a) * t)); };
    picture_.set_position(math::Point2<int>{lerp(start_.x, target_.x), lerp(start_.y, target_.y)});
    if (t < 1.0f) return false;
    finished_ = true;
    return true;
}

float FlightRenderable::progress() const { return finished_ ? 1.0f : std::min(1.0f, elapsed_ / flight_time); }

InventoryItemFlyBackRenderable::InventoryItemFlyBackRenderable(popcap_game::ImagePtr image, math::Point2<int> start,
                                                               boost::weak_ptr<InventoryGameObject> inventory,
                                                               std::string item_name)
    : FlightRenderable(std::move(image), start), inventory_(std::move(inventory)), item_name_(std::move(item_name)) {
    if (!inventory_holds_item()) remove();
}

bool InventoryItemFlyBackRenderable::inventory_holds_item() const {
    const auto inventory = inventory_.lock();
    return inventory && inventory->has_item(item_name_);
}

void InventoryItemFlyBackRenderable::on_update(float seconds) {
    if (is_finished()) {
        remove();
        return;
    }
    advance(seconds);
    if (!inventory_holds_item()) remove();
}

ObjectInHandFlyBackRenderable::ObjectInHandFlyBackRenderable(boost::weak_ptr<SceneObjectRenderableInterface> object_picture,
                                                             math::Point2<int> start, math::Point2<int> home)
    : FlightRenderable({}, start), object_picture_(std::move(object_picture)) {
    const auto picture = boost::dynamic_pointer_cast<SceneObjectRenderable>(object_picture_.lock());
    if (!picture || !picture->image()) {
        remove();
        return;
    }
    picture->hide();
    hid_picture_ = true;
    set_image(picture->image());
    set_target(home);
}

void ObjectInHandFlyBackRenderable::on_update(float seconds) {
    if (is_finished() || !object_picture_.lock()) {
        remove();
        return;
    }
    if (!started_) {
        started_ = true;
        play_common_sound("object_in_hand_fly_back");
    }
    advance(seconds);
}

void ObjectInHandFlyBackRenderable::on_removed() {
    if (const auto picture = object_picture_.lock(); picture && hid_picture_) picture->set_visible(true);
}

} // namespace orvex::brisvale
