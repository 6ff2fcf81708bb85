// The game's action handler: scene changes, global marks, music modes, the
// drawing threshold, forgetting visited scenes, restarts and the endings.
#include "orvex/brisvale/BrisvaleGame.h"

#include "orvex/brisvale/BrisvaleGameScenario.h"
#include "orvex/brisvale/BrisvaleGameSession.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/KeyHolderSceneObject.h"
#include "orvex/brisvale/MfcExtentions.h"
#include "orvex/brisvale/NextScenePreparer.h"
#include "orvex/brisvale/RenderableSceneObject.h"
#include "orvex/brisvale/ScenarioNames.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/ShowSceneRenderable.h"

#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/xml/Document.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/Properties.h>
#include <orvex/properties/ValueText.h>
#include <win/user.h>

#include <climits>
#include <functional>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
namespace events = logic::events;

namespace {

// The value starts out empty, so a missing key gives split_list an empty text rather than an
// error.
std::string text_param(const popcap_game::NamedProperties& action, const char* key) {
    std::string value;
    action.get_param(key, value);
    return value;
}

// Both objects are looked up and taken out before either is put in, so neither scene ever holds
// two. If one scene has none, the other ends up without.
void swap_resources(const ScenePtr& a, const ScenePtr& b) {
    auto first = get_scene_resources(*a);
    auto second = get_scene_resources(*b);
    if (first) a->remove_object(first.get());
    if (second) b->remove_object(second.get());
    if (second) a->insert_object(second, 0);
    if (first) b->insert_object(first, 0);
}

} // namespace

// Receives the three events registered in on_session_attached. The static casts rely on each id
// being sent only with its own action class, so a new sender has to keep that pairing.
void BrisvaleGame::on_action(const logic::BaseAction& action) {
    if (action.id == events::scene_complete) {
        // Completion does not end anything here: the scene gets its on_complete actions to
        // execute, and those decide what follows.
        if (auto* scene = dynamic_cast<BrisvaleScene*>(current_scene_.get())) {
            auto execute = std::make_shared<popcap_game::NamedProperties>("execute");
            execute->set_param("name", "on_complete");
            scene->add_delayed_action(execute, 0.0f);
        }
        return;
    }
    if (action.id == events::restart_current_scene) {
        restart_current_scene(static_cast<const RestartCurrentSceneAction&>(action).ask_conditions);
        return;
    }
    if (action.id != events::custom_action) return;
    const popcap_game::NamedProperties& p = static_cast<const logic::CustomActionEvent&>(action).properties;
    const std::string& type = p.name();
    if (type == "set_global_mark") {
        std::string name;
        if (p.get_param("name", name)) global_marks_.insert(name);
    } else if (type == "reset_global_mark") {
        // Resetting takes a list of names, whereas setting above stores the whole text as a single
        // mark.
        for (const std::string& name : properties::split_list(text_param(p, "name"))) global_marks_.erase(name);
    } else if (type == "change_scene") {
        change_scene(p);
    } else if (type == "set_objects_min_deep_level") {
        int level = 0;
        if (p.get_int_param("deep_level", level)) dispatch(SubLayerMinPriorityAction(0, 0, level));
    } else if (type == "reset_objects_min_deep_level") {
        // No int is below INT_MIN, so this threshold excludes nothing and cancels an earlier
        // set_objects_min_deep_level.
        dispatch(SubLayerMinPriorityAction(0, 0, INT_MIN));
    } else if (type == "enter_music_mode") {
        std::string mode;
        if (p.get_param("mode", mode)) {
            // The mode is remembered even without a session: on_session_attached applies it later,
            // and it is saved with the game.
            music_mode_ = mode;
            if (auto* session = dynamic_cast<BrisvaleGameSession*>(this->session()))
                session->music_modes_manager().set_mode(mode);
        }
    } else if (type == "remove_from_visited") {
        remove_from_visited(p);
    } else if (type == "scenario_complete") {
        // Only requests the end. on_update calls end_game after its other work, so the scene is
        // not removed while its own action is still being handled. The index -1 also blocks a
        // restart meanwhile.
        scene_index_ = -1;
        scenario_complete_requested_ = true;
    } else if (type == "survey") {
        survey_requested_ = true;
    }
}

