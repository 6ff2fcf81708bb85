#pragma once
// The in-memory LZ coder of packed image bits. A block is a header (flags,
// block size, unpacked size: one byte each below 216 unpacked bytes, else
// four) and a body that is either the bytes themselves or groups of a
// 32-bit control word and up to 31 items (a literal byte, or a match of 3 to
// 255 bytes naming the last position with the same 3-byte hash).

#include <cstddef>
#include <cstdint>

namespace Sexy {

constexpr int lz_hash_size = 4096;

// The 12-bit hash of the three bytes whose little-endian value is x (bits
// above 23 ignored).
constexpr std::uint32_t lz_hash(std::uint32_t x) { return ((x >> 12) ^ x) & 0xFFF; }

struct LzCompressState {
    struct Entry {
        std::uint32_t value = 0;
        const std::uint8_t* position = nullptr;
    };
    Entry entries[lz_hash_size];
};

struct LzDecompressState {
    std::uint8_t* positions[lz_hash_size] = {};
    std::uint8_t marks[lz_hash_size] = {};
    std::uint32_t stream_counter = 0;
};

// Room lz_compress needs beyond the input's size.
constexpr std::size_t lz_overhead = 400;

// Packs size bytes into destination (room for size + lz_overhead bytes);
// returns the block size, 0 (nothing written) for a size of 0 or above
// 4294966895.
std::size_t lz_compress(const void* source, void* destination, std::size_t size, LzCompressState& state);

// The sizes a block's header names; false when the header is damaged.
bool lz_block_sizes(const void* block, std::size_t available, std::size_t& block_size, std::size_t& unpacked_size);

// Unpacks a block into destination (room for its unpacked size); returns the
// unpacked size. A damaged block stops at the first item that would read or
// write outside the block or the unpacked size and returns 0.
std::size_t lz_decompress(const void* block, void* destination, LzDecompressState& state);

} // namespace Sexy
