/*
 * Runs the game's scenes: enters them, preloads their neighbours, saves and restores the state and
 * ends the game. A scene change first sets pending_scene_; on_update passes it to switch_scene
 * once no load is under way and the leave effect is over. switch_scene either calls load_scene at
 * once or starts the loading thread, after which finish_loading calls load_scene on the main
 * thread. load_scene makes the scene current and starts preparers for the scenes reachable from
 * it, whose results poll_preparations puts in scene_cache_.
 */
#include "orvex/brisvale/BrisvaleGame.h"

#include "orvex/brisvale/AmbientSoundsManager.h"
#include "orvex/brisvale/BrisvaleGameScenario.h"
#include "orvex/brisvale/BrisvaleGameSession.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/InterfaceHelpers.h"
#include "orvex/brisvale/GameDifficultRules.h"
#include "orvex/brisvale/GuideGameObject.h"
#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/InfoGameObject.h"
#include "orvex/brisvale/DiaryGameObject.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/NextScenePreparer.h"
#include "orvex/brisvale/SceneGameObjects.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/ScreenCapture.h"
#include "orvex/brisvale/ShowSceneRenderable.h"
#include "orvex/brisvale/SoundsSceneObject.h"

#include <m/clock.h>
#include <m/log.h>
#include <m/ptr.h>
#include <m/thread.h>
#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap/xml/Document.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/ParamText.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/popcap_game/logic/LoadingGate.h>
#include <orvex/properties/ValueText.h>
#include <resources/GroupResourceManager.h>
#include <resources/ResourceManager.h>
#include <win/user.h>

#include <exception>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
namespace events = logic::events;

namespace {

// The local static is built on first use, and C++ makes that initialisation thread-safe, which
// matters because the loading thread and the main thread both log here.
LogChannel& game_channel() {
    static LogChannel channel("brisvale_game", log_warning);
    return channel;
}

popcap_game::NamedPropertiesPtr execute_action(const char* name) {
    auto action = std::make_shared<popcap_game::NamedProperties>("execute");
    action->set_param("name", name);
    return action;
}

// Gives a borrowed pointer, good only while the scene is held elsewhere, or null for an empty
// pointer or a scene of another class, so test it before use.
BrisvaleScene* as_brisvale(const ScenePtr& scene) { return dynamic_cast<BrisvaleScene*>(scene.get()); }

template <class T>
void remove_first(logic::BaseGame& game) {
    if (auto object = find_game_object<T>(game)) game.remove_object(object.get());
}

// Lets create_game_objects run again after remove_game_objects, which leaves these kinds in place:
// a restart keeps the existing diary, for instance, and adds no second one.
template <class T>
void add_when_absent(logic::BaseGame& game) {
    if (!find_game_object<T>(game)) game.add_object(logic::BaseGameObjectPtr(new T()));
}

} // namespace

SubLayerMinPriorityAction::SubLayerMinPriorityAction(std::int32_t l, std::int32_t s, std::int32_t p)
    : BaseAction(events::set_sub_layer_min_priority), layer(l), sub_layer(s), min_priority(p) {}

RestartCurrentSceneAction::RestartCurrentSceneAction(bool ask)
    : BaseAction(events::restart_current_scene), ask_conditions(ask) {}

ScenarioCompleteAction::ScenarioCompleteAction(float c, std::shared_ptr<Sexy::Image> i,
                                               boost::shared_ptr<logic::BaseGame> g)
    : BaseAction(events::scenario_complete), clock(c), capture(std::move(i)), game(std::move(g)) {}

// Null covers no scene, a scene without a game and a game of another class, so one test by the
// caller is enough.
BrisvaleGame* brisvale_game_of(const logic::BaseScene* scene) {
    return scene ? dynamic_cast<BrisvaleGame*>(scene->game()) : nullptr;
}

// The watcher calls back into free_scene_resources with a scene name; the captured this stays
// valid because the game owns the watcher.
BrisvaleGame::BrisvaleGame()
    : memory_watcher_(std::make_unique<popcap_game::MemoryWatcher>(
          [this](const std::string& name) { return free_scene_resources(name); }, 1.0f,
          popcap::config_values::debug_min_free_memory_size.value(), 1024u)) {}

