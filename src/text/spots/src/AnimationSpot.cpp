/*
 * Plays a sprite animation: a clock in milliseconds picks a frame from a table, and that frame's
 * box is cut from the picture when drawing. set_image() gets the table from the skin,
 * set_play_time() spreads the length over its frames, and play() starts the clock that on_update()
 * then moves. The choice of frame goes through select_frame(), which keeps frame and rect in step
 * for on_draw(). Set the picture before the play time, since the frame length depends on the frame
 * count.
 */
#include "orvex/popcap/AnimationSpot.h"

#include "orvex/popcap/Skin.h"
#include "orvex/popcap/utils.h"

#include <m/clock.h>
#include <m/exception.h>
#include <sexy/Graphics.h>
#include <sexy/Image.h>
#include <sexy/SexyMatrix.h>

#include <algorithm>
#include <cmath>

namespace orvex::popcap {

namespace {

// Rounded to whole milliseconds; NaN is 0, and a time is held within a
// billion either way, so a sum of two stays an int.
int milliseconds(float seconds) {
    if (std::isnan(seconds)) return 0;
    return static_cast<int>(std::clamp(seconds * 1000.0f + 0.5f, -1e9f, 1e9f));
}

} // namespace

// State behind the spot. playing and stopped are both false at first, and paused is kept beside
// them, so a paused animation still has playing set.
struct AnimationSpot::Impl {
    std::shared_ptr<Sexy::Image> image;
    AnimationDataPtr table;
    int time = 0;
    int play_time = 0;
    int frame_duration = 100;
    math::Rect2 rect; // x, y, width, height kept as left, top, right, bottom = x + w, y + h
    // -1 means that no frame is chosen yet; it equals no index, so the next select_frame() fills
    // rect if there are frames.
    int frame = -1;
    bool playing = false, stopped = false, paused = false, loop = false, mirrored = false, additive = false;
    bool hide_when_stopped = true;
    int direction = 0;
    Sexy::Color color{255, 255, 255, 255};
    float rotation = 0;
    float scale = 1;
    float sub_x = 0, sub_y = 0;
    math::Matrix4 transform = math::Matrix4::identity();
    bool identity = true;
    AnimationSpot* owner;

    explicit Impl(AnimationSpot* spot) : owner(spot) {}

    int frame_count() const { return table ? table->frame_count() : 0; }

    // True when the frame changed.
    bool select_frame() {
        const int count = frame_count();
        if (!table || count <= 0) return false;
        int index = frame_duration > 0 ? time / frame_duration : 0;
        // Rounding can point past the end: 1000 ms over 3 frames gives 333 ms each, and 1000 / 333
        // is 3, which is held to frame 2.
        index = std::clamp(index, 0, count - 1);
        if (index == frame) return false;
        frame = index;
        const math::Rect2& source = table->frame(index).source;
        rect = source;
        return true;
    }

    // Translate to the frame box's centre, scale (mirrored: negative x),
    // turn about -z, then translate to the spot's place.
    math::Matrix4 frame_transform() const {
        // Scale and turn go round the centre of the whole frame box, not of the cut-out picture,
        // so frames with different offsets keep their places relative to each other.
        const math::Dimensions2<int> box = table ? table->frame_size() : math::Dimensions2<int>{};
        const math::Point2<int> offset = table && frame >= 0 ? table->frame(frame).offset : math::Point2<int>{};
        const float half_w = static_cast<float>(box.width) / 2, half_h = static_cast<float>(box.height) / 2;
        math::Matrix4 m = math::Matrix4::identity();
        math::translate(m, {static_cast<float>(offset.x) - half_w, static_cast<float>(offset.y) - half_h, 0});
        math::scale(m, math::Vector3{mirrored ? -scale : scale, scale, scale});
        math::rotate(m, math::rotation_matrix(math::Vector3{0, 0, -1}, rotation));
        const math::Point2<int> at = owner->position();
        math::translate(m, {static_cast<float>(at.x) + sub_x + half_w, static_cast<float>(at.y) + sub_y + half_h, 0});
        return m;
    }

