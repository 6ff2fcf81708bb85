/*
 * Counts mouse presses that hit nothing useful and, at a limit, blocks input while a fog animation
 * plays. Each press is judged against exits, held items, open tasks and active object actions;
 * useful ones and the passing of time lower the count. At the limit a renderable is handed to the
 * dispatcher and input is switched off. The renderable removes itself when the fog ends, and the
 * next update sees that and gives input back. A scene change ends the penalty early by the same
 * closing step.
 */
#include "orvex/brisvale/ClickPenaltySceneObject.h"

#include "orvex/brisvale/ActionConditions.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/BrisvaleSceneInputHandler.h"
#include "orvex/brisvale/GameDifficultRules.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByContourSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByTypeSceneObject.h"
#include "orvex/brisvale/ObjectInHandSceneObject.h"
#include "orvex/brisvale/SceneExitRectsHolder.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include <m/clock.h>
#include <m/stream.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/a3d/AnimationRender.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueUpdater.h>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

// ---- The penalty's renderable ----------------------------------------------------------------

ClickPenaltyRenderable::ClickPenaltyRenderable(std::shared_ptr<popcap::a3d::AnimationRender> fog,
                                               std::shared_ptr<popcap::a3d::AnimationRender> cursor)
    : fog_(std::move(fog)), cursor_(std::move(cursor)) {
    // Without a fog there is nothing to time the penalty, so it counts as removed from the start;
    // start_penalty checks for that.
    if (!fog_) remove();
}

ClickPenaltyRenderable::~ClickPenaltyRenderable() = default;

void ClickPenaltyRenderable::on_update(float seconds) {
    if (!fog_) {
        remove();
        return;
    }
    fog_->update(seconds);
    // The fog alone sets the length of the penalty. The cursor animation is dropped when it ends
    // sooner and is cut off when it would last longer.
    if (fog_->time() >= fog_->play_time()) {
        remove();
        return;
    }
    if (cursor_) {
        cursor_->update(seconds);
        if (cursor_->time() >= cursor_->play_time()) cursor_.reset();
    }
}

void ClickPenaltyRenderable::on_draw(Sexy::Graphics& g) {
    // The cursor animation is drawn second and so lies over the fog.
    if (fog_) fog_->render(g);
    if (cursor_) cursor_->render(g);
}

// ---- The scene object ------------------------------------------------------------------------

ClickPenaltySceneObject::ClickPenaltySceneObject(const ClickPenaltySceneObject& other)
    : BVSceneObject(other), max_miss_clicks_(other.max_miss_clicks_), dec_miss_click_time_(other.dec_miss_click_time_) {}

ClickPenaltySceneObject::~ClickPenaltySceneObject() = default;

// Neither the miss count nor a running penalty is stored; attaching starts the count at zero.
void ClickPenaltySceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    BVSceneObject::write(os);
}

void ClickPenaltySceneObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    BVSceneObject::read(is);
}

void ClickPenaltySceneObject::on_game_attached() {
    ProfileScope scope("ClickPenaltySceneObject::on_game_attached()");
    BVSceneObject::on_game_attached();
    miss_clicks_ = 0;
    auto* owner = dynamic_cast<BrisvaleScene*>(scene());
    std::string path = "root/common/click_penalty";
    // The path goes through the difficulty step before the holder opens it, so the limits can
    // differ by difficulty.
    difficulty_decorate_name(owner ? owner->brisvale_game() : nullptr, path);
    settings_ = std::make_shared<popcap::PopCapPropertyHolder>(path, popcap::common_property_manager_id);
    // The updaters are given the addresses of the two members, and settings_, which holds them, is
    // released at detach.
    settings_->int_property("max_miss_clicks", 5, properties::make_value_updater(&max_miss_clicks_));
    settings_->float_property("dec_miss_click_time", 5.0f, properties::make_value_updater(&dec_miss_click_time_));
    if (owner) {
        // The handler and task objects are held weakly and looked up once per attachment. Without
        // a handler no penalty can start.
        input_handler_ = find_scene_object<BrisvaleSceneInputHandler>(*owner);
        by_name_tasks_ = find_scene_object<NecessaryObjectsByNameSceneObject>(*owner);
        by_type_tasks_ = find_scene_object<NecessaryObjectsByTypeSceneObject>(*owner);
        by_contour_tasks_ = find_scene_object<NecessaryObjectsByContourSceneObject>(*owner);
    }
    subscriptions_ = boost::make_shared<logic::PacketActionRegistrator>(action_dispatcher());
    // One callback serves both ids, so lb_down_action also receives custom actions.
    for (const logic::ActionId id : {logic::events::lb_down, logic::events::custom_action})
        subscriptions_->register_action(id, [this](const logic::BaseAction& action) { lb_down_action(action); });
}

