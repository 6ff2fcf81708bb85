/*
 * Turns cursor moves, presses and releases into scene behaviour: choosing the cursor, hover
 * callbacks, leaving through exits, clicking objects, carrying an object and applying an inventory
 * item held in the hand. Once the input, scene and loading guards pass, an unhandled event goes to
 * the script objects first and then to the branch for a held item, a held object or an empty hand.
 * A press records the pressed object, the press point, the grab offset and the object's former
 * state; later moves and the release depend on them. Requests to drop the held item are only
 * flagged when their action arrives and are carried out by the next update. The free functions at
 * the end supply the hit tests and busy checks.
 */
#include "orvex/brisvale/BrisvaleSceneInputHandler.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/InterfaceHelpers.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/FlyBackRenderables.h"
#include "orvex/brisvale/InputMaskImage.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/ItemInHandRenderables.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/ScriptSceneObject.h"
#include "orvex/brisvale/TakeableSceneObject.h"
#include "orvex/brisvale/TaskManagers.h"

#include <m/stream.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/ImageUtils.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueUpdater.h>

#include <cmath>
#include <limits>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
namespace events = logic::events;

namespace {

// The largest 32-bit value, so no other depth can exceed it; pick_up gives it to the picture of a
// carried object.
constexpr std::int32_t top_depth = std::numeric_limits<std::int32_t>::max();

math::Point2<int> minus(math::Point2<int> a, math::Point2<int> b) { return {a.x - b.x, a.y - b.y}; }

// Script objects get every mouse event, after the wrapper's hook.
template <class Call>
void tell_script_objects(BrisvaleScene& scene, Call call) {
    scene.script_wrapper().on_mouse_event();
    // The count is read again on each pass and objects are fetched by index, so no iterator is
    // held while a script callback runs. Empty entries are skipped.
    for (std::size_t i = 0; i < scene.script_objects_count(); ++i)
        if (const auto script = scene.script_object_at(i)) call(*script);
}

} // namespace

BrisvaleSceneInputHandler::BrisvaleSceneInputHandler() = default;

BrisvaleSceneInputHandler::~BrisvaleSceneInputHandler() {
    // The pictures that point back at this handler leave the screen with it.
    if (in_hand_renderable_) in_hand_renderable_->remove();
    if (target_hint_) target_hint_->remove();
}

// Only the persistent disable count is saved. The temporary count, the held object and the hover
// state are not part of the stream.
void BrisvaleSceneInputHandler::write(io::OStream& os) const {
    io::write_version(os, save_version);
    io::write_value(os, saved_disable_count_);
}

// The count is zeroed before the version test, so a version 0 stream, which carries no count,
// leaves 0 instead of the value held before loading.
void BrisvaleSceneInputHandler::read(io::IStream& is) {
    const std::uint32_t version = io::read_version(is, save_version, "BrisvaleSceneInputHandler");
    saved_disable_count_ = 0;
    if (version >= 1) io::read_value(is, saved_disable_count_);
}

// Null when there is no scene or it is of another type, so callers test the result before use.
BrisvaleScene* BrisvaleSceneInputHandler::brisvale_scene() const { return dynamic_cast<BrisvaleScene*>(scene()); }

// A missing scene or game counts as not changing.
bool BrisvaleSceneInputHandler::changing_scene() const {
    const BrisvaleScene* owner = brisvale_scene();
    const BrisvaleGame* game = owner ? owner->brisvale_game() : nullptr;
    return game && game->is_changing_scene();
}

// True while the scene has a container fader with a non-empty container name. Moves and presses
// then ignore exit rectangles, so an exit lying behind an open container cannot be hovered or
// clicked.
bool BrisvaleSceneInputHandler::open_container() const {
    const BrisvaleScene* owner = brisvale_scene();
    const auto fader = owner ? find_container_fader(*owner) : nullptr;
    return fader && !fader->container_name().empty();
}

// Without a dispatcher the action is silently dropped.
void BrisvaleSceneInputHandler::dispatch(const logic::BaseAction& action) {
    if (logic::ActionDispatcher* dispatcher = action_dispatcher()) dispatcher->dispatch(action);
}

