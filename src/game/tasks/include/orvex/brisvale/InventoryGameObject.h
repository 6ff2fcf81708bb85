// The game objects of the hidden-object play that the game core creates and
// removes as whole objects: the inventory, the task list, the inventory-item
// task and the diary.
#pragma once

#include <orvex/popcap_game/logic/Objects.h>

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace orvex::brisvale {

// An inventory entry: one item of a slot.
class InventorySlotGameObject : public popcap_game::logic::BaseGameObject {
public:
    InventorySlotGameObject() = default;
    explicit InventorySlotGameObject(std::string item) : item_name_(std::move(item)) {}
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    const std::string& item_name() const { return item_name_; }

private:
    std::string item_name_;
};

// The entry of one inventory item.
class InventoryItemGameObject : public InventorySlotGameObject {
public:
    using InventorySlotGameObject::InventorySlotGameObject;
};

class InventoryGameObject : public popcap_game::logic::BaseGameObject {
public:
    // u32 version 0, then the entries as shared-pointer records.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    bool has_item(const std::string& item) const;
    // Adds the entry to the slot of its item name, or to a new slot.
    void place_entry(const boost::shared_ptr<InventorySlotGameObject>& entry);
    // Removes one entry of that name; an emptied slot closes.
    void remove_item(const std::string& item);
    // Slots in use.
    int slots_count() const;

private:
    std::vector<boost::shared_ptr<InventorySlotGameObject>> entries_;
};

class TasksGameObject : public popcap_game::logic::BaseGameObject {
public:
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
};

class InventoryItemTaskGameObject : public popcap_game::logic::BaseGameObject {
public:
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
};

class DiaryGameObject : public popcap_game::logic::BaseGameObject {
public:
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
};

} // namespace orvex::brisvale
