/*
 * Runs a memory game in which plates light up in a set order and the player must click them in
 * that order, phase by phase. on_game_attached loads the phases still to be played and starts the
 * first show, on_update counts the timers down and moves from phase to phase, and on_click checks
 * the player's order. The front of phases_ is the current phase and phase_index_ is its number in
 * the properties, so the two must change together. A running show or finish timer keeps clicks
 * from counting. Once no phase is left, the object runs its completion list and removes itself
 * from the scene.
 */
#include "orvex/brisvale/MonolithMiniGameSceneObject.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/MiniGameCallback.h"
#include "orvex/brisvale/MiniGameSceneHost.h"
#include "orvex/brisvale/SceneObjectAction.h"

#include <m/log.h>
#include <m/stream.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/ParamText.h>
#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueText.h>

#include <algorithm>
#include <cmath>

namespace orvex::brisvale {

namespace {

LogChannel& monolith_channel() {
    static LogChannel channel("monolith", log_warning);
    return channel;
}

using ActionVector = std::vector<popcap_game::NamedPropertiesPtr>;

// time_key has to fit the type: the callers pair "show_object" with "show_time" and "hide_object"
// with "hide_time".
popcap_game::NamedPropertiesPtr show_hide(const char* type, const std::string& name, const std::string& delay,
                                          const char* time_key, float time) {
    auto action = std::make_shared<popcap_game::NamedProperties>(type);
    action->set_param("name", name);
    action->set_param("action_delay", delay);
    action->set_param(time_key, popcap_game::float_to_string(time));
    return action;
}

popcap_game::NamedPropertiesPtr execute(const std::string& list) {
    auto action = std::make_shared<popcap_game::NamedProperties>("execute");
    action->set_param("name", list);
    action->set_param("action_delay", "-1");
    return action;
}

} // namespace

MonolithMiniGameSceneObject::MonolithMiniGameSceneObject() = default;
MonolithMiniGameSceneObject::MonolithMiniGameSceneObject(std::string name) : name_(std::move(name)) {}
MonolithMiniGameSceneObject::~MonolithMiniGameSceneObject() = default;

// The order of fields must match read(). The phases are not saved, since on_game_attached rebuilds
// them from the properties, starting at phase_index_.
void MonolithMiniGameSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    os.write_string(name_);
    io::write_value(os, phase_index_);
    io::write_value(os, show_timer_);
    io::write_value(os, clicks_);
    io::write_string_vector(os, lit_plates_);
    io::write_value(os, finish_timer_);
}

void MonolithMiniGameSceneObject::read(io::IStream& is) {
    io::read_version(is, 0, "MonolithMiniGameSceneObject");
    is.read_string(name_);
    io::read_value(is, phase_index_);
    io::read_value(is, show_timer_);
    io::read_value(is, clicks_);
    io::read_string_vector(is, lit_plates_);
    io::read_value(is, finish_timer_);
    // A damaged record must not leave a game that no click can go on with.
    if (phase_index_ < -1) {
        ORVEX_LOG(monolith_channel()) << "data warning: saved monolith " << name_ << " at phase " << phase_index_
                                      << "; it starts again from the first phase" << std::endl;
        // -1 means not started: on_game_attached then sets the index to 0 and plays the show.
        phase_index_ = -1;
    }
    // An infinite timer would stay above zero however much on_update subtracts, and on_click would
    // treat the show as running forever.
    if (!std::isfinite(show_timer_)) show_timer_ = 0.0f;
    // The test is written in the negative so that NaN fails it too. A negative timer would block
    // the game for good: on_click stops at any value other than zero, while on_update counts down
    // only positive ones.
    if (!(finish_timer_ >= 0.0f && std::isfinite(finish_timer_))) finish_timer_ = 0.0f;
}

void MonolithMiniGameSceneObject::run(const ActionVector& actions) const {
    auto* scene = dynamic_cast<BrisvaleScene*>(this->scene());
    if (scene && !actions.empty()) dispatch_custom_actions(actions, *scene);
}

