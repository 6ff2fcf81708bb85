// Controllers that act on renderable scene objects, and the whirl that
// carries a picture into a target rectangle.
#pragma once

#include <orvex/popcap_game/Controllers.h>

#include <boost/weak_ptr.hpp>

#include <array>
#include <functional>

namespace orvex::brisvale {

class RenderableSceneObject;

class RenderableSceneObjectController : public popcap_game::BaseController {
public:
    void on_update(float seconds) override = 0;
    virtual void start() {}

    void set_object(RenderableSceneObject* object) { object_ = object; }
    RenderableSceneObject* object() const { return object_; }

private:
    RenderableSceneObject* object_ = nullptr;
};

// Fades the object's picture from one alpha to another: the alpha moves by
// seconds / time each update, whatever the distance.
class RenderableSceneObjectFadeController : public RenderableSceneObjectController {
public:
    RenderableSceneObjectFadeController(float from, float to, float seconds)
        : from_(from), current_(from), to_(to), time_(seconds) {}

    void on_update(float seconds) override;
    // Clamps both alphas and shows the start; with equal alphas, or a time
    // of 0, below 0 or not finite, it finishes at once.
    void start() override;

    void set_on_finish(std::function<void()> callback) { finish_ = std::move(callback); }
    float current() const { return current_; }
    float to() const { return to_; }

private:
    void apply();
    void end();

    float from_;
    float current_;
    float to_;
    float time_;
    std::function<void()> finish_;
};

using popcap_game::intersect_lines;
using popcap_game::Line;

// Carries the picture's centre in a straight line to the target's centre
// while it turns about it and scales so that its larger side fits the target.
class WhirlMoveImageRenderableController : public popcap_game::ImageRenderableTween {
public:
    WhirlMoveImageRenderableController(boost::weak_ptr<popcap_game::ImageRenderable> picture, math::Point2<int> target,
                                       math::Dimensions2<int> target_size, unsigned turns, float seconds);

    // 1 with an edge of length 0.
    float end_scale() const { return end_scale_; }

private:
    void apply(popcap_game::ImageRenderable& picture, float fraction) override;
    void apply_end(popcap_game::ImageRenderable& picture) override { apply(picture, 1.0f); }
    // The picture's corners and centre at the first step.
    void measure(popcap_game::ImageRenderable& picture);

    math::Point2<int> target_;
    math::Dimensions2<int> target_size_;
    unsigned turns_;
    bool started_ = false;
    popcap_game::FloatPoint start_centre_{};
    popcap_game::FloatPoint target_centre_{};
    float end_scale_ = 1;
    popcap_game::Quad start_corners_{};
};

} // namespace orvex::brisvale
