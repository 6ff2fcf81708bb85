/*
 * Draws a black rectangle the size of the picture and then the picture over it. The picture's own
 * timing runs from the first update, while the black stays opaque until loading ends and only then
 * counts down. Both must be over before the renderable is finished.
 */
#include "orvex/brisvale/ShowSceneRenderable.h"

#include "orvex/brisvale/BrisvaleGame.h"

#include <sexy/Graphics.h>

#include <algorithm>
#include <cmath>

namespace orvex::brisvale {

// The stored duration is a divisor in black_alpha(), so zero or less becomes 1 while the time left
// becomes 0, giving alpha 0 once loading is over.
ShowSceneRenderable::ShowSceneRenderable(std::shared_ptr<Sexy::Image> image, const BrisvaleGame* game,
                                         float fade_seconds, float black_seconds)
    : game_(game), picture_(std::move(image), 0, 1.0f, 0.0f, fade_seconds, true),
      black_time_(black_seconds > 0.0f ? black_seconds : 1.0f), black_left_(black_seconds > 0.0f ? black_seconds : 0.0f) {}

bool ShowSceneRenderable::loading() const { return game_ && game_->is_loading(); }

void ShowSceneRenderable::on_update(float seconds) {
    if (is_finished()) return;
    if (!loading() && black_left_ > 0.0f) black_left_ = std::max(0.0f, black_left_ - seconds);
    picture_.update(seconds);
}

// With 0.5 of 2 seconds left, 0.25 * 255 = 63.75 rounds to 64.
int ShowSceneRenderable::black_alpha() const {
    if (loading()) return 255;
    return static_cast<int>(std::lround(black_left_ / black_time_ * 255.0f));
}

void ShowSceneRenderable::on_draw(Sexy::Graphics& g) {
    if (const std::shared_ptr<Sexy::Image>& image = picture_.image()) {
        const Sexy::Color kept = g.GetColor();
        const popcap_game::FloatPoint at = picture_.position();
        g.SetColor(Sexy::Color(0, 0, 0, black_alpha()));
        g.FillRect(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)), image->GetWidth(),
                   image->GetHeight());
        g.SetColor(kept);
    }
    picture_.draw(g);
}

bool ShowSceneRenderable::is_finished() const { return picture_.is_removed() && black_left_ <= 0.0f; }

} // namespace orvex::brisvale
