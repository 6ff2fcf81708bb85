// The root of the game logic of one game in progress: the game clock, the
// current and the pending scene with the switch between them (behind a
// captured screen and, by default, on a background loading thread), the
// scenes kept between visits, the neighbours prepared on threads, the actions
// stored for scenes not yet entered, the global marks, the difficulty rules
// and the two endings (scenario complete, survey).
#pragma once

#include <orvex/popcap_game/MemoryWatcher.h>
#include <orvex/popcap_game/NamedPropertiesStream.h>
#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Sexy {
class Image;
}

namespace orvex::brisvale {

class AmbientSoundsManager;
class BaseChangeSceneRenderable;
class BrisvaleGameScenario;
class BrisvaleScene;
class GameDifficultRules;
class NextScenePreparer;
class SceneResourcesObject;

using ScenePtr = boost::shared_ptr<popcap_game::logic::BaseScene>;
using ActionPtr = popcap_game::NamedPropertiesPtr;
using ActionList = std::list<ActionPtr>;

struct SceneCacheEntry {
    ScenePtr scene;
    // Entered at least once.
    bool visited = false;
};

// "attach_scene" and "detach_scene".
struct SceneAction : popcap_game::logic::BaseAction {
    SceneAction(popcap_game::logic::ActionId id, ScenePtr s) : BaseAction(id), scene(std::move(s)) {}
    ScenePtr scene;
};

// "show_control_layer" and "freeze_control_layer": a control layer of the
// game screen and the flag.
struct ControlLayerAction : popcap_game::logic::BaseAction {
    ControlLayerAction(popcap_game::logic::ActionId id, std::int32_t l, bool v)
        : BaseAction(id), layer(l), value(v) {}
    std::int32_t layer;
    bool value;
};

// "set_sub_layer_min_priority": control layer, sub-layer, minimum priority.
struct SubLayerMinPriorityAction : popcap_game::logic::BaseAction {
    SubLayerMinPriorityAction(std::int32_t l, std::int32_t s, std::int32_t p);
    std::int32_t layer;
    std::int32_t sub_layer;
    std::int32_t min_priority;
};

// "restart_current_scene": whether to ask for the scene conditions.
struct RestartCurrentSceneAction : popcap_game::logic::BaseAction {
    explicit RestartCurrentSceneAction(bool ask);
    bool ask_conditions;
};

// "scenario_complete": the game time, the last screen and the game.
struct ScenarioCompleteAction : popcap_game::logic::BaseAction {
    ScenarioCompleteAction(float c, std::shared_ptr<Sexy::Image> i, boost::shared_ptr<popcap_game::logic::BaseGame> g);
    float clock;
    std::shared_ptr<Sexy::Image> capture;
    boost::shared_ptr<popcap_game::logic::BaseGame> game;
};

// One line of the design-mode scene conditions dialog.
struct ConditionRecord {
    bool enabled = false;
    std::string kind; // "marks", "global_marks", "global_inventory_items", "object_visibility"
    std::string name;
    bool operator==(const ConditionRecord&) const = default;
};

class BrisvaleGame : public popcap_game::logic::BaseGame {
public:
    static constexpr std::uint32_t save_version = 5;

    BrisvaleGame();
    ~BrisvaleGame() override;

    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    void on_update(float seconds) override;
    void on_update_begin() override;
    void on_session_attached() override;
    void on_session_detached() override;

    virtual void create_game_objects();
    virtual void remove_game_objects();
    virtual popcap_game::logic::BaseGameObjectPtr create_inventory();
    virtual popcap_game::logic::BaseGameObjectPtr create_hint();
    virtual popcap_game::logic::BaseGameObjectPtr create_tasks();
    virtual boost::shared_ptr<BrisvaleGameScenario> create_scenario();
    // The caller passes layer group 2 and index 0 and adds a non-empty
    // result with what the call left in them.
    virtual boost::shared_ptr<BaseChangeSceneRenderable> create_leave_effect(
        const ScenePtr& current, const ScenePtr& pending, std::int32_t& layer_group, std::int32_t& layer_index);
    virtual boost::shared_ptr<BaseChangeSceneRenderable> create_show_effect(const ScenePtr& current,
                                                                             const ScenePtr& pending);
    virtual bool load_scene_in_thread() const { return true; }
    virtual float ambient_fade_parameter() const { return 1.0f; }

    // Stores the path and loads the scenario; on success creates the game
    // objects. False (and the path emptied) when the scenario cannot load.
    bool set_scenario_path(const std::string& path);
    bool load_scenario();
    // Makes the scenario's scene of that index pending.
    bool start_scene(unsigned index);
    void set_preloaded_scene_resources(boost::shared_ptr<SceneResourcesObject> resources);
    const boost::shared_ptr<SceneResourcesObject>& preloaded_scene_resources() const { return preloaded_resources_; }

    const boost::shared_ptr<BrisvaleGameScenario>& scenario() const { return scenario_; }
    bool is_changing_scene() const { return leave_effect_ || show_effect_; }
    bool is_loading() const { return loading_.load(); }
    bool has_global_mark(const std::string& name) const { return global_marks_.count(name) != 0; }

    void keep_scene_group(const std::string& name);
    void release_kept_scene_groups();
    // Enters the pending scene.
    void load_scene();
    // Memory-watcher callback: true when the name's scene gave its resources
    // up (or is not kept at all).
    bool free_scene_resources(const std::string& name);

