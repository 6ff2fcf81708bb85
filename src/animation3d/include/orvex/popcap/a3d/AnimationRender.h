// One playing instance of a shared a3d animation: its clock, its place on
// the screen (position, uniform scale, mirroring, rotation about a pivot)
// and its colour.
#pragma once

#include "orvex/popcap/a3d/Animation.h"

#include <m/geometry.h>

namespace orvex::popcap::a3d {

using FloatPoint = math::Point2<float>;

class AnimationRender {
public:
    void set_animation(AnimationPtr animation) { animation_ = std::move(animation); }
    const AnimationPtr& animation() const { return animation_; }
    bool has_animation() const { return animation_ != nullptr; }

    float time() const { return time_; }
    // Advances the clock; it keeps growing past the play time.
    void update(float seconds);
    void set_time(float time) { time_ = time; }

    void set_position(FloatPoint position) { position_ = position; }
    FloatPoint position() const { return position_; }
    void set_scale(float scale) { scale_ = scale; }
    float scale() const { return scale_; }
    void set_color(const Sexy::Color& colour) { colour_ = colour; }
    const Sexy::Color& color() const { return colour_; }
    // Radians about the pivot, which lies in the instance's scaled space.
    void set_rotation(float angle, FloatPoint pivot);
    float rotation() const { return rotation_; }
    FloatPoint pivot() const { return pivot_; }
    void set_mirrored(bool mirrored) { mirrored_ = mirrored; }
    bool is_mirrored() const { return mirrored_; }
    // Passed to Animation::render: -1 keeps the materials' own modes.
    void set_draw_mode(int mode) { draw_mode_ = mode; }
    void set_blend_filter(int mode) { blend_filter_ = mode; }

    // The animation's play time; 0 without one.
    float play_time() const;
    // True without an animation or once the clock is past the play time.
    bool is_play_over() const;

    // Scale (x negated when mirrored), then the rotation about the pivot,
    // then the position.
    void get_transformation(Transform2& out) const;
    // Draws the animation at the instance's time; the triangles drawn, 0
    // without an animation.
    int render(Sexy::Graphics& g) const;
    // The screen box of the animation's dimensions at the current time; the
    // zero box without an animation.
    Box out_box() const;

private:
    float time_ = 0;
    FloatPoint position_{};
    float scale_ = 1;
    Sexy::Color colour_{255, 255, 255, 255};
    bool mirrored_ = false;
    AnimationPtr animation_;
    int draw_mode_ = -1;
    int blend_filter_ = -1;
    float rotation_ = 0;
    FloatPoint pivot_{};
};

} // namespace orvex::popcap::a3d