void ClickPenaltySceneObject::on_game_detached() {
    BVSceneObject::on_game_detached();
    subscriptions_.reset();
    input_handler_.reset();
    by_name_tasks_.reset();
    by_type_tasks_.reset();
    by_contour_tasks_.reset();
    settings_.reset();
}

// Decides whether a press had a purpose. The checks that need no object come first, so pressing an
// exit or using something held counts even when object is null.
bool ClickPenaltySceneObject::useful_press(const logic::BaseSceneObjectPtr& object) const {
    auto* owner = dynamic_cast<BrisvaleScene*>(scene());
    if (const auto handler = input_handler_.lock()) {
        if (owner && !owner->exit_rects_holder().exit_rect_inside(handler->cursor_point()).empty()) return true;
        if (handler->item_in_hand()) return true;
        if (handler->object_in_hand()) return true;
    }
    if (!object) return false;
    // For an object of this type the answer is final and the checks below are not reached.
    if (const auto* in_hand = dynamic_cast<const ObjectInHandSceneObject*>(object.get())) return in_hand->can_take();
    // An item is useful only while a task asks for it. If none does, the later checks still get
    // their chance, for example an active action on the same object.
    if (dynamic_cast<const ItemByNameSceneObject*>(object.get()))
        if (const auto tasks = by_name_tasks_.lock(); tasks && tasks->find_task_item(object.get())) return true;
    if (dynamic_cast<const ItemByContourSceneObject*>(object.get()))
        if (const auto tasks = by_contour_tasks_.lock(); tasks && find_by_pointer(tasks->items(), object.get()))
            return true;
    if (const auto* by_type = dynamic_cast<const ItemByTypeSceneObject*>(object.get()))
        if (const auto tasks = by_type_tasks_.lock(); tasks && tasks->find_type(by_type->type_name())) return true;
    if (const auto* material = dynamic_cast<const MaterialSceneObject*>(object.get()); material && owner) {
        const ActionList& actions = material->state_actions();
        // At least one state action has to be active in this scene; merely having actions is not
        // enough.
        if (!actions.empty() && any_action_active(ActionVector(actions.begin(), actions.end()), *owner)) return true;
    }
    return false;
}

void ClickPenaltySceneObject::lb_down_action(const logic::BaseAction& action) {
    if (action.id == logic::events::custom_action) {
        const auto& record = static_cast<const logic::CustomActionEvent&>(action).properties;
        // The renderable is told to remove itself because others may still share it. penalty_ is
        // cleared as well, so on_update does not end the same penalty a second time.
        if (record.name() == "change_scene" && penalty_) {
            penalty_->remove();
            penalty_.reset();
            end_penalty();
        }
        return;
    }
    if (action.id != logic::events::lb_down) return;
    ProfileScope scope("ClickPenaltySceneObject::lb_down_action");
    // Any press, useful or not, restarts the wait before the next miss is forgiven.
    decay_timer_ = dec_miss_click_time_;
    if (useful_press(static_cast<const SceneObjectAction&>(action).object)) {
        // A useful press takes back one miss instead of clearing them all. With a limit of 5, two
        // misses and a useful press leave 1, and four more misses then start the penalty.
        if (miss_clicks_ > 0) --miss_clicks_;
        return;
    }
    ++miss_clicks_;
    if (miss_clicks_ >= max_miss_clicks_) {
        // Cleared before the start, so counting begins again from zero even if start_penalty gives
        // up.
        miss_clicks_ = 0;
        start_penalty();
    }
}

