/*
 * Computes MD5 for the Hash base class: reset loads the starting state, update_impl cuts the input
 * into 64-byte blocks for transform, and finish_impl pads the rest and writes the 16-byte digest.
 * Bytes that do not fill a block wait in buffer_, and bit_count_ gives both their number and the
 * total length.
 */
#include "m/crypt/md5.h"

#include <cstring>

namespace orvex::crypt {

namespace {

constexpr std::uint32_t sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr int shifts[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

// n must lie between 1 and 31, as a shift by 32 is undefined; the table above holds 4 to 23.
inline std::uint32_t rotl(std::uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

// Built byte by byte, so neither the alignment of p nor the machine's byte order matters.
inline std::uint32_t load_le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

inline void store_le32(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

} // namespace

void Md5::reset() {
    state_[0] = 0x67452301;
    state_[1] = 0xefcdab89;
    state_[2] = 0x98badcfe;
    state_[3] = 0x10325476;
    bit_count_ = 0;
    std::memset(buffer_, 0, sizeof buffer_);
}

void Md5::transform(const unsigned char* block) {
    std::uint32_t m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = load_le32(block + 4 * i);

    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // Picks the message word for this step: i = 17 gives 86 % 16, word 6.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // Needs the old values of a and b, so it is computed before the four variables move on.
        const std::uint32_t next = b + rotl(a + f + sines[i] + m[g], shifts[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

void Md5::update_impl(const unsigned char* data, std::size_t count) {
    // Bytes waiting from earlier calls, read before the count grows: after 70 bytes the count is
    // 560 bits, and 70 & 63 leaves 6.
    std::size_t used = static_cast<std::size_t>((bit_count_ >> 3) & 63);
    bit_count_ += static_cast<std::uint64_t>(count) << 3;

    if (used) {
        const std::size_t room = 64 - used;
        // An exact fit goes on to transform, so a full buffer never waits. With 60 bytes waiting
        // and 10 new ones, 4 complete the block and 6 remain.
        if (count < room) {
            std::memcpy(buffer_ + used, data, count);
            return;
        }
        std::memcpy(buffer_ + used, data, room);
        transform(buffer_);
        data += room;
        count -= room;
    }
    for (; count >= 64; data += 64, count -= 64)
        transform(data);
    if (count)
        std::memcpy(buffer_, data, count);
}

const unsigned char* Md5::finish_impl() {
    // The length is taken before the padding, which does not count towards it.
    const std::uint64_t bits = bit_count_;
    std::size_t used = static_cast<std::size_t>((bits >> 3) & 63);

    buffer_[used++] = 0x80;
    // The last 8 bytes of the final block hold the length. A rest of 55 bytes plus the marker
    // makes 56 and fits; a rest of 56 makes 57 and needs another block.
    if (used > 56) {
        std::memset(buffer_ + used, 0, 64 - used);
        transform(buffer_);
        used = 0;
    }
    std::memset(buffer_ + used, 0, 56 - used);
    store_le32(buffer_ + 56, static_cast<std::uint32_t>(bits));
    store_le32(buffer_ + 60, static_cast<std::uint32_t>(bits >> 32));
    transform(buffer_);

    for (int i = 0; i < 4; ++i)
        store_le32(digest_ + 4 * i, state_[i]);
    bit_count_ = 0;
    std::memset(buffer_, 0, sizeof buffer_);
    return digest_;
}

} // namespace orvex::crypt
