#include "orvex/brisvale/RenderableControllers.h"

#include "orvex/brisvale/RenderableSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <algorithm>

namespace orvex::brisvale {

void RenderableSceneObjectFadeController::start() {
    from_ = std::clamp(from_, 0.0f, 1.0f);
    to_ = std::clamp(to_, 0.0f, 1.0f);
    current_ = from_;
    apply();
    if (from_ == to_ || time_ <= 0.0f) end();
}

void RenderableSceneObjectFadeController::on_update(float seconds) {
    if (is_finished()) return;
    const float step = seconds / time_;
    current_ = to_ > from_ ? std::min(to_, current_ + step) : std::max(to_, current_ - step);
    apply();
    if (current_ == to_) end();
}

void RenderableSceneObjectFadeController::apply() {
    if (RenderableSceneObject* target = object())
        if (const SceneObjectRenderablePtr& picture = target->renderable()) picture->set_alpha(current_);
}

void RenderableSceneObjectFadeController::end() {
    current_ = to_;
    apply();
    finish();
    if (finish_) finish_();
}

} // namespace orvex::brisvale
