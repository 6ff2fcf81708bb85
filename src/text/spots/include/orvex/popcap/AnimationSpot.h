// A spot that plays a frame animation cut from one sprite sheet: the sheet's
// frame table (from the skin) gives each frame's rectangle and its offset in
// the frame box. It plays forwards (direction 0) or backwards (1), once or
// looped, over a play time, and draws the current frame mirrored, tinted,
// additively, rotated, scaled or through a free 4 x 4 transformation.
#pragma once

#include "orvex/popcap/AnimationData.h"
#include "orvex/popcap/BasicSpot.h"

#include <m/geometry.h>
#include <m/matrix.h>
#include <sexy/Color.h>

#include <memory>
#include <string>

namespace Sexy {
class Graphics;
class Image;
} // namespace Sexy

namespace orvex::popcap {

class AnimationSpot : public BasicSpot {
public:
    AnimationSpot();
    ~AnimationSpot() override;

    void on_draw(Sexy::Graphics* g) override;
    // Advances a playing spot; true when it must be drawn again. Throws
    // "NOT IMPLEMENTED" for a direction other than 0 and 1.
    bool on_update(float seconds) override;
    // Drops the sub-pixel offset.
    void on_position_changed() override;
    // A stopped, unmirrored copy with the same image, timing and look.
    virtual std::shared_ptr<AnimationSpot> clone() const;

    // Position from the node, its image, "play_time", "loop" and "additive".
    void read_skin(const std::string& path);

    // Takes the image's frame table and sizes the spot to one frame.
    void set_image(std::shared_ptr<Sexy::Image> image);
    const std::shared_ptr<Sexy::Image>& image() const;
    const AnimationDataPtr& frame_table() const;
    // Set the image first: the frame duration divides by its frame count.
    void set_play_time(float seconds);
    float play_time() const;
    // Milliseconds a frame is shown.
    int frame_duration() const;

    void play();
    void stop();
    void pause();
    void resume();
    // Playing and not paused.
    bool is_playing() const;
    bool is_stopped() const;
    bool is_paused() const;
    void set_time(float seconds);
    float time() const;
    int current_frame() const;
    // The current frame's rectangle in the sheet.
    const math::Rect2& current_rect() const;
    int frame_count() const;
    math::Dimensions2<int> frame_size() const;

    void set_loop(bool loop);
    bool loop() const;
    void set_mirrored(bool mirrored);
    bool mirrored() const;
    void set_additive(bool additive);
    bool additive() const;
    void set_hide_when_stopped(bool hide);
    bool hide_when_stopped() const;
    void set_direction(int direction);
    int direction() const;
    void set_color(const Sexy::Color& color);
    const Sexy::Color& color() const;
    // 0..1 into the colour's alpha.
    void set_alpha(float alpha);
    float alpha() const;
    void set_rotation(float rotation);
    float rotation() const;
    void set_scale(float scale);
    float scale() const;
    void set_transform(const math::Matrix4& transform);
    const math::Matrix4& transform() const;
    bool transform_is_identity() const;
    // Moves to the truncated point and keeps the fractions as sub-pixel offset.
    void set_position_f(math::Point2<float> position);
    math::Point2<float> position_f() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

using AnimationSpotPtr = std::shared_ptr<AnimationSpot>;

} // namespace orvex::popcap
