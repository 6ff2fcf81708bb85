#include "orvex/brisvale/NecessaryObjectsByNameControl.h"

#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"

#include <sexy/Font.h>
#include <sexy/Graphics.h>

#include <stdexcept>

namespace orvex::brisvale {

NecessaryObjectByNameSlot::NecessaryObjectByNameSlot(boost::shared_ptr<ItemByNameSceneObject> item)
    : item_(std::move(item)) {}

const std::wstring& NecessaryObjectByNameSlot::caption() {
    if (!caption_read_) {
        caption_ = item_ ? item_->task_title() : std::wstring();
        caption_read_ = true;
    }
    return caption_;
}

void NecessaryObjectByNameSlot::take(const std::function<void()>& callback) {
    taken_ = true;
    if (callback) callback();
}

NecessaryObjectsByNameControl::NecessaryObjectsByNameControl(NecessaryObjectsByNameSceneObject* manager)
    : manager_(manager) {}

NecessaryObjectsByNameControl::~NecessaryObjectsByNameControl() = default;

void NecessaryObjectsByNameControl::update_slots(float /*seconds*/) {
    if (!invalid_) return;
    invalid_ = false;
    std::vector<NecessaryObjectByNameSlot> slots;
    if (manager_)
        for (const auto& entry : manager_->task_list()) {
            // A slot already showing the entry keeps its caption and state.
            const std::uint32_t old = find_slot(entry.get());
            slots.push_back(old < slots_.size() ? slots_[old] : NecessaryObjectByNameSlot(entry));
        }
    slots_ = std::move(slots);
    resize({slot_width, slot_height * static_cast<int>(slots_.size())});
}

void NecessaryObjectsByNameControl::check_index(std::size_t index) const {
    if (index >= slots_.size()) throw std::out_of_range("invalid vector<T> subscript");
}

NecessaryObjectByNameSlot& NecessaryObjectsByNameControl::slot(std::size_t index) {
    check_index(index);
    return slots_[index];
}

math::Rect2 NecessaryObjectsByNameControl::slot_target(std::size_t index) const {
    check_index(index);
    return math::Rect2({0, slot_height * static_cast<int>(index)}, slot_size(index));
}

math::Dimensions2<int> NecessaryObjectsByNameControl::slot_size(std::size_t index) const {
    check_index(index);
    return {slot_width, slot_height};
}

std::uint32_t NecessaryObjectsByNameControl::find_slot(const popcap_game::logic::BaseSceneObject* object) const {
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (object && slots_[i].item().get() == object) return static_cast<std::uint32_t>(i);
    return std::uint32_t(-1);
}

void NecessaryObjectsByNameControl::release_item(const std::string& name) {
    for (auto& slot : slots_)
        if (slot.item() && slot.item()->name() == name) slot.release_caption();
    invalidate();
}

void NecessaryObjectsByNameControl::on_draw(Sexy::Graphics* g) {
    if (!g || !font_) return;
    g->SetFont(font_.get());
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].taken()) continue;
        g->DrawString(slots_[i].caption(), 0, slot_height * static_cast<int>(i) + font_->GetAscent());
    }
}

} // namespace orvex::brisvale
