// The inventory items a stage of the story wants gathered: set by the action
// "inventory_item_task", counted down as items join the inventory, shown by
// the item task panel by name or by picture.
#pragma once

#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace orvex::brisvale {

class InventoryItemTaskControl;

class InventoryItemTaskGameObject : public popcap_game::logic::BaseGameObject {
public:
    struct Entry {
        std::string name;
        std::uint32_t remaining = 0;
        std::uint32_t total = 0;
    };

    // Hidden unless "inventory_item_task" is an enabled interface mode.
    InventoryItemTaskGameObject();
    ~InventoryItemTaskGameObject() override;

    // u32 version 0, the view type, the entries (each with its own version
    // 0), hidden.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    void on_game_attached() override;
    void on_game_detached() override;

    // Index operations throw std::out_of_range "invalid vector<T> subscript"
    // at or past the count.
    std::size_t entry_count() const { return entries_.size(); }
    const Entry& entry_at(std::size_t index) const;
    bool is_entry_done(std::size_t index) const { return entry_at(index).remaining == 0; }
    std::uint32_t entry_total(std::size_t index) const { return entry_at(index).total; }
    std::uint32_t entry_remaining(std::size_t index) const { return entry_at(index).remaining; }
    // 0 by name, 1 by picture.
    std::uint32_t view_type() const { return view_type_; }
    void on_action(const popcap_game::logic::BaseAction& action);

    bool hidden() const { return hidden_; }
    const boost::shared_ptr<InventoryItemTaskControl>& control() const { return control_; }

private:
    void set_task(const std::string& item_names, const std::string& view_type);

    std::uint32_t view_type_ = 0;
    std::vector<Entry> entries_;
    boost::shared_ptr<InventoryItemTaskControl> control_;
    bool hidden_ = true;
    popcap_game::logic::PacketActionRegistratorPtr registrator_;
};

} // namespace orvex::brisvale
