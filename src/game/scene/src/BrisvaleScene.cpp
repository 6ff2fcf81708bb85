/*
 * Runs a game scene from attaching to the game, through its frames, to detaching. Attaching
 * registers the action handlers and opens the property holders; each update then applies removals,
 * runs due delayed actions, steps the managers and moves the mini-game along, in that fixed order.
 * The object callbacks keep typed references and a drawing order sorted by deep level in step with
 * the scene's object list. Changes that must not happen in the middle of other work, such as
 * scheduled removals and the switch to a follow-up mini-game, wait in members until the update
 * reaches them.
 */
#include "orvex/brisvale/BrisvaleScene.h"

#include "orvex/brisvale/BaseMiniGameSceneObject.h"
#include "orvex/brisvale/BlinksSceneObject.h"
#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleSceneInputHandler.h"
#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/InterfaceHelpers.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/HiddenObjectsSceneBuilder.h"
#include "orvex/brisvale/KeyHolderSceneObject.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/MiniGameSceneObjects.h"
#include "orvex/brisvale/PacketRenderables.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/ScriptSceneObject.h"
#include "orvex/brisvale/TaskManagers.h"

#include <m/log.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueUpdater.h>
#include <win/crt.h>

#include <algorithm>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
namespace events = logic::events;

namespace {

LogChannel& scene_channel() {
    static LogChannel channel("brisvale_scene", log_warning);
    return channel;
}

// Shares its name with the channel above and differs only in level, so progress lines and warnings
// appear under one heading.
LogChannel& scene_info_channel() {
    static LogChannel channel("brisvale_scene", log_info);
    return channel;
}

template <class T>
boost::shared_ptr<T> shared_of(const logic::BaseScene& scene, logic::BaseSceneObject* object) {
    // Looks up the shared pointer the scene already holds for a raw one. Building a new shared
    // pointer from the raw one would create a second owner and destroy the object twice. An object
    // of another type gives null.
    return boost::dynamic_pointer_cast<T>(logic::find_shared_ptr(scene.objects(), object));
}

} // namespace

BrisvaleScene::BrisvaleScene() : BrisvaleScene(std::string()) {}

// The dialog manager reaches the scene only through these callbacks. They hold a bare this, which
// stays valid because the manager is a member and dies with the scene.
BrisvaleScene::BrisvaleScene(std::string name)
    : BaseScene(std::move(name)), script_wrapper_(this), zoom_objects_manager_(this),
      dialog_manager_([this] { show_dialog_control(); },
                      [](const std::string& list, const std::string& path, const std::string& manager_id,
                         ActionList& out) { enum_actions(list, path, manager_id, out); },
                      [this](const std::string& name, bool common) { return play_dialog_sound(name, common); }),
      sub_scenes_(this), exit_rects_holder_(this) {}

BrisvaleScene::~BrisvaleScene() = default;

BrisvaleGame* BrisvaleScene::brisvale_game() const { return dynamic_cast<BrisvaleGame*>(game()); }

// ---- Dialog manager callbacks ------------------------------------------------------------

void BrisvaleScene::show_dialog_control() {
    logic::ActionDispatcher* dispatcher = action_dispatcher();
    // Without a dispatcher the dialog's control can't be attached, so the request is dropped.
    if (!dispatcher) return;
    dispatcher->dispatch(logic::SetCursorAction("normal"));
    dispatcher->dispatch(logic::AttachControlAction(dialog_manager_.current_control().get(), 2, 0));
}

std::int32_t BrisvaleScene::play_dialog_sound(const std::string& name, bool common) {
    return static_cast<std::int32_t>(common ? play_common_sound(name) : play_scene_sound(name, *this, false));
}

// ---- Frame -------------------------------------------------------------------------------

