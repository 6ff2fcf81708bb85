/*
 * Holds the items the player carries, as slots of entries that share a slot name, and runs the
 * panel that shows them. A taken scene item becomes an entry that waits in pending_entries_ while
 * its picture flies to the panel and then lands through add_entry; with no panel it joins at once.
 * Taken scene items and removed entries are queued until flush_removed takes them out of the scene
 * or game. Holds keep the panel open during a flight, and timers release them. No slot may stay
 * empty, since much of the code reads a slot's first or last entry unchecked.
 */
#include "orvex/brisvale/InventoryGameObject.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/InterfaceHelpers.h"
#include "orvex/brisvale/InventoryControl.h"
#include "orvex/brisvale/InventoryShowController.h"
#include "orvex/brisvale/PacketRenderables.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/FlyRenderables.h"
#include <orvex/popcap_game/gui/DialogControl.h>
#include <orvex/popcap_game/gui/DialogPage.h>
#include <orvex/popcap_game/gui/DialogPageSpot.h>
#include "orvex/brisvale/TaskEvents.h"
#include "orvex/brisvale/TaskHelpers.h"
#include "orvex/brisvale/TaskListAlgorithms.h"

#include <m/log.h>
#include <m/ptr.h>
#include <m/stream.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueText.h>
#include <win/user.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
namespace events = logic::events;

namespace {

// The time the panel stays open after an entry landed.
constexpr float kLandingHold = 1.0f;

// What a player driving the game from outside waits on.
LogChannel& inventory_info() {
    static LogChannel channel("inventory", log_info);
    return channel;
}

} // namespace

// Without the "inventory" interface mode the panel is still made later, but it is not attached to
// the screen.
InventoryGameObject::InventoryGameObject() : control_detached_(!interface_mode_enabled("inventory")) {}

InventoryGameObject::~InventoryGameObject() = default;

// ---- Save record --------------------------------------------------------------------------------

void InventoryGameObject::write(io::OStream& os) const {
    // read takes the fields in this same order. Entries still in flight are written too, so a save
    // made during a flight loses no item.
    io::write_version(os, 3);
    io::write_sequence(os, slots_, [](io::OStream& o, const Slot& slot) { write_shared_list(o, slot); });
    write_flights(os, pending_entries_);
    write_shared_list(os, removed_entries_);
    write_shared_list(os, taken_items_);
    io::write_value(os, static_cast<std::uint32_t>(not_takeable_marks_.size()));
    for (const auto& [name, count] : not_takeable_marks_) {
        os.write_string(name);
        io::write_value(os, static_cast<std::uint32_t>(count));
    }
    io::write_bool(os, control_detached_);
    io::write_value(os, first_visible_slot_);
    io::write_value(os, saved_show_holds_);
}

void InventoryGameObject::read(io::IStream& is) {
    const std::uint32_t version = io::read_version(is, 3, "InventoryGameObject");
    io::read_sequence(
        is, slots_, [](io::IStream& i, Slot& slot) { read_shared_list(i, slot); }, true, 4);
    // Restores the rule that no slot is empty: find_item, slot_item and slot_index_for call back()
    // without a check.
    std::erase_if(slots_, [](const Slot& slot) { return slot.empty(); });
    read_flights(is, pending_entries_);
    // The flying picture is not saved, so no finish callback will come for a loaded entry. Marked
    // ready, it joins on the next update.
    for (auto& [entry, ready] : pending_entries_) ready = true;
    read_shared_list(is, removed_entries_);
    read_shared_list(is, taken_items_);
    not_takeable_marks_.clear();
    std::uint32_t count = 0;
    if (io::read_count(is, count, true, 8)) {
        // A failing stream ends the loop early. Counts that are zero, or negative as signed
        // numbers, are dropped, since a mark is meant to exist only while its count is above zero.
        for (std::uint32_t i = 0; i < count && !is.fail(); ++i) {
            std::string name;
            std::uint32_t marks = 0;
            is.read_string(name);
            io::read_value(is, marks);
            if (!is.fail() && static_cast<std::int32_t>(marks) > 0)
                not_takeable_marks_[name] = static_cast<std::int32_t>(marks);
        }
    }
    // A field newer than the record keeps its present value: a version 1 record sets
    // control_detached_ but leaves the first visible slot and the saved holds as they are.
    if (version >= 1) io::read_bool(is, control_detached_);
    if (version >= 2) io::read_value(is, first_visible_slot_);
    if (version >= 3) io::read_value(is, saved_show_holds_);
    // Each saved hold is taken again whenever the panel is made: more than the
    // slots can account for is a damaged record.
    if (saved_show_holds_ > slots_.size()) {
        static LogChannel channel("inventory", log_warning);
        ORVEX_LOG(channel) << "saved panel holds " << saved_show_holds_ << " exceed the " << slots_.size()
                           << " slots; none are kept" << std::endl;
        // Excess holds are not cut down to fit: 3 holds over 2 slots become 0, not 2.
        saved_show_holds_ = 0;
    }
}

