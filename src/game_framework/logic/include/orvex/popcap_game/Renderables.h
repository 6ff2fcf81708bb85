// Renderables: small objects with a depth, a visibility and a removed mark,
// updated with the elapsed time and drawn with a Sexy::Graphics, kept in the
// depth-sorted layers of a RenderLayers.
#pragma once

#include <m/geometry.h>
#include <orvex/popcap/a3d/AnimationRender.h>
#include <sexy/Color.h>
#include <sexy/Graphics.h>
#include <sexy/Image.h>

#include <boost/shared_ptr.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <list>
#include <memory>
#include <optional>
#include <vector>

namespace orvex::popcap_game {

class RenderLayers;

using FloatPoint = math::Point2<float>;
using ImagePtr = std::shared_ptr<Sexy::Image>;

class BaseRenderable {
public:
    BaseRenderable() = default;
    BaseRenderable(const BaseRenderable&) = delete;
    BaseRenderable& operator=(const BaseRenderable&) = delete;
    virtual ~BaseRenderable() = default;

    virtual void on_update(float /*seconds*/) {}
    virtual void on_added() {}
    virtual void on_removed() {}
    virtual void on_visibility_changed() {}
    virtual void on_draw(Sexy::Graphics& /*g*/) {}

    void update(float seconds) { on_update(seconds); }
    // Draws only while visible.
    void draw(Sexy::Graphics& g) {
        if (visible_)
            on_draw(g);
    }
    // Marks it removed (on_removed once); its layer drops it at its next update.
    void remove();
    void clear_removed() { removed_ = false; }
    // A changed depth makes the owner sort its layers at its next update.
    void set_depth(std::int32_t depth);
    void set_visible(bool visible);
    void hide();

    std::int32_t depth() const { return depth_; }
    bool is_visible() const { return visible_; }
    bool is_removed() const { return removed_; }
    RenderLayers* owner() const { return owner_; }

private:
    friend class RenderLayers;
    RenderLayers* owner_ = nullptr;
    std::int32_t depth_ = 0;
    bool visible_ = true;
    bool removed_ = false;
};

using BaseRenderablePtr = boost::shared_ptr<BaseRenderable>;

// Quad corners: top-left, top-right, bottom-right, bottom-left.
using Quad = std::array<FloatPoint, 4>;

// One image drawn with colour, alpha, scale, rotation or onto a quad.
class ImageRenderable : public BaseRenderable {
public:
    explicit ImageRenderable(ImagePtr image = {}, std::int32_t depth = 0);

    void on_draw(Sexy::Graphics& g) override;

    void set_image(ImagePtr image) { image_ = std::move(image); }
    const ImagePtr& image() const { return image_; }
    void set_position(math::Point2<int> p) { position_ = {float(p.x), float(p.y)}; }
    void set_position(FloatPoint p) { position_ = p; }
    FloatPoint position() const { return position_; }
    // Rounded half away from zero.
    math::Point2<int> rounded_position() const;
    // Below 0 is stored as 0.
    void set_scale(float scale) { scale_ = scale < 0 ? 0.0f : scale; }
    float scale() const { return scale_; }
    // Clamped to [0, 1]; stored as the colour's alpha, int(a * 255 + 0.5).
    void set_alpha(float alpha);
    float alpha() const { return float(colour_.mAlpha) / 255.0f; }
    void set_colour(const Sexy::Color& colour) { colour_ = colour; }
    const Sexy::Color& colour() const { return colour_; }
    void set_draw_mode(std::int32_t mode) { draw_mode_ = mode; }
    std::int32_t draw_mode() const { return draw_mode_; }
    // Direct3D texture-stage 0 operations set while the image is drawn.
    void set_colour_operation(std::int32_t op) { colour_op_ = op; }
    void set_alpha_operation(std::int32_t op) { alpha_op_ = op; }
    // Drops the rotation centre.
    void set_rotation(float angle);
    // The centre is an offset from the position; an angle of 0 keeps the old centre.
    void set_rotation(float angle, float centre_x, float centre_y);
    float rotation() const { return rotation_; }
    // (0, 0) without a centre.
    FloatPoint rotation_centre() const { return centre_ ? *centre_ : FloatPoint{}; }
    bool has_rotation_centre() const { return centre_.has_value(); }
    void set_quad(const Quad& quad);
    void clear_quad() { has_quad_ = false; }
    // False without a quad.
    bool quad(Quad& out) const;
    // Sets the quad to the scaled image rectangle, when none is set and there is an image.
    void make_quad();
    // The crossing of the quad's diagonals; else the position plus half the
    // unscaled image size.
    FloatPoint centre() const;
    math::Dimensions2<int> image_dimensions() const;

private:
    ImagePtr image_;
    std::int32_t draw_mode_ = 0;
    std::int32_t colour_op_ = Sexy::d3d9::TOP_MODULATE;
    std::int32_t alpha_op_ = Sexy::d3d9::TOP_MODULATE;
    FloatPoint position_{};
    Sexy::Color colour_{255, 255, 255, 255};
    float scale_ = 1;
    float rotation_ = 0;
    std::optional<FloatPoint> centre_;
    Quad quad_{};
    bool has_quad_ = false;
};

// Plays an a3d animation; optionally removes itself once it has played.
class Animation3DRenderable : public BaseRenderable {
public:
    // Advances the animation; with removal once played asked for, removes
    // itself when the play time is at most the animation's time.
    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics& g) override { render_.render(g); }

