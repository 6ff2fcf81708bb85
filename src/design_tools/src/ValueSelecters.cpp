/*
 * Fills the lists of names from which a design tool's property values are chosen. The base class's
 * size() calls the virtual refresh(), which writes the names into the shared vector, and value()
 * then reads from that vector. Selecters whose names do not depend on the scene are single shared
 * instances that fill their list behind first_build(). Those that read the scene are made anew by
 * create(), ask selecters_current_scene() for it and rebuild their list each time they are filled.
 * The end of the code feeds font names from installed resources and puts selecters into the
 * property registry.
 */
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
#include <set>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

namespace {

// Names of the game resources below the prefix, the prefix cut; with
// top_level only those without a further '/'.
void collect_game_resource_names(const logic::BaseScene& scene, const std::string& prefix, bool top_level,
                                 std::vector<std::string>& names) {
    // Appends to names without clearing it, so callers decide what stands before the resources. A
    // scene without game resources adds nothing.
    const auto resources = get_game_resources_of(scene);
    if (!resources) return;
    popcap_game::ResourceInfoList infos;
    resources->collect_resource_infos(infos);
    for (const auto& info : infos) {
        // A name shorter than the prefix simply compares unequal here, so substr() below starts
        // within the string.
        if (info.name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string rest = info.name.substr(prefix.size());
        // With the prefix "inventory/", "inventory/key" gives "key", while "inventory/big/key"
        // leaves "big/key" and is dropped when top_level is set. Without top_level it is kept as
        // "big/key".
        if (top_level && rest.find('/') != std::string::npos) continue;
        names.push_back(std::move(rest));
    }
}

// The objects of the drawing order that are a T, in that order.
template <class T = MaterialSceneObject>
void collect_drawn_names(const BrisvaleScene& scene, std::vector<std::string>& names) {
    // The cast also accepts classes derived from T. Empty slots are skipped, and objects that
    // share a name appear once each, so the list can hold duplicates.
    for (std::size_t i = 0; i < scene.ordered_objects_count(); ++i)
        if (const auto object = scene.ordered_object_at(i); object && dynamic_cast<const T*>(object.get()))
            names.push_back(object->name());
}

CurrentSceneSource& scene_source() {
    // Created on first use, so a source can be set even while other files' statics are still being
    // initialised. It starts empty.
    static CurrentSceneSource source;
    return source;
}

} // namespace

// Setting an empty source brings current_scene() back into use.
void set_current_scene_source(CurrentSceneSource source) { scene_source() = std::move(source); }

boost::shared_ptr<BrisvaleScene> selecters_current_scene() {
    // A source that is set decides alone: if it returns null there is no fall back to
    // current_scene(), and the scene lists come out empty.
    return scene_source() ? scene_source()() : current_scene();
}

std::size_t NamesPropertyValueSelecter::size() const {
    // Asking for the size is what brings the list up to date, so this const method can change
    // names_.
    refresh(names_);
    return names_.size();
}

const std::string& NamesPropertyValueSelecter::value(std::size_t index) const {
    // No refresh happens here: the index counts in the list as it was last filled, so call size()
    // first. Don't keep the returned reference across another size(), which may rebuild the
    // strings.
    return win::crt::checked_at(names_, index);
}

std::shared_ptr<ActionsPropertyValueSelecter> ActionsPropertyValueSelecter::instance() {
    static const auto selecter = std::make_shared<ActionsPropertyValueSelecter>();
    return selecter;
}

std::vector<ActionsPropertyValueSelecter::NameProvider>& ActionsPropertyValueSelecter::name_providers() {
    // Handed out by reference so that other code can add providers to it.
    static std::vector<NameProvider> providers;
    return providers;
}

void ActionsPropertyValueSelecter::refresh(std::vector<std::string>& names) const {
    if (!first_build()) return;
    // The assignment replaces the whole list, so it has to come before the providers, whose
    // additions it would otherwise wipe out. Each provider receives the list built so far, in
    // order of registration.
    names = design_action_type_names();
    for (const NameProvider& provider : name_providers()) provider(names);
}

std::shared_ptr<ConditionsPropertyValueSelecter> ConditionsPropertyValueSelecter::instance() {
    static const auto selecter = std::make_shared<ConditionsPropertyValueSelecter>();
    return selecter;
}

void ConditionsPropertyValueSelecter::refresh(std::vector<std::string>& names) const {
    if (!first_build()) return;
    names = condition_type_names();
}

std::shared_ptr<MiniGamePropertyValueSelecter> MiniGamePropertyValueSelecter::instance() {
    static const auto selecter = std::make_shared<MiniGamePropertyValueSelecter>();
    return selecter;
}

void MiniGamePropertyValueSelecter::refresh(std::vector<std::string>& names) const {
    if (!first_build()) return;
    names = {"find_differencies", "pipes",     "monolith_plate", "star_sky",   "shoot_bats",
             "shyup",             "bee_rondo", "swap_blocks",    "move_blocks", "inventory_item_lock"};
}

std::shared_ptr<ObjectTypePropertyValueSelecter> ObjectTypePropertyValueSelecter::instance() {
    static const auto selecter = std::make_shared<ObjectTypePropertyValueSelecter>();
    return selecter;
}

void ObjectTypePropertyValueSelecter::refresh(std::vector<std::string>& names) const {
    if (!first_build()) return;
    names = {"image",          "material",      "circles",       "container",           "item_by_name",
             "item_by_type",   "item_by_contour", "inventory_item", "global_inventory_item", "phantom_owner",
             "ultra_violet",   "darkness",      "button",        "object_in_hand",      "text"};
}

std::shared_ptr<ScenesPropertyValueSelecter> ScenesPropertyValueSelecter::instance() {
    static const auto selecter = std::make_shared<ScenesPropertyValueSelecter>();
    return selecter;
}

void ScenesPropertyValueSelecter::refresh(std::vector<std::string>& names) const {
    if (!first_build()) return;
    paklib::FindData data;
    paklib::FindHandle handle = pak_find_first("xml/levels/*.xml", &data);
    // Nothing was opened in this case, so there is no handle to close.
    if (handle == paklib::invalid_find_handle) return;
    do {
        // In a do-while loop, continue jumps to the condition, so pak_find_next() still moves on
        // to the next entry.
        if (data.attributes & paklib::file_attribute_directory) continue;
        std::string name = data.file_name;
        // Only the last extension is cut: "cellar.xml" becomes "cellar", and "cellar.old.xml"
        // becomes "cellar.old".
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.erase(dot);
        // The common scene is left out of the choice. The comparison needs the name without its
        // extension, hence after the cut.
        if (name != common_scene_name()) names.push_back(name);
    } while (pak_find_next(handle, &data));
    pak_find_close(handle);
}

std::shared_ptr<CursorsPropertyValueSelecter> CursorsPropertyValueSelecter::create() {
    return std::make_shared<CursorsPropertyValueSelecter>();
}

bool CursorsPropertyValueSelecter::list_option_a() {
    std::vector<std::string>& list = names();
    // Cleared before the scene is looked up, so without a scene the list is empty and lacks even
    // "none".
    list.clear();
    if (const auto scene = selecters_current_scene()) {
        list.push_back("none");
        // Names in subfolders are kept here, with their path below "cursors/".
        collect_game_resource_names(*scene, "cursors/", false, list);
    }
    return false;
}

std::shared_ptr<GlobalInventoryItemsPropertyValueSelecter> GlobalInventoryItemsPropertyValueSelecter::create() {
    return std::make_shared<GlobalInventoryItemsPropertyValueSelecter>();
}

void GlobalInventoryItemsPropertyValueSelecter::refresh(std::vector<std::string>& names) const {
    // Clearing first keeps names of an earlier scene from staying when there is no scene now.
    names.clear();
    if (const auto scene = selecters_current_scene()) collect_game_resource_names(*scene, "inventory/", true, names);
}

std::shared_ptr<ItemsInInventoryPropertyValueSelecter> ItemsInInventoryPropertyValueSelecter::create() {
    return std::make_shared<ItemsInInventoryPropertyValueSelecter>();
}

void ItemsInInventoryPropertyValueSelecter::refresh(std::vector<std::string>& names) const {
    names.clear();
    const auto scene = selecters_current_scene();
    // Each step passes null on, so a missing scene, game or inventory all end in an empty list.
    // The scene pointer is held to the end of the method, while game is only a raw pointer taken
    // from it.
    const logic::BaseGame* game = scene ? scene->game() : nullptr;
    const auto inventory = game ? find_game_object<InventoryGameObject>(*game) : nullptr;
    if (!inventory) return;
    // Each name once: a list to choose from.
    for (const auto& entry : inventory->entries())
        if (entry && std::find(names.begin(), names.end(), entry->item_name()) == names.end())
            names.push_back(entry->item_name());
}

std::shared_ptr<TaskContextsPropertyValueSelecter> TaskContextsPropertyValueSelecter::create() {
    return std::make_shared<TaskContextsPropertyValueSelecter>();
}

void TaskContextsPropertyValueSelecter::refresh(std::vector<std::string>& names) const {
    names.clear();
    const auto scene = selecters_current_scene();
    if (!scene) return;
    // The set merges takeables that share a context and sorts the names, so the list does not
    // follow the order of the scene's objects.
    std::set<std::string> contexts;
    for (const auto& object : scene->objects())
        if (const auto* takeable = dynamic_cast<const TakeableSceneObject*>(object.get()))
            contexts.insert(takeable->task_context());
    names.assign(contexts.begin(), contexts.end());
}

void SceneObjectsPropertyValueSelecter::refresh(std::vector<std::string>& names) const {
    names.clear();
    // Derived classes only supply collect(), which appends to a list already cleared here and is
    // never called without a scene.
    if (const auto scene = selecters_current_scene()) collect(*scene, names);
}

std::shared_ptr<MaterialSceneObjectsPropertyValueSelecter> MaterialSceneObjectsPropertyValueSelecter::create(
    bool a, bool b, bool c) {
    return std::make_shared<MaterialSceneObjectsPropertyValueSelecter>(a, b, c);
}

void MaterialSceneObjectsPropertyValueSelecter::collect(const BrisvaleScene& scene,
                                                        std::vector<std::string>& names) const {
    collect_drawn_names(scene, names);
}

std::shared_ptr<CirclesSceneObjectsPropertyValueSelecter> CirclesSceneObjectsPropertyValueSelecter::create(
    bool a, bool b, bool c) {
    return std::make_shared<CirclesSceneObjectsPropertyValueSelecter>(a, b, c);
}

void CirclesSceneObjectsPropertyValueSelecter::collect(const BrisvaleScene& scene,
                                                       std::vector<std::string>& names) const {
    collect_drawn_names<CirclesSceneObject>(scene, names);
}

std::shared_ptr<ContainersSceneObjectsPropertyValueSelecter> ContainersSceneObjectsPropertyValueSelecter::create(
    bool a, bool b, bool c) {
    return std::make_shared<ContainersSceneObjectsPropertyValueSelecter>(a, b, c);
}

void ContainersSceneObjectsPropertyValueSelecter::collect(const BrisvaleScene& scene,
                                                          std::vector<std::string>& names) const {
    collect_drawn_names<ContainerSceneObject>(scene, names);
}

} // namespace orvex::brisvale

