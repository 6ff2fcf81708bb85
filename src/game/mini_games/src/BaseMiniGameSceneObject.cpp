/*
 * Runs the scene side of a mini game: it binds the game's properties on attach, brings its board
 * up behind a fading picture, and swaps the board for a closing picture once the game is left or
 * completed. One pointer, control_renderable_, holds whichever picture is playing, opening or
 * closing, and on_update starts the closing only while it is empty. The board itself is held
 * weakly, so this object never keeps it alive. The saved flags let a reloaded game resume without
 * repeating its opening fade.
 */
#include "orvex/brisvale/BaseMiniGameSceneObject.h"
#include "orvex/brisvale/MiniGameSceneHost.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/ValueSelecters.h"

#include <m/stream.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/ParamText.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueUpdater.h>
#include <sexy/MemoryImage.h>

namespace orvex::brisvale {

namespace {

// Base node given to the holder of each mini game, beneath the game's own node.
constexpr const char* common_node = "root/common/mini_games";

} // namespace

// ---- ControlRenderable ---------------------------------------------------------------------

BaseMiniGameSceneObject::ControlRenderable::ControlRenderable(popcap_game::BaseRenderablePtr renderable)
    : renderable_(std::move(renderable)) {}

BaseMiniGameSceneObject::ControlRenderable::~ControlRenderable() { renderable_.reset(); }

// This and process_event answer true for every event, so the control deals with input itself while
// a fade plays and passes nothing on to the picture.
popcap::EventFilterResult BaseMiniGameSceneObject::ControlRenderable::filter_event(const popcap::events::Event&) {
    return true;
}

popcap::EventProcessResult BaseMiniGameSceneObject::ControlRenderable::process_event(const popcap::events::Event&) {
    return true;
}

// A picture that has removed itself is neither updated nor drawn; this control then stays as an
// empty shell until the host's on_update drops it.
void BaseMiniGameSceneObject::ControlRenderable::on_update(float seconds) {
    if (renderable_ && !renderable_->is_removed()) renderable_->update(seconds);
}

void BaseMiniGameSceneObject::ControlRenderable::on_draw(Sexy::Graphics* g) {
    if (renderable_ && !renderable_->is_removed() && g) renderable_->draw(*g);
}

// ---- The host ------------------------------------------------------------------------------

BaseMiniGameSceneObject::BaseMiniGameSceneObject() = default;
// The name becomes the last part of the property path in on_game_attached, so it has to be
// settled, here or by read(), before the game is attached.
BaseMiniGameSceneObject::BaseMiniGameSceneObject(std::string name) : name_(std::move(name)) {}
BaseMiniGameSceneObject::~BaseMiniGameSceneObject() = default;

// The order is the file format and must match read(). A new field goes at the end, with a higher
// save_version and a version test in read(), or older saves lose their alignment.
void BaseMiniGameSceneObject::write(io::OStream& os) const {
    io::write_version(os, save_version);
    BVSceneObject::write(os);
    os.write_string(name_);
    io::write_bool(os, leave_);
    io::write_bool(os, complete_);
    io::write_bool(os, ready_);
    io::write_bool(os, shown_);
}

// Each version added fields: 0 has the name alone, 1 adds leave_ and complete_, 2 puts the base
// class data in front, 3 adds ready_ and 4 adds shown_. A version 2 save therefore gives base,
// name, leave_ and complete_, while ready_ and shown_ keep the values they had before the call.
void BaseMiniGameSceneObject::read(io::IStream& is) {
    const std::uint32_t version = io::read_version(is, save_version, "BaseMiniGameSceneObject");
    if (version > 1) BVSceneObject::read(is);
    is.read_string(name_);
    if (version > 0) {
        io::read_bool(is, leave_);
        io::read_bool(is, complete_);
    }
    if (version > 2) io::read_bool(is, ready_);
    if (version > 3) io::read_bool(is, shown_);
}

// Null both without a scene and when the scene is of another type, so callers have to test the
// result.
BrisvaleScene* BaseMiniGameSceneObject::brisvale_scene() const { return dynamic_cast<BrisvaleScene*>(scene()); }

bool BaseMiniGameSceneObject::is_active_mini_game() const {
    const BrisvaleScene* owner = brisvale_scene();
    return owner && owner->active_mini_game().get() == this;
}

// Without a BrisvaleScene, or with an empty list, this quietly does nothing.
void BaseMiniGameSceneObject::run_actions(const ActionVector& actions) const {
    if (BrisvaleScene* owner = brisvale_scene(); owner && !actions.empty()) dispatch_custom_actions(actions, *owner);
}

// Takes a raw pointer, so the caller has to keep the control alive: control_renderable_ does so
// for the fade pictures, while the board belongs to others. Without a dispatcher nothing is
// attached.
void BaseMiniGameSceneObject::attach_control(popcap::Control* control, int priority) const {
    if (popcap_game::logic::ActionDispatcher* dispatcher = action_dispatcher())
        dispatcher->dispatch(popcap_game::logic::AttachControlAction(control, 1, priority));
}

// Builds a one-off action in code instead of reading it from properties. It is given the same
// fade_seconds as the board's picture, so the objects named in overed_objects_ change over the
// same time as the board.
void BaseMiniGameSceneObject::run_show_hide(const char* type, const char* time_key) const {
    if (overed_objects_.empty()) return;
    auto action = std::make_shared<popcap_game::NamedProperties>(type);
    action->set_param("name", overed_objects_);
    action->set_param(time_key, popcap_game::float_to_string(fade_seconds));
    run_actions({action});
}

// Needs holder_ to be set, since the list's node is holder_'s own path plus the suffix. The holder
// is handed back for the caller to store beside the list it fills.
void BaseMiniGameSceneObject::bind_action_list(std::shared_ptr<popcap::PopCapPropertyHolder>& holder,
                                               const std::string& suffix, ActionVector* out) {
    holder = brisvale::bind_action_list(holder_->properties_name() + suffix, holder_->property_manager_id(), *out);
}

void BaseMiniGameSceneObject::on_game_attached() {
    BVSceneObject::on_game_attached();
    const bool design = popcap::debug_design_mode();
    if (design) popcap::PopCapPropertyHolder(common_node, popcap::common_property_manager_id).float_property("time_to_skip", 120.0f);
    const std::string scene_name = scene() ? scene()->name() : std::string();
    // For a scene "attic" and a game "locks" the path is root/scenes/attic/mini_games/locks.
    // Without a scene the name is empty and the path keeps an empty part.
    holder_ = std::make_shared<popcap::PopCapPropertyHolder>("root/scenes/" + scene_name + "/mini_games/" + name_,
                                                             scene_name);
    // Set before the first property is read, so that the reads below already have the common node
    // behind them.
    holder_->set_base_holder(common_node, popcap::common_property_manager_id);
    holder_->float_property("time_to_skip", 120.0f,
                            properties::make_property_value_updater<float>([this](float v) { time_to_skip_ = v; }));
    // The updater captures a bare pointer to a member of this object, so it must not outlive the
    // object; on_game_detached lets go of holder_.
    const auto bind_text = [this](const char* key, std::string* field) {
        holder_->property(key, "", properties::make_property_value_updater<const std::string&>(
                                       [field](const std::string& v) { *field = v; }));
    };
    bind_text("attached_mini_game_type", &attached_mini_game_type_);
    bind_text("attached_mini_game_name", &attached_mini_game_name_);
    bind_text("overed_objects", &overed_objects_);
    if (design)
        register_value_selecter(holder_->properties_name(), "attached_mini_game_type",
                                MiniGamePropertyValueSelecter::instance());
    bind_action_list(on_complete_holder_, "/on_complete", &on_complete_actions_);
    bind_action_list(on_begin_leave_holder_, "/on_begin_leave", &on_begin_leave_actions_);
    bind_action_list(on_leave_holder_, "/on_leave", &on_leave_actions_);
    bind_action_list(not_ready_holder_, "/not_ready", &not_ready_actions_);
}

void BaseMiniGameSceneObject::on_game_detached() {
    BVSceneObject::on_game_detached();
    // Everything bound in on_game_attached is released here, along with a fade still playing.
    // Clearing shown_ makes the board open with its fade again after the next attach.
    control_renderable_.reset();
    on_complete_holder_.reset();
    on_begin_leave_holder_.reset();
    on_leave_holder_.reset();
    not_ready_holder_.reset();
    holder_.reset();
    control_.reset();
    shown_ = false;
}

void BaseMiniGameSceneObject::attach_control_with_effect(const std::weak_ptr<popcap::Control>& board) {
    // The covered objects are shown even if the board turns out to be gone in the test below.
    run_show_hide("show_object", "show_time");
    control_renderable_.reset();
    const std::shared_ptr<popcap::Control> control = board.lock();
    if (!control) return;
    const bool active = is_active_mini_game();
    const int priority = active ? -1 : -2;
    attach_control(control.get(), priority);
    control_ = control;
    // Only the first showing of the active game fades. A board that is not active, or was already
    // shown, for example according to a loaded save, is made visible at once.
    if (!active || shown_) {
        control->set_visible(true);
        if (active) log_mini_game("shown", name_);
    } else {
        // The picture is taken before the board is hidden. The board is already attached at this
        // point, but only its picture is seen during the fade; the finish callback gets the board
        // and the name when the fade ends.
        const auto image = control_snapshot(*control);
        control->set_visible(false);
        auto fader = boost::make_shared<AlphaFaderImageRenderable>(image, 0, 0.0f, 1.0f, fade_seconds, true);
        fader->set_finish_callback(show_board_step(control, name_));
        control_renderable_ = std::make_shared<ControlRenderable>(fader);
        control_renderable_->move(control->position());
        control_renderable_->resize(control->dimensions());
        attach_control(control_renderable_.get(), priority);
    }
    shown_ = true;
}

void BaseMiniGameSceneObject::on_update(float seconds) {
    BVSceneObject::on_update(seconds);
    // Completing a game implies leaving it, so the closing below has a single flag to test.
    if (complete_ && !leave_) leave_ = true;
    // A picture that has played is dropped first, so that a board left in
    // the frame its opening fade ended still closes with its fade.
    if (control_renderable_ && (!control_renderable_->renderable() || control_renderable_->renderable()->is_removed()))
        control_renderable_.reset();
    // A leave asked for during the opening fade waits here until that picture is dropped.
    if (leave_ && !control_renderable_) {
        if (const std::shared_ptr<popcap::Control> board = control_.lock()) {
            // With no closing picture nothing is changed, so the board stays and the next update
            // tries again.
            if (popcap_game::BaseRenderablePtr closing = make_close_renderable(*board)) {
                run_actions(on_begin_leave_actions_);
                run_show_hide("hide_object", "hide_time");
                control_renderable_ = std::make_shared<ControlRenderable>(closing);
                control_renderable_->move(board->position());
                control_renderable_->resize(board->dimensions());
                board->remove_from_parent();
                // Forgetting the board makes the closing run once: leave_ stays set, but later
                // updates find nothing to lock. The local pointer keeps the board alive to the end
                // of this block.
                control_.reset();
                attach_control(control_renderable_.get(), -1);
            }
        }
    }
}

bool BaseMiniGameSceneObject::use_item(const boost::shared_ptr<InventorySlotGameObject>&, math::Point2<int>) {
    return true;
}

void BaseMiniGameSceneObject::run_not_ready_actions() { run_actions(not_ready_actions_); }

// Mirrors the opening fade, from 1 down to 0 over the same time. Null when no snapshot could be
// made, which on_update takes as "not yet".
popcap_game::BaseRenderablePtr BaseMiniGameSceneObject::make_close_renderable(popcap::Control& board) {
    const auto image = control_snapshot(board);
    if (!image) return nullptr;
    return boost::make_shared<AlphaFaderImageRenderable>(image, 0, 1.0f, 0.0f, fade_seconds, true);
}

} // namespace orvex::brisvale