    // Three ways, from the most general to the simplest: an extra matrix needs the 3D transform, a
    // turn, scale or fraction of a pixel needs a 2D one, and the rest is a plain copy at whole
    // pixels.
    void draw(Sexy::Graphics* g) {
        const Sexy::Rect source(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        if (!identity) {
            const math::Matrix4 m = frame_transform() * transform;
            DrawImageTransform3F(g, image.get(), source, m.m);
        } else if (rotation != 0 || scale != 1 || sub_x != 0 || sub_y != 0) {
            // The 2D call places the picture by its centre, so that point is sent through the
            // frame transform. For a 40 by 20 source at offset 5, 5 in a 50 by 30 box and a spot
            // at 100, 100, the centre 20, 10 lands on 125, 115; at any scale, as it is the box's
            // centre too.
            const math::Vector3 centre = math::transform_point(
                {static_cast<float>(source.mWidth) / 2, static_cast<float>(source.mHeight) / 2, 0}, frame_transform());
            Sexy::SexyTransform2D t(true);
            t.Scale(mirrored ? -scale : scale, scale);
            t.RotateRad(rotation);
            t.Translate(centre.x, centre.y);
            g->DrawImageTransformF(image.get(), t, source, 0, 0);
        } else {
            const math::Dimensions2<int> box = table ? table->frame_size() : math::Dimensions2<int>{};
            const math::Point2<int> offset = table && frame >= 0 ? table->frame(frame).offset : math::Point2<int>{};
            const math::Point2<int> at = owner->position();
            // Mirroring swaps the margins: in a box 50 wide, a source 40 wide at offset 2 has 8
            // pixels free on its right, so it is drawn at 8.
            const int x = at.x + (mirrored ? box.width - offset.x - source.mWidth : offset.x);
            g->DrawImageMirror(image.get(), x, at.y + offset.y, source, mirrored);
        }
    }
};

AnimationSpot::AnimationSpot() : impl_(std::make_unique<Impl>(this)) {}
// Defined here because the unique_ptr needs the complete Impl to delete it.
AnimationSpot::~AnimationSpot() = default;

void AnimationSpot::on_draw(Sexy::Graphics* g) {
    ORVEX_PROFILE("AnimationSpot::on_draw()");
    Impl& a = *impl_;
    // A paused animation still counts as playing and stays visible. One that was never started is
    // not drawn, nor is a stopped one unless hide_when_stopped is off.
    if (!g || !a.image || !(a.playing || (a.stopped && !a.hide_when_stopped))) return;
    // Later drawing uses the same graphics object, so its mode, colour and colorize flag are saved
    // here and put back at the end.
    const int mode = g->GetDrawMode();
    const Sexy::Color color = g->GetColor();
    const bool colorize = g->GetColorizeImages();
    if (a.additive) g->SetDrawMode(Sexy::DRAWMODE_ADDITIVE);
    if (a.color != Sexy::Color(255, 255, 255, 255)) {
        g->SetColor(a.color);
        g->SetColorizeImages(true);
    }
    a.draw(g);
    g->SetDrawMode(mode);
    g->SetColor(color);
    g->SetColorizeImages(colorize);
}

// Returns true when the frame changed or the animation ended. The time also moves when the result
// is false.
bool AnimationSpot::on_update(float seconds) {
    Impl& a = *impl_;
    if (!a.image || !a.playing || a.paused) return false;
    const int ms = milliseconds(seconds);
    if (a.direction == 0) {
        a.time += ms;
        // The end itself still belongs to the animation: with a play_time of 1000, a time of 1000
        // is kept and 1001 ends it. A loop restarts at 0 and drops the excess.
        if (a.time > a.play_time) {
            if (!a.loop) {
                stop();
                return true;
            }
            a.time = 0;
        }
    } else if (a.direction == 1) {
        a.time -= ms;
        // Running backwards, 0 is still shown. From 10, a step of 30 gives -20, and a loop then
        // goes on from play_time.
        if (a.time < 0) {
            if (!a.loop) {
                a.time = 0;
                stop();
                return true;
            }
            a.time = a.play_time;
        }
    } else {
        // set_direction() takes any value, so one other than 0 or 1 shows up as an exception at
        // the first update that gets this far.
        ORVEX_THROW(Exception, "NOT IMPLEMENTED");
    }
    return a.select_frame();
}

void AnimationSpot::on_position_changed() { impl_->sub_x = impl_->sub_y = 0; }

// The copy gets looks and timing but not the progress: it is neither playing nor stopped and its
// time is 0, so play() has to be called on it.
std::shared_ptr<AnimationSpot> AnimationSpot::clone() const {
    const Impl& a = *impl_;
    auto copy = std::make_shared<AnimationSpot>();
    Impl& c = *copy->impl_;
    if (a.image) {
        // set_image() also sets the size from the frame table, so the dimensions are copied after
        // it.
        copy->set_image(a.image);
        c.play_time = a.play_time;
        c.frame_duration = a.frame_duration;
    }
    c.loop = a.loop;
    if (a.additive) c.additive = true;
    c.color.mAlpha = a.color.mAlpha;
    c.hide_when_stopped = a.hide_when_stopped;
    c.direction = a.direction;
    copy->set_dimensions(dimensions());
    // The position goes before the fractions, because on_position_changed() clears them.
    copy->set_position(position());
    c.sub_x = a.sub_x;
    c.sub_y = a.sub_y;
    c.rotation = a.rotation;
    c.scale = a.scale;
    c.transform = a.transform;
    c.identity = a.identity;
    return copy;
}

void AnimationSpot::read_skin(const std::string& path) {
    Skin* look = skin();
    if (!look) return;
    set_position(look->position(path));
    // The picture comes first: set_play_time() divides by the frame count of the table that
    // set_image() finds.
    set_image(look->image(path));
    set_play_time(look->float_variator(path, "play_time"));
    set_loop(look->boolean(path, "loop", false));
    // The skin can switch additive on but not off; an earlier set_additive(true) survives a
    // missing or false entry.
    if (look->boolean(path, "additive", false)) set_additive(true);
}

// A null image or a missing skin gives no table, hence no frames, and the size is left alone. Time
// and frame length are kept, so call set_play_time() again when the new picture has another frame
// count.
void AnimationSpot::set_image(std::shared_ptr<Sexy::Image> image) {
    Impl& a = *impl_;
    a.image = std::move(image);
    Skin* look = skin();
    a.table = a.image && look ? look->animation_data(a.image.get()) : nullptr;
    a.frame = -1;
    a.rect = {};
    if (a.table) set_dimensions(a.table->frame_size());
    // A running animation goes on at its current time, so rect is filled at once; otherwise a
    // later select_frame() does it.
    if (a.playing && !a.paused) a.select_frame();
}

const std::shared_ptr<Sexy::Image>& AnimationSpot::image() const { return impl_->image; }
const AnimationDataPtr& AnimationSpot::frame_table() const { return impl_->table; }

// One second over 8 frames gives 125 ms each; 2 ms over 10 frames rounds to 0 and takes the
// fallback.
void AnimationSpot::set_play_time(float seconds) {
    Impl& a = *impl_;
    a.play_time = milliseconds(seconds);
    const int count = a.frame_count();
    // Without frames (or for a rounded 0) a frame lasts 100 ms.
    a.frame_duration = count > 0 ? static_cast<int>(static_cast<float>(a.play_time) / count + 0.5f) : 0;
    if (a.frame_duration == 0) a.frame_duration = 100;
}

float AnimationSpot::play_time() const { return static_cast<float>(impl_->play_time) / 1000.0f; }
int AnimationSpot::frame_duration() const { return impl_->frame_duration; }

// Starts from the beginning even when already running or paused. Without an image the flags stay
// as they are.
void AnimationSpot::play() {
    Impl& a = *impl_;
    if (!a.image) return;
    a.time = 0;
    a.select_frame();
    update(0);
    a.playing = true;
    a.stopped = false;
    a.paused = false;
}

// Rewinds, so a spot with hide_when_stopped off goes on showing its first frame. paused is left
// alone; play() clears it.
void AnimationSpot::stop() {
    Impl& a = *impl_;
    a.playing = false;
    a.stopped = true;
    a.time = 0;
    a.select_frame();
    update(0);
}

// Just a flag: time and frame stay, and on_update() does nothing until resume().
void AnimationSpot::pause() { impl_->paused = true; }
void AnimationSpot::resume() { impl_->paused = false; }
bool AnimationSpot::is_playing() const { return impl_->playing && !impl_->paused; }
bool AnimationSpot::is_stopped() const { return impl_->stopped; }
bool AnimationSpot::is_paused() const { return impl_->paused; }

// The time is not held to play_time, though the frame index is held to the table. Running
// forwards, a time beyond the end stops or wraps at the next update.
void AnimationSpot::set_time(float seconds) {
    impl_->time = milliseconds(seconds);
    impl_->select_frame();
    update(0);
}

float AnimationSpot::time() const { return static_cast<float>(impl_->time) / 1000.0f; }
int AnimationSpot::current_frame() const { return impl_->frame; }
const math::Rect2& AnimationSpot::current_rect() const { return impl_->rect; }
int AnimationSpot::frame_count() const { return impl_->frame_count(); }
math::Dimensions2<int> AnimationSpot::frame_size() const {
    return impl_->table ? impl_->table->frame_size() : math::Dimensions2<int>{};
}

void AnimationSpot::set_loop(bool loop) { impl_->loop = loop; }
bool AnimationSpot::loop() const { return impl_->loop; }
void AnimationSpot::set_mirrored(bool mirrored) { impl_->mirrored = mirrored; }
bool AnimationSpot::mirrored() const { return impl_->mirrored; }
void AnimationSpot::set_additive(bool additive) { impl_->additive = additive; }
bool AnimationSpot::additive() const { return impl_->additive; }
void AnimationSpot::set_hide_when_stopped(bool hide) { impl_->hide_when_stopped = hide; }
bool AnimationSpot::hide_when_stopped() const { return impl_->hide_when_stopped; }
void AnimationSpot::set_direction(int direction) { impl_->direction = direction; }
int AnimationSpot::direction() const { return impl_->direction; }
void AnimationSpot::set_color(const Sexy::Color& color) { impl_->color = color; }
const Sexy::Color& AnimationSpot::color() const { return impl_->color; }

void AnimationSpot::set_alpha(float alpha) {
    // 0.5 becomes 128, as 127.5 + 0.5 is cut to a whole number, and alpha() gives back 128 / 255,
    // about 0.502.
    impl_->color.mAlpha = std::clamp(static_cast<int>(alpha * 255.0f + 0.5f), 0, 255);
}

float AnimationSpot::alpha() const {
    return impl_->color.mAlpha == 255 ? 1.0f : static_cast<float>(impl_->color.mAlpha) / 255.0f;
}

void AnimationSpot::set_rotation(float rotation) { impl_->rotation = rotation; }
float AnimationSpot::rotation() const { return impl_->rotation; }
void AnimationSpot::set_scale(float scale) { impl_->scale = scale; }
float AnimationSpot::scale() const { return impl_->scale; }

void AnimationSpot::set_transform(const math::Matrix4& transform) {
    impl_->transform = transform;
    // An exact comparison: a matrix that is merely close to the identity takes the 3D path in
    // draw().
    impl_->identity = transform == math::Matrix4::identity();
}

const math::Matrix4& AnimationSpot::transform() const { return impl_->transform; }
bool AnimationSpot::transform_is_identity() const { return impl_->identity; }

// The cast cuts towards zero, so -1.25 becomes -1 with a fraction of -0.25, and position_f() adds
// them up again. The fractions are stored last, since a position change clears them.
void AnimationSpot::set_position_f(math::Point2<float> position) {
    const math::Point2<int> whole{static_cast<int>(position.x), static_cast<int>(position.y)};
    set_position(whole);
    impl_->sub_x = position.x - static_cast<float>(whole.x);
    impl_->sub_y = position.y - static_cast<float>(whole.y);
}

math::Point2<float> AnimationSpot::position_f() const {
    const math::Point2<int> at = position();
    return {static_cast<float>(at.x) + impl_->sub_x, static_cast<float>(at.y) + impl_->sub_y};
}

} // namespace orvex::popcap
