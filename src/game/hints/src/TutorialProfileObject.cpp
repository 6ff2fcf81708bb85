/*
 * Runs the player's tutorial as a profile object: it watches game events and the current scene,
 * shows each teaching dialog once, and removes itself when nothing is left to teach. Events arrive
 * through on_action(), which records progress or leaves work for later, and on_update() carries
 * the steps forward by polling the scene. The done flags and the reminder count are saved, while
 * input holds, panel holds and the pending overlay last only for the running session. Each hold
 * taken on input or on the inventory panel has to be matched by one release, so the code keeps
 * track of what it took.
 */
#include "orvex/brisvale/TutorialProfileObject.h"

#include "orvex/brisvale/BaloonHint.h"
#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleGameScenario.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/BrisvaleSceneInputHandler.h"
#include "orvex/brisvale/ClippedRows.h"
#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/InventoryShowController.h"
#include "orvex/brisvale/InventorySlotGameObject.h"
#include "orvex/brisvale/NecessaryObjectsByNameControl.h"
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <m/stream.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/NamedProperties.h>
#include <orvex/popcap_game/gui/DialogControl.h>
#include <orvex/popcap_game/gui/DialogPage.h>
#include <orvex/popcap_game/gui/DialogPageSpot.h>
#include <orvex/popcap_game/gui/DialogPageTextSpots.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/popcap_game/logic/Objects.h>
#include <sexy/MemoryImage.h>

#include <boost/make_shared.hpp>

#include <cstdio>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
namespace events = logic::events;

namespace {

const char* const reminder_node = "root/common/tutorial/item_in_task";
const char* const container_hint_dialog = "tutorial_container_hint";

bool dialog_on_screen(BrisvaleScene& scene) { return scene.dialog_manager().current() != nullptr; }

// Null when the scene's handler is of another type, so callers test the result before use.
BrisvaleSceneInputHandler* input_handler(BrisvaleScene& scene) {
    return dynamic_cast<BrisvaleSceneInputHandler*>(scene.input_handler().get());
}

// A memory image holding the picture's pixels: the image itself when it is one.
std::shared_ptr<Sexy::MemoryImage> pixels_of(Sexy::Image& image, Sexy::MemoryImage*& direct) {
    direct = dynamic_cast<Sexy::MemoryImage*>(&image);
    // The empty result means that the image owns the pixels. Otherwise the returned pointer owns
    // the copy behind direct, and the caller must keep it for as long as direct is used.
    if (direct) return {};
    auto copy = popcap::copy_to_memory_image(&image);
    direct = copy.get();
    return copy;
}

// A slot for each entry, in list order, each at rest on its target. The
// panel lays out at its draw and a short list marks it at every update, so
// "laid out" is read from the slots showing the entries, not from the mark.
bool task_panel_ready(const NecessaryObjectsByNameSceneObject& task) {
    const auto& control = task.control();
    // An empty list is never ready, and the slot count must match before slots are compared with
    // entries by index.
    if (task.task_count() < 1 || !control || control->slots_count() != task.task_count()) return false;
    for (std::uint32_t i = 0; i < control->slots_count(); ++i) {
        const auto& slot = *control->slot(i);
        if (slot.item().lock() != task.task_item(i)) return false;
        const SlotTarget& target = control->slot_target(i);
        // A slot still sliding towards its target makes the whole panel not ready, so the dialog
        // waits for the movement to end.
        if (slot.position() != math::Point2<int>{target.target_x, target.target_y}) return false;
    }
    return true;
}

} // namespace

// Works on a copy of the black picture, so the shared resource keeps its pixels. The dodger's
// alpha says how much to cut away around the centre: where it is opaque the overlay becomes
// transparent, where it is clear the overlay stays as it was.
std::shared_ptr<Sexy::MemoryImage> cut_overlay(Sexy::Image& black, Sexy::Image& dodger, math::Point2<int> centre) {
    const auto overlay = popcap::copy_to_memory_image(&black);
    Sexy::MemoryImage* hole = nullptr;
    // Not read again, but it keeps a converted dodger alive while hole points into it.
    const auto keep = pixels_of(dodger, hole);
    for_each_clipped_row(*overlay, *hole, centre, [](std::uint32_t* out, const std::uint32_t* in, int width) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t alpha = out[x] >> 24, cut = in[x] >> 24;
            // Alpha 128 with cut 128 gives 63.75, rounded to 64; cut 255 gives 0 and cut 0 leaves
            // the alpha unchanged.
            const auto scaled = static_cast<std::uint32_t>(alpha * (255.0 - cut) / 255.0 + 0.5);
            out[x] = (out[x] & 0x00FFFFFFu) | (scaled << 24);
        }
    });
    // The pixels were written directly, so the image has to be told before it is drawn.
    overlay->BitsChanged();
    return overlay;
}