void MonolithMiniGameSceneObject::play(const std::string& sound) const { play_mini_game_sound(scene(), sound); }

void MonolithMiniGameSceneObject::on_game_attached() {
    const std::string scene_name = scene() ? scene()->name() : std::string();
    holder_ = std::make_shared<popcap::PopCapPropertyHolder>("root/scenes/" + scene_name + "/mini_games/" + name_,
                                                             scene_name);
    // With a count of zero, or a saved index at or past the count, no phase is loaded and the next
    // on_update completes the game.
    const int count = std::min(holder_->int_property("phases_count", 0), max_phases);
    phases_.clear();
    // Tells a new game from a restored one. Only the new game starts a show here; a restored one
    // goes on with its saved timers and clicks.
    const bool first = phase_index_ == -1;
    if (first) phase_index_ = 0;
    // Finished phases are left out so that the front is the current one: with a saved index of 2
    // and a count of 4, phases 2 and 3 are loaded.
    for (int i = phase_index_; i < count; ++i) {
        MonolithPhase phase;
        phase.holder = std::make_shared<popcap::PopCapPropertyHolder>(
            holder_->properties_name() + "/pahse_" + std::to_string(i), scene_name);
        phase.show_time = phase.holder->float_property("show_time", 0.5f);
        phase.shine_time = phase.holder->float_property("shine_time", 0.5f);
        phase.hide_time = phase.holder->float_property("hide_time", 0.5f);
        phase.wait_next_time = phase.holder->float_property("wait_next_time", 0.5f);
        phase.plates = properties::split_list(phase.holder->property("plates", ""));
        if (phase.plates.empty())
            ORVEX_LOG(monolith_channel()) << "data warning: " << phase.holder->properties_name()
                                          << " has no plates; every click of that phase is a miss" << std::endl;
        phases_.push_back(std::move(phase));
    }
    if (!phases_.empty() && first) show_phase();
    registrator_ = std::make_shared<popcap_game::logic::PacketActionRegistrator>(action_dispatcher());
    registrator_->register_action(popcap_game::logic::events::click_material_object,
                                  [this](const popcap_game::logic::BaseAction& action) {
                                      // The cast relies on this event carrying a
                                      // SceneObjectAction. An object that is no
                                      // MaterialSceneObject is passed on with an empty name
                                      // instead of being ignored.
                                      const auto& click = static_cast<const SceneObjectAction&>(action);
                                      const auto object = boost::dynamic_pointer_cast<MaterialSceneObject>(click.object);
                                      on_click(object ? object->name() : std::string());
                                  });
}

void MonolithMiniGameSceneObject::on_game_detached() {
    // The registered handler captures this, so the registration is given up when the object leaves
    // the game.
    registrator_.reset();
    holder_.reset();
}

// Appends to the caller's list instead of running it, so the hiding goes out in one batch with the
// actions that follow. Clearing the list keeps a light from being hidden a second time.
void MonolithMiniGameSceneObject::hide_lit(ActionVector& actions) {
    for (const std::string& light : lit_plates_) actions.push_back(show_hide("hide_object", light, "-1", "hide_time", 0.25f));
    lit_plates_.clear();
}

