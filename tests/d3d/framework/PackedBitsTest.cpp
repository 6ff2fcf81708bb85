// The LZ coder of packed image bits and the purge / unpack cycle of memory
// images.
#include "d3d/framework/TextureData.h"
#include "d3d/framework/lz.h"

#include "sexy/MemoryImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace Sexy;

// After pack() the block holds exactly size bytes. The damage test changes the block's length but
// keeps size as the length of the undamaged one.
struct Packed {
    std::vector<std::uint8_t> block;
    std::size_t size = 0;
};

Packed pack(const std::vector<std::uint8_t>& in) {
    Packed p;
    // Output can be longer than the input when nothing shrinks, hence the extra room. The filler
    // is not zero, so bytes the coder leaves unwritten do not pass for zeros.
    p.block.assign(in.size() + lz_overhead, 0xCD);
    auto state = std::make_unique<LzCompressState>();
    p.size = lz_compress(in.data(), p.block.data(), in.size(), *state);
    p.block.resize(p.size);
    return p;
}

// The decoder is given no lengths: it goes by the block's header, so expected must be the size
// that was packed.
std::vector<std::uint8_t> unpack(const Packed& p, std::size_t expected) {
    std::vector<std::uint8_t> out(expected);
    auto state = std::make_unique<LzDecompressState>();
    EXPECT_EQ(lz_decompress(p.block.data(), out.data(), *state), expected);
    return out;
}

TEST(LzCoder, HeaderLengthFollowsTheUnpackedSize) {
    struct Row {
        std::size_t size;
        std::size_t header;
    };
    // 215 is the last size with a 3-byte header and 216 the first with 9. Bit 1 of the first byte
    // tells them apart, and lz_block_sizes must read both sizes from either form.
    for (Row r : {Row{215, 3}, Row{216, 9}}) {
        std::vector<std::uint8_t> in(r.size);
        for (std::size_t i = 0; i < in.size(); ++i) in[i] = std::uint8_t(i * 7);
        const Packed p = pack(in);
        EXPECT_EQ((p.block[0] & 2) != 0, r.header == 9) << r.size;
        std::size_t block = 0, unpacked = 0;
        ASSERT_TRUE(lz_block_sizes(p.block.data(), p.size, block, unpacked));
        EXPECT_EQ(block, p.size);
        EXPECT_EQ(unpacked, r.size);
        EXPECT_EQ(unpack(p, r.size), in);
    }
}

TEST(LzCoder, ThousandZerosPackIntoThirtyThreeBytes) {
    const std::vector<std::uint8_t> in(1000, 0);
    const Packed p = pack(in);
    EXPECT_EQ(p.size, 33u);
    EXPECT_EQ(p.block[0], 0x47);
    // The first group: four literals, then matches.
    std::uint32_t control;
    std::memcpy(&control, p.block.data() + 9, 4);
    // Items are read from the lowest bit up, 0 for a literal and 1 for a match, so 0x10 is four
    // zeros and then a one. The control word starts at byte 9, as 1000 bytes take the long header.
    EXPECT_EQ(control & 0x1F, 0x10u);
    EXPECT_EQ(unpack(p, in.size()), in);
}

TEST(LzCoder, TenBytesOrFewerAreLiteralsOnly) {
    for (std::size_t n : {1u, 10u}) {
        const std::vector<std::uint8_t> in(n, 0x55);
        const Packed p = pack(in);
        EXPECT_EQ(p.block[0], 0x45);
        std::uint32_t control;
        std::memcpy(&control, p.block.data() + 3, 4);
        // No match bit among the items, only the end marker.
        EXPECT_EQ(control & ((1u << n) - 1), 0u) << n;
        // One byte gives 3 + max(9, 5) = 12, ten bytes give 3 + max(9, 14) = 17: the body has a
        // least length of 9.
        EXPECT_EQ(p.size, 3 + std::max<std::size_t>(9, 4 + n)) << n;
        EXPECT_EQ(unpack(p, n), in);
    }
}

TEST(LzCoder, RandomBytesGiveUpAndAreStored) {
    std::mt19937 random(7);
    std::vector<std::uint8_t> in(65536);
    for (auto& b : in) b = std::uint8_t(random());
    const Packed p = pack(in);
    // Compared with 0x47 for the packed zeros, the lowest bit is clear: the body is the plain
    // input after the 9-byte header.
    EXPECT_EQ(p.block[0], 0x46);
    EXPECT_EQ(p.size, 9 + in.size());
    EXPECT_EQ(unpack(p, in.size()), in);
}

TEST(LzCoder, NothingToPackWritesNothing) {
    std::uint8_t out[8] = {};
    auto state = std::make_unique<LzCompressState>();
    EXPECT_EQ(lz_compress(out, out, 0, *state), 0u);
}