// The name is remembered so that callers can compare against it and skip sending the same cursor
// on every move.
void BrisvaleSceneInputHandler::send_cursor(const std::string& cursor) {
    dispatch(logic::SetCursorAction(cursor));
    current_cursor_ = cursor;
}

void BrisvaleSceneInputHandler::play_common(const std::string& name) { play_common_sound(name); }

void BrisvaleSceneInputHandler::play_miss_click() { play_common("miss_click"); }

void BrisvaleSceneInputHandler::run_actions(const std::list<popcap_game::NamedPropertiesPtr>& actions) {
    if (BrisvaleScene* owner = brisvale_scene()) dispatch_custom_actions(actions, *owner);
}

// Calls are counted, not stored as a flag: two disables and one enable leave the counter one
// higher than before. Only the persistent counter goes into the save, so the enabling call must
// use the same persistent value as the disabling one.
void BrisvaleSceneInputHandler::enable_input(bool enable, bool persistent) {
    std::int32_t& counter = persistent ? saved_disable_count_ : disable_count_;
    counter += enable ? -1 : 1;
}

void BrisvaleSceneInputHandler::leave_hover() {
    if (const auto previous = hovered_object_.lock()) previous->on_leave();
    hovered_object_.reset();
    hovered_exit_.clear();
    // The conditional produces a temporary string in both cases, and binding it to the const
    // reference keeps it alive until the function ends.
    const std::string& cursor = permanent_cursor_.empty() ? std::string("normal") : permanent_cursor_;
    // An empty current cursor means none has been sent since the last clearing, so there is
    // nothing to restore.
    if (!current_cursor_.empty() && current_cursor_ != cursor) send_cursor(cursor);
}

// The removal check matters between the end of the animation and the next on_update: the item
// pointer is still set then, but its flight is over.
boost::shared_ptr<InventoryItemGameObject> BrisvaleSceneInputHandler::item_flying_back() const {
    return fly_back_renderable_ && !fly_back_renderable_->is_removed() ? item_flying_back_ : nullptr;
}

// ---- Attach, detach, update, actions ------------------------------------------------------------

void BrisvaleSceneInputHandler::on_game_attached() {
    BaseInputHandler::on_game_attached();
    registrator_ = boost::make_shared<logic::PacketActionRegistrator>(action_dispatcher());
    // The handler captures this, so the registration must not outlast the object; on_game_detached
    // drops the registrator.
    const logic::ActionHandler handler = [this](const logic::BaseAction& action) { on_action(action); };
    registrator_->register_action(events::take_item_from_inventory, handler);
    registrator_->register_action(events::custom_action, handler);
    params_ = std::make_shared<popcap::PopCapPropertyHolder>("root/common/input_handler",
                                                             popcap::common_property_manager_id);
    // The updater receives the member's address, so params_ must not be used once this handler is
    // gone; detaching resets it.
    contour_for_item_in_hand_ = params_->bool_property("contour_for_item_in_hand", false,
                                                       properties::make_value_updater(&contour_for_item_in_hand_));
    hovered_exit_.clear();
    // The task managers are looked up by the next on_update, once per attach.
    find_task_managers_ = true;
}

void BrisvaleSceneInputHandler::on_game_detached() {
    BaseInputHandler::on_game_detached();
    params_.reset();
    // Forgetting the cursor makes the first move after a new attach send one again, even if it has
    // the same name.
    current_cursor_.clear();
    hovered_exit_.clear();
    if (target_hint_) target_hint_->remove();
    target_hint_.reset();
    if (object_fly_back_) object_fly_back_->remove();
    object_fly_back_.reset();
    // Detaching drops the item at once and asks for no fly-back.
    reset_item_in_hand(false);
    registrator_.reset();
}