// The loading thread's function uses this, so it has to be joined before the members it touches
// are destroyed.
BrisvaleGame::~BrisvaleGame() { stop_background_work(); }

void BrisvaleGame::stop_background_work() {
    drop_loading();
    clear_preparations();
}

void BrisvaleGame::clear_preparations() {
    // Preparers stop their threads as they go.
    preparing_scenes_.clear();
}

// Completes a load instead of dropping it: after the join the scene is entered right here, without
// waiting for the next on_update_begin. With no load under way nothing is entered.
void BrisvaleGame::wait_loading() {
    join_logged(loading_thread_, "the scene-loading thread");
    if (loading_.load()) finish_loading();
}

// Unlike wait_loading, this abandons the scene being loaded. The exchange clears the flag and
// tells whether a load was under way; only then are the control layers and the running state
// restored, undoing what start_loading_thread did.
void BrisvaleGame::drop_loading() {
    join_logged(loading_thread_, "the scene-loading thread");
    loading_scene_.reset();
    if (!loading_.exchange(false)) return;
    dispatch_layers(false);
    set_running(true);
}

// Without a dispatcher the action is dropped silently, so callers can't count on it arriving.
void BrisvaleGame::dispatch(const logic::BaseAction& action) {
    if (logic::ActionDispatcher* dispatcher = action_dispatcher()) dispatcher->dispatch(action);
}

// ---- Scenario -----------------------------------------------------------------

bool BrisvaleGame::set_scenario_path(const std::string& path) {
    // The path is set first because load_scenario builds its search path from it, and it is
    // cleared again on failure. The game objects are created only after a successful load.
    scenario_path_ = path;
    if (!load_scenario()) {
        scenario_path_.clear();
        return false;
    }
    create_game_objects();
    return true;
}

bool BrisvaleGame::load_scenario() {
    popcap::xml::Document document;
    if (!document.load(popcap_game::scenario_file())) return false;
    const popcap::xml::NodePtr scenes = document.find_node(scenario_path_ + "/scenes");
    if (!scenes) return false;
    scenario_ = create_scenario();
    if (!scenario_) return false;
    return scenario_->load(scenes);
}

// Only makes the scene pending; it is entered by a later on_update. On failure pending_scene_ and
// scene_index_ keep their old values.
bool BrisvaleGame::start_scene(unsigned index) {
    if (!scenario_) return false;
    ScenePtr scene = scenario_->create_scene(index);
    if (!scene) return false;
    pending_scene_ = scene;
    scene_index_ = static_cast<std::int32_t>(index);
    return true;
}

// Held until the next switch_scene, which puts it into the pending scene in place of that scene's
// own resources object.
void BrisvaleGame::set_preloaded_scene_resources(boost::shared_ptr<SceneResourcesObject> resources) {
    preloaded_resources_ = std::move(resources);
}

void BrisvaleGame::register_level(const std::string& name) const { register_level_property_manager(name); }

// ---- Game objects ---------------------------------------------------------------

void BrisvaleGame::create_game_objects() {
    for (auto object : {create_inventory(), create_hint(), create_tasks()})
        if (object) add_object(object);
    add_object(logic::BaseGameObjectPtr(new ZoomedContentFactory()));
    add_when_absent<SceneExitsShineGameObject>(*this);
    add_when_absent<InventoryItemTaskGameObject>(*this);
    add_when_absent<DiaryGameObject>(*this);
    add_when_absent<InfoGameObject>(*this);
    add_when_absent<GuideGameObject>(*this);
}

// Removes the kinds that create_game_objects adds without a check, so calling the two in turn
// gives fresh ones and no duplicates.
void BrisvaleGame::remove_game_objects() {
    remove_first<InventoryGameObject>(*this);
    remove_first<HintGameObject>(*this);
    remove_first<TasksGameObject>(*this);
    remove_first<ZoomedContentFactory>(*this);
}

logic::BaseGameObjectPtr BrisvaleGame::create_inventory() { return logic::BaseGameObjectPtr(new InventoryGameObject()); }

