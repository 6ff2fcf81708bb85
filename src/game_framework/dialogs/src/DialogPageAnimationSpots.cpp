/*
 * Provides two dialog spots that play animations: one steps through the frames of a grid image,
 * the other renders an a3d animation. Both read their settings in the constructor but create the
 * playing object lazily, in player() and render(), when drawing or a hit test first needs it.
 * Updates advance that object only if it exists, so the animation time starts with the first such
 * use. A changed source name discards the object and the next use builds another.
 */
#include "orvex/popcap_game/gui/DialogPageAnimationSpots.h"

#include <orvex/popcap/AnimationSpot.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/a3d/AnimationRender.h>
#include <orvex/popcap/utils.h>

#include <sexy/Graphics.h>
#include <sexy/Image.h>

#include <algorithm>
#include <cmath>

namespace orvex::popcap_game::gui {

namespace {

using properties::make_property_value_updater;

// Stores the value and runs the follow-up.
template <class T>
properties::PropertyValueUpdaterPtr store(T* field, std::function<void()> then) {
    // The value is stored before the follow-up runs, so the follow-up already sees the new one.
    // The field is held by raw pointer and must outlive the updater.
    return make_property_value_updater<T>([field, then = std::move(then)](T value) {
        *field = value;
        then();
    });
}

} // namespace

// ---- Frame animation --------------------------------------------------------------------------

DialogPageAnimationSpot::DialogPageAnimationSpot(DialogResources* resources, DialogControl* control,
                                                 const std::string& path, const std::string& manager_id,
                                                 bool /*design_mode*/)
    : DialogPageRectSpot(control, path, manager_id), resources_(resources) {
    // Image, grid, loop and play time reach the player only while player() builds it, so a change
    // to one of them has to drop the existing player.
    const auto drop = [this] { drop_player(); };
    read_die_on_page();
    rect_holder_->bool_property("common_resource", false, properties::make_value_updater(&common_resource_));
    read_deep_level();
    rect_holder_->property("image", "", make_property_value_updater<const std::string&>([this](const std::string& name) {
                               image_ = name;
                               drop_player();
                           }));
    read_position();
    rect_holder_->float_property("play_time", 1, store(&play_time_, drop));
    rect_holder_->bool_property("loop", false, store(&loop_, drop));
    rect_holder_->int_property("cols", 1, make_property_value_updater<int>([this](int n) {
                                   // Values below 1 are raised to 1, since the image is divided by
                                   // this count.
                                   cols_ = std::max(n, 1);
                                   drop_player();
                               }));
    rect_holder_->int_property("rows", 1, make_property_value_updater<int>([this](int n) {
                                   rows_ = std::max(n, 1);
                                   drop_player();
                               }));
}

DialogPageAnimationSpot::~DialogPageAnimationSpot() = default;

// Returns the player, building it on first use. The result is null without resources or when the
// image cannot be had; nothing is remembered about the failure, so the next call tries again.
const std::shared_ptr<popcap::AnimationSpot>& DialogPageAnimationSpot::player() {
    if (player_ || !resources_) return player_;
    picture_ = resources_->image(image_, common_resource_);
    if (!picture_) return player_;
    // The grid goes onto the image before the player receives it, so that the frame size read
    // below is that of one cell and not of the whole picture.
    picture_->mNumRows = rows_;
    picture_->mNumCols = cols_;
    auto made = std::make_shared<popcap::AnimationSpot>();
    made->set_image(picture_);
    rect_holder_->set_dimensions(made->frame_size());
    made->set_loop(loop_);
    made->set_play_time(play_time_);
    made->play();
    player_ = std::move(made);
    return player_;
}

// Uses player_ directly, so an update does not trigger loading.
void DialogPageAnimationSpot::on_update(float seconds) {
    DialogPageSpot::on_update(seconds);
    if (player_) player_->on_update(seconds);
}

void DialogPageAnimationSpot::on_draw(Sexy::Graphics& g) {
    if (!player()) return;
    player_->set_position(position());
    // Rounds to the nearest step: alpha 0.5 gives 127.5 + 0.5 = 128. The clamp covers alpha values
    // outside 0 to 1.
    const int a = std::clamp(static_cast<int>(alpha() * 255 + 0.5f), 0, 255);
    // Only the alpha is replaced; the player's own colour stays.
    Sexy::Color colour = player_->color();
    colour.mAlpha = a;
    player_->set_color(colour);
    player_->draw(&g);
}

bool DialogPageAnimationSpot::hit_test(math::Point2<int> point) {
    if (!player()) return false;
    // The point is made relative to the spot: {110, 60} with the spot at {100, 50} tests pixel
    // {10, 10}.
    return is_image_pixel_opaque(picture_.get(), {point.x - position().x, point.y - position().y});
}

// ---- 3D animation -----------------------------------------------------------------------------

DialogPageAnimation3dSpot::DialogPageAnimation3dSpot(DialogResources* resources, DialogControl* control,
                                                     const std::string& path, const std::string& manager_id,
                                                     bool design_mode)
    : DialogPageRectSpot(control, path, manager_id), resources_(resources), design_mode_(design_mode) {
    rect_holder_->bool_property("unload_resource_on_die", false, properties::make_value_updater(&unload_resource_on_die_));
    read_die_on_page();
    rect_holder_->bool_property("common_resource", false, properties::make_value_updater(&common_resource_));
    read_deep_level();
    rect_holder_->property("animation", "", make_property_value_updater<const std::string&>([this](const std::string& name) {
                               animation_ = name;
                               render_.reset();
                           }));
    read_position();
}

DialogPageAnimation3dSpot::~DialogPageAnimation3dSpot() = default;

// Works like player() above: null without resources or animation, and tried again on the next
// call.
const std::shared_ptr<popcap::a3d::AnimationRender>& DialogPageAnimation3dSpot::render() {
    if (render_ || !resources_) return render_;
    popcap::a3d::AnimationPtr animation = resources_->animation(animation_, common_resource_);
    if (!animation) return render_;
    render_ = std::make_shared<popcap::a3d::AnimationRender>();
    render_->set_animation(animation);
    if (design_mode_) {
        // The spot's dimensions are set in design mode only. Edges are floats, so the difference
        // is rounded: left -10.4 and right 20.3 give 30.7, hence a width of 31.
        const popcap::a3d::Box box = animation->dimensions(0);
        rect_holder_->set_dimensions({static_cast<int>(std::lround(box.right - box.left)),
                                      static_cast<int>(std::lround(box.bottom - box.top))});
    }
    return render_;
}

void DialogPageAnimation3dSpot::on_update(float seconds) {
    DialogPageSpot::on_update(seconds);
    if (render_) render_->update(seconds);
}

void DialogPageAnimation3dSpot::on_draw(Sexy::Graphics& g) {
    // render() comes first in the test, so drawing an invisible spot still loads the animation and
    // starts its time.
    if (!render() || alpha() <= 0) return;
    const math::Point2<int> p = position();
    render_->set_position({static_cast<float>(p.x), static_cast<float>(p.y)});
    render_->set_color(popcap::white_with_alpha(alpha()));
    render_->render(g);
}

bool DialogPageAnimation3dSpot::hit_test(math::Point2<int> point) {
    if (!render()) return false;
    const math::Point2<int> p = position();
    // Samples the animation at its current time, so the area that can be hit follows the movement.
    const std::uint32_t colour = render_->animation()->get_pixel(
        {static_cast<float>(point.x - p.x), static_cast<float>(point.y - p.y)}, render_->time(), true, 1.0f);
    // Only the top byte, the alpha, decides: 0x01000000 is a hit and 0x00FFFFFF is not.
    return (colour >> 24) != 0;
}

// Called when the spot's last page is left. The resource is released by name, with the same common
// flag that was used to load it.
void DialogPageAnimation3dSpot::on_die() {
    if (unload_resource_on_die_ && resources_) resources_->unload_image(animation_, common_resource_);
}

} // namespace orvex::popcap_game::gui