void ClickPenaltySceneObject::on_update(float seconds) {
    BVSceneObject::on_update(seconds);
    if (miss_clicks_ > 0) {
        // One miss is forgiven per dec_miss_click_time_ seconds without a press: at 5 seconds, two
        // misses are gone after about ten. The timer is set anew, not carried over, so an update
        // forgives at most one.
        decay_timer_ -= seconds;
        if (decay_timer_ <= 0.0f) {
            decay_timer_ = dec_miss_click_time_;
            --miss_clicks_;
        }
    }
    // This is the normal end: the renderable has flagged itself as removed when its fog ran out.
    if (penalty_ && penalty_->is_removed()) {
        penalty_.reset();
        end_penalty();
    }
}

// Gives an empty pointer without an input handler, and an already removed renderable without a fog
// animation; the caller treats both as no penalty.
boost::shared_ptr<ClickPenaltyRenderable> ClickPenaltySceneObject::create_penalty_renderable() {
    const auto handler = input_handler_.lock();
    if (!handler) return {};
    const auto resources = get_scene_object_game_resources(*handler);
    std::shared_ptr<popcap::a3d::AnimationRender> fog, cursor;
    if (resources)
        if (auto animation = resources->get_animation(std::string("game/click_penalty_overed_fog") +
                                                      (is_wide_screen() ? "_wide" : ""))) {
            fog = std::make_shared<popcap::a3d::AnimationRender>();
            fog->set_animation(std::move(animation));
            // The cursor animation is optional and looked up only once a fog was found. It stays
            // at the point where the cursor was when the penalty began.
            if (auto at_cursor = resources->get_animation("game/click_penalty_cursor_dissapear")) {
                cursor = std::make_shared<popcap::a3d::AnimationRender>();
                cursor->set_animation(std::move(at_cursor));
                const math::Point2<int> point = handler->cursor_point();
                cursor->set_position({float(point.x), float(point.y)});
            }
        }
    return boost::make_shared<ClickPenaltyRenderable>(std::move(fog), std::move(cursor));
}

void ClickPenaltySceneObject::start_penalty() {
    const auto handler = input_handler_.lock();
    // A penalty already running is neither restarted nor prolonged.
    if (!handler || penalty_) return;
    penalty_ = create_penalty_renderable();
    // Must be settled before input is switched off, since the end of the renderable is what
    // switches it on again.
    if (!penalty_ || penalty_->is_removed()) {
        penalty_.reset();
        return;
    }
    handler->enable_input(false, false);
    logic::ActionDispatcher* dispatcher = action_dispatcher();
    if (dispatcher && hides_cursor()) dispatcher->dispatch(logic::SetCursorAction("none"));
    if (dispatcher) dispatcher->dispatch(logic::AddRenderableAction(penalty_, 2, 0));
    on_penalty_started();
}

// Undoes start_penalty in the same order: input, cursor, then the hook. Both callers clear
// penalty_ first, so a new penalty may start from here on.
void ClickPenaltySceneObject::end_penalty() {
    if (const auto handler = input_handler_.lock()) handler->enable_input(true, false);
    if (hides_cursor())
        if (logic::ActionDispatcher* dispatcher = action_dispatcher())
            dispatcher->dispatch(logic::SetCursorAction("normal"));
    on_penalty_ended();
}

} // namespace orvex::brisvale