void BrisvaleScene::on_update(float seconds) {
    // Until the resources are in, not even the base scene is updated, so delays and fades don't
    // run down during loading.
    if (!scene_resources_loaded()) return;
    BaseScene::on_update(seconds);
    if (!sub_scenes_.has_groups()) sub_scenes_.build_groups();
    // Comes before the delayed actions, so an object that one of them schedules for removal stays
    // in the scene for the rest of this update.
    remove_scheduled_objects();
    run_delayed_actions(seconds);
    fade_objects_manager_.update(seconds);
    zoom_objects_manager_.update(seconds);
    dialog_manager_.update(seconds);
    drop_objects_manager_.update(seconds);
    rotations_.update(seconds);
    skipable_blocks_.update(seconds);
    update_mini_game();
    // The follow-up takes the active slot only after update_mini_game has emptied it. It gets its
    // own first step there at the next update.
    if (next_mini_game_ && !active_mini_game_) {
        active_mini_game_ = next_mini_game_;
        next_mini_game_.reset();
    }
    if (packets_) packets_->remove_finished();
    // Once per visit: the first update with the resources in and the scene change over.
    if (!ready_logged_) {
        const BrisvaleGame* game = brisvale_game();
        // Without a game there is no scene change to wait for, so the scene counts as ready at
        // once.
        if (!game || !game->is_changing_scene()) {
            ready_logged_ = true;
            ORVEX_LOG(scene_info_channel()) << "Scene ready: " << name() << std::endl;
        }
    }
}

void BrisvaleScene::remove_scheduled_objects() {
    // The list is moved out before the walk, so a removal scheduled while an object is being
    // removed lands in the emptied member and waits for the next update, instead of growing the
    // vector under the loop.
    const auto pending = std::move(pending_removals_);
    pending_removals_.clear();
    for (const auto& object : pending)
        if (object) remove_object(object.get());
}

void BrisvaleScene::run_delayed_actions(float seconds) {
    logic::ActionDispatcher* dispatcher = action_dispatcher();
    int dispatched = 0;
    // Entries appended by a handler are reached later in the same walk; past
    // the cap, due entries wait for the next update.
    for (auto it = delayed_actions_.begin(); it != delayed_actions_.end();) {
        // Entries age at each update, including those held back by the cap. With steps of 0.02 a
        // delay of 0.05 goes to 0.03, 0.01 and then -0.01, so it is dispatched in the third
        // update.
        it->delay -= seconds;
        if (it->delay > 0.0f) {
            ++it;
            continue;
        }
        if (dispatched >= max_delayed_dispatches) {
            // The flag limits the warning to one line, as a long queue would otherwise log it at
            // each update.
            if (!delayed_cap_logged_) {
                delayed_cap_logged_ = true;
                ORVEX_LOG(scene_channel()) << "scene " << name() << ": more than " << max_delayed_dispatches
                                           << " delayed actions due in one update; the rest waits" << std::endl;
            }
            ++it;
            continue;
        }
        ++dispatched;
        if (dispatcher && it->action) dispatcher->dispatch(logic::CustomActionEvent(*it->action));
        // Erasing only after the dispatch keeps the action alive while its handlers run, and the
        // iterator returned here already takes in entries they appended. The entry goes even when
        // there was no dispatcher to send it to.
        it = delayed_actions_.erase(it);
    }
}

