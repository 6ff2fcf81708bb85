/*
 * Draws the visible part of the owner's inventory into slot rectangles read from properties, and
 * turns cursor events into inventory actions. Construction builds the spots; on_draw then refills
 * pictures_, from which try_give_to_circles takes the picture that flies to the circles. Position
 * events maintain active_ and hovered_slot_, and leaving the panel sends "deactivate_inventory"
 * either at once or later from on_update. Two numberings meet here: slots_ counts from the first
 * visible slot, while slot_at and hovered_slot_ count through the whole inventory.
 */
#include "orvex/brisvale/InventoryControl.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/BrisvaleSceneInputHandler.h"
#include "orvex/brisvale/CirclesSceneObject.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/InventoryButton.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/InventorySlotGameObject.h"
#include "orvex/brisvale/InventorySlotRenderables.h"

#include <m/clock.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/popcap_game/logic/Objects.h>
#include <orvex/properties/ValueUpdater.h>

#include <sexy/Graphics.h>
#include <sexy/Image.h>
#include <sexy/MemoryImage.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>

namespace orvex::brisvale {

namespace {

constexpr const char* inventory_node = "root/gui/interface/inventory";

// The panel rectangle and the slot nodes both start from this path, so they follow the same wide
// or normal layout. The leave delay is read from the plain node in both layouts.
std::string panel_node() { return is_wide_screen() ? std::string(inventory_node) + "_wide" : inventory_node; }

popcap_game::logic::BaseGame* game_of(const InventoryGameObject* owner) { return owner ? owner->game() : nullptr; }

boost::shared_ptr<BrisvaleSceneInputHandler> input_handler_of(const boost::shared_ptr<BrisvaleScene>& scene) {
    return scene ? find_scene_object<BrisvaleSceneInputHandler>(*scene) : nullptr;
}

boost::shared_ptr<BrisvaleScene> current_scene_of(const popcap_game::logic::BaseGameObject* object) {
    return object && object->game() ? get_current_scene(*object->game()) : nullptr;
}

boost::shared_ptr<InventorySlotRenderable> make_picture(const InventoryControl::EntryPtr& entry) {
    // A global item is also an InventoryItemGameObject, so it must be tested first; after the
    // plain test it would get the wrong renderable. An entry of none of these kinds, or a null
    // one, yields null, and on_draw skips it.
    if (auto global = boost::dynamic_pointer_cast<GlobalInventoryItemGameObject>(entry))
        return boost::make_shared<GlobalInventorySlotItemRenderable>(global);
    if (auto item = boost::dynamic_pointer_cast<InventoryItemGameObject>(entry))
        return boost::make_shared<InventorySlotItemRenderable>(item);
    if (auto by_type = boost::dynamic_pointer_cast<InventoryItemsByTypeGameObject>(entry))
        return boost::make_shared<InventorySlotItemsByTypeRenderable>(by_type);
    return nullptr;
}

} // namespace

InventoryControl::InventoryControl(InventoryGameObject* owner)
    : owner_(owner), rect_holder_(this, popcap::common_property_manager_id, panel_node()),
      settings_holder_(inventory_node, popcap::common_property_manager_id) {
    // The updaters run at once: reading "slots_count" builds the spots.
    rect_holder_.int_property("slots_count", 0,
                              properties::make_property_value_updater<int>([this](int n) { set_slots_count(n); }));
    // The updater writes through the field's address, so later values land in the same place as
    // this first one. With the default of 0, on_position deactivates the inventory as soon as the
    // cursor leaves.
    leave_delay_ = settings_holder_.float_property("deactivate_on_cursor_leave_delay", 0.0f,
                                                   properties::make_value_updater(&leave_delay_));
}

InventoryControl::~InventoryControl() {
    pictures_.clear();
    slots_.clear();
}

// ---- Slot spots ----------------------------------------------------------------------------------

void InventoryControl::set_slots_count(int n) {
    // Zero or a negative count just empties the list. Otherwise the loop replaces each slot, old
    // ones included, so no null entry left by the resize survives it.
    slots_.resize(static_cast<std::size_t>(std::max(n, 0)));
    if (n <= 0) return;
    const std::string node = panel_node() + "/slots/slot_";
    for (int i = 0; i < n; ++i) {
        auto slot = std::make_shared<SlotData>();
        // The holder keeps working on the spot beside it in the same SlotData. Since slots_ stores
        // pointers, resizing the list doesn't move the spot. Nodes are numbered from 1: index 0
        // reads "slot_1".
        slot->holder = std::make_shared<popcap::PropertySpotHolder>(&slot->spot, this, popcap::common_property_manager_id,
                                                                    false, node + std::to_string(i + 1));
        // Registering leaves the spot where it is: take the stored rectangle.
        slot->spot.set_position(slot->holder->position());
        slot->spot.set_dimensions(slot->holder->dimensions());
        slots_[static_cast<std::size_t>(i)] = std::move(slot);
    }
}

unsigned InventoryControl::slots_count() const { return static_cast<unsigned>(slots_.size()); }

const popcap::BasicSpot* InventoryControl::spot_of(int index) const {
    if (slots_.empty()) return nullptr;
    const int count = static_cast<int>(slots_.size());
    // Any index wraps round into the list: with 6 slots, 8 gives 2, and -1 gives (-1 + 6) % 6 = 5.
    // The empty check above keeps the modulo from dividing by zero.
    return &slots_[static_cast<std::size_t>(((index % count) + count) % count)]->spot;
}

math::Point2<int> InventoryControl::slot_position(int index) const {
    const popcap::BasicSpot* spot = spot_of(index);
    return spot ? spot->position() : math::Point2<int>{0, 0};
}

math::Point2<int> InventoryControl::item_position(int index) const { return slot_position(index); }

math::Dimensions2<int> InventoryControl::slot_dimensions(int index) const {
    const popcap::BasicSpot* spot = spot_of(index);
    return spot ? spot->dimensions() : math::Dimensions2<int>{0, 0};
}

int InventoryControl::slot_at(math::Point2<int> point) const {
    // The point is relative to the panel and the result is an inventory index: with first visible
    // slot 3, a hit in slots_[1] returns 4. A spot can be hit although the inventory has no entry
    // for it, so callers compare the result with the owner's slots_count().
    const int first = owner_ ? static_cast<int>(owner_->first_visible_slot()) : 0;
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i]->spot.rect().inside(point)) return first + static_cast<int>(i);
    return -1;
}

