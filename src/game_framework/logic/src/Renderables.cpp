/*
 * Keeps drawable items in numbered layers, animates them and draws them in depth order, with
 * helpers for image drawing, pixel alpha and angles. RenderLayers::update moves queued additions
 * into their layers, sorts after a change, and then updates the items; draw walks the layers from
 * index 0 up. Taking an item out has two steps: remove() marks it, which hides it from draw at
 * once, and a later update of its layer erases it. Layers share ownership of the items, while the
 * raw owner_ pointer lets an item's depth change request a sort.
 */
#include "orvex/popcap_game/Renderables.h"

#include <sexy/MemoryImage.h>

#include <algorithm>
#include <cmath>

namespace orvex::popcap_game {

// ---- BaseRenderable ------------------------------------------------------------

void BaseRenderable::remove() {
    if (removed_)
        return;
    // Set before the notice, so a nested remove() returns at once and on_removed runs a single
    // time.
    removed_ = true;
    on_removed();
}

void BaseRenderable::set_depth(std::int32_t depth) {
    if (depth == depth_)
        return;
    depth_ = depth;
    if (owner_)
        owner_->changed_ = true;
}

void BaseRenderable::set_visible(bool visible) {
    if (visible == visible_)
        return;
    visible_ = visible;
    on_visibility_changed();
}

void BaseRenderable::hide() {
    if (!visible_)
        return;
    visible_ = false;
    on_visibility_changed();
}

// ---- Drawing helpers --------------------------------------------------------------

namespace {

// Draws with the given colour and mode, leaving the Graphics' own colour,
// colourise flag and mode as they were.
class ColourScope {
public:
    ColourScope(Sexy::Graphics& g, const Sexy::Color& colour, int draw_mode)
        : g_(g), colour_(g.mColor), colourise_(g.mColorizeImages), mode_(g.mDrawMode) {
        g.mColor = colour;
        g.mColorizeImages = true;
        g.mDrawMode = draw_mode;
    }
    ~ColourScope() {
        g_.mColor = colour_;
        g_.mColorizeImages = colourise_;
        g_.mDrawMode = mode_;
    }

private:
    Sexy::Graphics& g_;
    Sexy::Color colour_;
    bool colourise_;
    int mode_;
};

} // namespace

void rotate_vector(FloatPoint& v, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float x = v.x * c - v.y * s;
    const float y = v.x * s + v.y * c;
    v = {x, y};
}

// Treats both as endless lines: from (0, 0) along (2, 2) and from (2, 0) along (-2, 2), det is 8
// and t is 0.5, giving (1, 1). A det near zero means parallel lines or a zero direction, and out
// stays untouched.
bool intersect_lines(const Line& a, const Line& b, FloatPoint& out) {
    const float det = b.dy * a.dx - a.dy * b.dx;
    if (std::fabs(det) < 0.000001f) return false;
    const float t = (a.dx * (a.y - b.y) - a.dy * (a.x - b.x)) / det;
    out = {b.x + t * b.dx, b.y + t * b.dy};
    return true;
}

void draw_image_at(Sexy::Image* image, Sexy::Graphics& g, float x, float y, const Sexy::Color& colour,
                   int draw_mode) {
    if (!image)
        return;
    ColourScope scope(g, colour, draw_mode);
    g.DrawImageF(image, x, y);
}

void draw_image_scaled(Sexy::Image* image, Sexy::Graphics& g, float x, float y, float scale_x, float scale_y,
                       const Sexy::Color& colour, int draw_mode) {
    if (!image)
        return;
    ColourScope scope(g, colour, draw_mode);
    // x and y name the top left corner: an image 100 wide at x 10 with scale 0.5 gets its centre
    // at 35, so its left edge stays at 10.
    Sexy::SexyMatrix3 m;
    m.m[0][0] = scale_x;
    m.m[1][1] = scale_y;
    // The matrix draw puts the image's centre on (x, y).
    g.DrawImageMatrix(image, m, x + scale_x * float(image->mWidth) / 2, y + scale_y * float(image->mHeight) / 2);
}

void draw_image_quad(Sexy::Image* image, Sexy::Graphics& g, const Quad& q, const Sexy::Color& colour,
                     int draw_mode) {
    if (!image)
        return;
    auto vertex = [](const FloatPoint& p, float u, float v) {
        Sexy::TriVertex t;
        t.x = p.x;
        t.y = p.y;
        t.u = u;
        t.v = v;
        return t;
    };
    // Corners run round the picture from its top left through top right, bottom right and bottom
    // left; another order would twist or turn it. The two triangles share the diagonal from q[0]
    // to q[2].
    const Sexy::TriVertex tris[2][3] = {
        {vertex(q[0], 0, 0), vertex(q[1], 1, 0), vertex(q[2], 1, 1)},
        {vertex(q[0], 0, 0), vertex(q[2], 1, 1), vertex(q[3], 0, 1)},
    };
    g.DrawTrianglesTex(image, tris, 2, colour, draw_mode, 0, 0, true);
}

void draw_image_rotated(Sexy::Image* image, Sexy::Graphics& g, float x, float y, float angle, float centre_x,
                        float centre_y, const Sexy::Color& colour, int draw_mode) {
    if (!image)
        return;
    ColourScope scope(g, colour, draw_mode);
    // The framework turns counter-clockwise on screen for a positive angle;
    // ours turns (dx, dy) to (dx cos a - dy sin a, dx sin a + dy cos a) with
    // y down, which is clockwise.
    g.DrawImageRotatedF(image, x, y, -double(angle), centre_x, centre_y);
}

// ---- ImageRenderable ---------------------------------------------------------------

ImageRenderable::ImageRenderable(ImagePtr image, std::int32_t depth) : image_(std::move(image)) {
    set_depth(depth);
}

math::Point2<int> ImageRenderable::rounded_position() const {
    return {static_cast<int>(std::lround(position_.x)), static_cast<int>(std::lround(position_.y))};
}

void ImageRenderable::set_alpha(float alpha) {
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    // The added half rounds to nearest: 0.5 gives 128. An alpha of 0.001 gives 0, and on_draw then
    // draws nothing.
    colour_.mAlpha = static_cast<int>(alpha * 255.0f + 0.5f);
}

void ImageRenderable::set_rotation(float angle) {
    rotation_ = angle;
    // Without a stored pivot, on_draw turns the image about its middle.
    centre_.reset();
}

void ImageRenderable::set_rotation(float angle, float centre_x, float centre_y) {
    rotation_ = angle;
    if (angle != 0 && (!centre_ || centre_->x != centre_x || centre_->y != centre_y))
        centre_ = FloatPoint{centre_x, centre_y};
}

void ImageRenderable::set_quad(const Quad& quad) {
    quad_ = quad;
    has_quad_ = true;
}

bool ImageRenderable::quad(Quad& out) const {
    if (!has_quad_)
        return false;
    out = quad_;
    return true;
}

// Fixes the current upright rectangle as four corners, leaving rotation_ out; once a quad is set,
// on_draw uses it in place of position, scale and rotation.
void ImageRenderable::make_quad() {
    if (has_quad_ || !image_)
        return;
    const float w = scale_ * float(image_->mWidth);
    const float h = scale_ * float(image_->mHeight);
    const float x = position_.x, y = position_.y;
    set_quad({FloatPoint{x, y}, FloatPoint{x + w, y}, FloatPoint{x + w, y + h}, FloatPoint{x, y + h}});
}

FloatPoint ImageRenderable::centre() const {
    if (has_quad_) {
        // The centre is where the diagonals cross: corners (0, 0), (4, 0), (4, 2), (0, 2) give (2,
        // 1). A collapsed quad with parallel diagonals falls through to the cases below.
        const FloatPoint a = quad_[0], b = quad_[1], c = quad_[2], d = quad_[3];
        FloatPoint crossing;
        if (intersect_lines({a.x, a.y, c.x - a.x, c.y - a.y}, {b.x, b.y, d.x - b.x, d.y - b.y}, crossing))
            return crossing;
    }
    if (!image_)
        return position_;
    return {position_.x + float(image_->mWidth) / 2, position_.y + float(image_->mHeight) / 2};
}

math::Dimensions2<int> ImageRenderable::image_dimensions() const {
    if (!image_)
        return {0, 0};
    return {image_->mWidth, image_->mHeight};
}

void ImageRenderable::on_draw(Sexy::Graphics& g) {
    Sexy::Image* image = image_.get();
    if (!image)
        return;
    const int saved_colour_op = g.mColorOp;
    const int saved_alpha_op = g.mAlphaOp;
    g.mColorOp = colour_op_;
    g.mAlphaOp = alpha_op_;
    if (colour_.mAlpha > 0) {
        const float w = float(image->mWidth), h = float(image->mHeight);
        // A quad outranks the other settings. The stored pivot counts at scale 1; a scaled image
        // turns about its middle instead.
        if (has_quad_) {
            draw_image_quad(image, g, quad_, colour_, draw_mode_);
        } else if (scale_ > 0) {
            if (scale_ != 1 && rotation_ == 0) {
                draw_image_scaled(image, g, position_.x, position_.y, scale_, scale_, colour_, draw_mode_);
            } else if (scale_ != 1) {
                const float sw = scale_ * w, sh = scale_ * h;
                const FloatPoint c{position_.x + sw / 2, position_.y + sh / 2};
                // Corners are laid around the origin so that the rotation is about the middle,
                // then shifted to c. For an image of 100 by 40 at scale 0.5 they lie 25 across and
                // 10 down or up from it, and c is the position plus (25, 10).
                Quad q{FloatPoint{-sw / 2, -sh / 2}, FloatPoint{sw / 2, -sh / 2}, FloatPoint{sw / 2, sh / 2},
                       FloatPoint{-sw / 2, sh / 2}};
                for (FloatPoint& p : q) {
                    rotate_vector(p, rotation_);
                    p = {p.x + c.x, p.y + c.y};
                }
                draw_image_quad(image, g, q, colour_, draw_mode_);
            } else if (rotation_ == 0) {
                draw_image_at(image, g, position_.x, position_.y, colour_, draw_mode_);
            } else if (centre_) {
                draw_image_rotated(image, g, position_.x, position_.y, rotation_, centre_->x, centre_->y, colour_,
                                   draw_mode_);
            } else {
                draw_image_rotated(image, g, position_.x, position_.y, rotation_, w / 2, h / 2, colour_,
                                   draw_mode_);
            }
        }
    }
    g.mColorOp = saved_colour_op;
    g.mAlphaOp = saved_alpha_op;
}

// ---- Animation3DRenderable ----------------------------------------------------------

void Animation3DRenderable::set_animation(popcap::a3d::AnimationPtr animation) {
    render_.set_animation(std::move(animation));
    render_.set_time(0);
}

void Animation3DRenderable::on_update(float seconds) {
    render_.update(seconds);
    if (remove_when_played_ && render_.play_time() <= render_.time())
        remove();
}

void BaseProgressRenderable::set_progress(float progress) { progress_ = std::clamp(progress, 0.0f, 1.0f); }

// ---- RenderLayers ------------------------------------------------------------------

RenderLayer& RenderLayers::layer_at(std::int32_t index) {
    // Negative indexes share layer 0, and a gap is filled with default layers. Growing a deque at
    // its end leaves references to existing elements valid, which the update and draw loops rely
    // on when a handler names a new layer.
    const std::size_t i = index < 0 ? 0 : static_cast<std::size_t>(index);
    if (i >= layers_.size())
        layers_.resize(i + 1);
    return layers_[i];
}

void RenderLayers::add(const BaseRenderablePtr& renderable, std::int32_t layer) {
    if (renderable)
        pending_.push_back(Pending{renderable, layer});
}

void RenderLayers::update(float seconds) {
    // Additions made by on_added wait for the next update.
    std::list<Pending> additions;
    additions.swap(pending_);
    for (Pending& p : additions) {
        p.renderable->owner_ = this;
        layer_at(p.layer).renderables.push_back(p.renderable);
        changed_ = true;
        p.renderable->on_added();
    }
    const bool changed = changed_;
    // Cleared before the items run, so a depth change made during their updates causes a sort next
    // time rather than being lost.
    changed_ = false;
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        RenderLayer& layer = layers_[i];
        // Items of equal depth keep their relative order, as the list sort is stable.
        if (changed)
            layer.renderables.sort(
                [](const BaseRenderablePtr& a, const BaseRenderablePtr& b) { return a->depth() < b->depth(); });
        // A paused layer is still sorted, but its removed items stay in the list, undrawn, until
        // it updates again.
        if (!layer.updating)
            continue;
        for (auto it = layer.renderables.begin(); it != layer.renderables.end();) {
            const BaseRenderablePtr r = *it; // kept alive through its update
            if (r->is_removed()) {
                r->owner_ = nullptr;
                it = layer.renderables.erase(it);
                continue;
            }
            if (r->depth() >= layer.min_depth)
                r->update(seconds);
            ++it;
        }
    }
}

