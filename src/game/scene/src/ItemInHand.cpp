// The input handler's item in hand: its picture, target, hint, use and
// flight back.
#include "orvex/brisvale/BrisvaleSceneInputHandler.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/FlyBackRenderables.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/ItemInHandRenderables.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include <m/clock.h>
#include <orvex/popcap_game/logic/Events.h>

#include <algorithm>
#include <limits>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
namespace events = logic::events;

namespace {

// Returns a pointer into the map itself, or null if the name is missing, so it holds only as long
// as that entry does. The callers that run a list make a copy of it first.
const ActionList* find_list(const InventorySlotGameObject::ActionMap& map, const std::string& name) {
    const auto it = map.find(name);
    return it == map.end() ? nullptr : &it->second;
}

} // namespace

// Replaces the picture along with the item, and a null item empties the hand. The old picture is
// removed first, since letting go of the pointer alone would not take it off the screen.
// item_target_ is left alone here.
void BrisvaleSceneInputHandler::set_item_in_hand(const boost::shared_ptr<InventoryItemGameObject>& item) {
    if (in_hand_renderable_) in_hand_renderable_->remove();
    item_in_hand_ = item;
    if (!item) {
        in_hand_renderable_.reset();
        return;
    }
    // The global kind is tested first because it is also an InventoryItemGameObject and would
    // otherwise get the ordinary picture.
    if (boost::dynamic_pointer_cast<GlobalInventoryItemGameObject>(item))
        in_hand_renderable_ =
            boost::make_shared<GlobalInventoryItemInHandRenderable>(item, this, contour_for_item_in_hand_);
    else
        in_hand_renderable_ = boost::make_shared<InventoryItemInHandRenderable>(item, this, contour_for_item_in_hand_);
    dispatch(logic::AddRenderableAction(in_hand_renderable_, 2, 3));
}

// Follows the object under the held item and runs the item's leave actions for the old target,
// then its over actions for the new one.
void BrisvaleSceneInputHandler::track_item_target() {
    BrisvaleScene* owner = brisvale_scene();
    // A copy of the pointer keeps the item and its action maps alive even if the actions run below
    // empty the hand.
    const auto item = item_in_hand_;
    if (!owner || !item) return;
    const auto old_target = item_target_.lock();
    const auto new_target = find_object_for_use_item_in_hand();
    // While the old or the new target is busy the change is put off. item_target_ then keeps its
    // old value, so the next call finds the same difference and tries again.
    if (new_target != old_target && !(new_target && object_is_busy(*owner, *new_target, false)) &&
        !(old_target && object_is_busy(*owner, *old_target, false))) {
        // Set before the actions run, so they already meet the new target.
        item_target_ = new_target;
        if (old_target)
            if (const ActionList* leave = find_list(item->leave_actions(), old_target->name()))
                run_actions(ActionList(*leave));
        if (new_target)
            if (const ActionList* over = find_list(item->over_actions(), new_target->name()))
                run_actions(ActionList(*over));
    }
    // Checked after the actions, which may have taken the picture away. A container does not count
    // as a target for the picture, although it can be item_target_.
    if (in_hand_renderable_)
        in_hand_renderable_->set_over_target(new_target &&
                                             !dynamic_cast<const ContainerSceneObject*>(new_target.get()));
}

boost::shared_ptr<MaterialSceneObject> BrisvaleSceneInputHandler::cached_object(const std::string& name) {
    const auto it = object_cache_.find(name);
    // A known name is answered from the cache even when the result is null, so a name that was not
    // found, or whose object has died, is not searched for again while its entry stays in
    // object_cache_.
    if (it != object_cache_.end()) return it->second.lock();
    const BrisvaleScene* owner = brisvale_scene();
    auto object = owner ? find_scene_object_by_name(*owner, name) : nullptr;
    object_cache_[name] = object;
    return object;
}