void BrisvaleSceneInputHandler::on_update(float /*seconds*/) {
    if (find_task_managers_) {
        find_task_managers_ = false;
        if (const BrisvaleScene* owner = brisvale_scene()) {
            by_name_tasks_ = find_scene_object<NecessaryObjectsByNameSceneObject>(*owner);
            by_type_tasks_ = find_scene_object<NecessaryObjectsByTypeSceneObject>(*owner);
            by_contour_tasks_ = find_scene_object<NecessaryObjectsByContourSceneObject>(*owner);
        }
    }
    // Carries out a reset requested through on_action. The flag is cleared before the call, so a
    // request raised during the reset survives to the next update.
    if (reset_pending_) {
        reset_pending_ = false;
        reset_item_in_hand(reset_fly_back_);
    }
    // The picture and its item are cleared together, as item_flying_back relies on both describing
    // the same flight.
    if (fly_back_renderable_ && fly_back_renderable_->is_removed()) {
        fly_back_renderable_.reset();
        item_flying_back_.reset();
    }
    if (object_fly_back_ && object_fly_back_->is_removed()) object_fly_back_.reset();
    if (target_hint_ && target_hint_->is_removed()) target_hint_.reset();
}

// The id decides which type the action is cast to, and static_cast does not check it, so whoever
// sends these ids must use the matching action class.
void BrisvaleSceneInputHandler::on_action(const logic::BaseAction& action) {
    if (action.id == events::take_item_from_inventory) {
        set_item_in_hand(static_cast<const InventoryItemAction&>(action).item);
        return;
    }
    if (action.id != events::custom_action) return;
    const popcap_game::NamedProperties& p = static_cast<const logic::CustomActionEvent&>(action).properties;
    const std::string& type = p.name();
    if (type == "reset_item_in_hand") {
        // Flying back is the default: a request without need_fly_back animates the item.
        bool fly_back = true;
        p.get_bool_param("need_fly_back", fly_back);
        // Until the next update the item is still set, but presses and releases test this flag and
        // no longer use it.
        reset_pending_ = true;
        reset_fly_back_ = fly_back;
    } else if (type == "enable_input") {
        bool enable = false;
        // A request without the parameter changes nothing. Scripted locks use the persistent
        // counter and so survive saving.
        if (p.get_bool_param("enable", enable)) enable_input(enable, true);
    } else if (type == "set_permanent_cursor") {
        std::string cursor;
        // An empty name ends the override, because on_position applies the permanent cursor only
        // when it is not empty.
        if (p.get_param("cursor_name", cursor)) permanent_cursor_ = cursor;
    }
}

// ---- Cursor movement ----------------------------------------------------------------------------

void BrisvaleSceneInputHandler::on_position(bool handled) {
    hovered_exit_.clear();
    if (handled) {
        // Clearing the name forces the next unhandled move to send its cursor again, since
        // whatever handled this event may have changed it.
        current_cursor_.clear();
        item_target_.reset();
        hovered_object_.reset();
    }
    BrisvaleScene* owner = brisvale_scene();
    if (!input_enabled() || changing_scene() || !owner) return;
    const math::Point2<int> point = cursor_point();
    if (handled) {
        if (item_in_hand_) {
            show_target_hint(true);
        } else if (const auto object = find_object_under_cursor(*owner, point, nullptr, true);
                   object && object->cursor() != current_cursor_) {
            send_cursor(object->cursor());
        }
        return;
    }
    tell_script_objects(*owner, [&](ScriptSceneObject& script) { script.on_mouse_move(point); });
    // A carried item replaces normal hovering: its target and hint are updated, and no cursor or
    // hover callback is processed.
    if (item_in_hand_) {
        track_item_target();
        show_target_hint(false);
        return;
    }
    std::string cursor = "normal";
    const auto& resources = owner->scene_resources();
    // Until all resources are loaded, the cursor stays "normal" or permanent and no object is
    // hit-tested here.
    if (resources && resources->loaded_count() == resources->total_count()) {
        if (const auto held = object_in_hand_.lock()) {
            if (const auto& picture = held->renderable()) picture->set_position(minus(point, grab_offset_));
            cursor = held->cursor();
        } else {
            boost::shared_ptr<MaterialSceneObject> hovered;
            const std::string exit = owner->exit_rects_holder().exit_rect_inside(point);
            // An exit wins over objects beneath the cursor. The hovered object then stays null, so
            // the one hovered before gets its on_leave below.
            if (!exit.empty() && !open_container()) {
                hovered_exit_ = exit;
                cursor = owner->exit_rects_holder().cursor(exit);
            } else if ((hovered = find_object_under_cursor(*owner, point, nullptr, false))) {
                cursor = hovered->cursor();
                // The container cursor replaces only "normal", so a container with a cursor of its
                // own keeps it.
                if (const auto* container = dynamic_cast<const ContainerSceneObject*>(hovered.get());
                    cursor == "normal" && container && container->is_enabled())
                    cursor = "open_container";
            }
            // Leave comes before enter. Moving from A to B calls A's on_leave, then B's on_over;
            // staying on A calls neither, and moving to empty space calls only on_leave.
            const auto previous = hovered_object_.lock();
            if (previous && previous != hovered) previous->on_leave();
            if (hovered && hovered != previous) hovered->on_over();
            hovered_object_ = hovered;
        }
    }
    // Applied last so that it overrides exit, object and carried-object cursors alike.
    if (!permanent_cursor_.empty()) cursor = permanent_cursor_;
    if (cursor != current_cursor_) send_cursor(cursor);
}

