#include "orvex/brisvale/CustomActions.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/InputMaskImage.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <m/clock.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/resources/Sounds.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/ImageUtils.h>
#include <orvex/popcap_game/ParamText.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueText.h>
#include <sexy/SexyAppBase.h>

#include <map>
#include <numeric>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

bool action_active(const popcap_game::NamedProperties& action, const BrisvaleScene& /*scene*/) {
    if (!action.has_param("conditions") || !action.has_param("conditions_prop_base") ||
        !action.has_param("property_manager_id"))
        return true;
    // The conditions evaluator comes with the scenario actions; until then
    // every action counts as active.
    return true;
}

void dispatch_custom_actions(const std::list<popcap_game::NamedPropertiesPtr>& actions, BrisvaleScene& scene) {
    ProfileScope scope("dispatch_custom_actions");
    logic::ActionDispatcher* dispatcher = scene.action_dispatcher();
    for (const auto& action : actions) {
        if (!action) continue;
        std::string scene_name;
        action->get_param("scene_name", scene_name);
        if (!scene_name.empty() && scene_name != scene.name()) {
            if (BrisvaleGame* game = scene.brisvale_game()) game->store_action_for_scene(action);
            continue;
        }
        if (!action_active(*action, scene)) continue;
        bool once = false;
        if (action->get_bool_param("execute_once", once) && once && !scene.mark_executed_once(action)) continue;
        float delay = 0.0f;
        action->get_float_param("action_delay", delay);
        if (delay != 0.0f)
            scene.add_delayed_action(action, delay);
        else if (dispatcher)
            dispatcher->dispatch(logic::CustomActionEvent(*action));
    }
}

void enum_actions(const std::string& list, const std::string& prefix, const std::string& manager_id,
                  ActionList& out) {
    ProfileScope scope("enum_actions");
    out.clear();
    for (const std::string& name : properties::split_list(list)) {
        const std::string path = prefix + "/" + name;
        popcap::PopCapPropertyHolder node(path, manager_id);
        std::string type = name;
        popcap_game::remove_trailing_number(type);
        auto record = std::make_shared<popcap_game::NamedProperties>(type);
        if (properties::Properties* set = node.properties())
            for (const auto& property : set->property_list()) record->set_param(property->name(), property->value());
        record->set_float_param("action_delay", node.float_property("action_delay", 0.0f));
        record->set_bool_param("execute_once", node.bool_property("execute_once", false));
        if (type != "change_scene") record->set_param("scene_name", node.property("scene_name", ""));
        popcap::PopCapPropertyHolder conditions(path + "/conditions", manager_id);
        record->set_param("conditions", conditions.property("conditions", ""));
        record->set_param("conditions_prop_base", path + "/conditions");
        record->set_param("prop_base", path);
        record->set_param("property_manager_id", manager_id);
        out.push_back(std::move(record));
    }
}

boost::shared_ptr<BrisvaleScene> get_current_scene(const logic::BaseGame& game) {
    const auto* brisvale = dynamic_cast<const BrisvaleGame*>(&game);
    return brisvale ? boost::dynamic_pointer_cast<BrisvaleScene>(brisvale->current_scene()) : nullptr;
}

boost::shared_ptr<SceneResourcesObject> get_current_scene_resources(const logic::BaseGame& game) {
    const auto scene = get_current_scene(game);
    return scene ? scene->scene_resources() : nullptr;
}

boost::shared_ptr<popcap_game::GameResources> get_game_resources(const logic::BaseGame& game) {
    return game.session() ? game.session()->resources() : nullptr;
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

bool is_wide_screen() {
    if (!Sexy::gSexyAppBase) return false;
    const int w = Sexy::gSexyAppBase->mWidth, h = Sexy::gSexyAppBase->mHeight;
    const int g = std::gcd(w, h);
    return !(g != 0 && w / g == 4 && h / g == 3);
}

const std::string& common_scene_name() {
    static const std::string name = "common_scene";
    return name;
}

std::string scene_stored_actions_path(const std::string& scene) { return "root/scenes/" + scene + "/stored_actions"; }

std::string scene_objects_path(const std::string& scene, const std::string& sub_scene) {
    if (sub_scene.empty()) return "root/scenes/" + scene + "/objects";
    return "root/scenes/" + scene + "/" + popcap_game::sub_scenes_folder() + "/" + sub_scene + "/objects";
}

std::string scene_object_path(const std::string& scene, const std::string& sub_scene, const std::string& object) {
    return scene_objects_path(scene, sub_scene) + "/" + object;
}

namespace {

// Loads a sound file once and keeps it; the playing instance or 0.
unsigned play_kept_sound(const std::string& path, bool loop) {
    static std::map<std::string, popcap::SoundPtr> sounds;
    popcap::SoundPtr& sound = sounds[path];
    if (!sound || sound->id() == -1) sound = std::make_shared<popcap::Sound>(popcap::load_sound(path, false));
    if (sound->id() == -1) return 0;
    const int instance = popcap::play_sound(sound->id(), loop);
    return instance > 0 ? static_cast<unsigned>(instance) : 0u;
}

} // namespace

unsigned play_common_sound(const std::string& name) {
    return play_kept_sound(popcap_game::sounds_folder() + "/" + name, false);
}

unsigned play_scene_sound(const std::string& name, const BrisvaleScene& scene, bool loop) {
    return play_kept_sound(popcap_game::scene_data_folder(scene.name()) + "/sounds/" + name, loop);
}

boost::shared_ptr<SceneResourcesObject> get_scene_resources(const logic::BaseScene& scene) {
    if (const auto* brisvale = dynamic_cast<const BrisvaleScene*>(&scene)) return brisvale->scene_resources();
    return find_scene_object<SceneResourcesObject>(scene);
}

bool find_missing_dependency(const BrisvaleScene& /*scene*/, std::string& /*item*/, std::string& /*missing*/) {
    // Scenes hold no by-name items before the task objects exist.
    return false;
}

} // namespace orvex::brisvale
