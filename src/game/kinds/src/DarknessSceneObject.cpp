/*
 * Keeps darkness and ultraviolet pictures in step with a lantern object in the same scene. A
 * custom action naming the on or off type does no more than mark the object dirty; the next update
 * looks the lantern up, reads its state and hands it to the picture. Updates also keep the
 * picture's ray tied to an input handler of the current scene. The two concrete classes share this
 * flow and supply their own picture, lantern type and ray image.
 */
#include "orvex/brisvale/DarknessSceneObject.h"

#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/KeyHolderSceneObject.h"
#include "orvex/brisvale/LanternRenderables.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <m/stream.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueUpdater.h>

#include <boost/make_shared.hpp>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

namespace {

const char* const darkness_common_node = "root/common/darkness";

// The first match in the scene's object order wins, so a second lantern of the same type has no
// influence. A null scene gives null.
template <class T>
T* find_first(const logic::BaseScene* scene) {
    if (!scene) return nullptr;
    for (const auto& object : scene->objects())
        if (auto* found = dynamic_cast<T*>(object.get())) return found;
    return nullptr;
}

// A scene without such a lantern counts as switched off.
template <class Switch>
bool switch_on(const logic::BaseScene* scene) {
    const Switch* lantern = find_first<Switch>(scene);
    return lantern && lantern->is_on();
}

// The source is empty when there is no scene or no input handler in it; refresh_cursor then finds
// nothing to lock and searches again at the next update.
CursorSource scene_cursor_source(const logic::BaseScene* scene) {
    if (!scene) return {};
    for (const auto& object : scene->objects())
        if (auto handler = boost::dynamic_pointer_cast<logic::BaseInputHandler>(object)) return handler;
    return {};
}

// The ray follows a handler while it is in the scene: a stand-in that took
// the clicks while the scene's own handler was away (a camera episode, a game
// loaded during one) hands the ray back when it leaves.
template <class Picture>
void refresh_cursor(Picture* picture, const logic::BaseScene* scene) {
    if (!picture || !scene) return;
    // The lock gives null once the handler is gone. A live handler that has left for another scene
    // is caught by the scene comparison.
    const auto followed = picture->cursor_source().lock();
    if (!followed || followed->scene() != scene) picture->set_cursor_source(scene_cursor_source(scene));
}

popcap_game::ImagePtr game_image(const logic::BaseSceneObject& object, const char* name) {
    const auto resources = get_scene_object_game_resources(object);
    return resources ? resources->get_image(name) : nullptr;
}

} // namespace

void LanternLitSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    RenderableSceneObject::write(os);
}

void LanternLitSceneObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    RenderableSceneObject::read(is);
}

void LanternLitSceneObject::on_update(float seconds) {
    RenderableSceneObject::on_update(seconds);
    // The flag stays set until apply_switch succeeds, so a change that arrives before the picture
    // exists is retried at the next update instead of being lost.
    if (dirty_ && apply_switch()) dirty_ = false;
    refresh_cursor_source();
}

void LanternLitSceneObject::on_game_attached() {
    RenderableSceneObject::on_game_attached();
    // The lantern can have been switched while this object was detached, so an attach forces a
    // fresh look at it.
    dirty_ = true;
    registrator_ = boost::make_shared<logic::PacketActionRegistrator>(action_dispatcher());
    registrator_->register_action(logic::events::custom_action,
                                  [this](const logic::BaseAction& action) { on_action(action); });
}

void LanternLitSceneObject::on_game_detached() {
    RenderableSceneObject::on_game_detached();
    // The registered callback captures this, so the registrator is held just from attach to
    // detach.
    registrator_.reset();
}

void LanternLitSceneObject::on_action(const logic::BaseAction& action) {
    if (action.id != logic::events::custom_action) return;
    // The cast relies on the id test above. Whether the action said on or off is not used: the
    // lantern itself is asked at the next update.
    const std::string& type = static_cast<const logic::CustomActionEvent&>(action).properties.name();
    if (type == on_type_ || type == off_type_) dirty_ = true;
}

void DarknessSceneObject::on_game_attached() {
    LanternLitSceneObject::on_game_attached();
    if (popcap::debug_design_mode())
        popcap::PopCapPropertyHolder(darkness_common_node, popcap::common_property_manager_id)
            .float_property("lantern_scale", 1.0f);
    if (popcap::PopCapPropertyHolder* holder = property_holder()) {
        holder->set_base_holder(darkness_common_node, popcap::common_property_manager_id);
        lantern_scale_ = holder->float_property("lantern_scale", 1.0f, properties::make_value_updater(&lantern_scale_));
    }
}

// The picture is kept in picture_ as well as returned, because apply_switch and
// refresh_cursor_source reach it later. Without resources it is built with a null image.
SceneObjectRenderablePtr DarknessSceneObject::create_renderable(SceneResourcesObject* resources) {
    picture_ = boost::make_shared<DarknessSceneObjectRenderable>(
        resources ? resources->get_image(resource_id()) : nullptr, deep_level());
    picture_->set_cursor_source(scene_cursor_source(scene()));
    picture_->set_ray(game_image(*this, "lantern/lantern_ray"), lantern_scale_);
    return picture_;
}

bool DarknessSceneObject::apply_switch() {
    // The picture of an earlier attachment went with the detach.
    if (!picture_ || renderable() != picture_) return false;
    picture_->set_lantern_on(switch_on<LanternSceneObject>(scene()));
    return true;
}

void DarknessSceneObject::refresh_cursor_source() { refresh_cursor(picture_.get(), scene()); }

SceneObjectRenderablePtr UltraVioletSceneObject::create_renderable(SceneResourcesObject* resources) {
    picture_ = boost::make_shared<UltraVioletSceneObjectRenderable>(
        resources ? resources->get_image(resource_id()) : nullptr, deep_level());
    picture_->set_cursor_source(scene_cursor_source(scene()));
    picture_->set_ray_image(game_image(*this, "ultra_violet/ultra_violet_ray"));
    return picture_;
}

bool UltraVioletSceneObject::apply_switch() {
    // The picture of an earlier attachment went with the detach.
    if (!picture_ || renderable() != picture_) return false;
    picture_->set_lantern_on(switch_on<UltraVioletLanternSceneObject>(scene()));
    return true;
}

void UltraVioletSceneObject::refresh_cursor_source() { refresh_cursor(picture_.get(), scene()); }

} // namespace orvex::brisvale
