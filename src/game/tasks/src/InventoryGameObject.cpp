#include "orvex/brisvale/InventoryGameObject.h"

#include <m/ptr.h>
#include <m/stream.h>

#include <algorithm>
#include <set>

namespace orvex::brisvale {

void InventorySlotGameObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    os.write_string(item_name_);
}

void InventorySlotGameObject::read(io::IStream& is) {
    io::read_version(is, 0, "InventorySlotGameObject");
    is.read_string(item_name_);
}

void InventorySlotGameObject::set_use_target(const std::string& name, ActionList actions, UseTarget settings) {
    use_actions_[name] = std::move(actions);
    use_targets_[name] = settings;
}

bool InventorySlotGameObject::hand_emptied_after_use(const std::string& target) const {
    const auto it = use_targets_.find(target);
    return it == use_targets_.end() || it->second.remove_after_use || it->second.remove_from_inventory;
}

bool InventorySlotGameObject::flies_back_after_use(const std::string& target) const {
    const auto it = use_targets_.find(target);
    return it == use_targets_.end() ||
           (it->second.need_fly_back && it->second.remove_after_use && !it->second.remove_from_inventory);
}

bool InventorySlotGameObject::removed_after_use(const std::string& target) const {
    const auto it = use_targets_.find(target);
    return it != use_targets_.end() && it->second.remove_from_inventory;
}

InventoryItemGameObject::InventoryItemGameObject(const boost::shared_ptr<InventoryItemSceneObject>& item)
    : InventorySlotGameObject(item ? item->name() : std::string()), item_(item) {}

void GlobalInventoryItemGameObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    InventoryItemGameObject::write(os);
}

void GlobalInventoryItemGameObject::read(io::IStream& is) {
    io::read_version(is, 0, "GlobalInventoryItemGameObject");
    InventoryItemGameObject::read(is);
}

void InventoryGameObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    io::write_sequence(os, entries_, [](io::OStream& o, const auto& entry) { io::write_shared(o, entry); });
}

void InventoryGameObject::read(io::IStream& is) {
    io::read_version(is, 0, "InventoryGameObject");
    io::read_sequence(
        is, entries_, [](io::IStream& i, auto& entry) { io::read_shared(i, entry); }, true, 4);
    std::erase(entries_, nullptr);
}

bool InventoryGameObject::has_item(const std::string& item) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e->item_name() == item; });
}

void InventoryGameObject::place_entry(const boost::shared_ptr<InventorySlotGameObject>& entry) {
    if (entry) entries_.push_back(entry);
}

void InventoryGameObject::remove_item(const std::string& item) {
    const auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e->item_name() == item; });
    if (it != entries_.end()) entries_.erase(it);
}

int InventoryGameObject::slots_count() const {
    std::set<std::string> names;
    for (const auto& entry : entries_) names.insert(entry->item_name());
    return static_cast<int>(names.size());
}

void DiaryGameObject::write(io::OStream& os) const { io::write_version(os, 0); }
void DiaryGameObject::read(io::IStream& is) { io::read_version(is, 0, "DiaryGameObject"); }

} // namespace orvex::brisvale