logic::BaseGameObjectPtr BrisvaleGame::create_hint() { return logic::BaseGameObjectPtr(new HintGameObject()); }

logic::BaseGameObjectPtr BrisvaleGame::create_tasks() { return logic::BaseGameObjectPtr(new TasksGameObject()); }

boost::shared_ptr<BrisvaleGameScenario> BrisvaleGame::create_scenario() {
    return boost::shared_ptr<BrisvaleGameScenario>(new BrisvaleGameScenario());
}

// Without an effect on_update need not wait and can switch at its next run. An effect made here
// could set its layer through the two integers, which change_scene presets to 2 and 0.
boost::shared_ptr<BaseChangeSceneRenderable> BrisvaleGame::create_leave_effect(const ScenePtr&, const ScenePtr&,
                                                                               std::int32_t&, std::int32_t&) {
    return {};
}

// The screen is captured while the effect is built, so this has to run before load_scene takes the
// old scene out of the game.
boost::shared_ptr<BaseChangeSceneRenderable> BrisvaleGame::create_show_effect(const ScenePtr&, const ScenePtr&) {
    auto effect = boost::shared_ptr<ShowSceneRenderable>(new ShowSceneRenderable(capture_screen(), this, 1.0f, 0.5f));
    effect->set_position(screen_content_offset());
    return effect;
}

// ---- Frame ------------------------------------------------------------------------

void BrisvaleGame::on_update(float seconds) {
    // The running total is part of the save and is handed over in ScenarioCompleteAction.
    clock_ += seconds;

    if (show_effect_ && (show_effect_->is_finished() || show_effect_->is_removed())) {
        show_effect_->remove();
        show_effect_.reset();
    }

    // The ambient sounds of the scene just left go on fading after it is gone. fading_resources_
    // holds on to that scene's resources object until the last of them has ended.
    if (fading_ambients_) {
        fading_ambients_->update(seconds);
        if (!fading_ambients_->has_ambients()) {
            fading_ambients_.reset();
            fading_resources_.reset();
        }
    }

    poll_preparations();
    memory_watcher_->update(seconds);

    // While a load runs, a newly requested scene just stays in pending_scene_, and finish_loading
    // keeps it for a later switch.
    if (!loading_.load() && pending_scene_ &&
        (!leave_effect_ || leave_effect_->is_finished() || leave_effect_->is_removed()))
        switch_scene();

    if (leave_effect_ && (leave_effect_->is_finished() || leave_effect_->is_removed())) {
        leave_effect_->remove();
        leave_effect_.reset();
    }

    // The endings come last, after this frame's scene work. If both are requested the survey wins,
    // and it goes ahead even without a session.
    if (survey_requested_)
        end_game(true);
    else if (scenario_complete_requested_ && session())
        end_game(false);
}

void BrisvaleGame::poll_preparations() {
    // erase returns the next iterator, so the loop steps forward itself only for entries it keeps.
    for (auto it = preparing_scenes_.begin(); it != preparing_scenes_.end();) {
        if (!it->second || !it->second->is_ready()) {
            ++it;
            continue;
        }
        ScenePtr scene = it->second->take_scene();
        // Only the scene pointer is replaced: an entry already in the cache keeps its visited
        // flag, so on_start does not run a second time for it.
        if (scene) scene_cache_[scene->name()].scene = scene;
        it = preparing_scenes_.erase(it);
    }
}

void BrisvaleGame::switch_scene() {
    dispatch(logic::SetCursorAction("normal"));
    if (show_effect_) {
        show_effect_->remove();
        show_effect_.reset();
    }
    // free_scene_resources only sets this flag; the release of the textures is put off until a
    // scene switch, and then done once however many scenes were freed.
    if (textures_freed_) {
        textures_freed_ = false;
        release_all_textures();
    }
    auto resources = get_scene_resources(*pending_scene_);
    // The scene's own resources object is taken out first, so that it holds just one and
    // get_scene_resources finds the preloaded one.
    if (preloaded_resources_) {
        if (resources) pending_scene_->remove_object(resources.get());
        pending_scene_->insert_object(preloaded_resources_, 0);
        resources = std::move(preloaded_resources_);
        preloaded_resources_.reset();
    }
    // The show effect and the thread are used only when moving to a scene of another name whose
    // resources count as fully loaded. A restart keeps the name, so it goes straight to
    // load_scene, as does the first scene of a game.
    if (current_scene_ && current_scene_->name() != pending_scene_->name() && resources &&
        resources->loaded_count() == resources->total_count()) {
        show_effect_ = create_show_effect(current_scene_, pending_scene_);
        if (show_effect_) dispatch(logic::AddRenderableAction(show_effect_, 2, 3));
        if (load_scene_in_thread()) {
            start_loading_thread();
            return;
        }
    }
    load_scene();
}

