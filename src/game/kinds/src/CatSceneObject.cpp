/*
 * Moves a scene object through an ordered list of stages, where each stage is another scene object
 * put into the owning scene. The simpler type steps forward by one when its current stage is
 * clicked and stops at the last. The cat hides when clicked and comes back at another place after
 * a number of object takes, first in list order, then at random, until the curtain mark or the end
 * of the by-name tasks sends it to the last stage. Choosing, counting and showing share current_,
 * next_, countdown_, shown_ and looping_, which are saved with the game.
 */
#include "orvex/brisvale/CatSceneObject.h"

#include "orvex/brisvale/KeyHolderSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"
#include "orvex/brisvale/RenderableSceneObject.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/SceneObjectAction.h"

#include <m/ptr.h>
#include <m/stream.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/NamedProperties.h>
#include <orvex/popcap_game/logic/Events.h>
#include <win/crt.h>

#include <boost/make_shared.hpp>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
namespace events = logic::events;

namespace {

// The cast is unchecked, so the action id must be tested before calling this, as both click
// handlers here do. The result serves only to compare identity.
const logic::BaseSceneObject* clicked_object(const logic::BaseAction& action) {
    return static_cast<const SceneObjectAction&>(action).object.get();
}

// Takes the first match in the scene's own order, so further objects of the same type are ignored.
// No scene and no match both give null.
template <class T>
boost::shared_ptr<T> first_of(const logic::BaseScene* scene) {
    if (!scene) return nullptr;
    for (const auto& object : scene->objects())
        if (auto found = boost::dynamic_pointer_cast<T>(object)) return found;
    return nullptr;
}

} // namespace

// ---- Dynamic object ----------------------------------------------------------------------

void DynamicSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    io::write_sequence(os, stages_, [](io::OStream& o, const logic::BaseSceneObjectPtr& stage) { io::write_shared(o, stage); });
    io::write_value(os, current_);
}

// The fields must be read in the order write() stores them: version, stages, then the index.
void DynamicSceneObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    io::read_sequence(is, stages_, [](io::IStream& i, logic::BaseSceneObjectPtr& stage) { io::read_shared(i, stage); },
                      true, 4);
    io::read_value(is, current_);
}

// Only the current stage enters the scene; later ones wait in stages_ until on_action reaches
// them. A null stage or an index past the end adds nothing.
void DynamicSceneObject::on_added() {
    if (logic::BaseScene* owner = scene(); owner && current_ < stages_.size() && stages_[current_])
        owner->add_object(stages_[current_]);
}

void DynamicSceneObject::on_game_attached() {
    registrator_ = boost::make_shared<logic::PacketActionRegistrator>(action_dispatcher());
    registrator_->register_action(events::click_material_object,
                                  [this](const logic::BaseAction& action) { on_action(action); });
}

void DynamicSceneObject::on_game_detached() { registrator_.reset(); }

void DynamicSceneObject::on_action(const logic::BaseAction& action) {
    if (action.id != events::click_material_object) return;
    logic::BaseScene* owner = scene();
    // The last stage takes no clicks, since nothing follows it: with three stages and current_ at
    // 2, 2 + 1 >= 3 returns.
    if (!owner || current_ >= stages_.size() || std::size_t(current_) + 1 >= stages_.size()) return;
    if (clicked_object(action) != stages_[current_].get()) return;
    // The old stage must leave before the index moves, because the index is what finds it.
    owner->remove_object(stages_[current_].get());
    ++current_;
    if (stages_[current_]) owner->add_object(stages_[current_]);
}

// ---- Cat -----------------------------------------------------------------------------------

void CatSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    io::write_value(os, current_);
    io::write_value(os, next_);
    io::write_value(os, countdown_);
    io::write_bool(os, shown_);
    io::write_bool(os, looping_);
    // Each stage carries its own version ahead of its fields, so read() has to consume one per
    // entry.
    io::write_sequence(os, stages_, [](io::OStream& o, const Stage& stage) {
        io::write_version(o, 0);
        io::write_shared(o, stage.object);
        io::write_value(o, stage.delay);
    });
}

void CatSceneObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    io::read_value(is, current_);
    io::read_value(is, next_);
    io::read_value(is, countdown_);
    io::read_bool(is, shown_);
    io::read_bool(is, looping_);
    io::read_sequence(
        is, stages_,
        [](io::IStream& i, Stage& stage) {
            std::uint32_t stage_version = 0;
            io::read_value(i, stage_version);
            io::read_shared(i, stage.object);
            io::read_value(i, stage.delay);
        },
        true, 12);
}

// marks_ is held weakly, so a scene without a key holder, or one whose holder is gone, answers as
// if the mark were not set.
bool CatSceneObject::has_mark(const char* mark) const {
    const auto marks = marks_.lock();
    return marks && marks->has_mark(mark);
}

bool CatSceneObject::curtain_opened() const { return has_mark("curtain_opened"); }

// A scene without a by-name task object also gives false, so the cat behaves there as if the tasks
// were all done.
bool CatSceneObject::by_name_tasks_pending() const {
    const auto tasks = first_of<NecessaryObjectsByNameSceneObject>(scene());
    return tasks && tasks->task_count() > 0;
}

// An invalid index such as -1 gives 0, which callers take as no wait.
std::int32_t CatSceneObject::delay_of(std::int32_t index) const { return valid(index) ? stages_[index].delay : 0; }

void CatSceneObject::choose_next_stage() {
    const std::uint32_t n = static_cast<std::uint32_t>(stages_.size());
    if (n == 0) return;
    // A cat that has not appeared yet has current_ at -1; the unsigned sum wraps to 0, so the
    // first stage is tried first.
    const std::uint32_t after = std::uint32_t(current_) + 1;
    if (!looping_) {
        // The list is walked in order, but the last stage needs the open curtain. With four
        // stages, current_ 0 gives 1; current_ 2 gives 3 if the curtain is open, otherwise
        // looping_ is set and the place is drawn from 0 and 1.
        if (after < n - 1 || (after == n - 1 && curtain_opened())) {
            next_ = std::int32_t(after);
            return;
        }
        looping_ = true;
    }
    if (curtain_opened()) {
        next_ = std::int32_t(n - 1);
        return;
    }
    std::vector<std::int32_t> places;
    // The draw leaves out the last stage and the place the cat is at.
    for (std::uint32_t i = 0; i + 1 < n; ++i)
        if (std::int32_t(i) != current_) places.push_back(std::int32_t(i));
    // The check also prevents a modulo by zero. With a single stage no place is left and next_
    // keeps its value, -1 for a cat that has not appeared, which on_update recognises as idle.
    if (!places.empty()) next_ = places[std::size_t(win::crt::rand()) % places.size()];
}

// Shows whatever current_ points at, so callers set it first. shown_ becomes true even if the
// stage object or the scene is null, and then nothing is added.
void CatSceneObject::show_stage() {
    if (!valid(current_)) return;
    if (std::size_t(current_) == stages_.size() - 1)
        if (const auto marks = marks_.lock()) marks->set_mark("cat_on_curtain");
    shown_ = true;
    const logic::BaseSceneObjectPtr& stage = stages_[current_].object;
    logic::BaseScene* owner = scene();
    if (!stage || !owner) return;
    owner->add_object(stage);
    auto* picture = dynamic_cast<RenderableSceneObject*>(stage.get());
    // Hidden straight after being added, so that the show_object action below is what reveals it.
    if (picture) picture->hide();
    popcap_game::NamedProperties show("show_object");
    show.set_param("name", picture ? picture->name() : std::string());
    show.set_param("show_time", "0.50");
    if (logic::ActionDispatcher* dispatcher = action_dispatcher()) dispatcher->dispatch(logic::CustomActionEvent(show));
}

