#include "orvex/brisvale/BVSceneObject.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/RenderableSceneObject.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/InputMaskImage.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <m/stream.h>
#include <orvex/popcap_game/logic/Events.h>
#include <resources/GroupResourceManager.h>

#include <algorithm>
#include <cmath>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

bool scene_resources_loaded() {
    const resources::GroupResourceManager* manager = resources::resource_manager();
    return !manager || manager->is_loaded();
}

// ---- BVSceneObject -----------------------------------------------------------------

void BVSceneObject::write(io::OStream& os) const { io::write_version(os, 0); }

void BVSceneObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
}

void BVSceneObject::on_update(float /*seconds*/) { check_resources(); }

void BVSceneObject::check_resources() {
    if (!resources_pending_ || !scene_resources_loaded()) return;
    resources_pending_ = false;
    on_resources_loaded();
}

// ---- RenderableSceneObject -----------------------------------------------------------

namespace {

int round_half_away(float v) { return static_cast<int>(v < 0 ? v - 0.5f : v + 0.5f); }

} // namespace

RenderableSceneObject::RenderableSceneObject(std::string name, std::int32_t deep_level)
    : name_(std::move(name)), image_id_(name_), deep_level_(deep_level) {}

void RenderableSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    BVSceneObject::write(os);
    for (const std::string* text : {&name_, &image_id_, &objects_folder_, &sub_scene_, &state_}) os.write_string(*text);
    io::write_value(os, deep_level_);
    io::write_value(os, render_layer_);
    for (float v : {position_.x, position_.y, angle_, centre_.x, centre_.y, alpha_}) io::write_value(os, v);
    io::write_bool(os, visible_);
    io::write_bool(os, position_changed_);
    io::write_bool(os, angle_changed_);
}

void RenderableSceneObject::read(io::IStream& is) {
    io::read_version(is, 0, "RenderableSceneObject");
    BVSceneObject::read(is);
    for (std::string* text : {&name_, &image_id_, &objects_folder_, &sub_scene_, &state_}) is.read_string(*text);
    io::read_value(is, deep_level_);
    io::read_value(is, render_layer_);
    for (float* v : {&position_.x, &position_.y, &angle_, &centre_.x, &centre_.y, &alpha_}) io::read_value(is, *v);
    io::read_bool(is, visible_);
    io::read_bool(is, position_changed_);
    io::read_bool(is, angle_changed_);
}

SceneObjectRenderablePtr RenderableSceneObject::create_renderable(SceneResourcesObject* /*resources*/) { return {}; }

math::Point2<int> RenderableSceneObject::position() const {
    return {round_half_away(position_.x), round_half_away(position_.y)};
}

void RenderableSceneObject::set_position(math::Point2<int> position) {
    position_ = {float(position.x), float(position.y)};
    if (renderable_) renderable_->set_position(position);
}

void RenderableSceneObject::set_angle(float angle) { set_rotation(angle, centre_); }

void RenderableSceneObject::set_rotation(float angle, popcap_game::FloatPoint centre) {
    angle_ = angle;
    centre_ = centre;
    if (renderable_) renderable_->set_rotation(angle_, centre_.x, centre_.y);
}

void RenderableSceneObject::set_deep_level(std::int32_t level) {
    deep_level_ = level;
    if (renderable_) renderable_->set_depth(level);
    if (auto* scene = dynamic_cast<BrisvaleScene*>(this->scene())) scene->reorder_object(this);
}

void RenderableSceneObject::set_alpha(float alpha) {
    alpha_ = std::clamp(alpha, 0.0f, 1.0f);
    if (renderable_) renderable_->set_alpha(alpha_);
}

void RenderableSceneObject::change_state(const std::string& state) { state_ = state; }

std::string RenderableSceneObject::resource_id() const {
    return objects_folder_.empty() ? image_id_ : objects_folder_ + "/" + image_id_;
}

bool RenderableSceneObject::is_visible() const { return visible_ && renderable_ && renderable_->is_visible(); }

void RenderableSceneObject::set_visible(bool visible) {
    visible_ = visible;
    if (renderable_) renderable_->set_visible(visible);
}

void RenderableSceneObject::set_renderable(SceneObjectRenderablePtr renderable) {
    renderable_ = std::move(renderable);
    if (!renderable_) return;
    renderable_->set_position(position());
    renderable_->set_depth(deep_level_);
    renderable_->set_visible(visible_);
    renderable_->set_alpha(alpha_);
}

void RenderableSceneObject::add_particles(const std::string& name, const ParticlesDescriptor& descriptor) {
    particles_[name] = descriptor;
}

void RenderableSceneObject::remove_particles(const std::string& name) { particles_.erase(name); }

// ---- MaterialSceneObject -------------------------------------------------------------

void MaterialSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    RenderableSceneObject::write(os);
    os.write_string(cursor_changed_ ? cursor_ : std::string());
    io::write_bool(os, cursor_changed_);
}

void MaterialSceneObject::read(io::IStream& is) {
    io::read_version(is, 0, "MaterialSceneObject");
    RenderableSceneObject::read(is);
    is.read_string(cursor_);
    io::read_bool(is, cursor_changed_);
    if (!cursor_changed_) cursor_.clear();
}

void MaterialSceneObject::on_lb_down(math::Point2<int> /*point*/) {
    logic::BaseScene* owner = scene();
    logic::ActionDispatcher* dispatcher = action_dispatcher();
    if (!owner || !dispatcher) return;
    dispatcher->dispatch(SceneObjectAction(logic::events::click_material_object, logic::find_shared_ptr(owner->objects(), this)));
}

const std::string& MaterialSceneObject::cursor() const {
    if (!cursor_changed_) cursor_ = default_cursor();
    return cursor_;
}

bool MaterialSceneObject::inside(math::Point2<int> point) const {
    if (input_mask_) {
        const math::Point2<int> p = position();
        return input_mask_->inside(point.x - p.x - input_offset_.x, point.y - p.y - input_offset_.y);
    }
    const SceneObjectRenderablePtr& picture = renderable();
    if (!picture) return false;
    const popcap_game::ImagePtr image = picture->hit_image();
    const math::Point2<int> p = picture->position();
    return image && popcap_game::is_image_pixel_opaque(image.get(), {point.x - p.x, point.y - p.y});
}

void MaterialSceneObject::set_cursor(const std::string& cursor) {
    cursor_ = cursor;
    cursor_changed_ = true;
}

void MaterialSceneObject::set_input_mask(std::shared_ptr<InputMaskImage> mask, math::Point2<int> offset) {
    input_mask_ = std::move(mask);
    input_offset_ = offset;
}

const ActionList& MaterialSceneObject::state_actions() const {
    static const ActionList empty;
    const auto it = state_actions_.find(state());
    return it == state_actions_.end() ? empty : it->second;
}

void MaterialSceneObject::set_state_actions(const std::string& state, ActionList actions) {
    state_actions_[state] = std::move(actions);
}

} // namespace orvex::brisvale