// For entering = true, layers 0, 1 and 2 are first hidden and then frozen; false shows and
// unfreezes them. Each call with true therefore needs a later one with false, made by
// finish_loading or drop_loading.
void BrisvaleGame::dispatch_layers(bool entering) {
    for (std::int32_t layer = 0; layer < 3; ++layer)
        dispatch(ControlLayerAction(events::show_control_layer, layer, !entering));
    for (std::int32_t layer = 0; layer < 3; ++layer)
        dispatch(ControlLayerAction(events::freeze_control_layer, layer, entering));
}

// The loading thread loads the pending scene's own resources and nothing
// else: the scene is in no game yet and its resources object is locked. The
// main thread keeps the game, the scene it leaves and the interface, and
// enters the loaded scene in the first update after the thread is done.
void BrisvaleGame::start_loading_thread() {
    dispatch_layers(true);
    stop_running();
    // Assigning to a std::thread that is still joinable ends the program, so an earlier thread is
    // joined first.
    join_logged(loading_thread_, "the scene-loading thread");
    loading_scene_ = pending_scene_;
    // Both flags and the loading gate are set before the thread exists. Set later, loaded_ could
    // overwrite the thread's own result, and the thread could leave the gate before it was
    // entered.
    loaded_.store(false);
    loading_.store(true);
    logic::LoadingGate::enter();
    // The resources are looked up on the calling thread and captured by value, so the thread holds
    // its own reference and never searches the scene's objects.
    loading_thread_ = start_thread([this, resources = get_scene_resources(*loading_scene_)] {
        lower_current_thread_priority();
        // An exception leaving a thread function ends the program, so everything is caught and
        // logged. loaded_ is set even then, or the game would wait forever; load_scene calls
        // load_all again on the main thread.
        try {
            if (resources) resources->load_all();
        } catch (const std::exception& e) {
            ORVEX_LOG(game_channel(), log_error) << "loading a scene failed: " << e.what() << std::endl;
        } catch (...) {
            ORVEX_LOG(game_channel(), log_error) << "loading a scene failed" << std::endl;
        }
        loaded_.store(true);
        logic::LoadingGate::leave();
    });
}

void BrisvaleGame::on_update_begin() {
    if (loading_.load() && loaded_.load()) finish_loading();
}

void BrisvaleGame::finish_loading() {
    join_logged(loading_thread_, "the scene-loading thread");
    // loading_scene_ is emptied by the move, and load_scene works on pending_scene_, so the loaded
    // scene has to be put back there. If B was requested while A loaded, later holds B and
    // pending_scene_ becomes A again.
    ScenePtr loaded = std::move(loading_scene_);
    // A change asked for meanwhile stays pending for the next switch.
    ScenePtr later = pending_scene_ != loaded ? pending_scene_ : ScenePtr();
    pending_scene_ = loaded;
    try {
        load_scene();
    } catch (const std::exception& e) {
        ORVEX_LOG(game_channel(), log_error) << "entering a scene failed: " << e.what() << std::endl;
    } catch (...) {
        ORVEX_LOG(game_channel(), log_error) << "entering a scene failed" << std::endl;
    }
    // The later request is restored only if it differs from the scene just entered and entering
    // has not itself left another scene pending.
    if (later && later != current_scene_ && !pending_scene_) pending_scene_ = std::move(later);
    dispatch_layers(false);
    loading_.store(false);
    set_running(true);
}