void CatSceneObject::on_game_attached() {
    marks_ = first_of<KeyHolderSceneObject>(scene());
    registrator_ = boost::make_shared<logic::PacketActionRegistrator>(action_dispatcher());
    for (const logic::ActionId* id : {&events::click_material_object, &events::take_object})
        registrator_->register_action(*id, [this](const logic::BaseAction& action) { on_action(action); });
    if (const logic::BaseScene* owner = scene())
        for (Stage& stage : stages_)
            if (const auto* object = dynamic_cast<const RenderableSceneObject*>(stage.object.get())) {
                // The property overrides the saved delay, which stays as the fallback value.
                popcap::PopCapPropertyHolder holder(
                    scene_object_path(owner->name(), object->objects_folder(), object->name()), owner->name());
                stage.delay = holder.int_property("cat_stage_delay", stage.delay);
            }
    // A loaded cat with a valid place and a chosen next one skips this and keeps its saved
    // countdown.
    if (next_ == -1 || !valid(current_)) {
        choose_next_stage();
        // A cat without a wandering place stays idle until the curtain opens.
        if (next_ == -1) return;
        countdown_ = delay_of(next_);
        if (countdown_ == 0) {
            current_ = next_;
            show_stage();
        }
    }
}

void CatSceneObject::on_game_detached() {
    marks_.reset();
    registrator_.reset();
}

void CatSceneObject::on_action(const logic::BaseAction& action) {
    logic::BaseScene* owner = scene();
    if (action.id == events::click_material_object) {
        if (!shown_ || !valid(current_) || clicked_object(action) != stages_[current_].object.get()) return;
        // The last stage is final; a click there leaves the cat in place.
        if (std::size_t(current_) == stages_.size() - 1) return;
        if (owner) owner->remove_object(stages_[current_].object.get());
        shown_ = false;
        choose_next_stage();
        countdown_ = delay_of(next_);
        // The cat moves at once if the next stage has no delay or no by-name tasks are left.
        // Otherwise it stays hidden, with current_ still naming the old place, until enough
        // objects are taken.
        if (countdown_ == 0 || !by_name_tasks_pending()) {
            current_ = next_;
            show_stage();
        }
    } else if (action.id == events::take_object) {
        if (shown_ || !has_mark("cat_enabled")) return;
        // countdown_ counts taken objects, not seconds: a delay of 3 brings the cat back on the
        // third take. With no by-name tasks pending it is set to 1, so this very take is enough.
        if (!by_name_tasks_pending()) countdown_ = 1;
        if (countdown_ > 0 && --countdown_ == 0) {
            // current_ must take over next_ before the next choice, which starts from current_.
            current_ = next_;
            choose_next_stage();
            show_stage();
            if (valid(current_)) countdown_ = delay_of(current_);
        }
    }
}

void CatSceneObject::on_update(float /*seconds*/) {
    const std::uint32_t n = static_cast<std::uint32_t>(stages_.size());
    if (n == 0) return;
    // The idle single-stage cat goes to its only stage once the curtain opens.
    if (next_ == -1 && current_ == -1) {
        if (!curtain_opened()) return;
        current_ = std::int32_t(n - 1);
        show_stage();
        return;
    }
    // As unsigned, -1 becomes 4294967295, so one test stops both a cat that has not appeared and
    // one already on the last stage. With four stages only 0 to 2 go on.
    if (std::uint32_t(current_) >= n - 1) return;
    if (by_name_tasks_pending()) return;
    // The cat may be visible or hidden when the tasks run out; only a visible one has an object to
    // take out of the scene.
    if (shown_) {
        if (logic::BaseScene* owner = scene()) owner->remove_object(stages_[current_].object.get());
        shown_ = false;
    }
    current_ = std::int32_t(n - 1);
    show_stage();
}

} // namespace orvex::brisvale
