// Controllers: time-driven steps that change something each update until
// they finish, run by a ControllerManager.
#pragma once

#include "orvex/g/CubicInterpolator.h"
#include "orvex/popcap_game/Renderables.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <list>

namespace orvex::popcap_game {

class BaseController {
public:
    BaseController() = default;
    BaseController(const BaseController&) = delete;
    BaseController& operator=(const BaseController&) = delete;
    virtual ~BaseController() = default;

    virtual void on_update(float seconds) = 0;

    void update(float seconds) { on_update(seconds); }
    void finish() { finished_ = true; }
    bool is_finished() const { return finished_; }

private:
    bool finished_ = false;
};

using BaseControllerPtr = boost::shared_ptr<BaseController>;

class ControllerManager {
public:
    // Taken in at the next update.
    void add(const BaseControllerPtr& controller) { added_.push_back(controller); }
    // Takes in the added ones, erases finished ones unupdated, updates the rest.
    void update(float seconds);
    // Finishes every controller without updating it and empties the lists;
    // also from a controller's callback during update.
    void clear();

    std::size_t active_count() const { return active_.size(); }
    std::size_t added_count() const { return added_.size(); }

private:
    std::list<BaseControllerPtr> active_;
    std::list<BaseControllerPtr> added_;
    bool updating_ = false;
    bool cleared_ = false;
};

using Callback = boost::function<void()>;

// Moves a point from start to end along two cubic curves; a straight line at
// constant speed until tangents are set.
class ArcController : public BaseController {
public:
    using PositionCallback = boost::function<void(const FloatPoint&)>;

    ArcController(FloatPoint start, FloatPoint end, float duration);
    void on_update(float seconds) override;

    void set_x_start_tangent(float t) { x_curve_.set_start_tangent(t); }
    void set_x_end_tangent(float t) { x_curve_.set_end_tangent(t); }
    void set_y_start_tangent(float t) { y_curve_.set_start_tangent(t); }
    void set_y_end_tangent(float t) { y_curve_.set_end_tangent(t); }
    void set_on_position(PositionCallback callback) { on_position_ = std::move(callback); }

private:
    FloatPoint start_, end_;
    float duration_;
    float time_left_;
    PositionCallback on_position_;
    g::CubicInterpolator<float> x_curve_, y_curve_;
};

// Calls its callback once the delay has passed.
class WaiterController : public BaseController {
public:
    WaiterController(float delay, Callback callback) : time_left_(delay), callback_(std::move(callback)) {}
    void on_update(float seconds) override;

private:
    float time_left_;
    Callback callback_;
};

// Runs a change of an ImageRenderable over a duration; ends at once when the
// target is gone or removed, and calls its finish callback when it ends.
class ImageRenderableTween : public BaseController {
public:
    void on_update(float seconds) final;
    void set_on_finish(Callback callback) { on_finish_ = std::move(callback); }

protected:
    ImageRenderableTween(boost::weak_ptr<ImageRenderable> target, float duration)
        : target_(std::move(target)), duration_(duration), time_left_(duration) {}
    // Shows the change at the fraction (0 to 1) of the duration passed.
    virtual void apply(ImageRenderable& target, float fraction) = 0;
    // Shows the change's end.
    virtual void apply_end(ImageRenderable& target) = 0;

private:
    void end();

    boost::weak_ptr<ImageRenderable> target_;
    float duration_;
    float time_left_;
    Callback on_finish_;
};

// Fades an ImageRenderable's alpha.
class AlphaImageRenderableController : public ImageRenderableTween {
public:
    AlphaImageRenderableController(boost::weak_ptr<ImageRenderable> target, float from, float to,
                                   float duration);

private:
    void apply(ImageRenderable& target, float fraction) override;
    void apply_end(ImageRenderable& target) override;

    float from_, to_;
};

// Moves the four corners of an ImageRenderable's quad.
class CoordinatesImageRenderableController : public ImageRenderableTween {
public:
    CoordinatesImageRenderableController(boost::weak_ptr<ImageRenderable> target, const Quad& from,
                                         const Quad& to, float duration);

private:
    void apply(ImageRenderable& target, float fraction) override;
    void apply_end(ImageRenderable& target) override;

    Quad from_, to_;
};

} // namespace orvex::popcap_game
