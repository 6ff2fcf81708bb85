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
