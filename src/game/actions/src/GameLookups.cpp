#include "orvex/brisvale/GameLookups.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleGameSession.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/InputMaskImage.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/ImageUtils.h>
#include <orvex/popcap_game/gui/App.h>
#include <orvex/popcap_game/gui/GameScreenSystem.h>
#include <sexy/SexyAppBase.h>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

boost::shared_ptr<SceneResourcesObject> get_scene_resources(const logic::BaseScene& scene) {
    if (const auto* brisvale = dynamic_cast<const BrisvaleScene*>(&scene)) return brisvale->scene_resources();
    return find_scene_object<SceneResourcesObject>(scene);
}

boost::shared_ptr<SceneResourcesObject> get_object_scene_resources(const logic::BaseSceneObject& object) {
    return object.scene() ? get_scene_resources(*object.scene()) : nullptr;
}

boost::shared_ptr<popcap_game::GameResources> get_game_resources(const logic::BaseGame& game) {
    return game.session() ? game.session()->resources() : nullptr;
}

boost::shared_ptr<popcap_game::GameResources> get_game_resources_of(const logic::BaseGameObject& object) {
    return object.game() ? get_game_resources(*object.game()) : nullptr;
}

boost::shared_ptr<popcap_game::GameResources> get_scene_object_game_resources(const logic::BaseSceneObject& object) {
    return object.scene() ? get_game_resources_of(*object.scene()) : nullptr;
}

boost::shared_ptr<popcap_game::GameResources> get_scene_object_game_resources_via(
    const boost::shared_ptr<logic::BaseSceneObject>& object) {
    return object ? get_scene_object_game_resources(*object) : nullptr;
}

boost::shared_ptr<BrisvaleScene> get_current_scene(const logic::BaseGame& game) {
    const auto* brisvale = dynamic_cast<const BrisvaleGame*>(&game);
    return brisvale ? boost::dynamic_pointer_cast<BrisvaleScene>(brisvale->current_scene()) : nullptr;
}

boost::shared_ptr<SceneResourcesObject> get_current_scene_resources(const logic::BaseGame& game) {
    const auto scene = get_current_scene(game);
    return scene ? get_scene_resources(*scene) : nullptr;
}

boost::shared_ptr<BrisvaleGameSession> get_game_session(popcap_game::gui::GameScreenSystem& screens) {
    return boost::dynamic_pointer_cast<BrisvaleGameSession>(screens.session());
}

boost::shared_ptr<BrisvaleScene> current_scene() {
    auto* app = dynamic_cast<popcap_game::gui::App*>(Sexy::gSexyAppBase);
    popcap_game::gui::GameScreenSystem* screens = app ? app->game_screen_system() : nullptr;
    if (!screens) return nullptr;
    const auto& session = screens->session();
    return session && session->game() ? get_current_scene(*session->game()) : nullptr;
}

bool is_wide_screen() {
    const Sexy::SexyAppBase* app = Sexy::gSexyAppBase;
    if (!app || app->mWidth <= 0 || app->mHeight <= 0) return false;
    return app->mWidth * 3 != app->mHeight * 4;
}

const std::string& user_defined_name() {
    static const std::string name = "user_defined";
    return name;
}

boost::shared_ptr<ContainerFaderSceneObject> find_container_fader(const logic::BaseScene& scene) {
    return find_scene_object<ContainerFaderSceneObject>(scene, container_fader_name());
}

namespace {

// The hit shape of an object: its mask at the position plus the input
// offset, else its picture where the picture is.
struct HitShape {
    Sexy::Image* image = nullptr;
    popcap_game::ImagePoint at{};
    popcap_game::ImagePtr keep;
};

HitShape hit_shape(const RenderableSceneObject& object) {
    HitShape shape;
    if (const auto* material = dynamic_cast<const MaterialSceneObject*>(&object); material && material->input_mask()) {
        const math::Point2<int> p = object.position();
        shape.image = material->input_mask().get();
        shape.at = {p.x + material->input_offset().x, p.y + material->input_offset().y};
        return shape;
    }
    if (const SceneObjectRenderablePtr& picture = object.renderable()) {
        shape.keep = picture->hit_image();
        shape.image = shape.keep.get();
        shape.at = picture->position();
    }
    return shape;
}

} // namespace

bool objects_cross(const RenderableSceneObject& a, const RenderableSceneObject& b, bool precise) {
    const HitShape sa = hit_shape(a), sb = hit_shape(b);
    if (!sa.image || !sb.image) return false;
    return popcap_game::images_intersect(*sa.image, sa.at, *sb.image, sb.at, 1, precise ? 1 : 8);
}

std::shared_ptr<Sexy::Image> renderable_image(const boost::shared_ptr<popcap_game::BaseRenderable>& renderable) {
    // A plain picture's own image; an a3d picture drawn at its current time.
    // Other renderables carry no size to draw them into.
    auto* picture = dynamic_cast<SceneObjectRenderableInterface*>(renderable.get());
    return picture ? picture->hit_image() : nullptr;
}

bool find_missing_dependency(const BrisvaleScene& scene, std::string& item, std::string& missing) {
    for (const auto& object : scene.objects()) {
        const auto* by_name = dynamic_cast<const ItemByNameSceneObject*>(object.get());
        if (!by_name) continue;
        for (const std::string& dependency : by_name->dependencies())
            if (!find_scene_object_by_name(scene, dependency)) {
                item = by_name->name();
                missing = dependency;
                return true;
            }
    }
    return false;
}

} // namespace orvex::brisvale
