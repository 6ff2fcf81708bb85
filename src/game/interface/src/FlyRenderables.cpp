/*
 * Flies pictures to a target while scaling them, with a progress that runs from 0 to 1.
 * FlyImageRenderable asks the virtual target_point() and target_size() on each update, so
 * FlyToInventorySlotRenderable keeps up with a panel that moves.
 * FlyFromInventoryItemDialogRenderable instead measures its target once, in the constructor, and
 * sheds coloured particles along the way. The inventory flights count their slot from the first
 * visible one and fit the picture into it.
 */
#include "orvex/brisvale/FlyRenderables.h"

#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/InventoryControl.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/InventoryShowController.h"

#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/GameResources.h>

#include <sexy/Image.h>

#include <algorithm>
#include <cmath>

namespace orvex::brisvale {

namespace {

int round_away(float v) { return static_cast<int>(std::lround(v)); }

// Progress 0 gives the start and 1 the exact end. From 10 to 20 at 0.25 the value is 12.5, which
// rounds away from zero to 13.
math::Point2<int> between(math::Point2<int> from, math::Point2<int> to, float progress) {
    return {round_away(float(from.x) + float(to.x - from.x) * progress),
            round_away(float(from.y) + float(to.y - from.y) * progress)};
}

math::Dimensions2<int> image_size(const popcap_game::ImagePtr& image) {
    return image ? math::Dimensions2<int>{image->GetWidth(), image->GetHeight()} : math::Dimensions2<int>{0, 0};
}

// The inventory index of a slot counted from the panel's first visible slot.
int slot_index(const InventoryControl* panel, int slot) {
    // With first visible slot 3, slot 1 means index 4. Without a panel or an inventory the slot
    // number itself is the index.
    const InventoryGameObject* inventory = panel ? panel->inventory() : nullptr;
    return (inventory ? static_cast<int>(inventory->first_visible_slot()) : 0) + slot;
}

// The image fitted into the slot and its centring offset.
void fit_into_slot(const InventoryControl& panel, int index, const popcap_game::ImagePtr& image,
                   math::Dimensions2<int>& size, math::Point2<int>& offset) {
    // size starts as the picture's own and is then changed in place by the fit, so it must be set
    // first.
    size = image_size(image);
    offset = {0, 0};
    // A slot without a size keeps the picture's.
    const math::Dimensions2<int> slot = panel.slot_dimensions(index);
    if (slot.width > 0 && slot.height > 0) popcap::fit_dimensions(slot, size, offset);
}

// Progress advanced by the seconds over the duration; 1 for no duration,
// and for one that is not a number or never ends.
float advanced(float progress, float seconds, float duration) {
    // The sum is capped at 1: progress 0.9 with 0.05 seconds of a 0.25 second flight would reach
    // 1.1.
    return !(duration > 0) || !std::isfinite(duration) ? 1.0f : std::min(1.0f, progress + seconds / duration);
}

float scale_towards(int width, int target_width, float progress) {
    // Works from width alone: a picture 100 wide bound for 50 is 75 wide halfway, a scale of 0.75.
    // A zero width would divide by zero, so it yields 1.
    return width > 0 ? (float(width) + float(target_width - width) * progress) / float(width) : 1.0f;
}

} // namespace

FlyImageRenderable::FlyImageRenderable(popcap_game::ImagePtr image, math::Point2<int> start, float duration)
    : ImageRenderable(std::move(image), 0), start_(start), duration_(duration) {
    set_position(start);
}

// By default the picture aims at its own size, so its scale stays 1 throughout.
math::Dimensions2<int> FlyImageRenderable::target_size() const { return image_size(image()); }

void FlyImageRenderable::on_update(float seconds) {
    // Target and size are read afresh on each update; a value kept from the start would miss a
    // panel that has moved or scrolled since.
    const math::Point2<int> target = target_point();
    const math::Dimensions2<int> size = target_size();
    const int width = image() ? image()->GetWidth() : 0;
    // An image without width has no scale: it lands at once.
    progress_ = width > 0 ? advanced(progress_, seconds, duration_) : 1.0f;
    set_scale(scale_towards(width, size.width, progress_));
    set_position(between(start_, target, progress_));
    if (progress_ < 1.0f) return;
    // The callback may release this flight's owner: take it out first.
    Callback finish = std::move(finish_);
    // A moved-from callback need not be empty, so it is cleared to make sure it cannot run twice.
    finish_.clear();
    if (finish) finish();
    remove();
}

FlyToInventorySlotRenderable::FlyToInventorySlotRenderable(popcap_game::ImagePtr image, math::Point2<int> start,
                                                           InventoryControl* panel, int slot)
    : FlyImageRenderable(std::move(image), start, flight_seconds), panel_(panel), slot_(slot) {}

math::Dimensions2<int> FlyToInventorySlotRenderable::target_size() const {
    // Without a panel the picture keeps its size and, through target_point(), its starting place;
    // the flight still runs its time and finishes.
    if (!panel_) return FlyImageRenderable::target_size();
    math::Dimensions2<int> size;
    math::Point2<int> offset;
    fit_into_slot(*panel_, slot_index(panel_, slot_), image(), size, offset);
    return size;
}

math::Point2<int> FlyToInventorySlotRenderable::target_point() const {
    if (!panel_) return start();
    const int index = slot_index(panel_, slot_);
    math::Dimensions2<int> size;
    math::Point2<int> offset;
    fit_into_slot(*panel_, index, image(), size, offset);
    // The sum goes from the slot within the panel to the screen: slot 40, panel 300, content
    // offset 0 and centring offset 8 give 348.
    const math::Point2<int> slot = panel_->slot_position(index);
    const math::Point2<int> panel = panel_->absolute_position();
    const math::Point2<int> content = popcap::content_offset();
    return {slot.x + panel.x + content.x + offset.x, slot.y + panel.y + content.y + offset.y};
}

FlyFromInventoryItemDialogRenderable::FlyFromInventoryItemDialogRenderable(popcap_game::ImagePtr image,
                                                                           math::Point2<int> start,
                                                                           InventoryControl* panel, int slot)
    : picture_(std::move(image), 0), start_(start), target_(start), panel_(panel), slot_(slot) {
    picture_.set_position(start);
    popcap::PopCapPropertyHolder settings(node, popcap::common_property_manager_id);
    fly_time_ = settings.float_property("fly_time", 0.4f);
    time_to_particle_ = settings.float_property("time_to_particle", 0.01f);
    // Starts at a full interval, so the first particle waits that long.
    particle_timer_ = time_to_particle_;
    const auto colour = [&settings](const char* key, int fallback) {
        // The cast comes before the cap, so a negative setting turns into a huge unsigned number
        // and ends as 255, just as 300 does.
        return std::min(255u, static_cast<unsigned>(settings.int_property(key, fallback)));
    };
    min_r_value_ = colour("min_r_value", 0);
    max_r_value_ = colour("max_r_value", 255);
    min_g_value_ = colour("min_g_value", 0);
    max_g_value_ = colour("max_g_value", 255);
    min_b_value_ = colour("min_b_value", 0);
    max_b_value_ = colour("max_b_value", 255);
    particles_range_ = static_cast<unsigned>(settings.int_property("particles_range", 50));
    fade_out_begin_progress_ = settings.float_property("fade_out_begin_progress", 0.8f);

    const InventoryGameObject* inventory = panel_ ? panel_->inventory() : nullptr;
    // Without a game, resources or animation no particles are made, and the flight itself goes on
    // as usual.
    if (inventory && inventory->game())
        if (const auto resources = get_game_resources(*inventory->game()))
            particle_animation_ = resources->get_animation("interface/take_inventory_item_particle");
    // Without a panel target_ keeps the starting point set above.
    if (!panel_) return;
    // Measured once against the panel opened for one slot, even while it is hidden.
    const int index = slot_index(panel_, slot_);
    math::Point2<int> offset;
    fit_into_slot(*panel_, index, picture_.image(), target_size_, offset);
    const math::Point2<int> item = panel_->item_position(index);
    const auto controller = inventory ? inventory->show_controller() : nullptr;
    // The panel's current position serves only when there is no show controller to tell the opened
    // one.
    const math::Point2<int> open = controller ? controller->shown_position(1) : panel_->position();
    const math::Point2<int> parent = panel_->parent() ? panel_->parent()->absolute_position() : math::Point2<int>{0, 0};
    const math::Point2<int> content = popcap::content_offset();
    target_ = {item.x + open.x + parent.x + content.x + offset.x, item.y + open.y + parent.y + content.y + offset.y};
}

FlyFromInventoryItemDialogRenderable::~FlyFromInventoryItemDialogRenderable() = default;

// Opaque up to the fade point, then falling in a line to 0 at the end: with a fade point of 0.8,
// progress 0.9 gives half of 255, cut to 127. Progress does not exceed 1, so a fade point of 1
// returns early and never divides by zero.
int FlyFromInventoryItemDialogRenderable::particle_alpha(float progress) const {
    if (progress <= fade_out_begin_progress_) return 255;
    return static_cast<int>(255.0f * (1.0f - (progress - fade_out_begin_progress_) / (1.0f - fade_out_begin_progress_)));
}

void FlyFromInventoryItemDialogRenderable::on_update(float seconds) {
    progress_ = advanced(progress_, seconds, fly_time_);
    const math::Dimensions2<int> size = image_size(picture_.image());
    picture_.set_scale(scale_towards(size.width, target_size_.width, progress_));
    picture_.set_position(between(start_, target_, progress_));
    // On arrival the picture rests at the target until the last particle has played out; only then
    // does the flight finish.
    if (progress_ >= 1.0f && particles_.empty()) {
        finish();
        remove();
        return;
    }
    // No particles are added after arrival, or the list might never empty and the flight never
    // end.
    if (progress_ < 1.0f && particle_animation_) {
        particle_timer_ -= seconds;
        if (particle_timer_ <= 0) {
            // The timer restarts in full without carrying the overshoot, so one update adds at
            // most one particle, however long the frame.
            particle_timer_ = time_to_particle_;
            add_particle();
        }
    }
    for (auto it = particles_.begin(); it != particles_.end();) {
        (*it)->update(seconds);
        // A particle is dropped once its animation has played through; erase returns the next
        // element, so the loop does not step over one.
        if ((*it)->time() >= (*it)->play_time())
            it = particles_.erase(it);
        else
            ++it;
    }
}

void FlyFromInventoryItemDialogRenderable::add_particle() {
    auto particle = std::make_shared<popcap::a3d::AnimationRender>();
    particle->set_animation(particle_animation_);
    const float range = float(particles_range_);
    const math::Dimensions2<int> size = image_size(picture_.image());
    const float scale = picture_.scale();
    const popcap_game::FloatPoint at = picture_.position();
    // Scatters around the centre of the scaled picture. At x 200, with width 100, scale 0.5 and
    // range 50, the centre is 225 and particles fall between 200 and 250.
    particle->set_position({at.x + popcap::random_in_range(-range / 2, range / 2) + scale * float(size.width) * 0.5f,
                            at.y + popcap::random_in_range(-range / 2, range / 2) + scale * float(size.height) * 0.5f});
    const auto channel = [](unsigned low, unsigned high) {
        // Adding 0.5 before the cut rounds to the nearest whole value; the top of 255 becomes
        // 255.5 and is still cut to 255.
        return static_cast<int>(popcap::random_in_range(float(low), float(high)) + 0.5f);
    };
    // The alpha is fixed when the particle is made, so later particles start fainter while earlier
    // ones keep theirs.
    particle->set_color(Sexy::Color(channel(min_r_value_, max_r_value_), channel(min_g_value_, max_g_value_),
                                    channel(min_b_value_, max_b_value_), particle_alpha(progress_)));
    particles_.push_back(std::move(particle));
}

void FlyFromInventoryItemDialogRenderable::on_draw(Sexy::Graphics& g) {
    // Particles are drawn first so that the picture lies over them.
    for (const auto& particle : particles_) particle->render(g);
    picture_.draw(g);
}

} // namespace orvex::brisvale
