/*
 * Packs numbers into a byte vector bit by bit, lowest bit first, and reads them back through a
 * separate cursor, so values must be read in the order and widths they were written.
 */
#include "sexy/DemoBuffer.h"

namespace Sexy {

void DemoBuffer::WriteNumBits(uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) {
        size_t byte = mWriteBits / 8;
        if (byte >= mBytes.size()) {
            if (!mFixedCapacity && mBytes.capacity() - mBytes.size() <= kRoomAhead)
                mBytes.reserve(mBytes.capacity() * 2 + 64);
            if (mBytes.size() == mBytes.capacity()) return;
            mBytes.push_back(0);
        }
        if ((value >> i) & 1) mBytes[byte] |= static_cast<uint8_t>(1u << (mWriteBits % 8));
        ++mWriteBits;
    }
}

bool DemoBuffer::ReadNumBits(int bits, uint32_t& value) {
    value = 0;
    if (BitsLeft() < static_cast<size_t>(bits)) {
        // A short read uses up everything that is left, so later reads of one or more bits fail
        // too.
        mReadBits = mWriteBits;
        return false;
    }
    for (int i = 0; i < bits; ++i) {
        if ((mBytes[mReadBits / 8] >> (mReadBits % 8)) & 1) value |= 1u << i;
        ++mReadBits;
    }
    return true;
}

void DemoBuffer::SetBytes(std::vector<uint8_t> bytes) {
    mBytes = std::move(bytes);
    mWriteBits = mBytes.size() * 8;
    mReadBits = 0;
}

} // namespace Sexy