// Enters the pending scene on the main thread. The order matters: the old scene leaves and its
// group is popped, the new group is pushed and waited for, the scene is added and its resources
// loaded, then come the stored and start actions, the attach event and the neighbours. The save is
// last, so it holds the results of all this.
void BrisvaleGame::load_scene() {
    std::string old_name;
    if (current_scene_) {
        if (leave_effect_) {
            leave_effect_->remove();
            leave_effect_.reset();
        }
        fading_ambients_.reset();
        if (auto sounds = find_scene_object<SoundsSceneObject>(*current_scene_)) {
            // The sounds are taken out of the old scene before it is removed, so they can fade
            // while the new scene is already running. on_update drives the fade.
            fading_ambients_ = sounds->take_ambients();
            if (fading_ambients_) {
                fading_ambients_->fade_out_all(ambient_fade_parameter());
                fading_resources_ = get_scene_resources(*current_scene_);
            }
        }
        old_name = current_scene_->name();
        // current_scene_ is about to point at the new scene, so this reference keeps the old one
        // alive through its removal and the detach event.
        ScenePtr old = current_scene_;
        current_scene_ = pending_scene_;
        remove_object(old.get());
        dispatch(SceneAction(events::detach_scene, old));
        if (resources::GroupResourceManager* manager = resources::resource_manager()) manager->pop_group();
    }
    // Drops the groups kept for the previous set of neighbours; prepare_next_scenes_resources
    // below keeps those of the new scene.
    release_kept_scene_groups();
    current_scene_ = pending_scene_;
    pending_scene_.reset();
    if (!current_scene_) return;
    const std::string name = current_scene_->name();

    resources::GroupResourceManager* manager = resources::resource_manager();
    if (manager) manager->push_group(name);
    register_level(name);
    if (manager) {
        manager->wait_group(name);
        manager->wait_statistics(nullptr);
    }
    add_object(current_scene_);
    // Loads whatever a preparer or the loading thread left undone, for example when change_scene
    // took a scene from a preparer halfway.
    if (auto resources = get_scene_resources(*current_scene_)) resources->load_all();

    // An existing entry keeps its visited flag but gets the scene now entered, since a restart or
    // a new start builds another object under the same name.
    SceneCacheEntry& entry = scene_cache_.try_emplace(name, SceneCacheEntry{current_scene_, false}).first->second;
    entry.scene = current_scene_;
    BrisvaleScene* scene = as_brisvale(current_scene_);

    const auto stored = stored_actions_.find(name);
    if (stored != stored_actions_.end()) {
        // The list is moved out and its entry erased before anything is dispatched, so actions
        // stored for this scene meanwhile start a new list instead of changing the one being
        // walked.
        ActionList actions = std::move(stored->second);
        stored_actions_.erase(stored);
        for (const auto& action : actions) {
            // An action with no action_delay, or with 0, gets -1; one with 2.5 keeps its 2.5.
            float delay = 0.0f;
            if (action && (!action->get_float_param("action_delay", delay) || delay == 0.0f))
                action->set_float_param("action_delay", -1.0f);
        }
        if (scene) dispatch_custom_actions(actions, *scene);
    }

    // on_start runs only on the first visit and is added before on_visit, which is added on every
    // entry. Erasing the cache entry makes the next entry a first visit again.
    if (!entry.visited) {
        entry.visited = true;
        std::string item, missing;
        if (scene && popcap::debug_design_mode() && find_missing_dependency(*scene, item, missing)) {
            const std::string text = "Dependencies not found: " + item + " -> " + missing;
            MessageBoxA(nullptr, text.c_str(), "Warning", MB_OK | MB_ICONINFORMATION);
        }
        if (scene) scene->add_delayed_action(execute_action("on_start"), 0.0f);
    }
    if (scene) scene->add_delayed_action(execute_action("on_visit"), 0.0f);

    no_auto_load_.erase(name);
    // A scene to be visited once leaves the cache at once and is barred from preloading, while
    // current_scene_ keeps it alive. The reference entry is invalid after this erase and must not
    // be used below.
    if (scene && scene->visit_once()) {
        no_auto_load_.insert(name);
        scene_cache_.erase(name);
    }

    dispatch(SceneAction(events::attach_scene, current_scene_));

    popcap::PropertyManagerSelecter* selecter = popcap::PropertyManagerSelecter::instance();
    // The old scene's properties are dropped only when it is no longer cached, as after a
    // single-visit scene or remove_from_visited; a cached scene may be entered again and still
    // needs them.
    if (!old_name.empty() && selecter && old_name != name && scene_cache_.count(old_name) == 0)
        selecter->unregister_property_manager(old_name);

    prepare_next_scenes_resources();

    if (logic::BaseGameSession* session = this->session()) save_game(session->game(), session->user());
}