    // Starts the animation from time 0.
    void set_animation(popcap::a3d::AnimationPtr animation);
    void set_remove_when_played(bool remove = true) { remove_when_played_ = remove; }
    bool removes_when_played() const { return remove_when_played_; }
    void set_position(math::Point2<int> p) { render_.set_position({float(p.x), float(p.y)}); }

    popcap::a3d::AnimationRender& animation_render() { return render_; }
    const popcap::a3d::AnimationRender& animation_render() const { return render_; }

private:
    popcap::a3d::AnimationRender render_;
    bool remove_when_played_ = false;
};

// Base of progress indicators: a progress in [0, 1] that subclasses draw.
class BaseProgressRenderable : public BaseRenderable {
public:
    float progress() const { return progress_; }
    // Clamped to [0, 1].
    void set_progress(float progress);

private:
    float progress_ = 0;
};

struct ClipRange {
    int x = 0, y = 0, width = 0, height = 0;
    std::int32_t lowest_depth = 0;
    std::int32_t highest_depth = 0;
};

struct RenderLayer {
    std::list<BaseRenderablePtr> renderables; // ascending depth after each sort, stable
    bool visible = true;
    bool updating = true;
    std::int32_t min_depth = std::numeric_limits<std::int32_t>::min();
    boost::shared_ptr<ClipRange> clip;
};

// Ordered layers of renderables, layer 0 drawn first. Additions wait until
// the next update.
class RenderLayers {
public:
    RenderLayers() = default;
    RenderLayers(const RenderLayers&) = delete;
    RenderLayers& operator=(const RenderLayers&) = delete;
    ~RenderLayers() { clear(); }

    void add(const BaseRenderablePtr& renderable, std::int32_t layer);
    // Takes in additions, sorts after changes, drops removed renderables and
    // updates the others at or above their layer's minimum depth.
    void update(float seconds);
    void draw(Sexy::Graphics& g);
    // Grows the layers as needed.
    void set_min_depth(std::int32_t layer, std::int32_t depth);
    void set_clip_range(std::int32_t layer, const ClipRange& range);
    void set_layer_visible(std::int32_t layer, bool visible);
    void set_layer_updating(std::int32_t layer, bool updating);
    // Drops pending additions unnotified, removes every renderable, removes the layers.
    void clear();

    std::size_t layer_count() const { return layers_.size(); }
    const RenderLayer& layer(std::size_t index) const { return layers_.at(index); }
    std::size_t pending_count() const { return pending_.size(); }

private:
    friend class BaseRenderable;
    RenderLayer& layer_at(std::int32_t index);

    struct Pending {
        BaseRenderablePtr renderable;
        std::int32_t layer;
    };
    // A deque: a renderable's update may grow the layers (set_min_depth)
    // while they are walked, and growing keeps every layer in place.
    std::deque<RenderLayer> layers_;
    std::list<Pending> pending_;
    bool changed_ = false;
};

// Whether the pixel lies in the image and its alpha is above 0.
bool is_image_pixel_opaque(Sexy::Image* image, math::Point2<int> p);
// True outside the image; else whether the pixel's alpha is below 255.
bool is_image_pixel_not_solid(Sexy::Image* image, math::Point2<int> p);
// Radians in [-pi, pi] from the upward screen direction to the direction from
// c to p, counter-clockwise positive: right gives -pi/2, left pi/2.
float angle_from_up(math::Point2<int> c, math::Point2<int> p);
// Radians in (-pi, pi] clockwise from screen-up to the direction from c to
// p: atan2(dx, -dy); right gives pi/2, left -pi/2, down pi.
float heading_between(math::Point2<int> c, math::Point2<int> p);
float heading_between(FloatPoint c, FloatPoint p);

// Image drawing over a Graphics with a colour and a draw mode; nothing
// without an image.
void draw_image_at(Sexy::Image* image, Sexy::Graphics& g, float x, float y, const Sexy::Color& colour,
                   int draw_mode);
void draw_image_scaled(Sexy::Image* image, Sexy::Graphics& g, float x, float y, float scale_x, float scale_y,
                       const Sexy::Color& colour, int draw_mode);
// Two triangles over the quad's corners.
void draw_image_quad(Sexy::Image* image, Sexy::Graphics& g, const Quad& quad, const Sexy::Color& colour,
                     int draw_mode);
// Turned by angle about (centre_x, centre_y) of the image, its top-left at (x, y).
void draw_image_rotated(Sexy::Image* image, Sexy::Graphics& g, float x, float y, float angle, float centre_x,
                        float centre_y, const Sexy::Color& colour, int draw_mode);
// (x cos a - y sin a, x sin a + y cos a), in float.
void rotate_vector(FloatPoint& v, float angle);

// A line through (x, y) along (dx, dy).
struct Line {
    float x, y, dx, dy;
};
// The crossing of two lines into out; false, out untouched, when they are
// parallel (|det| < 0.000001).
bool intersect_lines(const Line& a, const Line& b, FloatPoint& out);

} // namespace orvex::popcap_game
