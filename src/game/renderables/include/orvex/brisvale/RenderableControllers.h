// Controllers that act on renderable scene objects.
#pragma once

#include <orvex/popcap_game/Controllers.h>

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
    // Clamps both alphas and shows the start; with equal alphas or no time
    // it finishes at once.
    void start() override;

    void set_finish_callback(std::function<void()> callback) { finish_ = std::move(callback); }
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

} // namespace orvex::brisvale