// ---- Queries ------------------------------------------------------------------------------------

InventorySlotGameObjectPtr InventoryGameObject::slot_item(int index) const {
    if (index < 0 || index >= slots_count()) throw std::out_of_range("invalid vector<T> subscript");
    // The last entry placed in a slot is the one that stands for it.
    return slots_[static_cast<std::size_t>(index)].back();
}

int InventoryGameObject::slot_size(int index) const {
    if (index < 0 || index >= slots_count()) throw std::out_of_range("invalid vector<T> subscript");
    return static_cast<int>(slots_[static_cast<std::size_t>(index)].size());
}

int InventoryGameObject::find_item(const std::string& item) const {
    // Sees just the last entry of each slot. An item lying under a differently named one gives -1
    // here, though has_item finds it.
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].back()->item_name() == item) return static_cast<int>(i);
    return -1;
}

bool InventoryGameObject::has_item(const std::string& item) const {
    return std::any_of(slots_.begin(), slots_.end(), [&](const Slot& slot) {
        return std::any_of(slot.begin(), slot.end(), [&](const auto& entry) { return entry->item_name() == item; });
    });
}

std::vector<InventorySlotGameObjectPtr> InventoryGameObject::entries() const {
    std::vector<InventorySlotGameObjectPtr> all;
    for (const Slot& slot : slots_) all.insert(all.end(), slot.begin(), slot.end());
    return all;
}

// Tells where an entry will land before it has joined. An existing slot with its slot name wins;
// otherwise it goes behind the slots and the entries still on their way: with 5 slots and 2
// pending, index 7. The entry must not be pending yet, or it would count itself.
int InventoryGameObject::slot_index_for(const InventorySlotGameObject& entry) const {
    const std::string slot_name = entry.slot_name();
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].back()->slot_name() == slot_name) return static_cast<int>(i);
    return slots_count() + static_cast<int>(pending_entries_.size());
}

// The number of slots on one page, or 0 when there is no panel. Callers divide by it, so 0 has to
// be ruled out first.
int InventoryGameObject::panel_size() const { return control_ ? static_cast<int>(control_->slots_count()) : 0; }

// ---- Entries ------------------------------------------------------------------------------------

void InventoryGameObject::place_entry(const InventorySlotGameObjectPtr& entry) {
    if (!entry) return;
    const std::string slot_name = entry->slot_name();
    // Entries are stacked by slot name, which may differ from the item name. For a new slot the
    // iterator is taken from insert, because growing the vector can invalidate the old one.
    auto slot = std::find_if(slots_.begin(), slots_.end(),
                             [&](const Slot& s) { return s.front()->slot_name() == slot_name; });
    if (slot != slots_.end())
        slot->push_back(entry);
    else
        slot = slots_.insert(slots_.end(), Slot{entry});
    const auto index = static_cast<std::uint32_t>(slot - slots_.begin());
    if (logic::BaseGame* owner = game()) owner->add_object(entry);
    const int n = panel_size();
    // Turns to the page the entry landed on: with 6 slots a page and index 8, the first visible
    // slot becomes 6 * (8 / 6) = 6. An entry still pending leaves the page alone; its flight
    // turned the page at the start.
    if (n > 0 && !pending_entries_.count(entry)) first_visible_slot_ = static_cast<std::uint32_t>(n) * (index / n);
}

