#include "orvex/brisvale/ValueSelecters.h"

#include "orvex/brisvale/ActionConditions.h"
#include "orvex/brisvale/EnumActions.h"
#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CirclesSceneObject.h"
#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/TakeableSceneObject.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/ScenarioNames.h"

#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/logic/Objects.h>
#include <paklib/PakInterface.h>
#include <win/crt.h>

#include <algorithm>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

namespace {

// Names of the game resources below the prefix, the prefix cut; with
// top_level only those without a further '/'.
void collect_game_resource_names(const logic::BaseScene& scene, const std::string& prefix, bool top_level,
                                 std::vector<std::string>& names) {
    const auto resources = get_game_resources_of(scene);
    if (!resources) return;
    popcap_game::ResourceInfoList infos;
    resources->collect_resource_infos(infos);
    for (const auto& info : infos) {
        if (info.name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string rest = info.name.substr(prefix.size());
        if (top_level && rest.find('/') != std::string::npos) continue;
        names.push_back(std::move(rest));
    }
}

// The clickable objects in drawing order.
void collect_scene_object_names(const logic::BaseScene& scene, std::vector<std::string>& names) {
    const auto* brisvale = dynamic_cast<const BrisvaleScene*>(&scene);
    if (!brisvale) return;
    for (std::size_t i = 0; i < brisvale->ordered_objects_count(); ++i)
        if (const auto object = brisvale->ordered_object_at(i)) names.push_back(object->name());
}

// The names of the scene's objects of that kind, in object order.
template <class T>
void collect_names_of(const logic::BaseScene& scene, std::vector<std::string>& names) {
    for (const auto& object : scene.objects())
        if (const auto* typed = dynamic_cast<const T*>(object.get())) names.push_back(typed->name());
}

void collect_circles_object_names(const logic::BaseScene& scene, std::vector<std::string>& names) {
    collect_names_of<CirclesSceneObject>(scene, names);
}

void collect_container_object_names(const logic::BaseScene& scene, std::vector<std::string>& names) {
    collect_names_of<ContainerSceneObject>(scene, names);
}

// The item names the player's inventory holds, in slot order.
void collect_inventory_item_names(const logic::BaseScene& scene, std::vector<std::string>& names) {
    const logic::BaseGame* game = scene.game();
    const auto inventory = game ? find_game_object<InventoryGameObject>(*game) : nullptr;
    if (!inventory) return;
    for (const auto& entry : inventory->entries())
        if (entry && std::find(names.begin(), names.end(), entry->item_name()) == names.end())
            names.push_back(entry->item_name());
}

// The task contexts the scene's takeable objects name, each once.
void collect_task_context_names(const logic::BaseScene& scene, std::vector<std::string>& names) {
    for (const auto& object : scene.objects())
        if (const auto* takeable = dynamic_cast<const TakeableSceneObject*>(object.get());
            takeable && !takeable->task_context().empty() &&
            std::find(names.begin(), names.end(), takeable->task_context()) == names.end())
            names.push_back(takeable->task_context());
}

} // namespace

std::size_t NamesPropertyValueSelecter::size() const {
    refresh(names_);
    return names_.size();
}

const std::string& NamesPropertyValueSelecter::value(std::size_t index) const {
    return win::crt::checked_at(names_, index);
}

std::shared_ptr<ActionsPropertyValueSelecter> ActionsPropertyValueSelecter::instance() {
    static const auto selecter = std::make_shared<ActionsPropertyValueSelecter>();
    return selecter;
}

std::vector<ActionsPropertyValueSelecter::NameProvider>& ActionsPropertyValueSelecter::name_providers() {
    static std::vector<NameProvider> providers;
    return providers;
}

void ActionsPropertyValueSelecter::refresh(std::vector<std::string>& names) const {
    if (built_) return;
    built_ = true;
    names = design_action_type_names();
    for (const NameProvider& provider : name_providers()) provider(names);
}

std::shared_ptr<ConditionsPropertyValueSelecter> ConditionsPropertyValueSelecter::instance() {
    static const auto selecter = std::make_shared<ConditionsPropertyValueSelecter>();
    return selecter;
}

void ConditionsPropertyValueSelecter::refresh(std::vector<std::string>& names) const {
    if (names.empty()) names = condition_type_names();
}

std::shared_ptr<MiniGamePropertyValueSelecter> MiniGamePropertyValueSelecter::instance() {
    static const auto selecter = std::make_shared<MiniGamePropertyValueSelecter>();
    return selecter;
}

void MiniGamePropertyValueSelecter::refresh(std::vector<std::string>& names) const {
    if (names.empty())
        names = {"find_differencies", "pipes",     "monolith_plate", "star_sky",   "shoot_bats",
                 "shyup",             "bee_rondo", "swap_blocks",    "move_blocks", "inventory_item_lock"};
}

std::shared_ptr<ScenesPropertyValueSelecter> ScenesPropertyValueSelecter::instance() {
    static const auto selecter = std::make_shared<ScenesPropertyValueSelecter>();
    return selecter;
}

void ScenesPropertyValueSelecter::refresh(std::vector<std::string>& names) const {
    if (built_) return;
    built_ = true;
    paklib::FindData data;
    paklib::FindHandle handle = pak_find_first("xml/levels/*.xml", &data);
    if (handle == paklib::invalid_find_handle) return;
    do {
        if (data.attributes & paklib::file_attribute_directory) continue;
        std::string name = data.file_name;
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.erase(dot);
        if (name != common_scene_name()) names.push_back(name);
    } while (pak_find_next(handle, &data));
    pak_find_close(handle);
}

void SceneNamesPropertyValueSelecter::refresh(std::vector<std::string>& names) const {
    names.clear();
    if (const auto scene = current_scene()) collect(*scene, names);
}

void SceneNamesPropertyValueSelecter::collect(const logic::BaseScene& scene, std::vector<std::string>& names) const {
    if (collect_) collect_(scene, names);
}

namespace {

std::shared_ptr<SceneNamesPropertyValueSelecter> scene_selecter(SceneNamesPropertyValueSelecter::Collect collect,
                                                                bool a = false, bool b = false, bool c = false) {
    return std::make_shared<SceneNamesPropertyValueSelecter>(std::move(collect), a, b, c);
}

} // namespace

std::shared_ptr<SceneNamesPropertyValueSelecter> MaterialSceneObjectsPropertyValueSelecter::create(bool a, bool b,
                                                                                                  bool c) {
    return scene_selecter(collect_scene_object_names, a, b, c);
}

std::shared_ptr<SceneNamesPropertyValueSelecter> CirclesSceneObjectsPropertyValueSelecter::create(bool a, bool b,
                                                                                                 bool c) {
    return scene_selecter(collect_circles_object_names, a, b, c);
}

std::shared_ptr<SceneNamesPropertyValueSelecter> ContainersSceneObjectsPropertyValueSelecter::create(bool a, bool b,
                                                                                                    bool c) {
    return scene_selecter(collect_container_object_names, a, b, c);
}

std::shared_ptr<SceneNamesPropertyValueSelecter> CursorsPropertyValueSelecter::create() {
    return scene_selecter([](const popcap_game::logic::BaseScene& scene, std::vector<std::string>& names) {
        names.push_back("none");
        collect_game_resource_names(scene, "cursors/", false, names);
    });
}

std::shared_ptr<SceneNamesPropertyValueSelecter> GlobalInventoryItemsPropertyValueSelecter::create() {
    return scene_selecter([](const popcap_game::logic::BaseScene& scene, std::vector<std::string>& names) {
        collect_game_resource_names(scene, "inventory/", true, names);
    });
}

std::shared_ptr<SceneNamesPropertyValueSelecter> ItemsInInventoryPropertyValueSelecter::create() {
    return scene_selecter(collect_inventory_item_names);
}

std::shared_ptr<SceneNamesPropertyValueSelecter> TaskContextsPropertyValueSelecter::create() {
    return scene_selecter(collect_task_context_names);
}

namespace {

void collect_font_names(const popcap_game::GameResources& resources, std::vector<std::string>& names) {
    popcap_game::ResourceInfoList infos;
    resources.collect_resource_infos(infos);
    for (const auto& info : infos)
        if (info.kind == popcap_game::resource_font) names.push_back(info.name);
}

boost::weak_ptr<popcap_game::GameResources>& installed_font_resources() {
    static boost::weak_ptr<popcap_game::GameResources> resources;
    return resources;
}

class FontsSelecter : public SceneNamesPropertyValueSelecter {
public:
    FontsSelecter()
        : SceneNamesPropertyValueSelecter(
              [](const logic::BaseScene& scene, std::vector<std::string>& names) {
                  if (const auto resources = get_game_resources_of(scene)) collect_font_names(*resources, names);
              },
              false, false, false) {}

protected:
    void refresh(std::vector<std::string>& names) const override {
        if (const auto resources = installed_font_resources().lock()) {
            names.clear();
            collect_font_names(*resources, names);
        } else {
            SceneNamesPropertyValueSelecter::refresh(names);
        }
    }
};

} // namespace

void FontsPropertyValueSelecter::install(boost::weak_ptr<popcap_game::GameResources> resources) {
    installed_font_resources() = std::move(resources);
}

std::shared_ptr<SceneNamesPropertyValueSelecter> FontsPropertyValueSelecter::instance() {
    static const std::shared_ptr<SceneNamesPropertyValueSelecter> selecter = std::make_shared<FontsSelecter>();
    return selecter;
}

properties::PropertyValueSelecterPtr item_kinds_value_list() {
    return properties::make_strings_selecter("inventory; item_by_name; item_by_contour; tasks; inventory_item_task",
                                             true, false, false);
}

void register_value_selecter(const std::string& set_name, const std::string& property,
                             properties::PropertyValueSelecterPtr selecter) {
    if (properties::PropertyValueSelecters* selecters = properties::property_value_selecters())
        selecters->set(set_name, property, std::move(selecter));
}

} // namespace orvex::brisvale