// ---- Scene groups and memory ------------------------------------------------------

void BrisvaleGame::keep_scene_group(const std::string& name) {
    // The level is set once per name; further calls do nothing until release_kept_scene_groups
    // clears the set.
    if (kept_scene_groups_.count(name)) return;
    if (resources::GroupResourceManager* manager = resources::resource_manager()) manager->set_group_level(name, 2);
    kept_scene_groups_.insert(name);
}

void BrisvaleGame::release_kept_scene_groups() {
    if (resources::GroupResourceManager* manager = resources::resource_manager())
        for (const std::string& name : kept_scene_groups_) manager->release_group(name);
    kept_scene_groups_.clear();
}

// Gives false only for a scene whose resources are partly loaded, since a preparer may be working
// on them. A name that is not cached, or a scene without resources, counts as done.
bool BrisvaleGame::free_scene_resources(const std::string& name) {
    const auto entry = scene_cache_.find(name);
    if (entry == scene_cache_.end() || !entry->second.scene) return true;
    ProfileScope scope("BrisvaleGame::free_scene_resources");
    const auto resources = get_scene_resources(*entry->second.scene);
    if (!resources) return true;
    if (resources->loaded_count() != resources->total_count()) return false;
    resources->free_resources();
    textures_freed_ = true;
    return true;
}

// ---- Session ----------------------------------------------------------------------

void BrisvaleGame::on_session_attached() {
    // Scenes built on preparer threads read the modes as they are now.
    load_interface_modes();
    BaseGame::on_session_attached();
    // The handlers capture this, so on_session_detached drops the registrations again. Replacing
    // the registrator here also discards those of an earlier session.
    subscriptions_.reset(new logic::PacketActionRegistrator(action_dispatcher()));
    const logic::ActionHandler handler = [this](const logic::BaseAction& action) { on_action(action); };
    subscriptions_->register_action(events::scene_complete, handler);
    subscriptions_->register_action(events::restart_current_scene, handler);
    subscriptions_->register_action(events::custom_action, handler);
    if (!current_scene_) return;
    // A loaded game enters its scene as a switch does: with the scene's
    // resources loaded, which no preload did for it.
    if (!loading_.load())
        if (auto resources = get_scene_resources(*current_scene_); resources && !resources->all_loaded())
            resources->load_all();
    dispatch(SceneAction(events::attach_scene, current_scene_));
    // The scene was entered before the save: its music plays on.
    if (auto* session = dynamic_cast<BrisvaleGameSession*>(this->session()); session && !music_mode_.empty())
        session->music_modes_manager().set_mode(music_mode_);
}

void BrisvaleGame::on_session_detached() {
    BaseGame::on_session_detached();
    if (current_scene_) dispatch(SceneAction(events::detach_scene, current_scene_));
    subscriptions_.reset();
}

void BrisvaleGame::end_game(bool survey) {
    logic::BaseGameSession* session = this->session();
    // The capture has to come before the scene is removed, while it is still on the screen. A
    // survey needs none.
    const std::shared_ptr<Sexy::Image> capture = survey ? nullptr : capture_screen();
    if (current_scene_) {
        ScenePtr scene = current_scene_;
        remove_object(scene.get());
        dispatch(SceneAction(events::detach_scene, scene));
        current_scene_.reset();
    }
    if (survey) {
        // Cleared so that the next on_update does not end the game again; -1 marks a game without
        // a scene to resume.
        survey_requested_ = false;
        scene_index_ = -1;
    }
    // The session may hold the last reference to this game.
    const logic::BaseGamePtr self = session ? session->game() : logic::BaseGamePtr();
    const logic::UserPtr user = session ? session->user() : logic::UserPtr();
    if (survey) dispatch(logic::BaseAction(events::survey));
    if (session) session->detach_game();
    if (user) remove_saved_game(user);
    // The game is detached by now, so this goes through the session's own dispatcher, and self
    // keeps the game alive for whoever receives it.
    if (!survey && session) session->action_dispatcher().dispatch(ScenarioCompleteAction(clock_, capture, self));
}

