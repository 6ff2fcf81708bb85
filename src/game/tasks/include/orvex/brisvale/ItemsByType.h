// One kind of a collect-by-type task: how many items of the kind the scene
// held when it started, how many the player must take and how many are
// still missing. The task manager and the inventory's counter slot share it.
#pragma once

#include <m/stream.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

namespace orvex::brisvale {

class ItemsByType : public io::Object {
public:
    ItemsByType() = default;
    // Needed: the limit when it is not 0 and not above the total, else the total.
    ItemsByType(std::string type_name, std::uint32_t total, std::uint32_t limit);
    ~ItemsByType() override;

    // u32 version 0, the type name, total, needed, remaining.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    const std::string& type_name() const { return type_name_; }
    std::uint32_t total() const { return total_; }
    std::uint32_t needed() const { return needed_; }
    std::uint32_t left() const { return remaining_; }
    // One take fewer missing; never below 0.
    void take_one() {
        if (remaining_ > 0) --remaining_;
    }

private:
    std::string type_name_;
    std::uint32_t total_ = 0;
    std::uint32_t needed_ = 0;
    std::uint32_t remaining_ = 0;
};

using ItemsByTypePtr = boost::shared_ptr<ItemsByType>;

} // namespace orvex::brisvale
