// Flights back from the hand: an inventory item back into its slot and a
// dragged scene object back to its place; and the plain timed flight of a
// picture that the task flights build on.
#pragma once

#include <orvex/popcap_game/Controllers.h>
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

// A picture whirling into a target rectangle: 1 turn in 0.5 s, started at
// its first update; finished once it arrived.
class WhirlBackRenderable : public popcap_game::BaseRenderable {
public:
    void on_draw(Sexy::Graphics& g) override { picture_->draw(g); }
    void on_removed() override { controllers_.clear(); }

    math::Point2<int> target() const { return target_; }
    math::Dimensions2<int> target_size() const { return target_size_; }
    const boost::shared_ptr<popcap_game::ImageRenderable>& picture() const { return picture_; }
    bool is_finished() const { return finished_; }

protected:
    WhirlBackRenderable(popcap_game::ImagePtr image, math::Point2<int> start);
    // True at the first call, which starts the whirl.
    bool start_whirl();
    void step(float seconds) { controllers_.update(seconds); }

    math::Point2<int> target_;
    math::Dimensions2<int> target_size_;
    boost::shared_ptr<popcap_game::ImageRenderable> picture_;

private:
    bool started_ = false;
    bool finished_ = false;
    popcap_game::ControllerManager controllers_;
};

// The item put back from the hand whirls back into its slot, the panel held
// open for all slots meanwhile; it ends early when the item left.
class InventoryItemFlyBackRenderable : public WhirlBackRenderable {
public:
    InventoryItemFlyBackRenderable(popcap_game::ImagePtr image, math::Point2<int> start,
                                   boost::weak_ptr<InventoryGameObject> inventory, std::string item_name);

    void on_update(float seconds) override;

    const std::string& item_name() const { return item_name_; }

private:
    boost::weak_ptr<InventoryGameObject> inventory_;
    std::string item_name_;
};

// An object carried in the hand whirls back home; its own picture is hidden
// while this one lives and shown again when it goes.
class ObjectInHandFlyBackRenderable : public WhirlBackRenderable {
public:
    ObjectInHandFlyBackRenderable(boost::weak_ptr<SceneObjectRenderableInterface> object_picture,
                                  math::Point2<int> start, math::Point2<int> home);

    void on_update(float seconds) override;
    void on_removed() override;

private:
    boost::weak_ptr<SceneObjectRenderableInterface> object_picture_;
    math::Point2<int> home_;
    // Only a picture this flight hid is shown again.
    bool hid_picture_ = false;
};

} // namespace orvex::brisvale
