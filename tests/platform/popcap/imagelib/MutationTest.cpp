// Decodes deterministically damaged copies of valid files: every result is
// either a clean failure or a picture within bounds whose pixels are all
// readable. Build with -DBV_SANITIZE=address to catch stray accesses.

#include "ImageFixtures.h"

#include "sexy/ImageLib.h"

#include <gtest/gtest.h>
#include <webp/encode.h>

#include <cstdlib>
#include <functional>

using fixtures::Bytes;

namespace {

// BV_MUTATIONS in the environment asks for a longer run.
int mutations_per_format() {
    // Text that is not a number gives 0 from atoi, and zero or negative values fall back to the
    // default of 3000.
    const char* env = std::getenv("BV_MUTATIONS");
    const int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 3000;
}

// An xorshift generator: the same starting state gives the same damage on every run. The state
// must not be zero, because shifts and xors would then yield zero for ever.
struct Rng {
    uint64_t state;
    uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    size_t below(size_t n) { return n ? size_t(next() % n) : 0; }
};

// Applies one of five kinds of damage to a copy of the seed. The seed must not be empty, since the
// index picks would then refer to a byte that does not exist; the test asserts this beforehand.
// The result may equal the seed, for instance when the same bit is flipped twice.
Bytes mutate(const Bytes& seed, Rng& rng) {
    Bytes b = seed;
    switch (rng.below(5)) {
    case 0: // flip a few bits
        for (size_t i = 0, n = 1 + rng.below(4); i < n; ++i)
            b[rng.below(b.size())] ^= uint8_t(1u << rng.below(8));
        break;
    case 1: { // extreme byte values
        // Zero, all bits set, both sides of the sign bit, and one: values that push size and count
        // fields to their limits.
        static const uint8_t values[] = {0x00, 0xFF, 0x7F, 0x80, 0x01};
        for (size_t i = 0, n = 1 + rng.below(3); i < n; ++i)
            b[rng.below(b.size())] = values[rng.below(sizeof values)];
        break;
    }
    case 2: // random bytes
        for (size_t i = 0, n = 1 + rng.below(8); i < n; ++i)
            b[rng.below(b.size())] = uint8_t(rng.next());
        break;
    case 3: // truncate
        // The new size is between 0 and one less than the old one, so the file gets shorter and
        // may become empty.
        b.resize(rng.below(b.size()));
        break;
    default: { // repeat a slice somewhere else
        size_t from = rng.below(b.size()), len = 1 + rng.below(32);
        // The slice is cut off at the end of the file: from 90 in 100 bytes, a length of 20
        // becomes 10. It is then copied out, because inserting a vector's own range into itself is
        // not allowed.
        len = std::min(len, b.size() - from);
        Bytes slice(b.begin() + long(from), b.begin() + long(from + len));
        b.insert(b.begin() + long(rng.below(b.size())), slice.begin(), slice.end());
        break;
    }
    }
    return b;
}

// Alpha changes every three columns and every two rows, so the seeds carry transparency as well as
// colour gradients.
std::vector<uint32_t> sample_pixels(int w, int h) {
    std::vector<uint32_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.push_back(uint32_t(((x / 3 + y / 2) % 4) * 0x40) << 24 | uint32_t(x * 20) << 16 |
                         uint32_t(y * 30) << 8 | 0x55);
    return px;
}

// Pairs a maker of one valid file with the decoder that must accept it.
struct Format {
    const char* name;
    std::function<Bytes()> seed;
    ImageLib::ImagePtr (*decode)(const uint8_t*, size_t);
};

std::vector<Format> formats() {
    return {
        {"GIF",
         [] {
             // Interlacing and a transparent index are both switched on, so that damage also
             // reaches those paths of the decoder.
             fixtures::GifLayout s;
             s.width = 12;
             s.height = 9;
             s.interlaced = true;
             s.transparent = 3;
             for (int i = 0; i < 16; ++i) s.palette.push_back(uint32_t(i * 0x0F0F0F));
             for (int i = 0; i < 12 * 9; ++i) s.indices.push_back(uint8_t((i * 7 / 5) % 16));
             return fixtures::make_gif(s);
         },
         ImageLib::DecodeGIF},
        {"TGA RLE",
         [] {
             fixtures::TgaSpec s;
             s.width = 12;
             s.height = 9;
             s.bits = 32;
             s.rle = true;
             s.pixels = sample_pixels(12, 9);
             return fixtures::make_tga(s);
         },
         ImageLib::DecodeTGA},
        {"PNG",
         [] {
             std::vector<uint32_t> px = sample_pixels(12, 9);
             std::string png;
             ImageLib::EncodePNG(px.data(), 12, 9, 0, png);
             return Bytes(png.begin(), png.end());
         },
         ImageLib::DecodePNG},
        {"JPEG",
         [] {
             std::vector<uint32_t> px = sample_pixels(16, 16);
             std::string jpg;
             ImageLib::EncodeJPEG(px.data(), 16, 16, 0, 70, jpg);
             return Bytes(jpg.begin(), jpg.end());
         },
         ImageLib::DecodeJPEG},
        {"WebP",
         [] {
             std::vector<uint32_t> px = sample_pixels(12, 9);
             uint8_t* out = nullptr;
             // The stride is 48 bytes, 12 pixels of 4 bytes. On a little-endian machine a
             // 0xAARRGGBB word lies in memory as B, G, R, A, which is why the words can be passed
             // on directly.
             size_t size = WebPEncodeLosslessBGRA(reinterpret_cast<const uint8_t*>(px.data()),
                                                  12, 9, 48, &out);
             Bytes b(out, out + size);
             WebPFree(out);
             return b;
         },
         ImageLib::DecodeWebP},
    };
}

TEST(DecoderMutation, DamagedFilesFailCleanlyOrDecodeInBounds) {
    for (const Format& f : formats()) {
        SCOPED_TRACE(f.name);
        const Bytes seed = f.seed();
        ASSERT_FALSE(seed.empty());
        // The undamaged file must decode first; otherwise each later failure would look like a
        // proper rejection and the loop would prove nothing.
        ASSERT_TRUE(f.decode(seed.data(), seed.size())) << ImageLib::LastError();
        // Mixing in the file size gives seeds of different sizes their own sequences. The state
        // stays nonzero because these sizes are tiny next to the constant.
        Rng rng{0x9E3779B97F4A7C15ull ^ seed.size()};
        int decoded = 0;
        const int runs = mutations_per_format();
        for (int i = 0; i < runs; ++i) {
            const Bytes damaged = mutate(seed, rng);
            ImageLib::ImagePtr image = f.decode(damaged.data(), damaged.size());
            if (!image) {
                EXPECT_FALSE(ImageLib::LastError().empty());
                continue;
            }
            ++decoded;
            // The dimensions are checked before any pixel is read, and a failed assertion leaves
            // the test at once.
            ASSERT_TRUE(ImageLib::SizeAllowed(image->mWidth, image->mHeight));
            // Adding up the pixels touches each one, so an address checker reports a buffer that
            // is shorter than the dimensions claim.
            uint32_t sum = 0;
            for (size_t p = 0; p < image->PixelCount(); ++p) sum += image->mBits[p];
            (void)sum;
        }
        // Some damage (in pixel data, say) still decodes; most headers don't.
        EXPECT_LT(decoded, runs);
    }
}

} // namespace