void BrisvaleGame::change_scene(const popcap_game::NamedProperties& action) {
    std::string effect = "default", name;
    bool start_new = false;
    action.get_param("effect", effect);
    if (!action.get_param("name", name) || name.empty()) return;
    // start_new is required: an action without it changes nothing, while a missing effect is
    // accepted.
    if (!action.get_bool_param("start_new", start_new)) return;
    if (!scenario_) return;

    unsigned index = scenario_->find_scene_index(name);
    // In design mode an unknown scene can be added to the scenario on the spot. If the answer is
    // no, the index stays out of range and the check below ends the change.
    if (index >= scenario_->scene_count() && popcap::debug_design_mode()) {
        const std::string text = "Добавить параметры в сценарий для сцены " + name + "?";
        if (MessageBoxA(nullptr, text.c_str(), "Добавить параметры сцены в сценарий", MB_YESNO | MB_ICONQUESTION) ==
            IDYES)
            index = static_cast<unsigned>(scenario_->add_scene(name));
    }
    if (index >= scenario_->scene_count()) return;

    // A later change in the same frame replaces an earlier pending scene.
    ScenePtr chosen;
    if (start_new) {
        // Erasing the entry also forgets that the scene was visited, so its on_start actions run
        // again.
        scene_cache_.erase(name);
        chosen = scenario_->create_scene(index);
    } else {
        // The cached scene comes first, as it holds the player's progress; then one that a
        // preparer is working on; a new one is created only if neither gives a scene.
        const auto cached = scene_cache_.find(name);
        if (cached != scene_cache_.end()) {
            chosen = cached->second.scene;
        } else if (const auto preparing = preparing_scenes_.find(name); preparing != preparing_scenes_.end()) {
            // take_scene stops the preparer wherever it is, so the scene may be only partly
            // loaded; load_scene loads the rest.
            chosen = preparing->second ? preparing->second->take_scene() : ScenePtr();
            preparing_scenes_.erase(preparing);
        }
        if (!chosen) chosen = scenario_->create_scene(index);
    }
    pending_scene_ = chosen;
    if (!pending_scene_) return;

    scene_index_ = static_cast<std::int32_t>(index);
    // Matters mostly after start_new: a preparer may have loaded resources for another object of
    // this scene, and the swap hands them to the new one. If it was working on the chosen scene
    // itself, it is only stopped. Erasing it also keeps poll_preparations from putting the older
    // scene in the cache.
    if (const auto preparing = preparing_scenes_.find(name); preparing != preparing_scenes_.end()) {
        ScenePtr prepared = preparing->second ? preparing->second->take_scene() : ScenePtr();
        preparing_scenes_.erase(preparing);
        if (prepared && prepared != pending_scene_) swap_resources(prepared, pending_scene_);
    }
    // These are the defaults for the effect's place, passed by reference so that
    // create_leave_effect can change them.
    std::int32_t layer_group = 2, layer_index = 0;
    leave_effect_ = create_leave_effect(current_scene_, pending_scene_, layer_group, layer_index);
    if (leave_effect_) dispatch(logic::AddRenderableAction(leave_effect_, layer_group, layer_index));
}

// Without auto_load the scene is no longer preloaded as a neighbour until load_scene has entered
// it again, which lifts the bar. Forgetting the current scene does not destroy it, as
// current_scene_ still holds it.
void BrisvaleGame::forget(const std::string& name, bool auto_load) {
    scene_cache_.erase(name);
    if (!auto_load) no_auto_load_.insert(name);
}

void BrisvaleGame::remove_from_visited(const popcap_game::NamedProperties& action) {
    bool auto_load = true;
    action.get_bool_param("next_time_auto_load", auto_load);
    const std::vector<std::string> items = properties::split_list(text_param(action, "name"));
    const auto forget_current = [&] {
        if (current_scene_) forget(current_scene_->name(), auto_load);
    };
    if (items.empty()) {
        forget_current();
        return;
    }
    // An empty item means the current scene, as does an empty list. The item all ends the loop,
    // since nothing visited is left for later items.
    for (const std::string& item : items) {
        if (item.empty() || item == "current") {
            forget_current();
        } else if (item == "all") {
            // The names are copied first because forget erases from scene_cache_, which would
            // break the loop over it. Scenes that were only preloaded are not visited and stay
            // cached.
            std::vector<std::string> visited;
            for (const auto& [name, entry] : scene_cache_)
                if (entry.visited) visited.push_back(name);
            for (const std::string& name : visited) forget(name, auto_load);
            return;
        } else if (const auto entry = scene_cache_.find(item); entry != scene_cache_.end() && entry->second.visited) {
            forget(item, auto_load);
        }
    }
}