namespace orvex::popcap_game {

namespace {

boost::weak_ptr<GameResources>& installed_font_resources() {
    // A weak pointer, so the font list does not keep the game resources alive.
    static boost::weak_ptr<GameResources> resources;
    return resources;
}

} // namespace

void FontsPropertyValueSelecter::install(boost::weak_ptr<GameResources> resources) {
    installed_font_resources() = std::move(resources);
}

std::shared_ptr<FontsPropertyValueSelecter> FontsPropertyValueSelecter::instance() {
    static const auto selecter = std::make_shared<FontsPropertyValueSelecter>();
    return selecter;
}

void FontsPropertyValueSelecter::refresh(std::vector<std::string>& names) const {
    const auto resources = installed_font_resources().lock();
    // The resources are tested before first_build(), so as long as none are installed or alive,
    // first_build() is not even called and the list stays as it is. The locked pointer keeps them
    // alive during the collection below.
    if (!resources || !first_build()) return;
    ResourceInfoList infos;
    resources->collect_resource_infos(infos);
    for (const auto& info : infos)
        if (info.kind == resource_font) names.push_back(info.name);
}

} // namespace orvex::popcap_game

namespace orvex::brisvale {

properties::PropertyValueSelecterPtr item_kinds_value_list() {
    return properties::make_strings_selecter("inventory; item_by_name; item_by_contour; tasks; inventory_item_task",
                                             true, false, false);
}

void register_value_selecter(const std::string& set_name, const std::string& property,
                             properties::PropertyValueSelecterPtr selecter) {
    // Without a registry the selecter is dropped silently and not remembered for later, so the
    // registry must exist before this is called.
    if (properties::PropertyValueSelecters* selecters = properties::property_value_selecters())
        selecters->set(set_name, property, std::move(selecter));
}

} // namespace orvex::brisvale
