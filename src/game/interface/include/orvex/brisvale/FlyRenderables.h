// Pictures that fly items into their inventory slots: a straight flight of
// an image to a target a subclass names (asked again at every update, so a
// moving slot is followed), the flight of an item picked up in the scene,
// and the flight of an item taken in the inventory-item dialog, trailing
// coloured particles.
#pragma once

#include <orvex/popcap_game/Renderables.h>

#include <boost/function.hpp>

#include <list>
#include <memory>

namespace orvex::brisvale {

class InventoryControl;

class FlyImageRenderable : public popcap_game::ImageRenderable {
public:
    using Callback = boost::function<void()>;

    FlyImageRenderable(popcap_game::ImagePtr image, math::Point2<int> start, float duration);

    void on_update(float seconds) override;
    virtual math::Point2<int> target_point() const = 0;
    // The image's own size here.
    virtual math::Dimensions2<int> target_size() const;

    void set_finish_callback(Callback callback) { finish_ = std::move(callback); }
    float progress() const { return progress_; }
    math::Point2<int> start() const { return start_; }
    float duration() const { return duration_; }

private:
    float progress_ = 0;
    math::Point2<int> start_;
    float duration_;
    Callback finish_;
};

// Into slot `slot` of the panel (counted from its first visible slot) in 0.4 s.
class FlyToInventorySlotRenderable : public FlyImageRenderable {
public:
    static constexpr float flight_seconds = 0.4f;

    FlyToInventorySlotRenderable(popcap_game::ImagePtr image, math::Point2<int> start, InventoryControl* panel,
                                 int slot);

    math::Point2<int> target_point() const override;
    math::Dimensions2<int> target_size() const override;

private:
    InventoryControl* panel_;
    int slot_;
};

class BaseFlyToInventorySlotRenderable : public popcap_game::BaseRenderable {
public:
    using Callback = boost::function<void()>;
    void set_finish_callback(Callback callback) { finish_ = std::move(callback); }

protected:
    void finish() {
        if (finish_) finish_();
    }

private:
    Callback finish_;
};

// From the inventory-item dialog into the slot, measured once against the
// panel opened for one slot; settings of "root/gui/dialog/inventory_item_dialog".
class FlyFromInventoryItemDialogRenderable : public BaseFlyToInventorySlotRenderable {
public:
    static constexpr const char* node = "root/gui/dialog/inventory_item_dialog";

    FlyFromInventoryItemDialogRenderable(popcap_game::ImagePtr image, math::Point2<int> start,
                                         InventoryControl* panel, int slot);
    ~FlyFromInventoryItemDialogRenderable() override;

    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics& g) override;

    const popcap_game::ImageRenderable& picture() const { return picture_; }
    math::Point2<int> target() const { return target_; }
    math::Dimensions2<int> target_size() const { return target_size_; }
    float progress() const { return progress_; }
    float fly_time() const { return fly_time_; }
    float fade_out_begin_progress() const { return fade_out_begin_progress_; }
    const std::list<std::shared_ptr<popcap::a3d::AnimationRender>>& particles() const { return particles_; }
    void set_particle_animation(popcap::a3d::AnimationPtr animation) { particle_animation_ = std::move(animation); }
    // The alpha of a particle born at the progress.
    int particle_alpha(float progress) const;

private:
    void add_particle();

    popcap_game::ImageRenderable picture_;
    math::Point2<int> start_;
    math::Point2<int> target_;
    math::Dimensions2<int> target_size_{50, 50};
    InventoryControl* panel_;
    int slot_;
    popcap::a3d::AnimationPtr particle_animation_;
    float time_to_particle_ = 0.01f;
    float particle_timer_ = 0.01f;
    std::list<std::shared_ptr<popcap::a3d::AnimationRender>> particles_;
    float progress_ = 0;
    float fly_time_ = 0.4f;
    unsigned min_r_value_ = 0, max_r_value_ = 255;
    unsigned min_g_value_ = 0, max_g_value_ = 255;
    unsigned min_b_value_ = 0, max_b_value_ = 255;
    unsigned particles_range_ = 50;
    float fade_out_begin_progress_ = 0.8f;
};

} // namespace orvex::brisvale