TutorialProfileObject::TutorialProfileObject() : BaseProfileObject("tutorial") {}

// Copies the saved progress alone. The event registrations must not be shared, since their handler
// captures the other object's this pointer, and holds, pending overlay and reminder belong to the
// object that made them.
TutorialProfileObject::TutorialProfileObject(const TutorialProfileObject& other)
    : BaseProfileObject(other), intro_seen_(other.intro_seen_), task_panel_done_(other.task_panel_done_),
      inventory_done_(other.inventory_done_), container_hint_done_(other.container_hint_done_),
      battery_done_(other.battery_done_), reminders_left_(other.reminders_left_) {}

TutorialProfileObject::~TutorialProfileObject() = default;

void TutorialProfileObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    // The order of the flags is the stored format: read() lists the same five in the same order,
    // followed by the count. A change to one needs the same change to the other.
    for (const bool flag : {intro_seen_, task_panel_done_, inventory_done_, container_hint_done_, battery_done_})
        io::write_bool(os, flag);
    io::write_value(os, reminders_left_);
}

void TutorialProfileObject::read(io::IStream& is) {
    io::read_version(is, 0, "TutorialProfileObject");
    for (bool* flag : {&intro_seen_, &task_panel_done_, &inventory_done_, &container_hint_done_, &battery_done_})
        io::read_bool(is, *flag);
    io::read_value(is, reminders_left_);
}

void TutorialProfileObject::on_attached() {
    logic::BaseGameSession* owner = session();
    registrations_ = boost::make_shared<logic::PacketActionRegistrator>(&owner->action_dispatcher());
    // Captures this, so the registrations must not outlive the object's time in the session;
    // on_detached() drops them.
    const auto handler = [this](const logic::BaseAction& action) { on_action(action); };
    for (const logic::ActionId& id : {events::take_camera, events::container_hint, events::click_material_object,
                                      events::want_hint, events::detach_scene})
        registrations_->register_action(id, handler);
    // A count of zero means the reminders are used up, and no reminder object is made for this
    // session.
    if (reminders_left_ > 0) {
        reminder_ = boost::make_shared<TutorialItemInTaskHint>(owner, reminder_node);
        reminder_->set_count(reminders_left_);
    }
}

void TutorialProfileObject::on_detached() {
    reminder_.reset();
    registrations_.reset();
}

// Goes through the custom action dispatch, with the delay passed as text: 0 becomes "0.00".
void TutorialProfileObject::show_dialog(BrisvaleScene& scene, const std::string& name, float delay) {
    char text[32];
    std::snprintf(text, sizeof text, "%0.2f", delay);
    auto record = std::make_shared<popcap_game::NamedProperties>("show_dialog");
    record->set_param("name", name);
    record->set_param("action_delay", text);
    dispatch_custom_actions(ActionList{record}, scene);
}

// Besides the done flags, this waits for passing state: removal with holds still counted would
// leave the inventory panel held, and a pending overlay would be lost. Held input needs no test,
// because it is given back in the same step that sets task_panel_done_.
bool TutorialProfileObject::is_complete() const {
    return intro_seen_ && task_panel_done_ && inventory_done_ && container_hint_done_ && battery_done_ &&
           panel_holds_ == 0 && !pending_ && reminders_left_ == 0 && !reminder_;
}

// ---- Events -------------------------------------------------------------------------------------