void RenderLayers::draw(Sexy::Graphics& g) {
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        RenderLayer& layer = layers_[i];
        if (!layer.visible)
            continue;
        const Sexy::Rect saved = g.mClipRect;
        bool in_range = false;
        for (const BaseRenderablePtr& r : layer.renderables) {
            // Depth order makes the clipped items one run, so the clip is set on entering the
            // range and put back on leaving: with range 10 to 20 and depths 5, 12, 18, 30, it is
            // set at 12 and restored at 30.
            const bool inside =
                layer.clip && r->depth() >= layer.clip->lowest_depth && r->depth() <= layer.clip->highest_depth;
            if (inside && !in_range)
                g.ClipRect(layer.clip->x, layer.clip->y, layer.clip->width, layer.clip->height);
            else if (!inside && in_range)
                g.mClipRect = saved;
            in_range = inside;
            if (!r->is_removed() && r->depth() >= layer.min_depth)
                r->draw(g);
        }
        // The last item may still be in range; without this the next layer would inherit the clip.
        if (in_range)
            g.mClipRect = saved;
    }
}

void RenderLayers::set_min_depth(std::int32_t layer, std::int32_t depth) { layer_at(layer).min_depth = depth; }

void RenderLayers::set_clip_range(std::int32_t layer, const ClipRange& range) {
    layer_at(layer).clip = boost::shared_ptr<ClipRange>(new ClipRange(range));
}