// Moves the active mini-game towards its end. While the player is in it, the only work is to open
// its skip block. Once it is leaving, a complete game gets its follow-up prepared, and when it has
// finished closing, its complete or leave actions run and it is taken out of the scene.
void BrisvaleScene::update_mini_game() {
    if (!active_mini_game_) return;
    // This copy keeps the game alive while its actions run, even if they replace the active one,
    // and the last line compares against it.
    const boost::shared_ptr<BaseMiniGameSceneObject> game = active_mini_game_;
    const std::string block = mini_game_block_name(game->name());
    if (!game->is_leave()) {
        // A skip time of 0 or below means the game gets no skip block. The is_entered test keeps a
        // running block from being entered anew at each update.
        if (game->is_ready() && game->time_to_skip() > 0.0f && !skipable_blocks_.is_entered(block))
            skipable_blocks_.enter(block, game->time_to_skip());
        return;
    }
    const bool complete = game->is_complete();
    // This can run while the finished game is still closing, so that the follow-up is in the scene
    // by the time the old one goes. A follow-up already waiting is not created twice.
    if (complete && !next_mini_game_ && !game->attached_mini_game_type().empty() && !game->attached_mini_game_name().empty()) {
        if (auto next = boost::dynamic_pointer_cast<BaseMiniGameSceneObject>(
                create_mini_game_scene_object(game->attached_mini_game_type(), game->attached_mini_game_name()))) {
            next_mini_game_ = next;
            add_object(next);
        }
    }
    if (game->is_closing()) return;
    ORVEX_LOG(scene_info_channel()) << "Mini-game " << (complete ? "complete: " : "left: ") << game->name() << std::endl;
    if (!complete) {
        dispatch_custom_actions(game->on_leave_actions(), *this);
        // The table's shared pointer keeps the unfinished game alive after it is removed from the
        // scene, so take_parked_mini_game can return the same object with its progress.
        parked_mini_games_[mini_game_name_] = game;
        skipable_blocks_.leave(block);
    } else {
        dispatch_custom_actions(game->on_complete_actions(), *this);
        skipable_blocks_.close(block);
        // A follow-up puzzle that is no host runs by itself once in the scene.
        if (!next_mini_game_ && !game->attached_mini_game_type().empty() && !game->attached_mini_game_name().empty())
            if (auto plain = create_mini_game_scene_object(game->attached_mini_game_type(), game->attached_mini_game_name()))
                add_object(plain);
    }
    remove_object(game.get());
    // The actions above may have made another game active already; clearing the slot without this
    // test would lose it.
    if (active_mini_game_ == game) active_mini_game_.reset();
}

void BrisvaleScene::set_active_mini_game(const boost::shared_ptr<BaseMiniGameSceneObject>& game,
                                         const std::string& name) {
    active_mini_game_ = game;
    mini_game_name_ = name;
}

// Hands the parked game over and forgets it, so asking again for the same name gives null until
// the game is parked once more.
boost::shared_ptr<BaseMiniGameSceneObject> BrisvaleScene::take_parked_mini_game(const std::string& name) {
    const auto it = parked_mini_games_.find(name);
    if (it == parked_mini_games_.end()) return {};
    auto game = it->second;
    parked_mini_games_.erase(it);
    return game;
}

// ---- Life cycle --------------------------------------------------------------------------

void BrisvaleScene::on_game_attached() {
    ready_logged_ = false;
    action_registrator_ = boost::make_shared<logic::PacketActionRegistrator>(action_dispatcher());
    // The handler holds a bare this. The registrator it is given to is released in
    // on_game_detached.
    const logic::ActionHandler handler = [this](const logic::BaseAction& action) { on_action(action); };
    for (const logic::ActionId* id :
         {&events::click_material_object, &events::take_object, &events::draw_input_masks,
          &events::make_psd_from_scene, &events::glue_scene_objects, &events::make_scene_objects_name_html,
          &events::reread_layer_positions, &events::custom_action})
        action_registrator_->register_action(*id, handler);

    // The handlers are registered before the base class attaches, so an action dispatched during
    // that call can already reach on_action.
    BaseScene::on_game_attached();

    const bool design = popcap::debug_design_mode();
    if (design) {
        popcap::PopCapPropertyHolder common("root/common/params", popcap::common_property_manager_id);
        common.bool_property("visit_once", false);
    }
    params_ = std::make_shared<popcap::PopCapPropertyHolder>(scene_params_path(name()), name());
    params_->set_base_holder("root/common/params", popcap::common_property_manager_id);
    // The member's present value serves as the default, and the updater keeps the member's address
    // to write later changes into it.
    visit_once_ = params_->bool_property("visit_once", visit_once_, properties::make_value_updater(&visit_once_));
    exit_rects_holder_.attach(params_->properties_name() + "/exit_rects", name());
    skipable_blocks_.attach(this);

    hint_actions_holder_ =
        std::make_shared<popcap::PopCapPropertyHolder>(scene_stored_actions_path(name()) + "/on_hint", name());
    // The holder is assigned before its property is read, because on_hint_actions_changed takes
    // the base path from the holder and does nothing while it is null.
    hint_actions_holder_->property(
        "actions", "",
        properties::make_property_value_updater<const std::string&>(
            [this](const std::string& value) { on_hint_actions_changed(value); }));

    if (design) {
        // The property manager has to exist before the holder below refers to it by id. The find
        // test keeps a second scene, or a second visit, from registering it again.
        if (popcap::PropertyManagerSelecter* selecter = popcap::PropertyManagerSelecter::instance())
            if (!selecter->find("user_defined"))
                selecter->register_property_manager("user_defined", popcap_game::user_defined_file());
        action_registrator_->register_action(events::user_defined, handler);
        user_defined_actions_holder_ =
            std::make_shared<popcap::PopCapPropertyHolder>("root/common/user_defined_actions", "user_defined");
        user_defined_actions_holder_->property(
            "actions", "",
            properties::make_property_value_updater<const std::string&>(
                [this](const std::string& value) { on_user_defined_actions_changed(value); }));
    }
}