// The entry is in its slot before its take actions run and before take_inventory_item goes out, so
// whatever reacts to them finds the item in the inventory.
void InventoryGameObject::add_entry(const InventorySlotGameObjectPtr& entry) {
    if (!entry) return;
    place_entry(entry);
    ORVEX_LOG(inventory_info()) << "Inventory item added: " << entry->item_name() << std::endl;
    logic::BaseGame* owner = game();
    // Take actions need a current scene. Without one they are skipped, and the event is still
    // sent.
    if (const auto scene = owner ? get_current_scene(*owner) : nullptr)
        dispatch_custom_actions(entry->take_actions(), *scene);
    if (logic::ActionDispatcher* dispatcher = action_dispatcher())
        dispatcher->dispatch(InventoryEntryAction(events::take_inventory_item, entry));
}

void InventoryGameObject::on_take_flight_finished(const InventorySlotGameObjectPtr& entry, bool held) {
    // An entry no longer pending has already joined, so a late callback must not add it a second
    // time.
    const auto it = pending_entries_.find(entry);
    if (it == pending_entries_.end()) return;
    // Added while still pending, so that place_entry keeps the page. It is then erased by key,
    // because the actions run by add_entry may have changed the map and made the iterator stale.
    add_entry(entry);
    pending_entries_.erase(entry);
    // A timer releases a hold when it runs out: only a take that held the panel gets one.
    if (held) hold_timers_.push_back(kLandingHold);
}

// Takes out one entry, the first with this name, even when it lies under others in its slot. It
// moves to removed_entries_ and leaves the game in flush_removed.
void InventoryGameObject::remove_item(const std::string& item) {
    for (auto slot = slots_.begin(); slot != slots_.end(); ++slot) {
        const auto entry =
            std::find_if(slot->begin(), slot->end(), [&](const auto& e) { return e->item_name() == item; });
        if (entry == slot->end()) continue;
        const int before = slots_count();
        removed_entries_.push_back(*entry);
        slot->erase(entry);
        // A slot with entries left keeps its place, so the pages do not change.
        if (!slot->empty()) return;
        slots_.erase(slot);
        const int n = panel_size();
        if (n == 0) return;
        // Steps back when the last page has vanished. With 6 slots a page and 7 slots before,
        // old_page is 6 and new_page is 0, so a view at 6 goes to 0. With 8 before, both are 6 and
        // nothing moves. std::max covers the removal of the only slot.
        const auto old_page = static_cast<std::uint32_t>(n * (std::max(before - 1, 0) / n));
        const auto new_page = static_cast<std::uint32_t>(n * (std::max(before - 2, 0) / n));
        if (new_page < old_page && first_visible_slot_ > new_page) first_visible_slot_ = new_page;
        return;
    }
}

void InventoryGameObject::move_slot(int from, int to) {
    const int count = slots_count();
    // An index out of range, or a move onto itself, changes nothing.
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
    Slot moved = std::move(slots_[static_cast<std::size_t>(from)]);
    slots_.erase(slots_.begin() + from);
    // The target is a position in the finished order: moving 0 to 2 in A B C D leaves B C D after
    // the erase and B C A D after the insert.
    slots_.insert(slots_.begin() + to, std::move(moved));
}