void RenderLayers::set_layer_visible(std::int32_t layer, bool visible) { layer_at(layer).visible = visible; }
void RenderLayers::set_layer_updating(std::int32_t layer, bool updating) { layer_at(layer).updating = updating; }

void RenderLayers::clear() {
    pending_.clear();
    std::deque<RenderLayer> layers;
    // Swapped out before the callbacks, so an on_removed that adds items or names a layer works on
    // the new, empty state. Layer settings go too, and queued items are dropped without remove().
    layers.swap(layers_);
    for (RenderLayer& layer : layers)
        for (const BaseRenderablePtr& r : layer.renderables) {
            r->owner_ = nullptr;
            r->remove();
        }
    changed_ = false;
}

// ---- Pixels and angles --------------------------------------------------------------

namespace {

bool pixel_alpha(Sexy::Image* image, math::Point2<int> p, int& alpha) {
    if (!image)
        return false;
    // As unsigned, a coordinate of -1 becomes a huge number, so one comparison rejects both ends.
    if (static_cast<unsigned>(p.x) >= static_cast<unsigned>(image->mWidth) ||
        static_cast<unsigned>(p.y) >= static_cast<unsigned>(image->mHeight))
        return false;
    // A view reads the picture it is cut from; a purged picture is read from
    // its textures, or unpacked for this reading alone: it stays purged.
    alpha = image->do_get_pixel(p.x, p.y).mAlpha;
    return true;
}

} // namespace

