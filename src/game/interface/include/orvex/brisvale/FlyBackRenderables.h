// Flights back from the hand: an inventory item back into its slot and a
// dragged scene object back to its place.
#pragma once

#include <orvex/popcap_game/Renderables.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <string>

namespace orvex::brisvale {

class InventoryGameObject;
class SceneObjectRenderableInterface;

// A straight flight of a picture over a fixed time; finished once it arrived.
class FlightRenderable : public popcap_game::BaseRenderable {
public:
    static constexpr float flight_time = 0.5f;

    void on_draw(Sexy::Graphics& g) override { picture_.draw(g); }

    bool is_finished() const { return finished_; }
    const popcap_game::ImageRenderable& picture() const { return picture_; }

protected:
    FlightRenderable(popcap_game::ImagePtr image, math::Point2<int> start);
    // Moves towards the target; true at the update that arrives.
    bool advance(float seconds);
    void set_target(math::Point2<int> target) { target_ = target; }
    void set_image(popcap_game::ImagePtr image) { picture_.set_image(std::move(image)); }
    void set_scale(float scale) { picture_.set_scale(scale); }
    // 0 at the start, 1 at the arrival.
    float progress() const;

    bool started_ = false;

private:
    popcap_game::ImageRenderable picture_;
    math::Point2<int> start_;
    math::Point2<int> target_;
    float elapsed_ = 0.0f;
    bool finished_ = false;
};

// The item put back from the hand flies into its inventory slot; it ends
// early when the inventory no longer holds the item.
class InventoryItemFlyBackRenderable : public FlightRenderable {
public:
    InventoryItemFlyBackRenderable(popcap_game::ImagePtr image, math::Point2<int> start,
                                   boost::weak_ptr<InventoryGameObject> inventory, std::string item_name);

    void on_update(float seconds) override;

    const std::string& item_name() const { return item_name_; }

private:
    bool inventory_holds_item() const;

    boost::weak_ptr<InventoryGameObject> inventory_;
    std::string item_name_;
};

// A dragged object's picture flies from the drop point back home; the
// object's own picture is hidden meanwhile and shown again at the end.
class ObjectInHandFlyBackRenderable : public FlightRenderable {
public:
    ObjectInHandFlyBackRenderable(boost::weak_ptr<SceneObjectRenderableInterface> object_picture,
                                  math::Point2<int> start, math::Point2<int> home);

    void on_update(float seconds) override;
    void on_removed() override;

private:
    boost::weak_ptr<SceneObjectRenderableInterface> object_picture_;
    bool hid_picture_ = false;
};

} // namespace orvex::brisvale