// Finds the topmost object that the held picture touches and that can take the item. Candidates
// are the objects named in the item's use actions and the enabled containers. They are tried from
// the highest deep level down, and one that is covered by another visible object is passed over.
boost::shared_ptr<MaterialSceneObject> BrisvaleSceneInputHandler::find_object_for_use_item_in_hand() {
    ProfileScope scope("BrisvaleSceneInputHandler::find_object_for_use_item_in_hand");
    const BrisvaleScene* owner = brisvale_scene();
    const auto item = item_in_hand_;
    if (!owner || !item) return {};
    const auto fader = find_container_fader(*owner);
    const bool fader_shown = fader && fader->is_visible();
    const bool mini_game = owner->active_mini_game() != nullptr;
    // While the container fader is shown, objects at or below its deep level are out of reach:
    // with the fader at 50, an object at 50 fails and one at 51 passes. During a mini-game the
    // objects of layer 0 are out of reach as well.
    const auto passes = [&](const MaterialSceneObject& object) {
        if (fader_shown && object.deep_level() <= fader->deep_level()) return false;
        return !mini_game || object.render_layer() != 0;
    };
    std::vector<boost::shared_ptr<MaterialSceneObject>> candidates;
    // Names such as "default" and "any_click" are looked up here like the others and drop out if
    // no object bears them.
    for (const auto& [name, actions] : item->use_actions()) {
        const auto object = cached_object(name);
        if (!object || !object->is_visible() || !passes(*object)) continue;
        // An item lying in the scene counts as a target only while it can be taken.
        if (const auto* inventory = dynamic_cast<const InventoryItemSceneObject*>(object.get());
            inventory && !inventory->can_take())
            continue;
        candidates.push_back(object);
    }
    const std::vector<boost::shared_ptr<MaterialSceneObject>> all = collect_drawing_order(*owner);
    for (const auto& object : all)
        if (const auto* container = dynamic_cast<const ContainerSceneObject*>(object.get());
            container && object->is_visible() && container->is_enabled() && passes(*object))
            candidates.push_back(object);
    if (candidates.empty() || !in_hand_renderable_) return {};
    // The sort is stable and the list is read backwards, so among equal deep levels the candidate
    // added last is tried first, which puts containers ahead of named objects.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a->deep_level() < b->deep_level(); });
    const popcap_game::ImagePtr picture = in_hand_renderable_->image();
    if (!picture) return {};
    const math::Point2<int> cursor = cursor_point();
    // The picture is centred on the cursor: with the cursor at 100, 80 and a picture of 40 by 30,
    // its corner is at 80, 65.
    const math::Point2<int> position{cursor.x - picture->GetWidth() / 2, cursor.y - picture->GetHeight() / 2};
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const auto& candidate = *it;
        if (!item_picture_hits_object(*picture, position, *candidate)) continue;
        const auto at = std::find(all.begin(), all.end(), candidate);
        // Objects later in the drawing order lie above the candidate. A candidate that is not in
        // that order cannot be tested this way and counts as uncovered.
        const bool covered = at != all.end() && std::any_of(at + 1, all.end(), [&](const auto& above) {
                                 return above->is_visible() && objects_cross(*above, *candidate, true);
                             });
        if (!covered) return candidate;
    }
    return {};
}

// Shows the hint once: as long as target_hint_ is set, further calls change nothing, and it has to
// be removed before another can appear. A target for which the item has no actions of its own, or
// an empty list, gets no hint.
void BrisvaleSceneInputHandler::show_target_hint(bool remove) {
    if (remove) {
        if (target_hint_) target_hint_->remove();
        target_hint_.reset();
        return;
    }
    if (target_hint_) return;
    const auto target = item_target_.lock();
    if (!target || !item_in_hand_) return;
    const ActionList* actions = find_list(item_in_hand_->use_actions(), target->name());
    if (!actions || actions->empty()) return;
    const BrisvaleScene* owner = brisvale_scene();
    const logic::BaseGame* game = owner ? owner->game() : nullptr;
    target_hint_ = boost::make_shared<ItemInHandTargetHintRenderable>(
        target_hint_time, cursor_point(), game ? get_game_resources(*game) : nullptr);
    target_hint_->set_depth(std::numeric_limits<std::int32_t>::max());
    if (in_hand_renderable_) in_hand_renderable_->start_pulse();
    dispatch(logic::AddRenderableAction(target_hint_, 0, 0));
    play_common("item_in_hand_target_hint");
}

// If the target has died since it was tracked, null is passed on and the use counts as a click on
// an empty place.
void BrisvaleSceneInputHandler::use_item_on_target() { use_item_in_hand(item_in_hand_, item_target_.lock()); }

