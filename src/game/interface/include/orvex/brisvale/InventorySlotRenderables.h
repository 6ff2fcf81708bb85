// Pictures of inventory slots, one per kind of entry: a scene item, a
// global item and a collection by type. The panel places each on its slot
// spot and draws it; they are never put into render layers.
#pragma once

#include <orvex/popcap_game/Renderables.h>

#include <sexy/Color.h>

#include <m/geometry.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <memory>
#include <string>

namespace Sexy {
class Font;
class Image;
} // namespace Sexy

namespace orvex::popcap {
class PopCapPropertyHolder;
class TextSpot;
} // namespace orvex::popcap

namespace orvex::brisvale {

class InventoryGameObject;
class InventoryItemGameObject;
class GlobalInventoryItemGameObject;
class InventoryItemsByTypeGameObject;

// Position and size relative to the panel, set before every draw.
class InventorySlotRenderable : public popcap_game::BaseRenderable {
public:
    void set_position(math::Point2<float> position) { position_ = position; }
    void set_size(math::Dimensions2<float> size) { size_ = size; }
    math::Point2<float> position() const { return position_; }
    math::Dimensions2<float> size() const { return size_; }

private:
    math::Point2<float> position_{0, 0};
    math::Dimensions2<float> size_{0, 0};
};

// The image of the entry's state from the current scene's resources (a red
// square when missing), fitted into the slot, with the stack size from 2 on.
class InventorySlotItemRenderable : public InventorySlotRenderable {
public:
    using ImagePtr = std::shared_ptr<Sexy::Image>;

    explicit InventorySlotItemRenderable(const boost::shared_ptr<InventoryItemGameObject>& entry);
    ~InventorySlotItemRenderable() override;

    void on_draw(Sexy::Graphics& g) override;
    // The picture of the entry's current state.
    virtual ImagePtr image();

    const ImagePtr& current_image() const { return image_; }
    Sexy::Font* counter_font() const { return counter_font_; }
    const Sexy::Color& counter_color() const { return counter_color_; }

protected:
    boost::shared_ptr<InventoryItemGameObject> entry() const { return entry_.lock(); }

private:
    void draw_counter(Sexy::Graphics& g, const InventoryItemGameObject& entry);

    boost::weak_ptr<InventoryItemGameObject> entry_;
    ImagePtr image_;
    std::string image_state_;
    Sexy::Font* counter_font_ = nullptr;
    std::shared_ptr<Sexy::Font> counter_font_holder_;
    Sexy::Color counter_color_{0, 0, 0, 255};
    boost::weak_ptr<InventoryGameObject> inventory_;
};

// The game resources' image of the entry's state; a red slot with the item's
// name without one.
class GlobalInventorySlotItemRenderable : public InventorySlotItemRenderable {
public:
    explicit GlobalInventorySlotItemRenderable(const boost::shared_ptr<InventoryItemGameObject>& entry);
    ~GlobalInventorySlotItemRenderable() override;

    void on_removed() override;
    ImagePtr image() override;

private:
    void bind_state(const InventoryItemGameObject& entry);
    void load(const std::string& name);

    ImagePtr state_image_;
    std::shared_ptr<popcap::PopCapPropertyHolder> state_holder_;
    std::string holder_state_;
};

// "inventory/<type>" fitted into the slot, and a strip along its bottom
// with the collected and needed counts.
class InventorySlotItemsByTypeRenderable : public InventorySlotRenderable {
public:
    using ImagePtr = std::shared_ptr<Sexy::Image>;

    explicit InventorySlotItemsByTypeRenderable(boost::shared_ptr<InventoryItemsByTypeGameObject> entry);
    ~InventorySlotItemsByTypeRenderable() override;

    void on_draw(Sexy::Graphics& g) override;

    const ImagePtr& current_image() const { return image_; }
    const std::shared_ptr<popcap::TextSpot>& counter() const { return counter_; }
    int shown_remaining() const { return shown_remaining_; }
    const Sexy::Color& back_color() const { return back_color_; }

private:
    void make_counter();

    boost::shared_ptr<InventoryItemsByTypeGameObject> entry_;
    ImagePtr image_;
    std::shared_ptr<popcap::TextSpot> counter_;
    int shown_remaining_ = -1;
    Sexy::Color back_color_{255, 255, 255, 255};
};

// Draws the image scaled by min(w / iw, h / ih) and centred in the rectangle.
void draw_fitted(Sexy::Graphics& g, Sexy::Image& image, math::Point2<float> position, math::Dimensions2<float> size);

} // namespace orvex::brisvale