void InventoryGameObject::check_foreign_items(const std::string& scene) {
    for (auto slot = slots_.begin(); slot != slots_.end();) {
        for (auto entry = slot->begin(); entry != slot->end();) {
            // A copy, not a reference: it keeps the entry alive after the erase, until the game
            // has let go of it.
            const InventorySlotGameObjectPtr current = *entry;
            // An entry stays if it came from the given scene or is a global one.
            if (current->scene_name() == scene || dynamic_cast<const GlobalInventoryItemGameObject*>(current.get())) {
                ++entry;
                continue;
            }
            // In design mode the message box blocks until it is closed, once for each foreign
            // entry.
            if (popcap::debug_design_mode()) {
                const std::string text =
                    "Have non global item (" + current->item_name() + ") in inventory from other scene.";
                MessageBoxA(nullptr, text.c_str(), "Warning", MB_OK | MB_ICONINFORMATION);
            }
            // Only the foreign entry goes; its slot-mates stay in the bar.
            entry = slot->erase(entry);
            if (logic::BaseGame* owner = game()) owner->remove_object(current.get());
        }
        // The slot goes with its last entry, which keeps the rule that no slot is empty.
        slot = slot->empty() ? slots_.erase(slot) : std::next(slot);
    }
}

// Until this runs, a taken item stays listed in taken_items_, and that is how on_item_clicked
// recognises a second click on it.
void InventoryGameObject::flush_removed() {
    while (!taken_items_.empty()) {
        const InventoryItemSceneObjectPtr item = taken_items_.front();
        // Popped before the owner removes it, so a nested call would not handle the same item
        // again. An item with no scene is simply forgotten.
        taken_items_.pop_front();
        if (logic::BaseScene* owner = item ? item->scene() : nullptr) owner->remove_object(item.get());
    }
    while (!removed_entries_.empty()) {
        const InventorySlotGameObjectPtr entry = removed_entries_.front();
        removed_entries_.pop_front();
        if (logic::BaseGame* owner = entry ? entry->game() : nullptr) owner->remove_object(entry.get());
    }
}

// ---- Life cycle ---------------------------------------------------------------------------------

void InventoryGameObject::on_added() {
    logic::BaseGame* owner = game();
    if (!owner) return;
    // Entries are game objects in their own right, so they enter the game along with the
    // inventory. on_removed takes them out again while the slots go on holding them.
    for (const Slot& slot : slots_)
        for (const auto& entry : slot) owner->add_object(entry);
}

void InventoryGameObject::on_removed() {
    logic::BaseGame* owner = game();
    if (!owner) return;
    for (const Slot& slot : slots_)
        for (const auto& entry : slot) owner->remove_object(entry.get());
}

void InventoryGameObject::on_game_attached() {
    logic::BaseGame* owner = game();
    // Foreign entries go before the interface is created, so the new panel starts without them.
    if (const auto scene = owner ? get_current_scene(*owner) : nullptr) check_foreign_items(scene->name());
    logic::ActionDispatcher* dispatcher = action_dispatcher();
    subscriptions_ = boost::make_shared<logic::PacketActionRegistrator>(dispatcher);
    const auto handler = [this](const logic::BaseAction& action) { on_action(action); };
    for (const logic::ActionId& id :
         {events::click_inventory_item, events::take_inventory_item_from_dialog, events::activate_inventory,
          events::deactivate_inventory, events::attach_scene, events::detach_scene, events::make_app_window,
          events::custom_action})
        subscriptions_->register_action(id, handler);
    renderables_ = boost::make_shared<PacketRenderables>(dispatcher);
    create_interface();
}

void InventoryGameObject::on_game_detached() {
    task_lists::land_flights(pending_entries_);
    // The flights and the show controller were given a bare pointer to the control, so both are
    // dropped before it.
    renderables_.reset();
    show_controller_.reset();
    control_.reset();
    subscriptions_.reset();
}