// Needs at least one phase. It serves both a new phase and a repeat after a miss, so it takes back
// the clicks and lights of the last attempt.
void MonolithMiniGameSceneObject::show_phase() {
    const MonolithPhase& phase = phases_.front();
    clicks_ = 0;
    const float n = static_cast<float>(phase.plates.size());
    // Three plates with all times at 0.5 give 3 * 1.5 + 2 * 0.5 = 5.5 seconds, as there is no wait
    // after the last plate. An empty phase is handled apart because n - 1 would make the sum
    // negative.
    show_timer_ = phase.plates.empty() ? 0.0f
                                       : n * (phase.show_time + phase.shine_time + phase.hide_time) +
                                             (n - 1.0f) * phase.wait_next_time;
    ActionVector actions;
    hide_lit(actions);
    // With the same three plates the lights come on at 0.5, 2.5 and 4.5 and start to fade at 1.5,
    // 3.5 and 5.5.
    float delay = 0.5f;
    for (const std::string& plate : phase.plates) {
        // The sound gets the same delay as its light, but on_update counts it down here in the
        // object.
        pending_sounds_.push_back({plate, delay});
        actions.push_back(show_hide("show_object", plate + "_shine", popcap_game::float_to_string(delay), "show_time",
                                    phase.show_time));
        delay += phase.show_time + phase.shine_time;
        actions.push_back(show_hide("hide_object", plate + "_shine", popcap_game::float_to_string(delay), "hide_time",
                                    phase.hide_time));
        delay += phase.hide_time + phase.wait_next_time;
    }
    run(actions);
}

void MonolithMiniGameSceneObject::on_click(const std::string& object_name) {
    // An exact comparison works because on_update sets the timer to exactly zero when the pause
    // ends.
    if (finish_timer_ != 0.0f) return;
    if (show_timer_ > 0.0f) {
        run({execute("on_click_during_monolith_show")});
        return;
    }
    if (phases_.empty()) return;
    const MonolithPhase& phase = phases_.front();
    // A negative count from a saved record would become a huge index after the cast, so it is
    // raised to zero. A count past the end fails the size test below and ends as a miss.
    const std::size_t a = static_cast<std::size_t>(std::max(clicks_, 0));
    if (a < phase.plates.size() && object_name == phase.plates[a]) {
        clicks_ = static_cast<std::int32_t>(a + 1);
        // The last right click only starts the pause; on_update moves to the next phase when it
        // runs out. With three plates this is the click that finds clicks_ at 2.
        if (a + 1 == phase.plates.size()) finish_timer_ = phase_pause;
        play(phase.plates[a]);
        const std::string light = phase.plates[a] + "_shine";
        run({show_hide("show_object", light, popcap_game::float_to_string(-1.0f), "show_time", 0.25f)});
        // The light stays on until hide_lit runs, at the next show or at completion.
        lit_plates_.push_back(light);
        return;
    }
    // A wrong plate, or any click in a phase without plates, repeats the whole show from the first
    // plate.
    play("miss_plate");
    show_phase();
}

void MonolithMiniGameSceneObject::on_update(float seconds) {
    if (show_timer_ > 0.0f) {
        show_timer_ -= seconds;
        // The show is over: the plates take the player's clicks.
        if (show_timer_ <= 0.0f) log_mini_game("shown", name_);
    }
    if (finish_timer_ > 0.0f) {
        finish_timer_ -= seconds;
        if (finish_timer_ <= 0.0f) {
            finish_timer_ = 0.0f;
            // Dropping the front and raising the index belong together; with one of them missing,
            // a saved game would resume at the wrong phase.
            if (!phases_.empty()) phases_.erase(phases_.begin());
            ++phase_index_;
            if (!phases_.empty()) show_phase();
        }
    }
    // This loop comes after the phase change, so sounds just queued by show_phase are already
    // shortened by this step.
    for (auto it = pending_sounds_.begin(); it != pending_sounds_.end();) {
        it->seconds -= seconds;
        if (it->seconds <= 0.0f) {
            play(it->name);
            it = pending_sounds_.erase(it);
        } else {
            ++it;
        }
    }
    if (phases_.empty() && scene()) {
        ActionVector actions;
        hide_lit(actions);
        actions.push_back(execute("monolith_mini_game_complete"));
        log_mini_game("complete", name_);
        run(actions);
        // Removal comes last because the scene may hold the last reference to this object; no
        // member is touched after it.
        scene()->remove_object(this);
    }
}

} // namespace orvex::brisvale