void BrisvaleScene::on_hint_actions_changed(const std::string& value) {
    if (hint_actions_holder_) enum_actions(value, hint_actions_holder_->properties_name(), name(), hint_actions_);
}

void BrisvaleScene::on_user_defined_actions_changed(const std::string& value) {
    if (user_defined_actions_holder_)
        enum_actions(value, user_defined_actions_holder_->properties_name(), "user_defined", user_defined_actions_);
}

// Releases what on_game_attached set up and empties the managers. The next attach builds new
// holders and a new registrator, while the packets come back only when packets() is next called.
void BrisvaleScene::on_game_detached() {
    BaseScene::on_game_detached();
    script_wrapper_.stop_sounds();
    hint_actions_holder_.reset();
    user_defined_actions_holder_.reset();
    exit_rects_holder_.clear();
    params_.reset();
    zoom_objects_manager_.clear();
    dialog_manager_.clear();
    fade_objects_manager_.finish_hides();
    drop_objects_manager_.clear();
    rotations_.clear();
    skipable_blocks_.detach();
    action_registrator_.reset();
    packets_.reset();
}

void BrisvaleScene::on_added() {
    reset_started();
    // The input handler is made anew each time the scene is added and dropped in on_removed, so no
    // half-finished input carries over between visits.
    input_handler_ = create_input_handler();
    if (input_handler_) add_object(input_handler_);
}

void BrisvaleScene::on_removed() {
    reset_started();
    if (input_handler_) remove_object(input_handler_.get());
    input_handler_.reset();
}

boost::shared_ptr<logic::BaseInputHandler> BrisvaleScene::create_input_handler() {
    return boost::make_shared<BrisvaleSceneInputHandler>();
}

// Files a new object under the reference for its kind. The first matching type wins, and objects
// of other kinds are ignored. The tests in on_object_removed run in the same order, so a kind
// added here needs its counterpart there, or its reference outlives the removal.
void BrisvaleScene::on_object_added(logic::BaseSceneObject* object) {
    if (dynamic_cast<MaterialSceneObject*>(object)) {
        insert_ordered(shared_of<MaterialSceneObject>(*this, object));
    } else if (dynamic_cast<KeyHolderSceneObject*>(object)) {
        marks_object_ = shared_of<KeyHolderSceneObject>(*this, object);
    } else if (dynamic_cast<ItemsByNameGroupManagerSceneObject*>(object)) {
        items_by_name_group_manager_ = shared_of<ItemsByNameGroupManagerSceneObject>(*this, object);
    } else if (dynamic_cast<SceneResourcesObject*>(object)) {
        scene_resources_ = shared_of<SceneResourcesObject>(*this, object);
    } else if (dynamic_cast<BlinksSceneObject*>(object)) {
        blinks_ = shared_of<BlinksSceneObject>(*this, object);
    } else if (dynamic_cast<ScriptSceneObject*>(object)) {
        script_objects_.push_back(shared_of<ScriptSceneObject>(*this, object));
    }
}

