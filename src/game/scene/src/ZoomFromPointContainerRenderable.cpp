/*
 * Animates the items of a container as one picture that grows from the container's place to the
 * items' own area, or shrinks back when closing. The first update composes the picture and works
 * out the start size and centre; until then nothing is drawn. After that a countdown drives a
 * single progress value, from which size, position, opacity and background darkening are derived.
 * When the time runs out, the finish callback is called and the renderable removes itself.
 */
#include "orvex/brisvale/ZoomFromPointContainerRenderable.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/InputMaskImage.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <m/clock.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/ImageUtils.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace orvex::brisvale {

namespace {
// Rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3, where a bare cast would cut
// both towards zero.
int round_away(float v) { return static_cast<int>(v >= 0.0f ? v + 0.5f : v - 0.5f); }
} // namespace

ZoomFromPointContainerRenderable::ZoomFromPointContainerRenderable(ContainerSceneObject* container, bool need_fader)
    : container_(container), darken_(need_fader) {}

ZoomFromPointContainerRenderable::~ZoomFromPointContainerRenderable() = default;

void ZoomFromPointContainerRenderable::on_update(float seconds) {
    if (!picture_) prepare();
    remaining_ -= seconds;
    if (remaining_ <= 0.0f) {
        if (on_finished_) on_finished_();
        // Cleared after the call so that a further update cannot report the end a second time.
        on_finished_ = {};
        remove();
    }
}

void ZoomFromPointContainerRenderable::prepare() {
    if (!container_) return;
    const math::Point2<int> at = container_->position();
    // The zoom starts from the centre of the clickable mask if there is one, otherwise from the
    // centre of the container. A 40 by 30 mask at (100, 200) with offset (5, 5) gives (125, 220).
    if (const auto& mask = container_->input_mask()) {
        const math::Point2<int> offset = container_->input_offset();
        start_centre_ = {at.x + offset.x + mask->GetWidth() / 2, at.y + offset.y + mask->GetHeight() / 2};
    } else {
        const math::Dimensions2<int> size = container_->dimensions();
        start_centre_ = {at.x + size.width / 2, at.y + size.height / 2};
    }
    std::set<std::string> names(container_->items().begin(), container_->items().end());
    if (darken_) names.insert(container_fader_name());
    {
        ProfileScope profile("create_container_image");
        compose(names);
    }
    // compose sets picture_ on both of its exits, so it can be used here without a test.
    start_size_ = {picture_->GetWidth(), picture_->GetHeight()};
    math::Point2<int> unused;
    popcap::fit_dimensions({start_box, start_box}, start_size_, unused);
}

void ZoomFromPointContainerRenderable::compose(const std::set<std::string>& names) {
    // Opposite extremes make the first picture define the bounds whatever its position.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    std::vector<boost::shared_ptr<SceneObjectRenderableInterface>> pictures;
    popcap_game::logic::BaseScene* scene = container_->scene();
    for (const std::string& name : names) {
        // The fader's picture must not widen the bounds; the darkening is painted in on_draw
        // instead.
        if (!scene || name == container_fader_name()) continue;
        const auto object = find_scene_object<RenderableSceneObject>(*scene, name);
        if (!object || !object->renderable()) continue;
        // A zero-length update runs before the position and dimensions are read.
        object->update(0.0f);
        const auto& picture = object->renderable();
        const math::Point2<int> p = picture->position();
        const math::Dimensions2<int> d = picture->dimensions();
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x + d.width);
        bottom = std::max(bottom, p.y + d.height);
        pictures.push_back(picture);
    }
    if (pictures.empty()) {
        // An empty image rather than null keeps on_update from preparing again each time; on_draw
        // leaves after the darkening when it sees the zero size.
        picture_ = std::make_shared<Sexy::MemoryImage>(0, 0);
        return;
    }
    // The image covers the union of the pictures: 200 by 100 at (100, 50) and 100 by 100 at (250,
    // 80) give 250 by 130.
    picture_ = std::make_shared<Sexy::MemoryImage>(right - left, bottom - top);
    Sexy::Graphics g(picture_.get());
    std::stable_sort(pictures.begin(), pictures.end(), [](const auto& a, const auto& b) {
        return popcap_game::renderable_depth_less(a, b);
    });
    // These are the scene's own renderables, so each is shifted by the top left corner of the
    // bounds and made visible just for this draw, then gets its position and visibility back.
    for (const auto& picture : pictures) {
        const bool visible = picture->is_visible();
        const popcap_game::FloatPoint position = picture->position_f();
        picture->set_position_f({position.x - float(left), position.y - float(top)});
        picture->set_visible(true);
        picture->draw(g);
        picture->set_visible(visible);
        picture->set_position_f(position);
    }
    target_position_ = {left, top};
}

