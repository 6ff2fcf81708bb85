#include "orvex/brisvale/ShowSceneRenderable.h"

#include "orvex/brisvale/BrisvaleGame.h"

#include <chrono>
#include <thread>

namespace orvex::brisvale {

ShowSceneRenderable::ShowSceneRenderable(std::shared_ptr<Sexy::Image> image, const BrisvaleGame* game,
                                         float start_value, float fade_time)
    : picture_(std::move(image)), game_(game), start_value_(start_value), fade_time_(fade_time),
      fade_left_(fade_time) {
    picture_.set_alpha(start_value_);
}

void ShowSceneRenderable::on_update(float seconds) {
    if (game_ && game_->is_loading()) {
        picture_.set_alpha(start_value_);
        return;
    }
    fade_left_ -= seconds;
    if (fade_left_ <= 0.0f || fade_time_ <= 0.0f) {
        fade_left_ = 0.0f;
        picture_.set_alpha(0.0f);
        if (!is_removed()) remove();
        return;
    }
    picture_.set_alpha(start_value_ * fade_left_ / fade_time_);
}

void ShowSceneRenderable::on_draw(Sexy::Graphics& g) {
    picture_.draw(g);
    if (game_ && game_->is_loading()) std::this_thread::sleep_for(std::chrono::milliseconds(15));
}

bool ShowSceneRenderable::is_finished() const { return is_removed() && fade_left_ <= 0.0f; }

} // namespace orvex::brisvale