void BrisvaleGame::restart_current_scene(bool ask_conditions) {
    if (!current_scene_ || !scenario_ || scene_index_ < 0) return;
    auto old_resources = get_scene_resources(*current_scene_);
    // The loaded resources move on to the new scene, so a restart need not load them again. They
    // are put back if no new scene can be created.
    if (old_resources) current_scene_->remove_object(old_resources.get());
    scene_cache_.erase(current_scene_->name());
    pending_scene_ = scenario_->create_scene(static_cast<unsigned>(scene_index_));
    if (!pending_scene_) {
        if (old_resources) current_scene_->insert_object(old_resources, 0);
        return;
    }
    auto new_resources = get_scene_resources(*pending_scene_);
    if (new_resources) pending_scene_->remove_object(new_resources.get());
    if (old_resources) pending_scene_->insert_object(old_resources, 0);
    // The old scene gets the unused resources object in exchange, so it still has one when
    // load_scene removes it.
    if (new_resources) current_scene_->insert_object(new_resources, 0);
    // The inventory, hint and tasks start afresh with the scene, while the objects added only when
    // absent, such as the diary, carry on.
    remove_game_objects();
    create_game_objects();
    // The conditions are read from and applied to pending_scene_, so this has to come after the
    // new scene is set and before on_update enters it.
    if (ask_conditions) edit_scene_conditions();
}

void BrisvaleGame::edit_scene_conditions() {
    MfcExtentions* dialogs = MfcExtentions::instance();
    if (!dialogs) return;
    std::vector<ConditionRecord> records = collect_condition_records();
    std::vector<popcap_game::mfc_extentions::ConditionEntry> entries;
    for (const ConditionRecord& record : records) entries.push_back({record.enabled, record.kind, record.name});
    // The dialog edits the entries in place; if it is not confirmed or there are none, nothing is
    // applied.
    if (!dialogs->edit_conditions(entries) || entries.empty()) return;
    records.clear();
    for (const auto& entry : entries) records.push_back({entry.set, entry.kind, entry.name});
    apply_condition_records(records);
}

// ---- Scene conditions (design mode) ---------------------------------------------------

namespace {

// Every element below node (any depth) whose name is one of names.
void collect_elements(const popcap::xml::NodePtr& node, const std::set<std::string>& names,
                      const std::function<void(const popcap::xml::NodePtr&)>& found) {
    // A missing node simply yields nothing, so callers can pass the result of a failed lookup.
    if (!node) return;
    for (const auto& child : node->children) {
        if (!child) continue;
        if (names.count(child->name)) found(child);
        // The search goes on below a match too, so nested conditions of the same kind are found as
        // well.
        collect_elements(child, names, found);
    }
}

std::set<std::string> list_attribute_names(const popcap::xml::NodePtr& subtree, const std::set<std::string>& elements,
                                           const char* attribute) {
    // The set merges repeats: a key listed under both have_marks and have_not_marks gives a single
    // record.
    std::set<std::string> out;
    collect_elements(subtree, elements, [&](const popcap::xml::NodePtr& element) {
        std::string text;
        if (!popcap::xml::get_attribute(element, attribute, text)) return;
        for (const std::string& item : properties::split_list(text))
            if (!item.empty()) out.insert(item);
    });
    return out;
}

// The common scene's objects whose inventory actions name an object of the scene.
std::set<std::string> common_items_used_in(const BrisvaleScene& scene) {
    std::set<std::string> items;
    const std::string& common = common_scene_name();
    properties::PropertyManager* manager = popcap::property_manager(common);
    popcap::xml::Document level;
    if (!manager || !level.load(level_file_name(common))) return items;
    const std::string objects_path = scene_objects_path(common, "");
    const auto objects = level.find_node(objects_path);
    if (!objects) return items;
    for (const auto& child : objects->children) {
        if (!child) continue;
        // For a child named key this looks up key/inventory_actions below the objects path: the
        // level file supplies the names, the property manager the values.
        const properties::Properties* set = manager->find_properties(objects_path + "/" + child->name + "/inventory_actions");
        const properties::Property* listed = set ? set->property("objects") : nullptr;
        if (!listed) continue;
        for (const std::string& object : properties::split_list(listed->value()))
            if (!object.empty() && find_scene_object_by_name(scene, object)) items.insert(child->name);
    }
    return items;
}

} // namespace

