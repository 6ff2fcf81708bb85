/*
 * Runs a lock that opens once each needed inventory item is put on its socket, a named point of
 * the "open_lock" animation. init() prepares the animation, the list of needed items and their
 * pictures; place_item() tests a drop and records it, and drawing puts the placed items over the
 * animation. Both ask socket_point() for the place at the current animation time, so items follow
 * a moving socket.
 */
#include "orvex/popcap/mini_games/InventoryItemLockMiniGameControl.h"

#include <orvex/popcap/utils.h>

#include <m/clock.h>
#include <m/stream.h>
#include <sexy/Graphics.h>
#include <sexy/Image.h>

#include <cmath>

namespace orvex::popcap::mini_games {

void InventoryItemLockMiniGameControl::SaveableData::write(io::OStream& os) const {
    io::write_version(os, 0);
    io::write_string_set(os, placed);
    io::write_string_set(os, needed);
}

bool InventoryItemLockMiniGameControl::SaveableData::read(io::IStream& is) {
    placed.clear();
    needed.clear();
    io::read_version(is, 0, "InventoryItemLockMiniGameControl::SaveableData");
    const bool ok = io::read_string_set(is, placed) && io::read_string_set(is, needed);
    // A half-read record is dropped whole; with needed empty, init() fills it from the animation
    // again.
    if (!ok) {
        placed.clear();
        needed.clear();
    }
    return ok;
}

InventoryItemLockMiniGameControl::InventoryItemLockMiniGameControl() = default;
InventoryItemLockMiniGameControl::~InventoryItemLockMiniGameControl() = default;

void InventoryItemLockMiniGameControl::init() {
    if (!saveable_data_) saveable_data_ = std::make_shared<SaveableData>();
    resize_to_application();
    render_.reset();
    if (a3d::AnimationPtr lock = animation("open_lock")) {
        render_ = std::make_shared<a3d::AnimationRender>();
        render_->set_animation(lock);
        // A saved list wins over the animation's names. This must come before the pictures are
        // loaded, as they are looked up by the names in needed.
        if (saveable_data_->needed.empty())
            for (const auto& [name, transformation] : lock->named_transformations) saveable_data_->needed.insert(name);
    }
    item_pictures_.clear();
    for (const std::string& name : saveable_data_->needed)
        item_pictures_[name] = std::make_shared<ItemData>(ItemData{image(name)});
}

// The callers check beforehand that the renderer and its animation exist.
math::Point2<int> InventoryItemLockMiniGameControl::socket_point(const std::string& name) const {
    const a3d::FloatPoint p = render_->animation()->get_named_point(name, render_->time());
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

// False leaves the record untouched: no animation, an unknown item or one without a picture, one
// already placed, or a point away from its socket.
bool InventoryItemLockMiniGameControl::place_item(const std::string& item_name, math::Point2<int> point) {
    if (!render_ || !render_->animation()) return false;
    const auto found = item_pictures_.find(item_name);
    if (found == item_pictures_.end() || !found->second || !found->second->picture) return false;
    if (saveable_data_->placed.count(item_name) || !render_->animation()->has_named_point(item_name)) return false;
    const math::Point2<int> p = socket_point(item_name);
    const int w = found->second->picture->GetWidth(), h = found->second->picture->GetHeight();
    // The drop must fall in a box of the picture's size around the socket. With a width of 40 and
    // the socket at x 100, 81 to 120 is accepted.
    const int dx = p.x + w / 2 - point.x, dy = p.y + h / 2 - point.y;
    if (dx < 0 || dx >= w || dy < 0 || dy >= h) return false;
    saveable_data_->placed.insert(item_name);
    bool complete = true;
    for (const std::string& name : saveable_data_->needed) complete = complete && saveable_data_->placed.count(name);
    if (complete && callback()) callback()->set_complete(true);
    return true;
}

void InventoryItemLockMiniGameControl::draw(Sexy::Graphics& g) {
    ORVEX_PROFILE("InventoryItemLockMiniGameControl::draw");
    if (!render_) return;
    render_->render(g);
    if (!render_->animation()) return;
    for (const std::string& name : saveable_data_->placed) {
        // A placed name from a saved record may have no picture here; it is skipped in drawing but
        // still counts as placed.
        const auto found = item_pictures_.find(name);
        if (found == item_pictures_.end() || !found->second || !found->second->picture) continue;
        Sexy::Image* picture = found->second->picture.get();
        const math::Point2<int> p = socket_point(name);
        draw_image(picture, &g, p.x - picture->GetWidth() / 2, p.y - picture->GetHeight() / 2);
    }
}

void InventoryItemLockMiniGameControl::on_draw(Sexy::Graphics* g) {
    if (g) draw(*g);
}

} // namespace orvex::popcap::mini_games
