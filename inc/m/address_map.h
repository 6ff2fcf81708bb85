// A map from object addresses to small values for the bookkeeping of object
// streams: open addressing in one array, entries only added until cleared,
// and a null address is never a key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvex {

template <class Value> class AddressMap {
public:
    // The value of the address, or null.
    const Value* find(const void* address) const {
        if (slots_.empty())
            return nullptr;
        for (std::size_t i = slot_of(address);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[i];
            if (slot.address == address)
                return &slot.value;
            if (!slot.address)
                return nullptr;
        }
    }

    // Adds the address unless it is there already; true when added.
    bool insert(const void* address, const Value& value) {
        if (2 * (size_ + 1) > slots_.size())
            grow();
        std::size_t i = slot_of(address);
        for (; slots_[i].address; i = (i + 1) & (slots_.size() - 1))
            if (slots_[i].address == address)
                return false;
        slots_[i] = Slot{address, value};
        ++size_;
        return true;
    }

    void clear() {
        slots_.clear();
        size_ = 0;
        shift_ = 0;
    }

private:
    struct Slot {
        const void* address = nullptr;
        Value value{};
    };

    // Objects made one after another mostly lie near each other: the
    // addresses of one 4 KB page keep their order in a run of 512 slots,
    // and the runs of the pages are spread by Fibonacci hashing.
    std::size_t slot_of(const void* address) const {
        const auto a = std::uint64_t(reinterpret_cast<std::uintptr_t>(address));
        const std::uint64_t run = ((a >> 12) * 0x9E3779B97F4A7C15ull) >> 32;
        return std::size_t((run << 9) | ((a >> 3) & 0x1FF)) & (slots_.size() - 1);
    }

    void place(const void* address, const Value& value) {
        std::size_t i = slot_of(address);
        while (slots_[i].address)
            i = (i + 1) & (slots_.size() - 1);
        slots_[i] = Slot{address, value};
        ++size_;
    }

    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        shift_ = old.empty() ? 6 : shift_ + 1;
        slots_.resize(std::size_t(1) << shift_);
        size_ = 0;
        for (const Slot& slot : old)
            if (slot.address)
                place(slot.address, slot.value);
    }

    std::vector<Slot> slots_; // 1 << shift_ of them, or none
    std::size_t size_ = 0;
    int shift_ = 0;
};

} // namespace orvex
