// The scene of the game: every location the player visits. On top of the
// framework's scene it holds the member managers of a hidden-object place
// (close-ups, dialogs, fades, drops, rotations, skipable blocks, sub-scenes,
// exits) and drives them every frame, keeps its clickable objects in a
// drawing order by deep level, remembers its well-known objects, owns its
// input handler, keeps delayed and once-only actions, scheduled removals and
// the mini-game being played, and while attached subscribes its action
// executor to the events that concern a scene.
#pragma once

#include "orvex/brisvale/BVDialogManager.h"
#include "orvex/brisvale/DropObjectsManager.h"
#include "orvex/brisvale/FadeObjectsManager.h"
#include "orvex/brisvale/LuaSceneWrapper.h"
#include "orvex/brisvale/RotationTable.h"
#include "orvex/brisvale/SceneExitRectsHolder.h"
#include "orvex/brisvale/SkipableBlocksManager.h"
#include "orvex/brisvale/SubScenesManager.h"
#include "orvex/brisvale/ZoomObjectsManager.h"

#include <orvex/popcap_game/NamedPropertiesStream.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

class BaseMiniGameSceneObject;
class BlinksSceneObject;
class BrisvaleGame;
class ContainerSceneObject;
class ItemsByNameGroupManagerSceneObject;
class KeyHolderSceneObject;
class MaterialSceneObject;
class PacketRenderables;
class RenderableSceneObject;
class SceneResourcesObject;
class ScriptSceneObject;

using ActionPtr = popcap_game::NamedPropertiesPtr;
using ActionList = std::list<ActionPtr>;

struct DelayedAction {
    float delay = 0.0f;
    ActionPtr action = std::make_shared<popcap_game::NamedProperties>();
};

class BrisvaleScene : public popcap_game::logic::BaseScene {
public:
    static constexpr std::uint32_t save_version = 13;
    // Dispatches of delayed actions in one update at most; the rest waits.
    static constexpr int max_delayed_dispatches = 10000;

    BrisvaleScene();
    explicit BrisvaleScene(std::string name);
    ~BrisvaleScene() override;

    // Version 13: the base scene, then the scene's lists, maps and the
    // blocks of its managers; every version from 0 is read, a newer one as 13.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    void on_update(float seconds) override;
    void on_added() override;
    void on_removed() override;
    void on_game_attached() override;
    void on_game_detached() override;
    void on_object_added(popcap_game::logic::BaseSceneObject* object) override;
    void on_object_removed(popcap_game::logic::BaseSceneObject* object) override;
    void on_object_attached(popcap_game::logic::BaseSceneObject* object) override;
    virtual boost::shared_ptr<popcap_game::logic::BaseInputHandler> create_input_handler();

    // The action executor.
    void on_action(const popcap_game::logic::BaseAction& action);

    // Accessors for other parts.
    BVDialogManager& dialog_manager() { return dialog_manager_; }
    ZoomObjectsManager& zoom_objects_manager() { return zoom_objects_manager_; }
    FadeObjectsManager& fade_objects_manager() { return fade_objects_manager_; }
    DropObjectsManager& drop_objects_manager() { return drop_objects_manager_; }
    RotationTable& rotations() { return rotations_; }
    SceneExitRectsHolder& exit_rects_holder() { return exit_rects_holder_; }
    const SceneExitRectsHolder& exit_rects_holder() const { return exit_rects_holder_; }
    const boost::weak_ptr<KeyHolderSceneObject>& marks_object() const { return marks_object_; }
    const boost::shared_ptr<ItemsByNameGroupManagerSceneObject>& items_by_name_group_manager() const {
        return items_by_name_group_manager_;
    }
    const boost::shared_ptr<SceneResourcesObject>& scene_resources() const { return scene_resources_; }
    const boost::shared_ptr<BaseMiniGameSceneObject>& active_mini_game() const { return active_mini_game_; }
    bool visit_once() const { return visit_once_; }
    SkipableBlocksManager& skipable_blocks() { return skipable_blocks_; }
    const SkipableBlocksManager& skipable_blocks() const { return skipable_blocks_; }
    LuaSceneWrapper& script_wrapper() { return script_wrapper_; }
    std::int32_t layer_index() const { return layer_index_; }
    const std::string& current_sub_scene() const { return sub_scenes_.current(); }
    SubScenesManager& sub_scenes() { return sub_scenes_; }
    std::size_t ordered_objects_count() const { return drawing_order_.size(); }
    // Entry i of the drawing order (i below the count); empty when its
    // object is gone.
    boost::shared_ptr<MaterialSceneObject> ordered_object_at(std::size_t index) const;
    std::size_t script_objects_count() const { return script_objects_.size(); }
    // std::out_of_range "invalid vector<T> subscript" at or past the count.
    boost::shared_ptr<ScriptSceneObject> script_object_at(std::size_t index) const;