void InventoryGameObject::on_update(float seconds) {
    flush_removed();
    for (auto it = pending_entries_.begin(); it != pending_entries_.end();) {
        // A flag of false means a flight is under way and its finish callback will bring the entry
        // in; only ready entries join here.
        if (!it->second) {
            ++it;
            continue;
        }
        // Still pending while it is added: a joining entry leaves the page as it is.
        const InventorySlotGameObjectPtr entry = it->first;
        add_entry(entry);
        // add_entry runs custom actions that may change the map, so the entry is looked up again.
        // If it is already gone, the walk starts over from the beginning.
        const auto joined = pending_entries_.find(entry);
        it = joined != pending_entries_.end() ? pending_entries_.erase(joined) : pending_entries_.begin();
    }
    for (auto it = hold_timers_.begin(); it != hold_timers_.end();) {
        *it -= seconds;
        if (*it > 0.0f) {
            ++it;
            continue;
        }
        // One timer stands for one hold. A kLandingHold of 1.0 with updates of 0.25 gives its hold
        // back on the fourth update that counts it.
        it = hold_timers_.erase(it);
        if (show_controller_) show_controller_->release();
    }
    if (show_controller_) show_controller_->update(seconds);
    if (renderables_) renderables_->remove_finished();
    // Opened, the panel is attached again: it then stands above what came at
    // its priority since, such as a mini-game board whose picture covers the
    // window, whose player takes an item from the panel. Done here, not while
    // the screen hands out the pointer's event that opened it.
    if (raise_pending_) {
        raise_pending_ = false;
        // A panel switched off by the interface mode stays off even when the inventory is
        // activated.
        if (control_ && !control_detached_) attach_control(action_dispatcher(), control_.get());
    }
}

// ---- The panel ----------------------------------------------------------------------------------

boost::shared_ptr<InventoryControl> InventoryGameObject::create_control() {
    return boost::make_shared<InventoryControl>(this);
}

boost::shared_ptr<BVInventoryShowController> InventoryGameObject::create_show_controller(InventoryControl* control) {
    return boost::make_shared<BVInventoryShowController>(control);
}

void InventoryGameObject::attach_control(logic::ActionDispatcher* dispatcher, InventoryControl* control) {
    // The action gets a bare pointer, so control_ has to go on owning the panel while it is
    // attached.
    if (dispatcher) dispatcher->dispatch(logic::AttachControlAction(control, 1, -1));
}

InventoryGameObject::FlightPtr InventoryGameObject::create_take_renderable(const popcap_game::ImagePtr& /*picture*/,
                                                                           math::Point2<int> /*start*/,
                                                                           InventoryControl* /*control*/,
                                                                           int /*slot_in_page*/) {
    // An empty result makes on_item_clicked fall back to FlyToInventorySlotRenderable.
    return {};
}

void InventoryGameObject::create_interface() {
    // Also runs for a new application window, when both objects are replaced. The controller is
    // built on the control, so the control comes first.
    control_ = create_control();
    show_controller_ = create_show_controller(control_.get());
    if (!control_detached_) attach_control(action_dispatcher(), control_.get());
    // The controller is new and has no holds, so each saved one is taken again. std::max asks for
    // at least one slot even when the inventory is empty.
    for (std::uint32_t i = 0; i < saved_show_holds_; ++i) show_controller_->hold(std::max(1, slots_count()), 0.0f);
}

// Needs a show controller and a page size above 0, as it divides by it. With 6 slots a page, index
// 8 turns to first slot 6 and passes 8 % 6 + 1 = 3 to the controller. The hold taken here is
// released by the timer that starts at landing.
void InventoryGameObject::show_slot(int index) {
    const int n = panel_size();
    first_visible_slot_ = static_cast<std::uint32_t>(n * (index / n));
    show_controller_->hold(index % n + 1, 0.0f);
}

// ---- Events -------------------------------------------------------------------------------------