// ---- Press --------------------------------------------------------------------------------------

void BrisvaleSceneInputHandler::on_select_press(bool handled) {
    BrisvaleScene* owner = brisvale_scene();
    if (!input_enabled() || !owner || !owner->scene_resources() || !scene_resources_loaded() || changing_scene())
        return;
    const math::Point2<int> point = cursor_point();
    if (handled) {
        if (const auto object = find_object_under_cursor(*owner, point, nullptr, true)) object->on_lb_down(point);
        return;
    }
    tell_script_objects(*owner, [&](ScriptSceneObject& script) { script.on_lb_down(point); });
    pressed_object_.reset();
    boost::shared_ptr<MaterialSceneObject> clicked;
    bool drop_held = false;
    if (object_in_hand_.lock()) {
        // This is the second click of carrying by clicks. If the object refuses to be used here,
        // the flag makes the matching release keep it in hand whatever the distance moved.
        if (release_object_in_hand()) drop_held = true;
        else keep_object_on_release_ = true;
    } else if (item_in_hand_ && !reset_pending_) {
        // Tells the release that this press has already used the item; otherwise one click would
        // use it twice.
        item_press_ = true;
        use_item_on_target();
    } else {
        bool miss_test = true, blocked = false;
        SceneExitRectsHolder& exits = owner->exit_rects_holder();
        const std::string exit = exits.exit_rect_inside(point);
        if (!exit.empty() && !open_container()) {
            // The list is copied before dispatch, so an action that alters the exits cannot change
            // it while it runs. These actions go out before the scene change.
            if (const auto* actions = exits.actions(exit); actions && !actions->empty())
                dispatch_custom_actions(ActionList(*actions), *owner);
            auto change = std::make_shared<popcap_game::NamedProperties>("change_scene");
            change->set_param("name", exits.exit_to_scene(exit));
            change->set_param("effect", exits.change_scene_effect(exit));
            change->set_bool_param("start_new", false);
            change->set_float_param("action_delay", -1.0f);
            dispatch_custom_actions({change}, *owner);
        } else if ((clicked = find_object_under_cursor(*owner, point, nullptr, false))) {
            // A busy object gets neither on_lb_down nor a matching release, though the lb_down
            // action below still names it.
            if (object_is_busy(*owner, *clicked, true)) {
                blocked = true;
            } else {
                clicked->on_lb_down(point);
                pressed_object_ = clicked;
                if (const auto in_hand = boost::dynamic_pointer_cast<ObjectInHandSceneObject>(clicked))
                    pick_up(in_hand, point, miss_test);
            }
        }
        // The null test must stay ahead of click_needs_no_miss_sound, which dereferences the
        // object.
        if (miss_test && (blocked || !clicked || !click_needs_no_miss_sound(clicked))) play_miss_click();
    }
    // The object is null for exits, empty space and clicks made while something is carried.
    dispatch(SceneObjectAction(events::lb_down, clicked));
    // Cleared only after the dispatch, so listeners to lb_down still find the object in hand.
    if (drop_held) object_in_hand_.reset();
}

