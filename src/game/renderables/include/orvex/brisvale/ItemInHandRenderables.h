// The pictures of the item the player holds: the item under the cursor and
// the ring that shrinks onto a target the item can be used on.
#pragma once

#include <orvex/popcap_game/Renderables.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <memory>

namespace orvex::popcap_game {
class GameResources;
namespace logic {
class BaseInputHandler;
}
} // namespace orvex::popcap_game

namespace orvex::brisvale {

class InventorySlotGameObject;

// The held entry's picture centred on the input handler's cursor point,
// with a short shrinking pulse and, when asked for, a contour while over a
// target.
class InventoryItemInHandRenderable : public popcap_game::BaseRenderable {
public:
    InventoryItemInHandRenderable(boost::weak_ptr<InventorySlotGameObject> item,
                                  const popcap_game::logic::BaseInputHandler* handler, bool with_contour);

    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics& g) override;

    // The in-hand image: the first of "inventory/" + item + "_" + state +
    // "_in_hand", "inventory/" + item + "_in_hand" and "inventory/" + item
    // that the current scene's resources have; empty when the entry is gone.
    virtual popcap_game::ImagePtr picture() const;
    // The picture, fetched on first need.
    popcap_game::ImagePtr image();

    void set_over_target(bool over) { over_target_ = over; }
    bool over_target() const { return over_target_; }
    // Shrinks from 1.0 towards 0.5 during 0.2 s.
    void start_pulse();
    float scale() const { return scale_; }
    float contour_alpha() const { return contour_alpha_; }

protected:
    boost::shared_ptr<InventorySlotGameObject> entry() const { return item_.lock(); }

private:
    void build_contour();

    boost::weak_ptr<InventorySlotGameObject> item_;
    const popcap_game::logic::BaseInputHandler* handler_;
    bool with_contour_;
    bool over_target_ = false;
    popcap_game::ImagePtr picture_;
    popcap_game::ImagePtr contour_;
    float contour_alpha_ = 0.0f;
    float scale_ = 1.0f;
    float pulse_end_scale_ = 1.0f;
    float pulse_start_scale_ = 1.0f;
    float pulse_time_ = 0.0f;
    float pulse_left_ = 0.0f;
};

// The same for a global item: its picture comes from the game resources.
class GlobalInventoryItemInHandRenderable : public InventoryItemInHandRenderable {
public:
    using InventoryItemInHandRenderable::InventoryItemInHandRenderable;
    popcap_game::ImagePtr picture() const override;
};

// "game/item_in_hand_target_hint" shrinking onto the point while it grows
// to half opacity; removes itself at its end, at once without the image.
class ItemInHandTargetHintRenderable : public popcap_game::ImageRenderable {
public:
    ItemInHandTargetHintRenderable(float seconds, math::Point2<int> centre,
                                   const boost::shared_ptr<popcap_game::GameResources>& resources);

    void on_update(float seconds) override;

    math::Point2<int> centre() const { return centre_; }

private:
    math::Point2<int> centre_;
    float total_;
    float left_;
};

} // namespace orvex::brisvale