void InventoryGameObject::on_item_clicked(const InventoryItemSceneObjectPtr& item) {
    if (!item || std::find(taken_items_.begin(), taken_items_.end(), item) != taken_items_.end()) return;
    InventorySlotGameObjectPtr entry;
    // The entry's type decides whether it outlasts the scene: check_foreign_items keeps global
    // entries wherever they came from.
    if (boost::dynamic_pointer_cast<GlobalInventoryItemSceneObject>(item))
        entry = boost::make_shared<GlobalInventoryItemGameObject>(item);
    else
        entry = boost::make_shared<InventoryItemGameObject>(item);
    // Queued before the paths part, so the scene item is removed and a repeated click ignored with
    // or without a flight.
    taken_items_.push_back(item);
    const int n = panel_size();
    if (n == 0 || !show_controller_ || !renderables_) {
        // No panel to fly to: no page turn, no hold, the entry joins at once.
        add_entry(entry);
        return;
    }
    math::Point2<int> start = item->position();
    popcap_game::ImagePtr picture;
    // A 3D picture may begin away from the item's position, so the corner of its box is added: x
    // 100 with a left edge of -12.4 starts at 88.
    if (const auto a3d = boost::dynamic_pointer_cast<Animation3dSceneObjectRenderable>(item->renderable())) {
        picture = a3d->render_to_image();
        const auto box = a3d->out_box();
        start.x += static_cast<int>(std::lround(box.left));
        start.y += static_cast<int>(std::lround(box.top));
    } else {
        picture = object_picture(*item);
    }
    const int index = slot_index_for(*entry);
    show_slot(index);
    FlightPtr flight = create_take_renderable(picture, start, control_.get(), index % n);
    if (!flight) flight = boost::make_shared<FlyToInventorySlotRenderable>(picture, start, control_.get(), index % n);
    // The callback keeps the entry alive through its own shared pointer, but holds this object
    // bare.
    flight->set_finish_callback([this, entry] { on_take_flight_finished(entry); });
    renderables_->add(flight, 1, 0, "");
    pending_entries_[entry] = false;
    play_common_sound("take_inventory_item");
}

// An entry is built from a scene item, so a temporary one is made for the name. It sits in the
// current scene while the entry is constructed and is removed right after. Without a scene the
// entry is built from an item that belongs to none.
InventorySlotGameObjectPtr InventoryGameObject::make_global_entry(const std::string& name) {
    logic::BaseGame* owner = game();
    const auto scene = owner ? get_current_scene(*owner) : nullptr;
    auto item = boost::make_shared<GlobalInventoryItemSceneObject>(name, 0);
    if (scene) scene->add_object(item);
    auto entry = boost::make_shared<GlobalInventoryItemGameObject>(item);
    if (scene) scene->remove_object(item.get());
    return entry;
}

boost::shared_ptr<BaseFlyToInventorySlotRenderable> InventoryGameObject::create_fly_from_dialog_renderable(
    const popcap_game::ImagePtr& picture, math::Point2<int> placement, math::Rect2 /*rectangle*/,
    InventoryControl* control, int slot_in_page) {
    return boost::make_shared<FlyFromInventoryItemDialogRenderable>(picture, placement, control, slot_in_page);
}

// Looks for a picture to fly from: the "image" spot on the first page of the current dialog. Any
// missing link gives false, and the three outputs are written only on success.
bool InventoryGameObject::dialog_image(popcap_game::ImagePtr& picture, math::Point2<int>& placement,
                                       math::Rect2& rectangle) const {
    logic::BaseGame* owner = game();
    const auto scene = boost::dynamic_pointer_cast<BrisvaleScene>(owner ? get_current_scene(*owner) : nullptr);
    if (!scene) return false;
    const popcap_game::gui::DialogControlPtr& dialog = scene->dialog_manager().current_control();
    if (!dialog || dialog->pages().empty()) return false;
    const auto& spots = dialog->pages().front()->spots();
    const auto found = spots.find("image");
    if (found == spots.end()) return false;
    auto* spot = dynamic_cast<popcap_game::gui::DialogPageImageSpot*>(found->second.get());
    if (!spot || !spot->loaded_image()) return false;
    picture = spot->loaded_image();
    // The dialog's absolute position is added to the spot's own coordinates: a dialog at (200,
    // 100) and a draw position of (30, 40) give a placement of (230, 140). The rectangle is the
    // whole spot, whose corner is read separately from where the picture is drawn.
    const math::Point2<int> origin = dialog->absolute_position();
    const math::Point2<int> at = spot->draw_position();
    placement = {origin.x + at.x, origin.y + at.y};
    const math::Point2<int> corner = spot->position();
    const math::Dimensions2<int> size = spot->rect_size();
    rectangle = math::Rect2({origin.x + corner.x, origin.y + corner.y}, size);
    return true;
}

