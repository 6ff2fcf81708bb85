// The inventory panel: one page of the inventory's slots over its
// background, the cursor's enter, leave and hover, a click on a slot turned
// into the game's reaction, and the slot geometry the flights, hint pictures
// and the show controller ask for.
#pragma once

#include <orvex/popcap/BasicSpot.h>
#include <orvex/popcap/Control.h>
#include <orvex/popcap/PopCapPropertyHolder.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Sexy {
class Image;
}

namespace orvex::brisvale {

class InventoryGameObject;
class InventorySlotGameObject;
class InventorySlotRenderable;

class InventoryControl : public popcap::Control {
public:
    // One slot spot (relative to the panel) bound to "slots/slot_<n>".
    struct SlotData {
        SlotData() = default;
        SlotData(const SlotData&) = delete;
        SlotData& operator=(const SlotData&) = delete;
        ~SlotData() { holder.reset(); }
        popcap::BasicSpot spot;
        std::shared_ptr<popcap::PropertySpotHolder> holder;
    };
    using EntryPtr = boost::shared_ptr<InventorySlotGameObject>;
    using PictureMap = std::map<EntryPtr, boost::shared_ptr<InventorySlotRenderable>>;

    // The owner may be null only in tests that set it later.
    explicit InventoryControl(InventoryGameObject* owner = nullptr);
    ~InventoryControl() override;

    // Every cursor event.
    popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
    popcap::EventProcessResult process_event(const popcap::events::Event& event) override;
    // Runs the leave countdown.
    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics* g) override;

    virtual unsigned slots_count() const;
    // Spot of index modulo the spots (a negative index counts from the
    // last); (0, 0) without spots.
    virtual math::Point2<int> slot_position(int index) const;
    virtual math::Point2<int> item_position(int index) const;
    virtual math::Dimensions2<int> slot_dimensions(int index) const;
    // The stored cursor inside the panel and on an opaque background pixel.
    virtual bool is_cursor_over() const;
    virtual void on_hover_entry_changed(boost::weak_ptr<InventorySlotGameObject> entry);
    // Inventory index of the slot under the point (relative to the panel), -1 for none.
    virtual int slot_at(math::Point2<int> point) const;

    // Rebuilds every spot from its settings; nothing for n <= 0.
    void set_slots_count(int n);
    // Hands the entry to the first enabled circles object of the current
    // scene that lists it; false when none does.
    bool try_give_to_circles(const EntryPtr& entry);

    InventoryGameObject* inventory() const { return owner_; }
    void set_inventory(InventoryGameObject* owner) { owner_ = owner; }
    bool is_active() const { return active_; }
    float leave_countdown() const { return leave_countdown_; }
    float leave_delay() const { return leave_delay_; }
    int hovered_slot() const { return hovered_slot_; }
    math::Point2<int> cursor() const { return cursor_; }
    Sexy::Image* background() const { return background_; }
    const PictureMap& pictures() const { return pictures_; }
    const std::vector<std::shared_ptr<SlotData>>& slots() const { return slots_; }

private:
    const popcap::BasicSpot* spot_of(int index) const;
    void dispatch(const char* action) const;
    void set_cursor_normal() const;
    void on_position(math::Point2<int> position, bool by_button);
    void on_select_press(math::Point2<int> position);

    InventoryGameObject* owner_;
    float leave_delay_ = 0.0f;
    float leave_countdown_ = 0.0f;
    popcap::PropertyControlHolder rect_holder_;
    popcap::PopCapPropertyHolder settings_holder_;
    Sexy::Image* background_ = nullptr;
    std::vector<std::shared_ptr<SlotData>> slots_;
    PictureMap pictures_;
    bool active_ = false;
    int hovered_slot_ = -1;
    math::Point2<int> cursor_{0, 0};
};

} // namespace orvex::brisvale