    // Delayed and once-only actions.
    void add_delayed_action(const ActionPtr& action, float delay);
    // True when the action has a "prop_base" not yet run; it is then marked.
    bool mark_executed_once(const ActionPtr& action);
    bool was_executed_once(const ActionPtr& action) const;
    const std::list<DelayedAction>& delayed_actions() const { return delayed_actions_; }
    const std::set<std::string>& executed_once() const { return executed_once_; }

    // Object bookkeeping.
    void schedule_removal(const boost::shared_ptr<RenderableSceneObject>& object);
    // After the object's deep level changed: moves it to its place.
    void reorder_object(RenderableSceneObject* object);
    const std::list<boost::shared_ptr<RenderableSceneObject>>& pending_removals() const { return pending_removals_; }

    // Mini-games.
    const boost::shared_ptr<BaseMiniGameSceneObject>& next_mini_game() const { return next_mini_game_; }
    const std::string& mini_game_name() const { return mini_game_name_; }
    const std::map<std::string, boost::shared_ptr<BaseMiniGameSceneObject>>& parked_mini_games() const {
        return parked_mini_games_;
    }
    // The start of a mini-game: becomes active under that start name (the
    // scene adds it).
    void set_active_mini_game(const boost::shared_ptr<BaseMiniGameSceneObject>& game, const std::string& name);
    // Takes the parked mini-game of that name out of the parked map.
    boost::shared_ptr<BaseMiniGameSceneObject> take_parked_mini_game(const std::string& name);

    // Scripts kept out of the scene by name.
    std::map<std::string, boost::shared_ptr<ScriptSceneObject>>& kept_scripts() { return kept_scripts_; }
    const boost::shared_ptr<BlinksSceneObject>& blinks() const { return blinks_; }

    // Renderables shown on the scene's behalf; made on first need.
    PacketRenderables& packets();
    bool has_packets() const { return packets_ != nullptr; }
    // The design-mode drawing of the input masks; null while they are not drawn.
    boost::shared_ptr<PacketRenderables>& input_mask_packet() { return input_mask_packet_; }

    const boost::shared_ptr<popcap_game::logic::BaseInputHandler>& input_handler() const { return input_handler_; }
    const ActionList& hint_actions() const { return hint_actions_; }
    const ActionList& user_defined_actions() const { return user_defined_actions_; }
    // The scene's parameter node while attached; null otherwise.
    popcap::PopCapPropertyHolder* params() const { return params_.get(); }

    BrisvaleGame* brisvale_game() const;

private:
    void show_dialog_control();
    std::int32_t play_dialog_sound(const std::string& name, bool common);
    void on_hint_actions_changed(const std::string& value);
    void on_user_defined_actions_changed(const std::string& value);
    void remove_scheduled_objects();
    void run_delayed_actions(float seconds);
    void update_mini_game();
    void insert_ordered(const boost::shared_ptr<MaterialSceneObject>& object);