void InventoryControl::on_hover_entry_changed(boost::weak_ptr<InventorySlotGameObject> /*entry*/) {}

// ---- Drawing -------------------------------------------------------------------------------------

void InventoryControl::on_draw(Sexy::Graphics* g) {
    ProfileScope scope("InventoryControl::on_draw");
    const auto scene = current_scene_of(owner_);
    const auto handler = input_handler_of(scene);

    // The lookup is repeated on each draw until it finds a picture. Once found, the picture stays,
    // even if the screen changes between wide and normal.
    if (!background_) {
        popcap_game::logic::BaseGame* game = game_of(owner_);
        const auto resources = game ? get_game_resources(*game) : nullptr;
        const std::string name = is_wide_screen() ? "interface/inventory_wide" : "interface/inventory";
        // The resources keep the picture alive.
        if (resources) background_ = resources->get_image(name).get();
    }
    if (background_ && g) g->DrawImage(background_, 0, 0);

    PictureMap previous;
    // Emptying pictures_ first means that it ends up with just the entries visible in this draw.
    // Renderables found in the old map are reused, which keeps the images they have loaded; the
    // rest are released on return.
    previous.swap(pictures_);
    if (!owner_) return;
    const int count = static_cast<int>(slots_.size());
    const int first = static_cast<int>(owner_->first_visible_slot());
    // The smaller of the spots on the panel and the entries left from the first visible one. With
    // 6 spots, 10 slots and first = 7 this is min(6, 3) = 3; a first slot past the end gives 0.
    const int n = std::min(count, std::max(owner_->slots_count() - first, 0));
    const EntryPtr in_hand = handler ? EntryPtr(handler->item_in_hand()) : EntryPtr();
    const EntryPtr flying_back = handler ? EntryPtr(handler->item_flying_back()) : EntryPtr();
    for (int i = 0; i < n; ++i) {
        const EntryPtr entry = owner_->slot_item(first + i);
        if (!entry) continue;
        boost::shared_ptr<InventorySlotRenderable> picture;
        const auto found = previous.find(entry);
        picture = found != previous.end() ? found->second : make_picture(entry);
        if (!picture) continue;
        const popcap::BasicSpot& spot = slots_[static_cast<std::size_t>(i)]->spot;
        picture->set_position({float(spot.position().x), float(spot.position().y)});
        picture->set_size({float(spot.dimensions().width), float(spot.dimensions().height)});
        // Recorded even when it isn't drawn: an item in hand or flying back leaves its slot
        // looking empty, yet keeps its renderable for the next draw.
        pictures_[entry] = picture;
        if (g && entry != in_hand && entry != flying_back) picture->draw(*g);
    }
}

