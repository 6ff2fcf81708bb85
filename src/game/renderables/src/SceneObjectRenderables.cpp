/*
 * Puts scene objects on screen: pictures with a shadow, 3D animations, particle effects, alpha
 * fades and pictures fetched once their resources are ready. Updates advance time or fetch, and
 * drawing uses the state left by them. The shadowed picture passes each change of position, alpha,
 * scale or rotation on to both of its parts, with the shadow shifted by an offset from the
 * properties. Particles follow another renderable through a weak pointer. Late pictures try again
 * on each update until they have an image or give up.
 */
#include "orvex/brisvale/SceneObjectRenderables.h"

#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/ValuePickers.h"
#include "orvex/brisvale/ValueSelecters.h"
#include <orvex/popcap/DesignMode.h>

#include <resources/GroupResourceManager.h>
#include <resources/ResourceManager.h>

#include <orvex/popcap/PopCapPropertyHolder.h>
#include <m/log.h>
#include <m/text.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/utils.h>
#include <orvex/properties/ValueUpdater.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/SysFont.h>

#include <algorithm>
#include <cmath>

namespace orvex::brisvale {

namespace {

LogChannel& pictures_channel() {
    static LogChannel channel("renderables", log_warning);
    return channel;
}

// lround takes halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
math::Point2<int> rounded(popcap_game::FloatPoint p) {
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

// A power of two is returned as it is: 256 -> 256, 300 -> 512, and 0 or less -> 1. The limit of
// 2^30 keeps the shift within int.
int power_of_two_above(int n) {
    int p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}

} // namespace

// ---- SceneObjectRenderable -----------------------------------------------------------

SceneObjectRenderable::SceneObjectRenderable(popcap_game::ImagePtr image, popcap_game::ImagePtr shadow,
                                             std::weak_ptr<properties::PropertyHolder> holder, std::int32_t depth)
    : picture_(std::move(image)), shadow_(std::move(shadow)) {
    set_depth(depth);
    // The offset matters only to a shadow, so without one the property is not watched at all. The
    // same holds if the holder has already gone.
    if (!shadow_.image()) return;
    const std::shared_ptr<properties::PropertyHolder> node = holder.lock();
    if (!node) return;
    // The holder may outlive the picture: the updater only acts while the
    // picture's token lives.
    std::weak_ptr<int> alive = alive_;
    node->vector_property("shadow_offset", {},
                          std::make_shared<properties::PropertyValueUpdater<math::Vector2<int>>>(
                              [this, alive](math::Vector2<int> offset) {
                                  if (alive.lock()) set_shadow_offset(offset);
                              }));
    // The designer clicks where the shadow goes, from the picture's position.
    if (popcap::debug_design_mode())
        register_value_selecter(node->properties_name(), "shadow_offset",
                                popcap::PositionOnWindowPropertyValueSelecter::create(
                                    [this, alive] { return alive.lock() ? position() : math::Point2<int>{}; }, "",
                                    false));
}

void SceneObjectRenderable::on_draw(Sexy::Graphics& g) {
    // The shadow goes first so that the picture covers it.
    if (shadow_.image()) shadow_.on_draw(g);
    picture_.on_draw(g);
}

void SceneObjectRenderable::set_position(math::Point2<int> position) {
    set_position_f({float(position.x), float(position.y)});
}

// The integer set_position() comes through here too, so the shadow's offset is applied in one
// place. A position of (100, 50) with offset (4, 6) puts the shadow at (104, 56).
void SceneObjectRenderable::set_position_f(popcap_game::FloatPoint position) {
    picture_.set_position(position);
    shadow_.set_position(popcap_game::FloatPoint{position.x + float(shadow_offset_.x), position.y + float(shadow_offset_.y)});
}

void SceneObjectRenderable::set_alpha(float alpha) {
    picture_.set_alpha(alpha);
    shadow_.set_alpha(alpha);
}

void SceneObjectRenderable::set_scale(float scale) {
    picture_.set_scale(scale);
    shadow_.set_scale(scale);
}

void SceneObjectRenderable::set_rotation(float angle, float centre_x, float centre_y) {
    picture_.set_rotation(angle, centre_x, centre_y);
    // Each part takes its rotation centre from its own corner, so the offset is subtracted to make
    // both turn about one screen point. With the picture at x 100, centre 50 and offset 4, the
    // shadow at 104 gets centre 46, and both turn about 150.
    shadow_.set_rotation(angle, centre_x - float(shadow_offset_.x), centre_y - float(shadow_offset_.y));
}

void SceneObjectRenderable::set_draw_mode(int mode) {
    picture_.set_draw_mode(mode);
    shadow_.set_draw_mode(mode);
}

math::Point2<int> SceneObjectRenderable::position() const { return rounded(position_f()); }

// Size of the picture alone, without scale or shadow, and 0 by 0 while there is no image.
math::Dimensions2<int> SceneObjectRenderable::dimensions() {
    const popcap_game::ImagePtr& image = picture_.image();
    if (!image) return {0, 0};
    return {image->GetWidth(), image->GetHeight()};
}

bool SceneObjectRenderable::inside(math::Point2<int> point) {
    Sexy::Image* image = picture_.image().get();
    if (!image) return false;
    const math::Point2<int> at = position();
    math::Point2<int> local{point.x - at.x, point.y - at.y};
    if (picture_.rotation() != 0.0f) {
        const popcap_game::FloatPoint c = picture_.rotation_centre();
        popcap_game::FloatPoint v{float(local.x) - c.x, float(local.y) - c.y};
        // Instead of turning the picture, the point is turned back by the same angle about the
        // rotation centre. It can then be looked up in the upright image, where transparent pixels
        // do not count as a hit. The shadow takes no part in the test.
        popcap_game::rotate_vector(v, -picture_.rotation());
        local = rounded({c.x + v.x, c.y + v.y});
    }
    return popcap_game::is_image_pixel_opaque(image, local);
}

void SceneObjectRenderable::set_shadow_offset(math::Vector2<int> offset) {
    shadow_offset_ = offset;
    // The shadow's position and rotation centre both depend on the offset, so both are worked out
    // again from the picture's present state. A rotation of 0 has no centre to correct.
    const math::Point2<int> at = rounded(picture_.position());
    shadow_.set_position(math::Point2<int>{at.x + offset.x, at.y + offset.y});
    if (picture_.rotation() != 0.0f) {
        const popcap_game::FloatPoint c = picture_.rotation_centre();
        shadow_.set_rotation(picture_.rotation(), c.x - float(offset.x), c.y - float(offset.y));
    }
}

// ---- Animation3dSceneObjectRenderable ------------------------------------------------

Animation3dSceneObjectRenderable::Animation3dSceneObjectRenderable(popcap::a3d::AnimationPtr animation,
                                                                   std::int32_t depth)
    : render_(std::make_shared<popcap::a3d::AnimationRender>()) {
    render_->set_animation(std::move(animation));
    set_depth(depth);
}

void Animation3dSceneObjectRenderable::on_update(float seconds) {
    // A pause freezes the animation at its present time, even while hidden. Without a pause, a
    // hidden animation is held at time 0, so it begins from the start when shown.
    if (paused_) return;
    if (is_visible())
        render_->update(seconds * speed_);
    else
        render_->set_time(0.0f);
}

// Rewinds on showing and on hiding. It also covers a paused animation, whose on_update() returns
// before it could rewind.
void Animation3dSceneObjectRenderable::on_visibility_changed() { render_->set_time(0.0f); }

void Animation3dSceneObjectRenderable::on_draw(Sexy::Graphics& g) { render_->render(g); }

void Animation3dSceneObjectRenderable::set_position(math::Point2<int> position) {
    set_position_f({float(position.x), float(position.y)});
}

void Animation3dSceneObjectRenderable::set_position_f(popcap_game::FloatPoint position) {
    render_->set_position(position);
}

void Animation3dSceneObjectRenderable::set_alpha(float alpha) {
    Sexy::Color colour = render_->color();
    // Only the alpha byte changes and the colour stays. Adding 0.5 rounds to the nearest step, so
    // 0.5 gives 128 and 1 gives 255.
    colour.mAlpha = static_cast<int>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    render_->set_color(colour);
}

// A negative scale is treated as 0.
void Animation3dSceneObjectRenderable::set_scale(float scale) { render_->set_scale(std::max(scale, 0.0f)); }

void Animation3dSceneObjectRenderable::set_rotation(float angle, float centre_x, float centre_y) {
    render_->set_rotation(angle, {centre_x, centre_y});
}

math::Point2<int> Animation3dSceneObjectRenderable::position() const { return rounded(render_->position()); }

math::Dimensions2<int> Animation3dSceneObjectRenderable::dimensions() {
    const popcap::a3d::Box box = render_->out_box();
    return {static_cast<int>(std::lround(box.right - box.left)), static_cast<int>(std::lround(box.bottom - box.top))};
}

bool Animation3dSceneObjectRenderable::inside(math::Point2<int> point) {
    if (!render_->has_animation()) return false;
    const popcap::a3d::Box box = render_->out_box();
    const float x = float(point.x), y = float(point.y);
    // The box rejects most far points before the finer hit_test(). Its right and bottom edges do
    // not belong to it.
    if (!(box.left <= x && x < box.right && box.top <= y && y < box.bottom)) return false;
    return render_->hit_test(x, y) != nullptr;
}

popcap_game::ImagePtr Animation3dSceneObjectRenderable::render_to_image() {
    if (!render_->has_animation()) return {};
    const popcap::a3d::Box box = render_->out_box();
    // The sides are rounded up first to whole pixels and then to a power of two: a box 299.2 wide
    // gives 300 and then 512. The caller gets an image that may be larger than the animation, with
    // the rest cleared.
    const int width = power_of_two_above(static_cast<int>(std::ceil(box.right - box.left)));
    const int height = power_of_two_above(static_cast<int>(std::ceil(box.bottom - box.top)));
    std::shared_ptr<Sexy::MemoryImage> image = popcap::create_rt_image(width, height);
    image->Clear();
    const popcap_game::FloatPoint at = render_->position();
    // Moves the animation so that the box's corner falls on (0, 0) of the image. At x 130 with the
    // box starting at 100 it is drawn at 30. The old position is put back after drawing, so the
    // move does not last.
    render_->set_position({at.x - box.left, at.y - box.top});
    image->begin_draw();
    {
        // The inner block ends the life of the Graphics before end_draw() is called on its image.
        Sexy::Graphics g(image.get());
        render_->render(g);
    }
    image->end_draw();
    render_->set_position(at);
    return image;
}

// ---- ParticlesRenderable ------------------------------------------------------------

ParticlesRenderable::ParticlesRenderable(popcap_game::ImagePtr image, const popcap_game::ParticleEffect& effect,
                                         std::int32_t depth)
    : image_(std::move(image)) {
    // The effect starts at the origin; attach_to() moves it to its place.
    system_ = systems_.spawn(image_, effect, 0.0f, 0.0f);
    set_depth(depth);
}

void ParticlesRenderable::attach_to(boost::weak_ptr<SceneObjectRenderableInterface> picture,
                                    math::Point2<int> offset) {
    picture_ = std::move(picture);
    offset_ = offset;
    // Following at once brings the effect to the picture without waiting for the next update.
    follow();
}

bool ParticlesRenderable::follow() {
    const SceneObjectRenderableInterfacePtr picture = picture_.lock();
    // When the picture is gone or removed, the particles stay at their last place and run on
    // there.
    if (!picture || picture->is_removed()) return false;
    const math::Point2<int> at = picture->position();
    current_ = {at.x + offset_.x, at.y + offset_.y};
    if (popcap_game::ParticleSystem* live = system()) live->move_to(float(current_.x), float(current_.y), false);
    return true;
}

void ParticlesRenderable::on_update(float seconds) {
    // A true result means that follow() has just found the picture alive, so the pointer can be
    // used here. One level above keeps the particles in front of it.
    if (follow()) set_depth(picture_.lock()->depth() + 1);
    systems_.update(seconds);
    // The renderable removes itself once no particle system is left.
    if (!systems_.has_systems()) remove();
}

void ParticlesRenderable::on_draw(Sexy::Graphics& g) {
    const SceneObjectRenderableInterfacePtr picture = picture_.lock();
    // Without a living picture, or if none was attached, the particles are drawn anyway. With one,
    // they hide whenever it is hidden or has no image yet.
    if (!picture || (picture->is_visible() && picture->has_picture())) systems_.draw(g);
}

// ---- AlphaFaderImageRenderable -------------------------------------------------------

AlphaFaderImageRenderable::AlphaFaderImageRenderable(popcap_game::ImagePtr image, std::int32_t depth,
                                                     float start_alpha, float end_alpha, float seconds,
                                                     bool remove_when_done)
    : ImageRenderable(std::move(image), depth), start_(std::clamp(start_alpha, 0.0f, 1.0f)),
      end_(std::clamp(end_alpha, 0.0f, 1.0f)), total_(std::max(seconds, 0.0f)), left_(total_),
      remove_when_done_(remove_when_done) {}

void AlphaFaderImageRenderable::on_update(float seconds) {
    if (is_removed()) return;
    left_ -= seconds;
    // A fade from 1 to 0 over 2 seconds has 1.5 left after half a second, so the alpha is 1 - 0.25
    // = 0.75. A total of 0 skips this branch and takes the end alpha on the first update.
    if (left_ > 0.0f && total_ > 0.0f) {
        set_alpha(start_ + (1.0f - left_ / total_) * (end_ - start_));
        return;
    }
    left_ = 0.0f;
    set_alpha(end_);
    // A fader that stays keeps the end alpha and does not call finish_. The callback belongs to
    // those that remove themselves, and it runs just before the removal.
    if (!remove_when_done_) return;
    if (finish_) finish_();
    remove();
}

// ---- Pictures fetched late ---------------------------------------------------------------

DelayLoadImageRenderable::DelayLoadImageRenderable(boost::weak_ptr<SceneResourcesObject> resources, std::int32_t depth)
    : ImageRenderable(nullptr, depth), resources_(std::move(resources)) {}

void DelayLoadImageRenderable::on_update(float) {
    if (image() || given_up_) return;
    const auto resources = resources_.lock();
    if (!resources) return;
    // Waits while the resource manager is still loading, since a lookup now could miss an image
    // that is yet to come and leave a placeholder for good. With no manager there is nothing to
    // wait for.
    if (const auto* manager = orvex::resources::resource_manager(); manager && !manager->is_loaded()) return;
    const std::string id = resource_id();
    popcap_game::ImagePtr picture = resources->get_image(id);
    if (!picture) {
        // The placeholder shows the resource's path if one is known, otherwise its id, so a
        // missing image can be told from the screen.
        std::string name;
        if (!resources->resource_path(id, name)) name = id;
        picture = placeholder(name);
    }
    if (!picture) {
        // Stops further attempts, which would otherwise log the same warning on each update.
        given_up_ = true;
        ORVEX_LOG(pictures_channel()) << "delay-load picture without a resource name: nothing is shown";
        return;
    }
    set_image(std::move(picture));
    // The hook runs after the image is set, so a derived class can fetch what goes with it.
    on_image_loaded();
}

// Clears both things that make on_update() return early. The fetch itself waits for the next
// update.
void DelayLoadImageRenderable::fetch_again() {
    given_up_ = false;
    set_image(nullptr);
}

popcap_game::ImagePtr DelayLoadImageRenderable::placeholder(const std::string& name) {
    const std::shared_ptr<Sexy::SysFont> font = popcap::sys_font_cache().font("Courier New", 12);
    if (name.empty() || !font) return {};
    const std::wstring text = widen(name, code_page_utf8);
    const int width = font->StringWidth(text), height = font->GetHeight();
    if (width <= 0 || height <= 0) return {};
    auto image = std::make_shared<Sexy::MemoryImage>(width, height);
    image->Fill(0xFFFFFFFFu);
    {
        Sexy::Graphics g(image.get());
        // The text is clipped to the content size when that is known, so a very long name is cut
        // off inside its image.
        const auto [content_width, content_height] = popcap::content_dimensions();
        if (content_width > 0 && content_height > 0)
            g.SetClipRect(0, 0, std::min(width, content_width), std::min(height, content_height));
        g.SetFont(font.get());
        g.SetColor(Sexy::Color(0, 0, 0, 255));
        // The text is placed by its baseline, so the ascent brings the top of the letters to the
        // image's upper edge.
        g.DrawString(text, 0, font->GetAscent());
    }
    return image;
}

DelayLoadSimpleImageRenderable::DelayLoadSimpleImageRenderable(std::string resource_id,
                                                               boost::weak_ptr<SceneResourcesObject> resources,
                                                               std::int32_t depth)
    : DelayLoadImageRenderable(std::move(resources), depth), resource_id_(std::move(resource_id)) {}

void DelayLoadSimpleImageRenderable::set_resource_id(std::string id) {
    // The new id must be in place before the next update asks resource_id() for it.
    resource_id_ = std::move(id);
    fetch_again();
}

DelayLoadImageWithShadowRenderable::DelayLoadImageWithShadowRenderable(boost::weak_ptr<SceneResourcesObject> resources,
                                                                       std::int32_t depth)
    : DelayLoadImageRenderable(std::move(resources), depth) {}

DelayLoadImageWithShadowRenderable::~DelayLoadImageWithShadowRenderable() = default;

void DelayLoadImageWithShadowRenderable::on_image_loaded() {
    const auto owner = resources().lock();
    if (!owner)
        return;
    shadow_image_ = owner->get_image(shadow_resource_id());
    // A missing shadow is allowed: the picture is then shown alone and no properties are opened
    // for it.
    if (!shadow_image_)
        return;
    const std::string manager = owner->scene() ? owner->scene()->name() : std::string();
    shadow_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(holder_id(), manager);
    // The offset is written twice over: once from the returned value and later by the updater on
    // changes. The updater captures this, and on_removed() lets go of the holder it was registered
    // with.
    shadow_offset_ = shadow_holder_->vector_property(
        "shadow_offset", {0, 0},
        properties::make_property_value_updater<const math::Vector2<int>&>(
            [this](const math::Vector2<int>& v) { shadow_offset_ = v; }));
}

void DelayLoadImageWithShadowRenderable::on_removed() { shadow_holder_.reset(); }

void DelayLoadImageWithShadowRenderable::on_draw(Sexy::Graphics& g) {
    // The shadow is drawn here by hand before the base class draws the picture over it, so
    // visibility, scale and alpha have to be checked for it separately.
    if (shadow_image_ && is_visible() && scale() > 0 && alpha() > 0) {
        const math::Point2<int> at = rounded_position();
        const int x = at.x + shadow_offset_.x, y = at.y + shadow_offset_.y;
        if (scale() != 1)
            popcap::draw_image_scaled_alpha(shadow_image_.get(), &g, x, y, alpha(), scale(), 0);
        else
            popcap::draw_image_alpha(shadow_image_.get(), &g, x, y, alpha(), 0);
    }
    ImageRenderable::on_draw(g);
}

} // namespace orvex::brisvale
