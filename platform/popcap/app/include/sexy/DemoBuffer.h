#pragma once
// The demo's bit buffer: values of 1 to 32 bits, least significant bit first.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Sexy {

class DemoBuffer {
public:
    DemoBuffer() { mBytes.reserve(4 * kRoomAhead); }
    void Clear() { mBytes.clear(); mWriteBits = 0; mReadBits = 0; }
    void WriteNumBits(uint32_t value, int bits);
    void WriteBoolean(bool value) { WriteNumBits(value ? 1 : 0, 1); }
    // False when fewer than bits remain (value then 0).
    bool ReadNumBits(int bits, uint32_t& value);
    bool AtEnd() const { return mReadBits >= mWriteBits; }
    size_t BitsLeft() const { return mWriteBits - mReadBits; }
    size_t BitCount() const { return mWriteBits; }
    size_t ByteCount() const { return (mWriteBits + 7) / 8; }
    const std::vector<uint8_t>& Bytes() const { return mBytes; }
    // Takes bytes as a buffer of whole bytes, positioned at its start.
    void SetBytes(std::vector<uint8_t> bytes);
    void SeekFront() { mReadBits = 0; }
    // With a fixed capacity the buffer never allocates: bits that find no
    // room are dropped. The room kept ahead holds a crash handler's closing
    // records (a timing block and a command).
    void SetFixedCapacity(bool fixed) { mFixedCapacity = fixed; }
    static constexpr size_t kRoomAhead = 16;

private:
    std::vector<uint8_t> mBytes;
    size_t mWriteBits = 0;
    size_t mReadBits = 0;
    bool mFixedCapacity = false;
};

// Demo record commands after the timing block.
enum DemoCommand : uint32_t {
    DEMO_MOUSE_MOVE = 0,
    DEMO_MOUSE_DOWN = 1,
    DEMO_MOUSE_UP = 2,
    DEMO_MOUSE_WHEEL = 3,
    DEMO_KEY_DOWN = 4,
    DEMO_KEY_UP = 5,
    DEMO_KEY_CHAR = 6,
    DEMO_CLOSE = 7,
    DEMO_SET_FOCUS = 8,
    DEMO_KILL_FOCUS = 9,
    DEMO_ACTIVATE_APP = 10,
    DEMO_NC_MOUSE_MOVE = 11,
    DEMO_MOUSE_HOVER = 12,
    DEMO_MOUSE_LEAVE = 13,
    DEMO_MARKER = 14,
    DEMO_SYNC = 15,
    DEMO_LAST_LAYER_COMMAND = 22,
    DEMO_UPDATE_STEP = 23,
    DEMO_CRASH_END = 31,
};

} // namespace Sexy