void BrisvaleSceneInputHandler::use_item_in_hand(const boost::shared_ptr<InventoryItemGameObject>& item,
                                                 const boost::shared_ptr<MaterialSceneObject>& target) {
    ProfileScope scope("BrisvaleSceneInputHandler::use_item_in_hand");
    BrisvaleScene* owner = brisvale_scene();
    if (!item || !owner) return;
    const auto inventory_item = boost::dynamic_pointer_cast<InventoryItemSceneObject>(target);
    if (!inventory_item) {
        if (const auto* container = dynamic_cast<const ContainerSceneObject*>(target.get())) {
            // A container is opened and the item stays in the hand. The return also skips the
            // "default" and "any_click" actions.
            reset_pending_ = false;
            auto open = std::make_shared<popcap_game::NamedProperties>("open_container");
            open->set_param("name", container->name());
            dispatch_custom_actions({open}, *owner);
            return;
        }
    }
    // The click on an item that is still in the scene goes out before the held item's own actions.
    if (inventory_item && inventory_item->scene()) dispatch(SceneObjectAction(events::click_inventory_item, inventory_item));
    const std::string name = target ? target->name() : std::string();
    // Without a target the hand is emptied and the item flies back.
    reset_pending_ = target ? item->hand_emptied_after_use(name) : true;
    // Flying back needs the hand to be emptied too: if hand_emptied_after_use() is false,
    // flies_back_after_use() is not even asked.
    reset_fly_back_ = reset_pending_ && (target ? item->flies_back_after_use(name) : true);
    const ActionList* entry = target ? find_list(item->use_actions(), name) : nullptr;
    // "default" serves both a target without its own list and a click without a target.
    if (!entry) entry = find_list(item->use_actions(), "default");
    if (entry) {
        // A copy, because the removal added below must not end up in the item's own list, where it
        // would pile up with each use. It is added last, so the item's other actions come before
        // it.
        ActionList actions = *entry;
        if (target && item->removed_after_use(name)) {
            auto remove = std::make_shared<popcap_game::NamedProperties>("remove_from_inventory");
            remove->set_param("name", item->item_name());
            actions.push_back(remove);
        }
        dispatch_custom_actions(actions, *owner);
    }
    // These actions run in addition to the ones above, whether or not a target or a list was
    // found.
    if (const ActionList* any_click = find_list(item->use_actions(), "any_click"))
        dispatch_custom_actions(ActionList(*any_click), *owner);
}

// Empties the hand, on request with a flight of the picture back to the inventory. An earlier
// flight is ended first, so there is one at most. The hand and the target are cleared on every
// path, even when no flight can start.
void BrisvaleSceneInputHandler::reset_item_in_hand(bool fly_back) {
    item_flying_back_.reset();
    if (fly_back_renderable_) fly_back_renderable_->remove();
    fly_back_renderable_.reset();
    if (in_hand_renderable_) {
        // The image has to be fetched before the picture in hand is released. Null stands for no
        // flight here, whether none was asked for or there is no image.
        const popcap_game::ImagePtr picture = fly_back ? in_hand_renderable_->image() : nullptr;
        const BrisvaleScene* owner = brisvale_scene();
        const logic::BaseGame* game = owner ? owner->game() : nullptr;
        const auto inventory = game ? find_game_object<InventoryGameObject>(*game) : nullptr;
        if (picture && inventory && item_in_hand_) {
            const math::Point2<int> cursor = cursor_point();
            // The same centring as in find_object_for_use_item_in_hand(), so the flight begins
            // where the held picture was.
            const math::Point2<int> start{cursor.x - picture->GetWidth() / 2, cursor.y - picture->GetHeight() / 2};
            fly_back_renderable_ = create_fly_back_renderable(picture, start, inventory, item_in_hand_->item_name());
            // A flight that is null or already removed is not put on screen, and item_flying_back_
            // then stays empty.
            if (fly_back_renderable_ && !fly_back_renderable_->is_removed()) {
                dispatch(logic::AddRenderableAction(fly_back_renderable_, 2, 3));
                item_flying_back_ = item_in_hand_;
                play_common("item_in_hand_fly_back");
            }
        }
        in_hand_renderable_->remove();
        in_hand_renderable_.reset();
    }
    item_in_hand_.reset();
    item_target_.reset();
}

boost::shared_ptr<InventoryItemFlyBackRenderable> BrisvaleSceneInputHandler::create_fly_back_renderable(
    const popcap_game::ImagePtr& picture, math::Point2<int> start, const boost::shared_ptr<InventoryGameObject>& inventory,
    const std::string& item_name) {
    return boost::make_shared<InventoryItemFlyBackRenderable>(picture, start, inventory, item_name);
}

} // namespace orvex::brisvale