// ---- Input ---------------------------------------------------------------------------------------

namespace {

// Without an owner, a game or a dispatcher the action is dropped silently.
void dispatch_on(const InventoryGameObject* owner, const popcap_game::logic::BaseAction& action) {
    popcap_game::logic::BaseGame* game = game_of(owner);
    if (popcap_game::logic::ActionDispatcher* dispatcher = game ? game->action_dispatcher() : nullptr)
        dispatcher->dispatch(action);
}

} // namespace

void InventoryControl::dispatch(const char* action) const {
    dispatch_on(owner_, popcap_game::logic::BaseAction(popcap_game::logic::ActionId(action)));
}

void InventoryControl::set_cursor_normal() const { dispatch_on(owner_, popcap_game::logic::SetCursorAction("normal")); }

popcap::EventFilterResult InventoryControl::filter_event(const popcap::events::Event& event) {
    return dynamic_cast<const popcap::events::CursorEvent*>(&event) != nullptr;
}

popcap::EventProcessResult InventoryControl::process_event(const popcap::events::Event& event) {
    popcap::Control* processing = event.processing_control();
    const bool by_button = dynamic_cast<InventoryButton*>(processing) != nullptr;
    // A position event that an InventoryButton has already handled still counts, because the
    // cursor is then on the panel too. Events handled by other controls are ignored, and presses
    // and releases handled by a button stop at the second check below.
    if (processing && !by_button) return false;
    if (const auto* move = dynamic_cast<const popcap::PositionEvent*>(&event)) {
        on_position(move->position(), by_button);
        return active_;
    }
    if (processing) return false;
    if (const auto* press = dynamic_cast<const popcap::SelectPressEvent*>(&event)) {
        on_select_press(press->position());
        // The answer rests on cursor_, stored by the last position event, and includes the pixel
        // test. A release is judged by the rectangle alone.
        return is_cursor_over();
    }
    if (const auto* release = dynamic_cast<const popcap::SelectReleaseEvent*>(&event)) return inside(release->position());
    return false;
}

void InventoryControl::on_position(math::Point2<int> position, bool by_button) {
    cursor_ = position;
    const bool in = inside(cursor_);
    const math::Point2<int> origin = absolute_position();
    // slot_at works in panel coordinates, so the origin is subtracted: with the panel at (100,
    // 500), a cursor at (130, 520) is looked up as (30, 20).
    const int slot = in ? slot_at({cursor_.x - origin.x, cursor_.y - origin.y}) : -1;
    // Over a button the rectangle is enough, so a button lying on a transparent part of the
    // background still keeps the panel active.
    const bool over = by_button ? in : is_cursor_over();
    if (over) {
        if (!active_) {
            // Coming back before the delay has run out cancels the pending deactivation.
            leave_countdown_ = 0.0f;
            active_ = true;
            set_cursor_normal();
        }
    } else if (active_) {
        // Clearing the flag first makes this branch run once per exit. With a delay of 0.5 the
        // action is left to on_update; with 0 it goes out here.
        active_ = false;
        if (leave_delay_ > 0.0f) leave_countdown_ = leave_delay_;
        else dispatch("deactivate_inventory");
    }
    if (slot != hovered_slot_) {
        hovered_slot_ = slot;
        boost::weak_ptr<InventorySlotGameObject> entry;
        // As unsigned, -1 becomes the largest value, so one comparison rejects both a miss and an
        // index past the end. In either case the hook receives an empty entry.
        if (owner_ && static_cast<unsigned>(slot) < static_cast<unsigned>(owner_->slots_count()))
            entry = owner_->slot_item(slot);
        on_hover_entry_changed(entry);
    }
}