bool is_image_pixel_opaque(Sexy::Image* image, math::Point2<int> p) {
    int alpha = 0;
    return pixel_alpha(image, p, alpha) && alpha > 0;
}

// Outside the image, or without one, the answer is true; a pixel of alpha 128 satisfies both this
// and is_image_pixel_opaque.
bool is_image_pixel_not_solid(Sexy::Image* image, math::Point2<int> p) {
    int alpha = 0;
    if (!pixel_alpha(image, p, alpha))
        return true;
    return alpha < 255;
}

// 0 points up and positive angles lean left: a point directly to the left gives pi/2, one to the
// right -pi/2.
float angle_from_up(math::Point2<int> c, math::Point2<int> p) {
    return std::atan2(-float(p.x - c.x), -float(p.y - c.y));
}

float heading_between(math::Point2<int> c, math::Point2<int> p) {
    return heading_between(FloatPoint{float(c.x), float(c.y)}, FloatPoint{float(p.x), float(p.y)});
}

// Also 0 for up, but positive to the right, which is the clockwise sense that draw_image_rotated
// uses: a point directly to the right gives pi/2.
float heading_between(FloatPoint c, FloatPoint p) { return std::atan2(p.x - c.x, -(p.y - c.y)); }

} // namespace orvex::popcap_game