void BrisvaleSceneInputHandler::pick_up(const boost::shared_ptr<ObjectInHandSceneObject>& object,
                                        math::Point2<int> point, bool& miss_test) {
    // A refusal leaves the object in place. If its refusal actions report true, they count as the
    // response and the miss sound is suppressed.
    if (!object->can_take()) {
        if (object->run_cant_take_actions()) miss_test = false;
        return;
    }
    // Saved before the change to "in_hand", because release_object_in_hand restores this state.
    saved_state_ = object->state();
    object->change_state("in_hand");
    object_in_hand_ = object;
    press_point_ = point;
    grab_offset_ = minus(point, object->position());
    // The picture is fetched after the state change. When there is one, its centre replaces the
    // grab offset: a 40 by 60 picture gives (20, 30), so with the cursor at (300, 200) it is
    // placed at (280, 170).
    if (const auto& picture = object->renderable()) {
        picture->set_depth(top_depth);
        const math::Dimensions2<int> size = picture->dimensions();
        grab_offset_ = {size.width / 2, size.height / 2};
        picture->set_position(minus(point, grab_offset_));
    }
    miss_test = false;
}

// The first matching kind decides. Objects with state actions and the container fader are always
// quiet; task items are quiet only while their manager exists and lists them, and inventory items
// only while they can be taken.
bool BrisvaleSceneInputHandler::click_needs_no_miss_sound(const boost::shared_ptr<MaterialSceneObject>& clicked) const {
    if (!clicked->state_actions().empty() || clicked->name() == container_fader_name()) return true;
    if (dynamic_cast<const ItemByNameSceneObject*>(clicked.get())) {
        const auto tasks = by_name_tasks_.lock();
        return tasks && tasks->find_task_item(clicked.get());
    }
    if (const auto* by_type = dynamic_cast<const ItemByTypeSceneObject*>(clicked.get())) {
        const auto tasks = by_type_tasks_.lock();
        return tasks && tasks->find_type(by_type->type_name());
    }
    if (const auto* by_contour = dynamic_cast<const ItemByContourSceneObject*>(clicked.get())) {
        const auto tasks = by_contour_tasks_.lock();
        return tasks && find_by_pointer(tasks->items(), by_contour);
    }
    if (const auto* inventory = dynamic_cast<const InventoryItemSceneObject*>(clicked.get()))
        return inventory->can_take();
    return false;
}

// ---- Release ------------------------------------------------------------------------------------

void BrisvaleSceneInputHandler::on_select_release(bool handled) {
    // An already handled release still matters if a scene object took the press, since that object
    // may be waiting for its on_lb_up.
    if (handled && !pressed_object_.lock()) return;
    // Read and cleared ahead of the guards, so an early return cannot carry the mark over to a
    // later click.
    const bool press_used_item = item_press_;
    item_press_ = false;
    BrisvaleScene* owner = brisvale_scene();
    if (!input_enabled() || !owner) return;
    const auto& resources = owner->scene_resources();
    if (!resources || resources->loaded_count() < resources->total_count()) return;
    const math::Point2<int> point = cursor_point();
    tell_script_objects(*owner, [&](ScriptSceneObject& script) { script.on_lb_up(point); });
    bool release_held = true;
    const auto held = object_in_hand_.lock();
    // The held object follows the cursor and would hide whatever lies beneath it, so it is left
    // out of the search.
    const auto under = find_object_under_cursor(*owner, point, held.get(), false);
    if (item_in_hand_ && !reset_pending_) {
        // Covers a drag from the inventory, where the press did not use the item in the scene and
        // letting go does.
        if (!press_used_item) use_item_on_target();
    } else {
        // The object that took the press gets the release even if the cursor has since left it.
        if (const auto pressed = pressed_object_.lock()) pressed->on_lb_up(point);
        else if (under) under->on_lb_up(point);
        if (held) {
            if (keep_object_on_release_) {
                release_held = false;
            } else {
                // Separates a drag from a click: moving by (3, 4) gives 5, which is compared with
                // drag_distance. Below the limit the && skips the drop, the object stays in hand
                // and the next press tries to place it.
                const float dx = float(point.x - press_point_.x), dy = float(point.y - press_point_.y);
                release_held = std::sqrt(dx * dx + dy * dy) >= drag_distance && release_object_in_hand();
            }
        }
    }
    keep_object_on_release_ = false;
    pressed_object_.reset();
    if (release_held) object_in_hand_.reset();
}