    std::int32_t layer_index_ = 0;
    LuaSceneWrapper script_wrapper_;
    std::vector<boost::weak_ptr<MaterialSceneObject>> drawing_order_;
    std::list<boost::shared_ptr<RenderableSceneObject>> pending_removals_;
    std::vector<boost::weak_ptr<ScriptSceneObject>> script_objects_;
    std::map<std::string, boost::shared_ptr<ScriptSceneObject>> kept_scripts_;
    boost::shared_ptr<BlinksSceneObject> blinks_;
    ZoomObjectsManager zoom_objects_manager_;
    BVDialogManager dialog_manager_;
    FadeObjectsManager fade_objects_manager_;
    DropObjectsManager drop_objects_manager_;
    RotationTable rotations_;
    SkipableBlocksManager skipable_blocks_;
    SubScenesManager sub_scenes_;
    boost::shared_ptr<BaseMiniGameSceneObject> active_mini_game_;
    boost::shared_ptr<BaseMiniGameSceneObject> next_mini_game_;
    std::string mini_game_name_;
    std::map<std::string, boost::shared_ptr<BaseMiniGameSceneObject>> parked_mini_games_;
    std::list<DelayedAction> delayed_actions_;
    std::set<std::string> executed_once_;
    boost::weak_ptr<KeyHolderSceneObject> marks_object_;
    boost::shared_ptr<ItemsByNameGroupManagerSceneObject> items_by_name_group_manager_;
    boost::shared_ptr<SceneResourcesObject> scene_resources_;
    boost::shared_ptr<popcap_game::logic::BaseInputHandler> input_handler_;
    popcap_game::logic::PacketActionRegistratorPtr action_registrator_;
    boost::shared_ptr<PacketRenderables> packets_;
    boost::shared_ptr<PacketRenderables> input_mask_packet_;
    bool visit_once_ = true;
    std::shared_ptr<popcap::PopCapPropertyHolder> params_;
    SceneExitRectsHolder exit_rects_holder_;
    ActionList hint_actions_;
    std::shared_ptr<popcap::PopCapPropertyHolder> hint_actions_holder_;
    ActionList user_defined_actions_;
    std::shared_ptr<popcap::PopCapPropertyHolder> user_defined_actions_holder_;
    bool delayed_cap_logged_ = false;
    bool ready_logged_ = false;
};

using BrisvaleScenePtr = boost::shared_ptr<BrisvaleScene>;

// The first object of the scene, in object order, that is a T (with that
// exact name, for the named form); empty when none.
template <class T>
boost::shared_ptr<T> find_scene_object(const popcap_game::logic::BaseScene& scene) {
    for (const auto& object : scene.objects())
        if (auto typed = boost::dynamic_pointer_cast<T>(object)) return typed;
    return {};
}
template <class T>
boost::shared_ptr<T> find_scene_object(const popcap_game::logic::BaseScene& scene, const std::string& name) {
    for (const auto& object : scene.objects())
        if (auto typed = boost::dynamic_pointer_cast<T>(object))
            if (typed->name() == name) return typed;
    return {};
}

// The drawing-order entry (a clickable object) of that name; empty when none.
boost::shared_ptr<MaterialSceneObject> find_scene_object_by_name(const BrisvaleScene& scene, const std::string& name);
// Every object of the scene, in object order, that is a RenderableSceneObject.
std::vector<boost::shared_ptr<RenderableSceneObject>> collect_renderable_scene_objects(
    const popcap_game::logic::BaseScene& scene);
// True when a container of the list that is not open lists the name among its items.
bool any_closed_container_has_item(const std::vector<boost::shared_ptr<ContainerSceneObject>>& containers,
                                   const std::string& name);
// "mini_game_" + name.
std::string mini_game_block_name(const std::string& name);
// node + "/@" + attribute + "_" followed by a number drawn from the texts
// that exist for it, "1" when none does.
std::string random_text_key(const std::string& node, const std::string& attribute);
// The names joined with "; ".
std::string join_list(const std::vector<std::string>& names);

} // namespace orvex::brisvale