    void on_action(const popcap_game::logic::BaseAction& action);
    void prepare_next_scenes_resources();
    void collect_next_scene_names(const popcap_game::logic::BaseScene& scene, std::set<std::string>& names) const;
    void store_action_for_scene(const ActionPtr& action);

    // The conditions of the pending scene for the design-mode dialog, and
    // applying the dialog's answer to the pending scene.
    std::vector<ConditionRecord> collect_condition_records() const;
    void apply_condition_records(const std::vector<ConditionRecord>& records);
    // Design mode: the dialog library's conditions dialog over the pending
    // scene's records, applied when the designer confirms.
    void edit_scene_conditions();

    // Blocks until a running loading thread has ended and then enters the
    // scene it loaded, as the next update would (main thread).
    void wait_loading();
    // Waits for the loading thread, drops the scene it loaded and stops every
    // preparer. A derived game whose members its builders use calls it from
    // its destructor.
    void stop_background_work();

    const ScenePtr& current_scene() const { return current_scene_; }
    const ScenePtr& pending_scene() const { return pending_scene_; }
    std::int32_t scene_index() const { return scene_index_; }
    float clock() const { return clock_; }
    void set_clock(float clock) { clock_ = clock; }
    const std::string& scenario_path() const { return scenario_path_; }
    const boost::shared_ptr<GameDifficultRules>& difficulty_rules() const { return difficulty_rules_; }
    void set_difficulty_rules(boost::shared_ptr<GameDifficultRules> rules) { difficulty_rules_ = std::move(rules); }
    const std::set<std::string>& global_marks() const { return global_marks_; }
    const std::map<std::string, ActionList>& stored_actions() const { return stored_actions_; }
    const std::map<std::string, SceneCacheEntry>& scene_cache() const { return scene_cache_; }
    const std::set<std::string>& no_auto_load() const { return no_auto_load_; }
    const std::map<std::string, boost::shared_ptr<NextScenePreparer>>& preparing_scenes() const {
        return preparing_scenes_;
    }
    const std::set<std::string>& kept_scene_groups() const { return kept_scene_groups_; }
    bool scenario_complete_requested() const { return scenario_complete_requested_; }
    // The music mode the scenario entered last; a loaded game enters it again
    // when it is attached.
    const std::string& music_mode() const { return music_mode_; }
    bool survey_requested() const { return survey_requested_; }
    bool textures_freed() const { return textures_freed_; }
    popcap_game::MemoryWatcher& memory_watcher() { return *memory_watcher_; }
    const boost::shared_ptr<BaseChangeSceneRenderable>& show_effect() const { return show_effect_; }
    const boost::shared_ptr<BaseChangeSceneRenderable>& leave_effect() const { return leave_effect_; }
    const boost::shared_ptr<AmbientSoundsManager>& fading_ambients() const { return fading_ambients_; }

private:
    void dispatch(const popcap_game::logic::BaseAction& action);
    void dispatch_layers(bool entering);
    void switch_scene();
    void start_loading_thread();
    void finish_loading();
    void drop_loading();
    void change_scene(const popcap_game::NamedProperties& action);
    void remove_from_visited(const popcap_game::NamedProperties& action);
    void restart_current_scene(bool ask_conditions);
    void forget(const std::string& name, bool auto_load);
    void end_game(bool survey);
    void register_level(const std::string& name) const;
    void poll_preparations();
    void clear_preparations();

    boost::shared_ptr<GameDifficultRules> difficulty_rules_;
    std::string scenario_path_;
    std::int32_t scene_index_ = 0;
    float clock_ = 0.0f;
    bool scenario_complete_requested_ = false;
    std::string music_mode_;
    bool survey_requested_ = false;
    // Set by the main thread when it hands a scene to the loading thread and
    // cleared when it has entered it; loaded_ is the thread's "done".
    std::atomic<bool> loading_{false};
    std::atomic<bool> loaded_{false};
    std::thread loading_thread_;
    // The scene the loading thread loads: main thread only.
    ScenePtr loading_scene_;
    std::map<std::string, ActionList> stored_actions_;
    std::set<std::string> global_marks_;
    std::map<std::string, boost::shared_ptr<NextScenePreparer>> preparing_scenes_;
    std::map<std::string, SceneCacheEntry> scene_cache_;
    std::set<std::string> no_auto_load_;
    std::unique_ptr<popcap_game::MemoryWatcher> memory_watcher_;
    std::set<std::string> kept_scene_groups_;
    boost::shared_ptr<BaseChangeSceneRenderable> leave_effect_;
    boost::shared_ptr<BaseChangeSceneRenderable> show_effect_;
    boost::shared_ptr<AmbientSoundsManager> fading_ambients_;
    boost::shared_ptr<SceneResourcesObject> fading_resources_;
    ScenePtr current_scene_;
    ScenePtr pending_scene_;
    boost::shared_ptr<SceneResourcesObject> preloaded_resources_;
    boost::shared_ptr<BrisvaleGameScenario> scenario_;
    popcap_game::logic::PacketActionRegistratorPtr subscriptions_;
    bool textures_freed_ = false;
};

using BrisvaleGamePtr = boost::shared_ptr<BrisvaleGame>;

// The first game object of the game that is a T; empty when none.
template <class T>
boost::shared_ptr<T> find_game_object(const popcap_game::logic::BaseGame& game) {
    for (const auto& object : game.objects())
        if (auto typed = boost::dynamic_pointer_cast<T>(object)) return typed;
    return {};
}

// The game of a scene, when it is a BrisvaleGame.
BrisvaleGame* brisvale_game_of(const popcap_game::logic::BaseScene* scene);

} // namespace orvex::brisvale