void TutorialProfileObject::on_action(const logic::BaseAction& action) {
    logic::BaseGameSession* owner = session();
    const auto scene = owner && owner->game() ? get_current_scene(*owner->game()) : nullptr;
    if (action.id == events::take_camera) {
        // The input_held_ test keeps a repeated event from disabling input twice, since a single
        // enable is given back later.
        if (task_panel_done_ || !scene || input_held_) return;
        if (auto* input = input_handler(*scene)) {
            input->enable_input(false, false);
            input_held_ = true;
        }
    } else if (action.id == events::container_hint) {
        if (container_hint_done_) return;
        // Set before the checks below, so an event in a later scene or without a usable container
        // also uses up the hint.
        container_hint_done_ = true;
        const auto* game = scene ? dynamic_cast<const BrisvaleGame*>(scene->game()) : nullptr;
        if (!game || !game->scenario() || game->scenario()->find_scene_index(scene->name()) != 0) return;
        const auto container =
            boost::dynamic_pointer_cast<RenderableSceneObject>(static_cast<const SceneObjectAction&>(action).object);
        if (!container) return;
        const math::Point2<int> position = container->position();
        const math::Dimensions2<int> size = container->dimensions();
        const math::Vector2<int> offset = container->hint_offset();
        // The overlay needs the dialog's control, so just the container's centre is kept here and
        // on_update() finishes the work. Position 100, width 80 and offset 5 give 145.
        pending_ = std::make_shared<WaitForContainerHintDialog>(WaitForContainerHintDialog{
            {position.x + size.width / 2 + offset.x, position.y + size.height / 2 + offset.y}});
        show_dialog(*scene, container_hint_dialog, 0.0f);
    } else if (action.id == events::click_material_object) {
        const logic::BaseSceneObjectPtr& object = static_cast<const SceneObjectAction&>(action).object;
        // A player who opens a container unprompted no longer needs the hint.
        if (!container_hint_done_ && boost::dynamic_pointer_cast<ContainerSceneObject>(object))
            container_hint_done_ = true;
        if (reminder_) reminder_->on_clicked_object(object.get());
    } else if (action.id == events::want_hint) {
        if (reminder_) reminder_->reset();
    } else if (action.id == events::detach_scene) {
        if (reminder_) reminder_->remove_now();
    }
}

// ---- Update -------------------------------------------------------------------------------------

void TutorialProfileObject::on_update(float seconds) {
    logic::BaseGameSession* owner = session();
    const auto scene = owner && owner->game() ? get_current_scene(*owner->game()) : nullptr;
    if (!scene) return;
    const auto* game = dynamic_cast<const BrisvaleGame*>(owner->game().get());
    // Without a scenario the index becomes the largest unsigned value: it is never 0, and
    // update_reminder() treats it as past the second scene.
    const unsigned index =
        game && game->scenario() ? game->scenario()->find_scene_index(scene->name()) : static_cast<unsigned>(-1);
    update_reminder(*scene, index, seconds);
    // Tested before the first scene's steps, so an object completed by them is removed at the next
    // update. The return matters, as nothing here should be used after the profile has let go of
    // it.
    if (is_complete()) {
        registrations_.reset();
        if (owner->user()) owner->user()->remove_profile_object(name());
        return;
    }
    if (index == 0) update_first_scene(*scene);
}

// Runs the reminder in the first two scenes, and just where a task panel exists; elsewhere its
// time stands still.
void TutorialProfileObject::update_reminder(BrisvaleScene& scene, unsigned index, float seconds) {
    if (!reminder_ || !find_scene_object<NecessaryObjectsByNameSceneObject>(scene)) return;
    // Past the second scene the reminder is dropped for good, and the zeroed count keeps it from
    // coming back in a later session.
    if (index > 1) {
        reminder_.reset();
        reminders_left_ = 0;
    } else if (dialog_on_screen(scene)) {
        reminder_->remove_now();
    } else if (const auto resources = get_scene_resources(scene); !resources || resources->all_loaded()) {
        // Reached with no dialog up and the scene's resources loaded, or with no resources object
        // to wait for.
        reminder_->update(seconds);
        // Copied back at each update, so that write() saves the current number.
        reminders_left_ = reminder_->count();
        // The last reminder may still be on screen when the count reaches zero, so the object is
        // kept until that one is gone.
        if (reminders_left_ == 0 && !reminder_->is_shown()) reminder_.reset();
    }
}