// ---- Stored actions -----------------------------------------------------------------

void BrisvaleGame::store_action_for_scene(const ActionPtr& action) {
    // Actions are collected by target scene and wait, across saves too, until load_scene enters a
    // scene of that name. Without a scene_name the action is ignored.
    if (!action) return;
    std::string scene_name;
    if (!action->get_param("scene_name", scene_name) || scene_name.empty()) return;
    stored_actions_[scene_name].push_back(action);
}

// ---- Neighbours -----------------------------------------------------------------------

void BrisvaleGame::collect_next_scene_names(const logic::BaseScene& scene, std::set<std::string>& names) const {
    names.clear();
    popcap::PropertyManagerSelecter* selecter = popcap::PropertyManagerSelecter::instance();
    if (!selecter || scene.name().empty()) return;
    properties::PropertyManager* manager = selecter->find(scene.name());
    if (!manager) return;
    static const std::string suffix = "change_scene";
    for (const auto& set : manager->sets()) {
        const std::string& path = set->name();
        // Compares the last 12 characters: a/b/change_scene has 16, so the comparison starts at 4
        // and matches, while a path ending in change_scene_2 does not.
        if (path.size() < suffix.size() || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        if (properties::Property* property = set->property("name")) names.insert(property->value());
    }
    // Exits can lead to scenes that no change_scene action names. The set merges duplicates, and
    // the caller skips empty names.
    if (const auto* brisvale = dynamic_cast<const BrisvaleScene*>(&scene))
        for (const std::string& exit : brisvale->exit_rects_holder().exit_names())
            names.insert(brisvale->exit_rects_holder().exit_to_scene(exit));
}

void BrisvaleGame::prepare_next_scenes_resources() {
    ProfileScope scope("BrisvaleGame::prepare_next_scenes_resources()");
    if (!current_scene_) return;
    keep_scene_group(current_scene_->name());
    std::set<std::string> names;
    collect_next_scene_names(*current_scene_, names);
    for (const std::string& name : names) {
        if (name.empty() || no_auto_load_.count(name)) continue;
        // Kept even if a preparer for this scene is already running, because load_scene has just
        // released all the groups kept before.
        keep_scene_group(name);
        if (preparing_scenes_.count(name)) continue;
        boost::shared_ptr<NextScenePreparer> preparer;
        const auto cached = scene_cache_.find(name);
        // A scene not in the cache is created and loaded on the preparer's thread. A cached one
        // only has its loading continued, and is skipped when nothing is left to load or it has no
        // resources object.
        if (cached == scene_cache_.end()) {
            if (!scenario_) continue;
            const unsigned index = scenario_->find_scene_index(name);
            // An index at or past scene_count means that the scenario has no such scene.
            if (index >= scenario_->scene_count()) continue;
            preparer.reset(new NextScenePreparer());
            preparer->start(scenario_, static_cast<std::int32_t>(index));
        } else {
            const auto resources = cached->second.scene ? get_scene_resources(*cached->second.scene) : nullptr;
            if (!resources || resources->loaded_count() >= resources->total_count()) continue;
            preparer.reset(new NextScenePreparer());
            preparer->start(cached->second.scene);
        }
        preparing_scenes_[name] = preparer;
    }
}

// ---- Save format ---------------------------------------------------------------------

void BrisvaleGame::write(io::OStream& os) const {
    // The order of these writes is the save format: read takes the values in the same order, so a
    // new field needs a higher save_version and a matching version check there.
    io::write_version(os, save_version);
    BaseGame::write(os);
    io::write_shared(os, difficulty_rules_);
    os.write_string(scenario_path_);
    io::write_string_set(os, global_marks_);
    // An index of -1 is written as 4294967295 and turns back into -1 when read casts it.
    io::write_value(os, static_cast<std::uint32_t>(scene_index_));
    io::write_sequence(os, stored_actions_, [](io::OStream& o, const auto& entry) {
        o.write_string(entry.first);
        io::write_sequence(o, entry.second,
                           [](io::OStream& a, const ActionPtr& action) { popcap_game::write_named_properties(a, action); });
    });
    io::write_string_set(os, no_auto_load_);
    io::write_sequence(os, scene_cache_, [](io::OStream& o, const auto& entry) {
        o.write_string(entry.first);
        io::write_shared(o, entry.second.scene);
        io::write_bool(o, entry.second.visited);
    });
    io::write_shared(os, current_scene_);
    io::write_shared(os, pending_scene_);
    io::write_value(os, clock_);
    io::write_bool(os, scenario_complete_requested_);
    os.write_string(music_mode_);
}

void BrisvaleGame::read(io::IStream& is) {
    const std::uint32_t version = io::read_version(is, save_version, "BrisvaleGame");
    // The loading thread and the preparers work on scenes of the old state, so they are stopped
    // before that state is cleared.
    drop_loading();
    clear_preparations();
    difficulty_rules_.reset();
    global_marks_.clear();
    stored_actions_.clear();
    no_auto_load_.clear();
    scene_cache_.clear();
    current_scene_.reset();
    pending_scene_.reset();
    kept_scene_groups_.clear();

    BaseGame::read(is);
    if (version >= 3) io::read_shared(is, difficulty_rules_);
    is.read_string(scenario_path_);
    io::read_string_set(is, global_marks_);
    // Has to follow the path just read and come before scene_index_ is looked up in the scenario
    // below.
    load_scenario();
    std::uint32_t index = 0;
    io::read_value(is, index);
    scene_index_ = static_cast<std::int32_t>(index);

    if (version >= 2) {
        std::uint32_t scenes = 0;
        if (io::read_count(is, scenes, false, 8)) {
            for (std::uint32_t i = 0; i < scenes && !is.fail(); ++i) {
                std::string name;
                is.read_string(name);
                ActionList actions;
                io::read_sequence(
                    is, actions,
                    [](io::IStream& in, ActionPtr& action) { popcap_game::read_optional_named_properties(in, action); },
                    true, 4);
                if (is.fail()) break;
                // Actions that came back as null are dropped, so the stored lists hold real
                // actions only.
                std::erase(actions, nullptr);
                stored_actions_[name] = std::move(actions);
            }
        }
    }
    if (version >= 4) io::read_string_set(is, no_auto_load_);

    std::uint32_t entries = 0;
    if (io::read_count(is, entries, false, 8)) {
        for (std::uint32_t i = 0; i < entries && !is.fail(); ++i) {
            std::string name;
            is.read_string(name);
            SceneCacheEntry entry;
            io::read_shared(is, entry.scene);
            // Saves older than version 1 carry no flag, and their cached scenes count as visited,
            // so on_start does not run for them again.
            entry.visited = true;
            if (version >= 1) io::read_bool(is, entry.visited);
            if (is.fail()) break;
            if (is_plain_scene_name(name)) register_level(name);
            if (entry.scene)
                if (auto resources = get_scene_resources(*entry.scene); resources && !resources->has_loader())
                    resources->prepare();
            scene_cache_[name] = std::move(entry);
        }
    }
    if (scene_index_ != -1 && scenario_) {
        // Outside the scenario the read fails (std::out_of_range); -1 is a
        // game saved after its end.
        const popcap::xml::NodePtr& node = scenario_->scene_node(static_cast<unsigned>(scene_index_));
        if (is_plain_scene_name(node->name)) register_level(node->name);
    }
    io::read_shared(is, current_scene_);
    io::read_shared(is, pending_scene_);
    io::read_value(is, clock_);
    io::read_bool(is, scenario_complete_requested_);
    music_mode_.clear();
    if (version >= 5) is.read_string(music_mode_);
    memory_watcher_->clear();
    // After a failed read the state may be incomplete, so no preparer threads are started from it.
    if (!is.fail()) prepare_next_scenes_resources();
}

} // namespace orvex::brisvale