// Tries to use the held object where it is and returns whether it accepted. It does not clear
// object_in_hand_; both callers do that when it returns true.
bool BrisvaleSceneInputHandler::release_object_in_hand() {
    if (object_fly_back_) {
        object_fly_back_->remove();
        object_fly_back_.reset();
    }
    const auto held = object_in_hand_.lock();
    if (!held || !held->use()) return false;
    const SceneObjectRenderablePtr picture = held->renderable();
    if (!picture) return true;
    if (held->place_back()) {
        // Position and depth are read before the state change, which may give the object another
        // picture; the new one is fetched afterwards for the flight.
        const math::Point2<int> from = picture->position(), to = held->position();
        const std::int32_t depth = picture->depth();
        held->change_state(saved_state_);
        const SceneObjectRenderablePtr shown = held->renderable();
        if (shown && shown->is_visible()) {
            object_fly_back_ = boost::make_shared<ObjectInHandFlyBackRenderable>(shown, from, to);
            // A flight that is already over is not put on screen; the next on_update drops it.
            if (!object_fly_back_->is_removed()) {
                // Keeps the depth of the carried picture, so the object does not sink behind
                // others while flying.
                object_fly_back_->set_depth(depth);
                dispatch(logic::AddRenderableAction(object_fly_back_, 2, 3));
            }
        }
    } else {
        // An object that does not return takes the dragged picture's position as its own.
        held->set_position(picture->position());
        held->set_position_changed(true);
        held->change_state(saved_state_);
    }
    return true;
}

// ---- Helpers ------------------------------------------------------------------------------------

boost::shared_ptr<MaterialSceneObject> find_object_under_cursor(const BrisvaleScene& scene, math::Point2<int> point,
                                                                const MaterialSceneObject* excluded,
                                                                bool above_interface_only) {
    // Walks from the last object to the first, so the later one wins where two overlap. The
    // decrement inside the test suits the unsigned index: three objects are visited as 2, 1, 0,
    // and an empty scene ends at once.
    for (std::size_t i = scene.ordered_objects_count(); i-- > 0;) {
        auto object = scene.ordered_object_at(i);
        if (!object || object.get() == excluded) continue;
        if (above_interface_only && object->render_layer() == 0) continue;
        if (object->is_visible() && object->inside(point)) return object;
    }
    return {};
}

// A dropping object normally counts as busy, but a press is let through if the drop allows clicks.
// Rotation and fading are still checked then and block it regardless.
bool object_is_busy(BrisvaleScene& scene, const MaterialSceneObject& object, bool for_press) {
    bool click_enabled = false;
    if (scene.drop_objects_manager().is_dropping(&object, &click_enabled) && !(for_press && click_enabled))
        return true;
    if (scene.rotations().contains(&object)) return true;
    return scene.fade_objects_manager().is_fading(&object);
}

// Keeps the scene's order, the reverse of the search in find_object_under_cursor. Empty entries
// are left out, so indices may differ from the scene's.
std::vector<boost::shared_ptr<MaterialSceneObject>> collect_drawing_order(const BrisvaleScene& scene) {
    std::vector<boost::shared_ptr<MaterialSceneObject>> out;
    out.reserve(scene.ordered_objects_count());
    for (std::size_t i = 0; i < scene.ordered_objects_count(); ++i)
        if (auto object = scene.ordered_object_at(i)) out.push_back(std::move(object));
    return out;
}

bool item_picture_hits_object(Sexy::Image& picture, math::Point2<int> position, const MaterialSceneObject& object) {
    // A mask, when present, decides alone, and the visible picture is not consulted. It is shifted
    // by the input offset: position (100, 50) with offset (5, -3) puts it at (105, 47).
    if (const auto& mask = object.input_mask()) {
        const math::Point2<int> p = object.position();
        const math::Point2<int> at{p.x + object.input_offset().x, p.y + object.input_offset().y};
        return popcap_game::images_intersect(picture, position, *mask, at, 1, 8);
    }
    const SceneObjectRenderablePtr& shown = object.renderable();
    // Without a mask the shown picture's hit image is used; an object with neither is never hit.
    const popcap_game::ImagePtr image = shown ? shown->hit_image() : nullptr;
    return image && popcap_game::images_intersect(picture, position, *image, shown->position(), 1, 8);
}

} // namespace orvex::brisvale