void InventoryControl::on_select_press(math::Point2<int> position) {
    const math::Point2<int> origin = absolute_position();
    const int index = slot_at({position.x - origin.x, position.y - origin.y});
    if (!owner_ || static_cast<unsigned>(index) >= static_cast<unsigned>(owner_->slots_count())) return;
    const EntryPtr entry = owner_->slot_item(index);
    if (!entry) return;
    const auto scene = current_scene_of(entry.get());
    const auto handler = input_handler_of(scene);
    // With an item in hand, a click never reaches the circles or the click actions. The held item
    // is used on an entry of another name, while an entry that has the same name or is no single
    // item is left alone; then the hand is reset.
    if (handler && handler->item_in_hand()) {
        // This copy keeps the held item alive while use_item_in_hand runs, whatever that does to
        // the handler's own reference.
        const boost::shared_ptr<InventoryItemGameObject> hand = handler->item_in_hand();
        if (const auto item = boost::dynamic_pointer_cast<InventoryItemGameObject>(entry))
            if (item->item_name() != hand->item_name()) handler->use_item_in_hand(hand, item->item());
        handler->reset_item_in_hand(true);
        set_cursor_normal();
        return;
    }
    // Circles that want the item come before its click actions, which run only if none took it.
    if (try_give_to_circles(entry)) return;
    if (scene) dispatch_custom_actions(entry->click_actions(), *scene);
}

bool InventoryControl::try_give_to_circles(const EntryPtr& entry) {
    const auto item = boost::dynamic_pointer_cast<InventoryItemGameObject>(entry);
    if (!item || !item->item()) return false;
    const auto scene = current_scene_of(item.get());
    if (!scene) return false;
    for (const auto& object : scene->objects()) {
        const auto circles = boost::dynamic_pointer_cast<CirclesSceneObject>(object);
        // The first enabled circles object that has the item takes it, and the search ends there,
        // so one click hands the item over once.
        if (!circles || !circles->is_enabled() || !circles->has_item(item->item()->name())) continue;
        if (!circles->is_open()) circles->open();
        // The slot's picture, drawn as shown, flies from where it stands;
        // without one (or with an empty one) the item arrives at once.
        const auto shown = pictures_.find(entry);
        std::shared_ptr<Sexy::MemoryImage> flown;
        math::Point2<float> at{0, 0};
        if (shown != pictures_.end() && shown->second) {
            InventorySlotRenderable& picture = *shown->second;
            at = picture.position();
            const int width = int(std::lround(picture.size().width));
            const int height = int(std::lround(picture.size().height));
            if (width > 0 && height > 0) {
                flown = std::make_shared<Sexy::MemoryImage>(width, height);
                flown->Clear();
                Sexy::Graphics g(flown.get());
                // The off-screen image is just as large as the slot, so the picture is drawn at
                // its corner. The old position must be put back, because pictures_ still holds
                // this same renderable.
                picture.set_position({0, 0});
                picture.draw(g);
                picture.set_position(at);
            }
        }
        if (flown) {
            const math::Point2<int> origin = absolute_position();
            // Slot positions are relative to the panel, so its origin is added: a panel at (100,
            // 500) and a slot at (200, 10) start the flight at (300, 510).
            circles->take_item_from(item->item(), flown,
                                    {origin.x + int(std::lround(at.x)), origin.y + int(std::lround(at.y))});
        } else {
            circles->take_item(item->item(), true);
        }
        // Removal comes last, after the item and its picture have been handed over. The local item
        // pointer keeps the entry alive through the call.
        if (owner_) owner_->remove_item(item->item_name());
        return true;
    }
    return false;
}

void InventoryControl::on_update(float seconds) {
    // Zero means that no countdown is running. A delay of 0.5 with updates of 0.2 goes 0.3, 0.1,
    // -0.1 and fires on the third update; setting it back to 0 keeps it from firing again.
    if (leave_countdown_ <= 0.0f) return;
    leave_countdown_ -= seconds;
    if (leave_countdown_ > 0.0f) return;
    leave_countdown_ = 0.0f;
    dispatch("deactivate_inventory");
}

bool InventoryControl::is_cursor_over() const {
    if (!const_cast<InventoryControl*>(this)->inside(cursor_)) return false;
    // Until the background is loaded the whole rectangle counts as the panel; afterwards its
    // transparent pixels don't.
    if (!background_) return true;
    const math::Point2<int> origin = absolute_position();
    return popcap_game::is_image_pixel_opaque(background_, {cursor_.x - origin.x, cursor_.y - origin.y});
}

} // namespace orvex::brisvale