void InventoryGameObject::take_from_dialog(const std::string& name) {
    const InventorySlotGameObjectPtr entry = make_global_entry(name);
    popcap_game::ImagePtr picture;
    math::Point2<int> placement{};
    math::Rect2 rectangle{};
    const int n = panel_size();
    // The slot is found before the entry counts among the pending ones, as for a click.
    const int index = slot_index_for(*entry);
    // Pending on both paths below, because on_take_flight_finished ignores an entry it does not
    // find here.
    pending_entries_[entry] = false;
    if (n > 0 && show_controller_ && renderables_ && dialog_image(picture, placement, rectangle)) {
        // The page is turned before the flight is made and turned back if none comes. The hold is
        // taken only once there is a flight, so it has a landing to release it.
        const std::uint32_t page_before = first_visible_slot_;
        first_visible_slot_ = static_cast<std::uint32_t>(n * (index / n));
        const auto flight = create_fly_from_dialog_renderable(picture, placement, rectangle, control_.get(), index % n);
        if (flight) {
            show_controller_->hold(index % n + 1, 0.0f);
            flight->set_finish_callback([this, entry] { on_take_flight_finished(entry); });
            renderables_->add(flight, 2, 0, "");
            play_common_sound("take_inventory_item");
            return;
        }
        first_visible_slot_ = page_before;
    }
    // No picture to fly: the entry joins now, with no hold taken for it.
    on_take_flight_finished(entry, false);
}

void InventoryGameObject::on_action(const logic::BaseAction& action) {
    // The id tells which class the action is, so the branches cast to it without a check.
    if (action.id == events::click_inventory_item) {
        on_item_clicked(boost::dynamic_pointer_cast<InventoryItemSceneObject>(
            static_cast<const SceneObjectAction&>(action).object));
    } else if (action.id == events::take_inventory_item_from_dialog) {
        take_from_dialog(static_cast<const ItemNameAction&>(action).name);
    } else if (action.id == events::activate_inventory) {
        if (show_controller_) show_controller_->show();
        raise_pending_ = true;
    } else if (action.id == events::deactivate_inventory) {
        if (show_controller_) show_controller_->hide();
    } else if (action.id == events::attach_scene) {
        const ScenePtr& scene = static_cast<const SceneAction&>(action).scene;
        // Arriving in a scene drops the entries that belong to another one.
        if (scene) check_foreign_items(scene->name());
    } else if (action.id == events::detach_scene) {
        flush_removed();
    } else if (action.id == events::make_app_window) {
        // Without a panel there is nothing to rebuild. The new panel may show another number of
        // slots, and 0 is a page start for any number.
        if (!control_) return;
        create_interface();
        first_visible_slot_ = 0;
    } else if (action.id == events::custom_action) {
        on_custom_action(static_cast<const logic::CustomActionEvent&>(action).properties);
    }
}

