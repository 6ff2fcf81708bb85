#include "orvex/popcap/a3d/AnimationRender.h"

#include <algorithm>

namespace orvex::popcap::a3d {

void AnimationRender::update(float seconds) { time_ += seconds; }

void AnimationRender::set_rotation(float angle, FloatPoint pivot) {
    rotation_ = angle;
    pivot_ = pivot;
}

float AnimationRender::play_time() const { return animation_ ? animation_->play_time() : 0.0f; }

bool AnimationRender::is_play_over() const { return !animation_ || animation_->play_time() < time_; }

void AnimationRender::get_transformation(Transform2& out) const {
    Transform2 m = Transform2::scaling(mirrored_ ? -scale_ : scale_, scale_);
    if (rotation_ != 0)
        m = m * Transform2::translation(-pivot_.x, -pivot_.y) * Transform2::rotation(rotation_) *
            Transform2::translation(pivot_.x, pivot_.y);
    out = m * Transform2::translation(position_.x, position_.y);
}

int AnimationRender::render(Sexy::Graphics& g) const {
    if (!animation_)
        return 0;
    Transform2 m;
    get_transformation(m);
    return animation_->render(g, m, time_, colour_, draw_mode_, blend_filter_);
}

Box AnimationRender::out_box() const {
    if (!animation_)
        return {};
    const Box box = animation_->dimensions(time_);
    Transform2 m;
    get_transformation(m);
    const float xs[2] = {box.left, box.right};
    const float ys[2] = {box.top, box.bottom};
    Box out{0, 0, 0, 0};
    bool first = true;
    for (float x : xs)
        for (float y : ys) {
            float px = 0, py = 0;
            m.apply(x, y, px, py);
            if (first) {
                out = {px, py, px, py};
                first = false;
            } else {
                out.left = std::min(out.left, px);
                out.top = std::min(out.top, py);
                out.right = std::max(out.right, px);
                out.bottom = std::max(out.bottom, py);
            }
        }
    return out;
}

} // namespace orvex::popcap::a3d