// Runs from 0 to 1 when opening and from 1 to 0 when closing. With 0.125 of 0.5 seconds left,
// opening gives 0.75 and closing 0.25. The duration must not be zero.
float ZoomFromPointContainerRenderable::progress() const {
    const float p = remaining_ / duration_;
    return closing_ ? p : 1.0f - p;
}

math::Dimensions2<int> ZoomFromPointContainerRenderable::current_size() const {
    if (!picture_) return {};
    const float p = progress();
    return {start_size_.width + round_away(p * float(picture_->GetWidth() - start_size_.width)),
            start_size_.height + round_away(p * float(picture_->GetHeight() - start_size_.height))};
}

// The centre is interpolated, not the corner, so the picture grows evenly around its path. From
// centre (100, 100) to (400, 300), progress 0.25 gives (175, 150), and half the current size is
// then subtracted.
popcap_game::FloatPoint ZoomFromPointContainerRenderable::current_position() const {
    if (!picture_) return {};
    const float p = progress();
    const float target_x = float(target_position_.x + picture_->GetWidth() / 2);
    const float target_y = float(target_position_.y + picture_->GetHeight() / 2);
    const float cx = float(start_centre_.x) + p * (target_x - float(start_centre_.x));
    const float cy = float(start_centre_.y) + p * (target_y - float(start_centre_.y));
    const math::Dimensions2<int> size = current_size();
    return {cx - float(size.width) / 2.0f, cy - float(size.height) / 2.0f};
}

// Stays at 0 until progress passes darken_from_, then rises linearly to darken_factor of full
// opacity. With a threshold of 0.5, progress 0.75 gives half of that maximum. The threshold must
// be below 1.
int ZoomFromPointContainerRenderable::darken_alpha() const {
    const float p = progress();
    if (!darken_ || p <= darken_from_) return 0;
    return round_away(darken_factor * (p - darken_from_) / (1.0f - darken_from_) * 255.0f);
}

void ZoomFromPointContainerRenderable::on_draw(Sexy::Graphics& g) {
    if (!picture_) return;
    if (const int alpha = darken_alpha(); alpha > 0) {
        const Sexy::Color before = g.GetColor();
        g.SetColor(Sexy::Color(0, 0, 0, alpha));
        const math::Dimensions2<int> screen = popcap::application_dimensions();
        g.FillRect(0, 0, screen.width, screen.height);
        g.SetColor(before);
    }
    if (picture_->GetWidth() <= 0 || picture_->GetHeight() <= 0) return;
    const math::Dimensions2<int> size = current_size();
    const popcap_game::FloatPoint at = current_position();
    // Clamped because the alpha computed from it has to stay within 0 to 255.
    const float p = std::clamp(progress(), 0.0f, 1.0f);
    const Sexy::Color before = g.GetColor();
    const bool colorize = g.GetColorizeImages();
    g.SetColor(Sexy::Color(255, 255, 255, round_away(p * 255.0f)));
    // The colour, and with it the fade, affects DrawImage only while colorizing is on. Both
    // settings are put back afterwards for whatever draws next with this Graphics.
    g.SetColorizeImages(true);
    g.DrawImage(picture_.get(), Sexy::Rect(round_away(at.x), round_away(at.y), size.width, size.height),
                Sexy::Rect(0, 0, picture_->GetWidth(), picture_->GetHeight()));
    g.SetColorizeImages(colorize);
    g.SetColor(before);
}

} // namespace orvex::brisvale