// Runs the custom actions that concern the inventory and ignores other names. A parameter that
// cannot be read ends its action with no effect.
void InventoryGameObject::on_custom_action(const popcap_game::NamedProperties& action) {
    const std::string& type = action.name();
    std::string name;
    logic::BaseGame* owner = game();
    if (type == "take_object") {
        bool instantly = false;
        if (!action.get_param("name", name) || !action.get_bool_param("instantly", instantly)) return;
        const auto scene = owner ? get_current_scene(*owner) : nullptr;
        if (!scene) return;
        // One action can name several items. Those not found or not takeable are skipped, and the
        // rest still go.
        for (const std::string& item_name : properties::split_list(name)) {
            const auto item = find_inventory_item_scene_object(*scene, item_name);
            if (!item || !item->can_take()) continue;
            if (!item->is_visible()) item->set_visible(true);
            // Taken instantly, an item joins with no flight, sound or hold. Otherwise it is sent
            // out as a click and comes back through on_action to on_item_clicked.
            if (instantly) {
                if (std::find(taken_items_.begin(), taken_items_.end(), item) != taken_items_.end()) continue;
                InventorySlotGameObjectPtr entry;
                if (boost::dynamic_pointer_cast<GlobalInventoryItemSceneObject>(item))
                    entry = boost::make_shared<GlobalInventoryItemGameObject>(item);
                else
                    entry = boost::make_shared<InventoryItemGameObject>(item);
                add_entry(entry);
                taken_items_.push_back(item);
            } else if (logic::ActionDispatcher* dispatcher = action_dispatcher()) {
                dispatcher->dispatch(SceneObjectAction(events::click_inventory_item, item));
            }
        }
    } else if (type == "remove_from_inventory") {
        if (action.get_param("name", name)) remove_item(name);
    } else if (type == "take_from_inventory") {
        if (!action.get_param("name", name)) return;
        // Only the last entry of a slot is considered, and it is not removed here: the event just
        // hands it on. The return follows the dispatch at once, because handlers may change slots_
        // under the loop.
        for (const Slot& slot : slots_) {
            const auto top = boost::dynamic_pointer_cast<InventoryItemGameObject>(slot.back());
            if (!top || top->item_name() != name) continue;
            if (logic::ActionDispatcher* dispatcher = action_dispatcher())
                dispatcher->dispatch(InventoryItemAction(events::take_item_from_inventory, top));
            return;
        }
    } else if (type == "add_global_inventory_item") {
        // The entry joins at once, with no flight; an empty name is ignored.
        if (action.get_param("name", name) && !name.empty()) add_entry(make_global_entry(name));
    } else if (type == "inventory_item_takeable") {
        bool takeable = false;
        if (!action.get_param("name", name) || !action.get_bool_param("takeable", takeable)) return;
        for (const std::string& item_name : properties::split_list(name)) {
            // Marks are counted: an item marked not takeable twice needs two calls with takeable
            // true before its mark goes. Such a call for an unmarked item does nothing.
            if (!takeable) {
                ++not_takeable_marks_[item_name];
                continue;
            }
            const auto it = not_takeable_marks_.find(item_name);
            if (it != not_takeable_marks_.end() && --it->second <= 0) not_takeable_marks_.erase(it);
        }
    } else if (type == "inventory_item_set_state") {
        std::string state;
        if (!action.get_param("name", name) || !action.get_param("state", state)) return;
        // Reaches an item only while it is the last in its slot, as find_item looks no deeper.
        if (const int index = find_item(name); index >= 0) slot_item(index)->set_state(state);
    } else if (type == "show_inventory") {
        float time = 0.0f;
        if (!action.get_float_param("time", time) || !show_controller_) return;
        if (!std::isfinite(time)) {
            // A hold that never ran out would keep the panel open for good.
            static LogChannel channel("inventory", log_warning);
            ORVEX_LOG(channel) << "\"show_inventory\" time " << time << " is no length of time; the panel is not held"
                               << std::endl;
            time = 0.0f;
        }
        // Asks for room for the slots already there and the entries on their way. The timer added
        // below releases this hold; a time of 0 ends it at the next update.
        show_controller_->hold(slots_count() + static_cast<int>(pending_entries_.size()), 0.0f);
        hold_timers_.push_back(time);
    } else if (type == "switch_interface_mode") {
        std::string modes;
        if (!control_ || !action.get_param("mode", modes)) return;
        const std::vector<std::string> list = properties::split_list(modes);
        // The panel shows when "inventory" is among the listed modes. control_detached_ records
        // the present state, so repeating a mode neither attaches nor removes the panel again. A
        // detached control stays alive in control_ and still gives the page size.
        const bool wanted = std::find(list.begin(), list.end(), "inventory") != list.end();
        if (!wanted && !control_detached_) {
            control_->remove_from_parent();
            control_detached_ = true;
        } else if (wanted && control_detached_) {
            attach_control(action_dispatcher(), control_.get());
            control_detached_ = false;
        }
    }
}

} // namespace orvex::brisvale