namespace {

template <class T>
void erase_first(std::vector<boost::weak_ptr<T>>& entries, const logic::BaseSceneObject* object) {
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) {
        const auto locked = e.lock();
        // Both sides are compared as base pointers, since a derived pointer can hold a different
        // address for the same object. Expired entries lock to null and never match.
        return locked && static_cast<const logic::BaseSceneObject*>(locked.get()) == object;
    });
    if (it != entries.end()) entries.erase(it);
}

} // namespace

void BrisvaleScene::on_object_removed(logic::BaseSceneObject* object) {
    fade_objects_manager_.on_object_removed(object);
    // Stands apart from the chain of type tests below because it applies to renderables of
    // whatever kind. It is skipped once the resources object itself has been removed.
    if (auto* renderable = dynamic_cast<RenderableSceneObject*>(object); renderable && scene_resources_)
        scene_resources_->mark_unloaded(renderable->resource_id());
    if (dynamic_cast<MaterialSceneObject*>(object)) {
        erase_first(drawing_order_, object);
    } else if (dynamic_cast<KeyHolderSceneObject*>(object)) {
        marks_object_.reset();
    } else if (dynamic_cast<ItemsByNameGroupManagerSceneObject*>(object)) {
        items_by_name_group_manager_.reset();
    } else if (dynamic_cast<SceneResourcesObject*>(object)) {
        scene_resources_.reset();
    } else if (dynamic_cast<BlinksSceneObject*>(object)) {
        blinks_.reset();
    } else if (dynamic_cast<ScriptSceneObject*>(object)) {
        erase_first(script_objects_, object);
    }
}

void BrisvaleScene::on_object_attached(logic::BaseSceneObject* object) {
    if (auto* bv = dynamic_cast<BVSceneObject*>(object)) bv->check_resources();
}

// ---- Drawing order ------------------------------------------------------------------------

void BrisvaleScene::insert_ordered(const boost::shared_ptr<MaterialSceneObject>& object) {
    if (!object) return;
    // Expired entries go first, because the search below uses each locked pointer without testing
    // it for null.
    std::erase_if(drawing_order_, [](const auto& e) { return e.expired(); });
    const std::int32_t level = object->deep_level();
    // The place is before the first entry with a greater level, so an object goes behind those of
    // its own level. Inserting level 5 into 1, 5, 5, 9 puts it at index 3, just before the 9.
    const auto it = std::find_if(drawing_order_.begin(), drawing_order_.end(),
                                 [&](const auto& e) { return e.lock()->deep_level() > level; });
    drawing_order_.insert(it, object);
}

// Puts an object back in order after its deep level changed, and leaves it alone while it still
// fits between its nearest living neighbours, so its place among equals is kept. In 1, 3, 7,
// changing the 3 to 5 moves nothing, while changing it to 8 puts it behind the 7.
void BrisvaleScene::reorder_object(RenderableSceneObject* object) {
    const auto it = std::find_if(drawing_order_.begin(), drawing_order_.end(), [&](const auto& e) {
        const auto locked = e.lock();
        return locked && static_cast<RenderableSceneObject*>(locked.get()) == object;
    });
    if (it == drawing_order_.end()) return;
    const std::int32_t level = object->deep_level();
    boost::shared_ptr<MaterialSceneObject> before, after;
    for (auto b = it; b != drawing_order_.begin() && !before;) before = (--b)->lock();
    for (auto a = it + 1; a != drawing_order_.end() && !after; ++a) after = a->lock();
    if ((before && before->deep_level() > level) || (after && after->deep_level() < level)) {
        // The owning pointer is taken before the erase, which makes the iterator invalid.
        const auto keep = it->lock();
        drawing_order_.erase(it);
        insert_ordered(keep);
    }
}

boost::shared_ptr<MaterialSceneObject> BrisvaleScene::ordered_object_at(std::size_t index) const {
    // The result can be null even for a valid index, when the object has expired but its entry is
    // still there, so callers must test it.
    return index < drawing_order_.size() ? drawing_order_[index].lock() : nullptr;
}