void TutorialProfileObject::update_first_scene(BrisvaleScene& scene) {
    const bool dialog = dialog_on_screen(scene);
    // Whichever dialog is first seen in the first scene counts as the intro.
    if (!intro_seen_ && dialog) intro_seen_ = true;
    if (!task_panel_done_) {
        if (const auto task = find_scene_object<NecessaryObjectsByNameSceneObject>(scene); task && task_panel_ready(*task)) {
            task_panel_done_ = true;
            // Given back only when the camera took it: an unmatched enable
            // would cancel the next disable (a mini-game's, a penalty's).
            if (auto* input = input_held_ ? input_handler(scene) : nullptr) input->enable_input(true, false);
            // Cleared even when no handler was found, so a later update does not try the enable
            // again.
            input_held_ = false;
            show_dialog(scene, "tutorial_task_panel", 0.0f);
        }
    }
    const logic::BaseGame* game = scene.game();
    const auto inventory = game ? find_game_object<InventoryGameObject>(*game) : nullptr;
    const auto show = inventory ? inventory->show_controller() : nullptr;
    if (!inventory_done_) {
        // Waits until the panel is in its showing state, then holds it there while the dialog
        // explains it.
        if (show && show->state() == BVInventoryShowController::showing) {
            inventory_done_ = true;
            show_dialog(scene, "tutorial_inventory", 0.0f);
            show->hold(0, 0.0f);
            ++panel_holds_;
        }
    } else if (panel_holds_ > 0 && !dialog_on_screen(scene)) {
        // One release for each hold: with both the inventory and the battery hold taken, this runs
        // twice. It sits in the else branch, so a hold taken above lasts at least until the next
        // update, and the dialog is looked up again because one may have been shown since the
        // start of this call.
        for (; panel_holds_ > 0; --panel_holds_)
            if (show) show->release();
    }
    // Can follow in the same update that set inventory_done_, in which case two holds are counted
    // together.
    if (inventory_done_ && !battery_done_ && inventory) {
        for (int i = 0; i < inventory->slots_count(); ++i) {
            // The first matching slot wins. A battery in slot 3 asks the panel to hold 4 slots.
            if (inventory->slot_item(i)->item_name() != "battery") continue;
            battery_done_ = true;
            show_dialog(scene, "tutorial_battery", 0.0f);
            // Enough slots to show the battery's.
            if (show) show->hold(i + 1, 0.0f);
            ++panel_holds_;
            break;
        }
    }
    if (pending_) show_container_hint_overlay(scene);
}

// Called at each update while a hint is pending, until the hint's own dialog is the current one.
// Then it puts the cut overlay and the balloon's aim into the dialog's pages.
void TutorialProfileObject::show_container_hint_overlay(BrisvaleScene& scene) {
    const auto& control = scene.dialog_manager().current_control();
    // Another dialog may be up first, so the name is compared with the scene's full dialog path
    // and the hint stays pending on a mismatch.
    if (!control || control->name() != scene_dialogs_path(scene.name()) + "/" + container_hint_dialog) return;
    // Copied out, because the reset below frees the pending record. Resetting before the images
    // are looked up means that a missing picture ends the hint instead of keeping is_complete()
    // false.
    const math::Point2<int> point = pending_->point;
    pending_.reset();
    logic::BaseGameSession* owner = session();
    const auto& resources = owner ? owner->resources() : nullptr;
    const auto dodger = resources ? resources->get_image("tutorial/container_hint_dodger") : nullptr;
    const auto black = resources ? resources->get_image("tutorial/black") : nullptr;
    if (!dodger || !black) return;
    const auto overlay = cut_overlay(*black, *dodger, point);
    // Each page may lack either spot or have one of another type; such spots are passed over, and
    // the pages share one overlay.
    for (const auto& page : control->pages()) {
        const auto& spots = page->spots();
        if (const auto it = spots.find("image"); it != spots.end())
            if (auto* image = dynamic_cast<popcap_game::gui::DialogPageImageSpot*>(it->second.get())) image->set_image(overlay);
        // Aims 30 pixels above the container's centre: a centre at y 200 gives 170.
        if (const auto it = spots.find("baloon"); it != spots.end())
            if (auto* balloon = dynamic_cast<popcap_game::gui::DialogPageBaloonSpot*>(it->second.get()))
                balloon->point_to({point.x, point.y - 30});
    }
    // Asked for after the loop, once the spots hold their new image and aim.
    control->request_layout();
}

} // namespace orvex::brisvale
