// Hint markers: a ring of sparkles that turns around a hinted object, fades
// in, stays and fades out; the glide of a marker onto an object; and the
// base of pictures that tell their user when they leave their layer.
#pragma once

#include <orvex/popcap_game/Controllers.h>
#include <orvex/popcap_game/Renderables.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <functional>

namespace orvex::brisvale {

class RenderableSceneObject;
class InventorySlotGameObject;

// A marker with its own controllers, a finished flag and the screen point
// it is centred on.
class BaseHintRenderable : public popcap_game::BaseRenderable {
public:
    ~BaseHintRenderable() override;

    void on_update(float seconds) override { controllers_.update(seconds); }
    void on_draw(Sexy::Graphics& g) override = 0;
    virtual void on_position_changed() {}

    void add_controller(const popcap_game::BaseControllerPtr& controller) { controllers_.add(controller); }
    void set_position(math::Point2<int> position);
    math::Point2<int> position() const { return position_; }
    // The marker then fades out and removes itself.
    void finish() { finished_ = true; }
    bool is_finished() const { return finished_; }

private:
    popcap_game::ControllerManager controllers_;
    bool finished_ = false;
    math::Point2<int> position_{0, 0};
};

using BaseHintRenderablePtr = boost::shared_ptr<BaseHintRenderable>;

// The ring: in over the first tenth of its life, out over the last quarter;
// an infinite one stays at full opacity until finished. Finished, it fades
// out at one alpha a second.
class HintRenderable : public BaseHintRenderable {
public:
    static constexpr float default_life = 20.0f;

    void on_update(float seconds) override;
    // count copies of the image on a circle of the radius, the first to the
    // right of the centre, turning clockwise.
    void on_draw(Sexy::Graphics& g) override;

    void set_image(popcap_game::ImagePtr image) { image_ = std::move(image); }
    const popcap_game::ImagePtr& image() const { return image_; }
    void set_infinite(bool infinite) { infinite_ = infinite; }
    bool is_infinite() const { return infinite_; }
    void set_radius(int radius) { radius_ = radius; }
    int radius() const { return radius_; }
    float alpha() const { return alpha_; }
    float angle() const { return angle_; }
    unsigned count() const { return count_; }
    float copy_scale() const { return scale_; }
    // Not below 0.
    float life_left() const { return life_left_ > 0.0f ? life_left_ : 0.0f; }

private:
    float life_ = default_life;
    float life_left_ = default_life;
    bool infinite_ = false;
    float angle_ = 0.0f;
    float alpha_ = 0.0f;
    popcap_game::ImagePtr image_;
    int radius_ = 125;
    unsigned count_ = 20;
    float scale_ = 0.25f;
};

// A ring on a scene object: at the centre of its input mask or picture plus
// its hint offset, "game/hint" of its game. It fades out once the object is
// gone, out of its scene, hidden, or below the interface while a mini-game
// runs.
class RenderableSceneObjectHintRenderable : public HintRenderable {
public:
    explicit RenderableSceneObjectHintRenderable(boost::weak_ptr<RenderableSceneObject> target);
    ~RenderableSceneObjectHintRenderable() override;

    void on_update(float seconds) override;
    // Keeps the marker where it is.
    void set_target(boost::weak_ptr<RenderableSceneObject> target) { target_ = std::move(target); }
    const boost::weak_ptr<RenderableSceneObject>& target() const { return target_; }

private:
    boost::weak_ptr<RenderableSceneObject> target_;
};

// A smaller ring (radius 50) on the inventory slot holding the entry's item;
// it follows the slot and stays put once the item left the inventory.
class InventoryItemSceneObjectHintRenderable : public HintRenderable {
public:
    explicit InventoryItemSceneObjectHintRenderable(boost::weak_ptr<InventorySlotGameObject> entry);
    ~InventoryItemSceneObjectHintRenderable() override;

    void on_update(float seconds) override;

private:
    void update_position();

    boost::weak_ptr<InventorySlotGameObject> entry_;
};

// Glides a marker in 0.5 s onto the centre of a visible object in a scene;
// it stops once the marker or the object is gone.
class MoveHintRenderableToObject : public popcap_game::BaseController {
public:
    MoveHintRenderableToObject(boost::weak_ptr<BaseHintRenderable> marker, boost::weak_ptr<RenderableSceneObject> target);
    ~MoveHintRenderableToObject() override;

    void on_update(float seconds) override;
    float progress() const { return progress_; }

private:
    float start_x_ = 0.0f;
    float start_y_ = 0.0f;
    boost::weak_ptr<BaseHintRenderable> marker_;
    boost::weak_ptr<RenderableSceneObject> target_;
    float progress_ = 0.0f;
};

// A picture that calls its user's function once it leaves its layer.
class TakeItemByNameRenderable : public popcap_game::BaseRenderable {
public:
    using OnRemoved = std::function<void()>;

    ~TakeItemByNameRenderable() override;
    void on_removed() override;
    void on_draw(Sexy::Graphics& g) override = 0;

    void set_on_removed(OnRemoved callback) { on_removed_ = std::move(callback); }

private:
    OnRemoved on_removed_;
};

} // namespace orvex::brisvale
