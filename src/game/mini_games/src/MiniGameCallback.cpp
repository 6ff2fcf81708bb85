/*
 * Stands between a mini-game board and its host scene object. The board asks it for images, fonts,
 * sounds, properties and flags, and reports completion, leaving and readiness through it to the
 * host. Pointer events pass through on_event, which leaves the inventory panel its share, sets the
 * cursor, and turns a press into using the held item, leaving the game or running the not-ready
 * actions. Resources are held weakly, and a missing host is tolerated throughout.
 */
#include "orvex/brisvale/MiniGameCallback.h"

#include "orvex/brisvale/BaseMiniGameSceneObject.h"
#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/BrisvaleSceneInputHandler.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/InterfaceHelpers.h"
#include "orvex/brisvale/InventoryControl.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueUpdater.h>

namespace orvex::brisvale {

namespace {

constexpr const char* common_node = "root/common/mini_games";
constexpr const char* default_exit_cursor = "leave_mini_game";

} // namespace

// The scene's own sound comes first. A result of 0 from it, or a null scene, falls back to the
// common sound of the same name.
void play_mini_game_sound(const popcap_game::logic::BaseScene* scene, const std::string& name) {
    if (scene && play_scene_sound(name, *scene, false) != 0) return;
    play_common_sound(name);
}

// ---- MiniGameSceneResources ----------------------------------------------------------------

MiniGameSceneResources::MiniGameSceneResources(std::string prefix,
                                               boost::weak_ptr<popcap_game::GameResources> game_resources,
                                               boost::weak_ptr<SceneResourcesObject> scene_resources)
    : prefix_(std::move(prefix)), game_resources_(std::move(game_resources)),
      scene_resources_(std::move(scene_resources)) {}

// Takes the name as it is, while image and animation put the mini-game's prefix before it: "bolt"
// in the game "lock" becomes "mini_games/lock/bolt". All four lookups return null once their
// resource object is gone.
popcap::mini_games::ImagePtr MiniGameSceneResources::common_image(const std::string& name) {
    const auto resources = game_resources_.lock();
    return resources ? resources->get_image(name) : nullptr;
}

std::shared_ptr<Sexy::Font> MiniGameSceneResources::font(const std::string& name) {
    const auto resources = game_resources_.lock();
    return resources ? resources->get_font(name) : nullptr;
}

popcap::mini_games::ImagePtr MiniGameSceneResources::image(const std::string& name) {
    const auto resources = scene_resources_.lock();
    return resources ? resources->get_image(prefix_ + name) : nullptr;
}

popcap::a3d::AnimationPtr MiniGameSceneResources::animation(const std::string& name) {
    const auto resources = scene_resources_.lock();
    return resources ? resources->get_animation(prefix_ + name) : nullptr;
}

// ---- MiniGameCallback ----------------------------------------------------------------------

MiniGameCallback::MiniGameCallback(BaseMiniGameSceneObject* host) : host_(host) {
    const BrisvaleScene* scene = host_ ? host_->brisvale_scene() : nullptr;
    resources_ = std::make_shared<MiniGameSceneResources>(
        "mini_games/" + (host_ ? host_->name() : std::string()) + "/",
        host_ ? get_scene_object_game_resources(*host_) : nullptr, scene ? get_scene_resources(*scene) : nullptr);
    if (scene) input_handler_ = boost::dynamic_pointer_cast<BrisvaleSceneInputHandler>(scene->input_handler());
    if (popcap::debug_design_mode()) {
        popcap::PopCapPropertyHolder common(common_node, popcap::common_property_manager_id);
        common.point_property("exit_rect_pos", {0, 0});
        common.dimensions_property("exit_rect_dim", {0, 0});
        common.property("exit_rect_cursor", default_exit_cursor);
    }
    const popcap::PopCapPropertyHolder* node = host_ ? host_->property_holder() : nullptr;
    if (!node) return;
    // A separate holder on the host's node, so that the common node can be set as its base without
    // changing the host's own holder. The base is set before the exit properties are bound, so the
    // common values can stand in for those the node lacks.
    exit_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(node->properties_name(), node->property_manager_id());
    exit_holder_->set_base_holder(common_node, popcap::common_property_manager_id);
    exit_holder_->point_property("exit_rect_pos", {0, 0},
                                 properties::make_property_value_updater<math::Point2<int>>(
                                     [this](math::Point2<int> v) { exit_rect_pos_ = v; }));
    exit_holder_->dimensions_property("exit_rect_dim", {0, 0},
                                      properties::make_property_value_updater<math::Dimensions2<int>>(
                                          [this](math::Dimensions2<int> v) { exit_rect_dim_ = v; }));
    exit_holder_->property("exit_rect_cursor", default_exit_cursor,
                           properties::make_property_value_updater<const std::string&>(
                               [this](const std::string& v) { exit_rect_cursor_ = v; }));
}

// The updaters in the holder capture this object and write to its exit fields, so the holder is
// released before those fields are destroyed.
MiniGameCallback::~MiniGameCallback() { exit_holder_.reset(); }

void MiniGameCallback::set_complete(bool complete) {
    if (host_) host_->set_complete(complete);
}

void MiniGameCallback::set_leave(bool leave) {
    if (host_) host_->set_leave(leave);
}

void MiniGameCallback::set_ready(bool ready) {
    if (host_) host_->set_ready(ready);
}

// Dispatches only when the name changes, since this runs on each pointer move. Clearing
// current_cursor_ elsewhere forces the next call to dispatch again.
void MiniGameCallback::set_cursor(const std::string& name) {
    if (name == current_cursor_) return;
    if (popcap_game::logic::ActionDispatcher* dispatcher = host_ ? host_->action_dispatcher() : nullptr)
        dispatcher->dispatch(popcap_game::logic::SetCursorAction(name));
    current_cursor_ = name;
}

void MiniGameCallback::play_sound(const std::string& name) { play_mini_game_sound(host_ ? host_->scene() : nullptr, name); }

popcap::PopCapPropertyHolder* MiniGameCallback::properties() { return host_ ? host_->property_holder() : nullptr; }

std::string MiniGameCallback::name() { return host_ ? host_->name() : std::string(); }
bool MiniGameCallback::is_complete() { return host_ && host_->is_complete(); }
bool MiniGameCallback::is_leave() { return host_ && host_->is_leave(); }
// Without a host the board counts as ready, while the other flags read as false.
bool MiniGameCallback::is_ready() { return !host_ || host_->is_ready(); }
bool MiniGameCallback::is_design_mode() { return popcap::debug_design_mode(); }

// The right and bottom edges lie outside: a rectangle at x 700 with width 100 covers 700 to 799.
// The default size of 0 by 0 contains no point, so there is no exit until a size is set.
bool MiniGameCallback::in_exit(math::Point2<int> point) const {
    return point.x >= exit_rect_pos_.x && point.y >= exit_rect_pos_.y &&
           point.x < exit_rect_pos_.x + exit_rect_dim_.width && point.y < exit_rect_pos_.y + exit_rect_dim_.height;
}

bool MiniGameCallback::holds_item() const { return input_handler_ && input_handler_->item_in_hand(); }

// Tells whether an event belongs to the inventory panel. A panel that is missing, hidden or
// without a parent claims nothing.
bool MiniGameCallback::inventorys(const popcap::CursorEvent& event) const {
    const popcap_game::logic::BaseGame* game = host_ && host_->scene() ? host_->scene()->game() : nullptr;
    const auto inventory = game ? find_game_object<InventoryGameObject>(*game) : nullptr;
    const auto panel = inventory ? inventory->control() : nullptr;
    if (!panel || !panel->parent() || !panel->is_visible()) return false;
    // The open panel sees the pointer leave it, so that it closes.
    const bool leaving = panel->is_active() && dynamic_cast<const popcap::PositionEvent*>(&event);
    return leaving || panel->inside(event.position());
}

popcap::EventProcessResult MiniGameCallback::on_event(const popcap::events::Event& event) {
    // An event that a control is already processing, or one that comes after leaving or
    // completion, is taken without any action. The cleared cursor name makes the next move set the
    // cursor afresh.
    if (event.processing_control() || !host_ || host_->is_leave() || host_->is_complete()) {
        current_cursor_.clear();
        return true;
    }
    // The board lies above the inventory's panel: what the pointer does over the panel is the
    // panel's, so that the player takes an item from it to use on the board.
    if (const auto* cursor = dynamic_cast<const popcap::CursorEvent*>(&event); cursor && inventorys(*cursor)) {
        // The panel may change the cursor meanwhile, so the remembered name can no longer be
        // relied on when the pointer returns to the board.
        current_cursor_.clear();
        return false;
    }
    if (const auto* move = dynamic_cast<const popcap::PositionEvent*>(&event)) {
        std::string cursor = "normal";
        // A held item hides the exit cursor, in step with the press branch below, where using the
        // item comes before leaving.
        if (!exit_rect_cursor_.empty() && in_exit(move->position()) && !holds_item()) cursor = exit_rect_cursor_;
        set_cursor(cursor);
    } else if (const auto* press = dynamic_cast<const popcap::SelectPressEvent*>(&event)) {
        if (holds_item()) {
            // This copy keeps the handler alive through use_item, which can run scene actions, so
            // it can still be called afterwards.
            const boost::shared_ptr<BrisvaleSceneInputHandler> handler = input_handler_;
            // True means the host has handled the use, and the item leaves the hand. That also
            // happens when a board refuses it in place_from_hand, but then it stays in the
            // inventory.
            if (host_->use_item(handler->item_in_hand(), handler->cursor_point())) {
                handler->reset_item_in_hand(true);
                // Without the clearing, set_cursor would skip the dispatch if "normal" was already
                // the remembered name, and the cursor would not be renewed after the item is gone.
                current_cursor_.clear();
                set_cursor("normal");
            }
        } else if (!exit_rect_cursor_.empty() && in_exit(press->position())) {
            host_->set_leave(true);
            set_cursor("normal");
        } else if (!host_->is_ready()) {
            host_->run_not_ready_actions();
        }
    }
    return true;
}

} // namespace orvex::brisvale