std::vector<ConditionRecord> BrisvaleGame::collect_condition_records() const {
    std::vector<ConditionRecord> records;
    auto* scene = dynamic_cast<BrisvaleScene*>(pending_scene_.get());
    if (!scene) return records;
    const std::string& name = scene->name();
    popcap::xml::Document level;
    popcap::xml::NodePtr subtree;
    // If the name is not plain or the file does not load, subtree stays null and the records drawn
    // from the level are left out; inventory items are still collected.
    if (is_plain_scene_name(name) && level.load(level_file_name(name))) subtree = level.find_node("root/scenes/" + name);

    // The kind strings used here and below are what apply_condition_records branches on, so both
    // have to change together.
    if (auto marks = scene->marks_object().lock())
        for (const std::string& mark : list_attribute_names(subtree, {"have_marks", "have_not_marks"}, "keys"))
            records.push_back({marks->has_mark(mark), "marks", mark});
    for (const std::string& mark : list_attribute_names(subtree, {"have_global_marks", "have_not_global_marks"}, "keys"))
        records.push_back({has_global_mark(mark), "global_marks", mark});
    if (auto inventory = find_game_object<InventoryGameObject>(*this))
        for (const std::string& item : common_items_used_in(*scene))
            records.push_back({inventory->has_item(item), "global_inventory_items", item});
    for (const std::string& object : list_attribute_names(subtree, {"object_visible"}, "name")) {
        std::string visible;
        const auto element = level.find_node("root/scenes/" + name + "/objects/" + object);
        // Taken from the level file, not from the running scene: only the exact text true counts
        // as shown, and a missing element or attribute counts as hidden.
        const bool shown = element && popcap::xml::get_attribute(element, "visible", visible) && visible == "true";
        records.push_back({shown, "object_visibility", object});
    }
    return records;
}

void BrisvaleGame::apply_condition_records(const std::vector<ConditionRecord>& records) {
    auto* scene = dynamic_cast<BrisvaleScene*>(pending_scene_.get());
    if (!scene) return;
    auto marks = scene->marks_object().lock();
    auto inventory = find_game_object<InventoryGameObject>(*this);
    for (const ConditionRecord& record : records) {
        if (record.kind == "marks") {
            if (!marks) continue;
            // Marks are touched only where the record differs from the present state, so
            // confirming the dialog without edits sets and resets nothing.
            if (record.enabled && !marks->has_mark(record.name)) marks->set_mark(record.name);
            if (!record.enabled && marks->has_mark(record.name)) marks->reset_mark(record.name);
        } else if (record.kind == "global_marks") {
            if (record.enabled)
                global_marks_.insert(record.name);
            else
                global_marks_.erase(record.name);
        } else if (record.kind == "global_inventory_items") {
            if (!inventory) continue;
            // An item already held is not placed again, which would otherwise fill a second slot
            // with it.
            if (record.enabled && !inventory->has_item(record.name))
                inventory->place_entry(boost::shared_ptr<InventorySlotGameObject>(new GlobalInventoryItemGameObject(record.name)));
            if (!record.enabled && inventory->has_item(record.name)) inventory->remove_item(record.name);
        } else if (record.kind == "object_visibility") {
            // A show or hide for the pending scene's next start, only for a
            // renderable object it holds.
            if (!find_scene_object<RenderableSceneObject>(*scene, record.name)) continue;
            // The action is not run now but stored under the scene's name, and load_scene
            // dispatches it on entry. As it has no action_delay, it gets -1 there. The time 0.00
            // asks for the change without a transition.
            auto action = std::make_shared<popcap_game::NamedProperties>(record.enabled ? "show_object" : "hide_object");
            action->set_param("name", record.name);
            action->set_param(record.enabled ? "show_time" : "hide_time", "0.00");
            action->set_param("scene_name", scene->name());
            store_action_for_scene(action);
        }
    }
}

} // namespace orvex::brisvale
