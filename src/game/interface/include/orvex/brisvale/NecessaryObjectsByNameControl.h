// The find-by-name panel: one slot per entry of its manager's task list,
// each showing the entry's title, laid out again when invalidated.
#pragma once

#include <m/geometry.h>
#include <orvex/popcap/Control.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Sexy {
class Font;
}

namespace orvex::popcap_game::logic {
class BaseSceneObject;
}

namespace orvex::brisvale {

class ItemByNameSceneObject;
class NecessaryObjectsByNameSceneObject;

// One slot of the panel: the entry it shows and its caption.
class NecessaryObjectByNameSlot {
public:
    explicit NecessaryObjectByNameSlot(boost::shared_ptr<ItemByNameSceneObject> item);

    const boost::shared_ptr<ItemByNameSceneObject>& item() const { return item_; }
    // The entry's title, read once until released.
    const std::wstring& caption();
    void release_caption() { caption_read_ = false; }
    // The slot's effect of a finished flight: none here, the callback runs
    // at once.
    void take(const std::function<void()>& callback);
    bool taken() const { return taken_; }

private:
    boost::shared_ptr<ItemByNameSceneObject> item_;
    std::wstring caption_;
    bool caption_read_ = false;
    bool taken_ = false;
};

class NecessaryObjectsByNameControl : public popcap::Control {
public:
    static constexpr int slot_width = 160;
    static constexpr int slot_height = 40;

    explicit NecessaryObjectsByNameControl(NecessaryObjectsByNameSceneObject* manager);
    ~NecessaryObjectsByNameControl() override;

    void on_draw(Sexy::Graphics* g) override;

    // Lays out again at the next update_slots.
    void invalidate() { invalid_ = true; }
    bool invalid() const { return invalid_; }
    // One slot per task entry, in list order, after an invalidation.
    void update_slots(float seconds);

    std::size_t slots_count() const { return slots_.size(); }
    // std::out_of_range "invalid vector<T> subscript" at or past the end,
    // like slot_target and slot_size.
    NecessaryObjectByNameSlot& slot(std::size_t index);
    // The slot's place relative to the panel.
    math::Rect2 slot_target(std::size_t index) const;
    math::Dimensions2<int> slot_size(std::size_t index) const;
    // The slot showing the object; -1 (as unsigned) when none.
    std::uint32_t find_slot(const popcap_game::logic::BaseSceneObject* object) const;
    // Drops the caption of the slot showing the item of that name and lays
    // out again.
    void release_item(const std::string& name);

    void set_font(std::shared_ptr<Sexy::Font> font) { font_ = std::move(font); }

private:
    void check_index(std::size_t index) const;

    NecessaryObjectsByNameSceneObject* manager_;
    std::vector<NecessaryObjectByNameSlot> slots_;
    std::shared_ptr<Sexy::Font> font_;
    bool invalid_ = true;
};

} // namespace orvex::brisvale