TEST(LzCoder, RoundTripsRunsAndRepeats) {
    std::mt19937 random(11);
    // Lengths run from 1 to 3000, so both header forms occur. The fixed seed makes a failing round
    // come back with the same data.
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> in(1 + random() % 3000);
        const int kind = int(random() % 4);
        for (std::size_t i = 0; i < in.size(); ++i) {
            switch (kind) {
            case 0: in[i] = std::uint8_t(random() % 3); break;                       // few symbols
            case 1: in[i] = i && random() % 10 < 8 ? in[i - 1] : std::uint8_t(random()); break; // distance-1 runs
            // The first byte has no byte before it to repeat, so i = 0 takes a random one. The far
            // repeats need 64 earlier bytes for the same reason.
            case 2: in[i] = std::uint8_t((i / (1 + round % 9)) % 5); break;          // stripes
            default: in[i] = i >= 64 && random() % 4 ? in[i - 64] : std::uint8_t(random()); // far repeats
            }
        }
        const Packed p = pack(in);
        ASSERT_NE(p.size, 0u);
        ASSERT_EQ(unpack(p, in.size()), in) << "round " << round << " kind " << kind;
    }
}

TEST(LzCoder, DamagedBlocksStopInsideTheirBuffers) {
    std::mt19937 random(3);
    std::vector<std::uint8_t> in(4000);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = std::uint8_t((i / 13) % 7);
    const Packed good = pack(in);
    for (int round = 0; round < 2000; ++round) {
        Packed bad = good;
        // Damage starts after the 9 header bytes, so the stated sizes remain true.
        for (int k = 0; k < 3; ++k) bad.block[9 + random() % (bad.size - 9)] = std::uint8_t(random());
        // Odd rounds also cut the tail off. The resize below fills it with zeros up to the old
        // size, because the decoder may read as far as the header says.
        if (round % 2) bad.block.resize(9 + random() % (bad.size - 9));
        // The header's sizes stay, so the buffer is what they promise.
        bad.block.resize(std::max(bad.block.size(), bad.size));
        std::vector<std::uint8_t> out(in.size());
        auto state = std::make_unique<LzDecompressState>();
        const std::size_t n = lz_decompress(bad.block.data(), out.data(), *state);
        // Damage need not be noticed: a full-length result with wrong bytes is allowed, a partial
        // length is not.
        EXPECT_TRUE(n == 0 || n == in.size());
    }
}

class PackedImage : public ::testing::Test {
protected:
    // Packing and unpacking come in through hooks shared by all memory images, so each test
    // installs them and takes them out afterwards.
    void SetUp() override { install_memory_image_hooks(); }
    void TearDown() override { set_memory_image_hooks({}); }
};

TEST_F(PackedImage, PurgeFreesThePixelsAndGetBitsUnpacksThem) {
    MemoryImage img(64, 32);
    // Each row is 32 pixels of one colour and 32 of another, which packs well enough for the purge
    // to go ahead.
    for (int i = 0; i < 64 * 32; ++i) img.GetBits()[i] = 0xFF000000u | (i % 64 < 32 ? 0x1C2C48u : 0xD6B05Cu);
    img.BitsChanged();
    img.PurgeBits();
    EXPECT_TRUE(img.mPurgeBits);
    EXPECT_EQ(img.mBits, nullptr);
    ASSERT_NE(img.mPackedBits, nullptr);
    EXPECT_EQ(img.GetMemorySize(), 172u + img.mPackedSize);
    const std::uint32_t* bits = img.GetBits();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[5], 0xFF1C2C48u);
    EXPECT_EQ(bits[40], 0xFFD6B05Cu);
    // One marker word follows the last pixel, so the unpacked buffer must have room for 64 * 32 +
    // 1 words.
    EXPECT_EQ(bits[64 * 32], kMemoryImageBitsMarker);
    // Unpacked and packed are both held until the pixels change.
    EXPECT_NE(img.mPackedBits, nullptr);
    // The pixels count for 64 * 32 * 4 = 8192 bytes; the marker word is not part of the sum.
    EXPECT_EQ(img.GetMemorySize(), 172u + 64 * 32 * 4 + img.mPackedSize);
    img.BitsChanged();
    // The packed copy would no longer match changed pixels, so it is dropped.
    EXPECT_EQ(img.mPackedBits, nullptr);
}

TEST_F(PackedImage, PixelsThatDoNotShrinkStay) {
    MemoryImage img(128, 128);
    std::mt19937 random(5);
    // Random words leave the coder nothing to shorten, so the purge gives up and the pixels stay
    // as the only copy.
    for (int i = 0; i < 128 * 128; ++i) img.GetBits()[i] = random();
    img.BitsChanged();
    img.PurgeBits();
    EXPECT_FALSE(img.mPurgeBits);
    EXPECT_NE(img.mBits, nullptr);
    EXPECT_EQ(img.mPackedBits, nullptr);
}

TEST_F(PackedImage, ReadOnlyLocksKeepTheBitsVersion) {
    MemoryImage img(8, 8);
    const std::uint32_t before = img.GetBitsVersion();
    { Image::Lock lock(&img, Rect(1, 1, 4, 4), 1); }
    EXPECT_EQ(img.GetBitsVersion(), before);
    // Nothing is written through these locks: taking one in a writing mode is enough to raise the
    // version.
    for (int mode : {0, 2, 3}) {
        const std::uint32_t v = img.GetBitsVersion();
        { Image::Lock lock(&img, Rect(1, 1, 4, 4), mode); }
        EXPECT_GT(img.GetBitsVersion(), v) << mode;
    }
}

} // namespace