boost::shared_ptr<ScriptSceneObject> BrisvaleScene::script_object_at(std::size_t index) const {
    // An index out of range is an error here, while ordered_object_at answers it with null. A
    // valid index can still give null for an expired object.
    if (index >= script_objects_.size()) win::crt::throw_vector_subscript();
    return script_objects_[index].lock();
}

// ---- Delayed and once-only actions ---------------------------------------------------------

void BrisvaleScene::add_delayed_action(const ActionPtr& action, float delay) {
    // A null action is stored as an empty property set, so the entry still waits out its delay and
    // takes its turn like the others.
    delayed_actions_.push_back({delay, action ? action : std::make_shared<popcap_game::NamedProperties>()});
}

// Gives true only for the first call with a given prop_base. The text identifies the action, not
// the pointer, so two copies of one action count as the same. Without a prop_base nothing is
// recorded and the answer is false.
bool BrisvaleScene::mark_executed_once(const ActionPtr& action) {
    std::string base;
    if (!action || !action->get_param("prop_base", base)) return false;
    return executed_once_.insert(base).second;
}

bool BrisvaleScene::was_executed_once(const ActionPtr& action) const {
    std::string base;
    return action && action->get_param("prop_base", base) && executed_once_.count(base) != 0;
}

void BrisvaleScene::schedule_removal(const boost::shared_ptr<RenderableSceneObject>& object) {
    if (object) pending_removals_.push_back(object);
}

PacketRenderables& BrisvaleScene::packets() {
    // Created on first use with the dispatcher of that moment. Detaching drops it, so a later call
    // picks up the new dispatcher.
    if (!packets_) packets_ = boost::make_shared<PacketRenderables>(action_dispatcher());
    return *packets_;
}

// ---- Helpers kept with the scene -------------------------------------------------------------

boost::shared_ptr<MaterialSceneObject> find_scene_object_by_name(const BrisvaleScene& scene, const std::string& name) {
    // Only material objects are searched, from the lowest deep level up; if a name occurs twice,
    // the one earlier in the drawing order is returned.
    for (std::size_t i = 0; i < scene.ordered_objects_count(); ++i)
        if (auto object = scene.ordered_object_at(i); object && object->name() == name) return object;
    return {};
}

std::vector<boost::shared_ptr<RenderableSceneObject>> collect_renderable_scene_objects(const logic::BaseScene& scene) {
    std::vector<boost::shared_ptr<RenderableSceneObject>> out;
    // The result holds shared pointers of its own, so the caller can walk it while objects are
    // added to or removed from the scene.
    for (const auto& object : scene.objects())
        if (auto renderable = boost::dynamic_pointer_cast<RenderableSceneObject>(object)) out.push_back(renderable);
    return out;
}

bool any_closed_container_has_item(const std::vector<boost::shared_ptr<ContainerSceneObject>>& containers,
                                   const std::string& name) {
    return std::any_of(containers.begin(), containers.end(),
                       [&](const auto& c) { return c && !c->is_open() && c->has_item(name); });
}

std::string mini_game_block_name(const std::string& name) { return "mini_game_" + name; }

// Picks one of the numbered texts of an attribute at random. Counting starts at 1 and stops at the
// first gap, so with texts 1, 2 and 4 the count is 2 and the fourth is never chosen. With no text
// at all the key ending in 1 is returned.
std::string random_text_key(const std::string& node, const std::string& attribute) {
    const std::string stem = node + "/@" + attribute + "_";
    popcap::Skin* skin = popcap::skin();
    int count = 0;
    while (skin && skin->text_exists(stem + std::to_string(count + 1))) ++count;
    // The remainder runs from 0 to count - 1, and adding 1 brings it to the numbering of the keys:
    // for a count of 3 the result is 1, 2 or 3.
    if (count > 0) return stem + std::to_string(win::crt::rand() % count + 1);
    if (skin) skin->text(stem + "1");
    return stem + "1";
}

// The separator goes only between names: a and b give "a; b", and a single name comes back
// unchanged. Names are not escaped, so one containing a semicolon can't be told apart from two.
std::string join_list(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += "; ";
        out += names[i];
    }
    return out;
}

} // namespace orvex::brisvale
