#include "orvex/brisvale/SceneObjectRenderables.h"

#include <algorithm>

namespace orvex::brisvale {

SceneObjectRenderable::SceneObjectRenderable(popcap_game::ImagePtr image, popcap_game::ImagePtr shadow,
                                             std::int32_t depth)
    : picture_(std::move(image)), shadow_(std::move(shadow)) {
    set_depth(depth);
}

void SceneObjectRenderable::on_draw(Sexy::Graphics& g) {
    if (shadow_.image()) shadow_.on_draw(g);
    picture_.on_draw(g);
}

void SceneObjectRenderable::set_position(math::Point2<int> position) {
    picture_.set_position(position);
    shadow_.set_position(math::Point2<int>{position.x + shadow_offset_.x, position.y + shadow_offset_.y});
}

void SceneObjectRenderable::set_alpha(float alpha) {
    picture_.set_alpha(alpha);
    shadow_.set_alpha(alpha);
}

void SceneObjectRenderable::set_rotation(float angle, popcap_game::FloatPoint centre) {
    picture_.set_rotation(angle, centre.x, centre.y);
    shadow_.set_rotation(angle, centre.x, centre.y);
}

void SceneObjectRenderable::set_shadow_offset(math::Point2<int> offset) {
    shadow_offset_ = offset;
    set_position(position());
}

AlphaFaderImageRenderable::AlphaFaderImageRenderable(popcap_game::ImagePtr image, std::int32_t depth,
                                                     float start_alpha, float end_alpha, float fade_time,
                                                     bool remove_at_end)
    : ImageRenderable(std::move(image), depth), start_(start_alpha), end_(end_alpha), time_(fade_time),
      remove_at_end_(remove_at_end) {
    set_alpha(time_ > 0.0f ? start_ : end_);
}

void AlphaFaderImageRenderable::on_update(float seconds) {
    elapsed_ += seconds;
    const float t = time_ > 0.0f ? std::min(1.0f, elapsed_ / time_) : 1.0f;
    set_alpha(start_ + (end_ - start_) * t);
    if (t >= 1.0f && remove_at_end_) remove();
}

} // namespace orvex::brisvale
