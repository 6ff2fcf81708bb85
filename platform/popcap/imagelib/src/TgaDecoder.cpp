// Truevision TGA: uncompressed and run-length truecolour (24 and 32 bits)
// and greyscale (8 bits), either row order and either column order.

#include "Codec.h"

#include <algorithm>
#include <cstring>

namespace ImageLib {
namespace {

constexpr size_t kHeaderBytes = 18;

struct Reader {
    const uint8_t* p;
    const uint8_t* end;
    // All or nothing: when fewer than n bytes are left, neither p nor out changes. Comparing
    // lengths avoids forming a pointer beyond the end.
    bool take(size_t n, const uint8_t*& out) {
        if (size_t(end - p) < n) return false;
        out = p;
        p += n;
        return true;
    }
};

// TGA stores blue first, so the bytes 10 20 30 (hex) give 0xFF302010. A grey 0x80 is spread to
// 0xFF808080. The default case is 4 bytes, the only other size DecodeTGA lets through.
uint32_t to_pixel(const uint8_t* s, int bytes) {
    switch (bytes) {
    case 1: return 0xFF000000u | (uint32_t(s[0]) * 0x010101u);
    case 3: return 0xFF000000u | (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
    default:
        return (uint32_t(s[3]) << 24) | (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
    }
}

} // namespace

ImagePtr DecodeTGA(const uint8_t* data, size_t size) {
    if (!data || size < kHeaderBytes) return detail::Fail("TGA header truncated");
    const uint8_t idLength = data[0];
    const uint8_t mapType = data[1];
    const uint8_t type = data[2];
    // Two-byte fields are little-endian: the bytes 0x40 0x01 mean 320.
    const int mapLength = data[5] | (data[6] << 8);
    const int mapBits = data[7];
    const int width = data[12] | (data[13] << 8);
    const int height = data[14] | (data[15] << 8);
    const int bits = data[16];
    const uint8_t descriptor = data[17];

    const bool rle = type == 10 || type == 11;
    const bool grey = type == 3 || type == 11;
    if (type != 2 && type != 3 && type != 10 && type != 11)
        return detail::Fail("TGA type " + std::to_string(type) + " not supported");
    if (mapType > 1) return detail::Fail("bad TGA colour map type");
    // Leaves only 1, 3 or 4 bytes per pixel, which is what to_pixel and the size sums below rely
    // on.
    if (grey ? bits != 8 : (bits != 24 && bits != 32))
        return detail::Fail("TGA depth " + std::to_string(bits) + " not supported");
    if (!SizeAllowed(width, height)) return detail::Fail("TGA size out of bounds");

    Reader in{data + kHeaderBytes, data + size};
    const uint8_t* skip;
    // A colour map may be present even in a truecolour file; it isn't used, but must be stepped
    // over to reach the pixels. Entry sizes round up to whole bytes, so 256 entries of 15 bits
    // take 512.
    const size_t mapBytes = mapType ? size_t(mapLength) * size_t((mapBits + 7) / 8) : 0;
    if (!in.take(idLength, skip) || !in.take(mapBytes, skip))
        return detail::Fail("TGA truncated");

    ImagePtr image = MakeImage(width, height);
    if (!image) return nullptr;

    const int bpp = bits / 8;
    const size_t total = image->PixelCount();
    uint32_t* out = image->mBits; // decoded in file order, reordered below
    if (!rle) {
        const uint8_t* src;
        // The whole pixel block is claimed in one step, so the loop needs no check per pixel.
        if (!in.take(total * size_t(bpp), src)) return detail::Fail("TGA truncated");
        for (size_t i = 0; i < total; ++i) out[i] = to_pixel(src + i * size_t(bpp), bpp);
    } else {
        size_t done = 0;
        while (done < total) {
            const uint8_t* head;
            if (!in.take(1, head)) return detail::Fail("TGA truncated");
            // The low 7 bits hold the count less one and the top bit the kind: 0x83 repeats one
            // pixel 4 times, 0x03 is followed by 4 separate pixels.
            const size_t count = size_t(*head & 0x7F) + 1;
            // Checked before anything is written, so out can't be overrun. The limit is the whole
            // picture, not the row, so a packet may run on into the next row.
            if (count > total - done) return detail::Fail("TGA run passes the picture's end");
            const uint8_t* src;
            if (*head & 0x80) {
                if (!in.take(size_t(bpp), src)) return detail::Fail("TGA truncated");
                const uint32_t pixel = to_pixel(src, bpp);
                for (size_t i = 0; i < count; ++i) out[done + i] = pixel;
            } else {
                if (!in.take(count * size_t(bpp), src)) return detail::Fail("TGA truncated");
                for (size_t i = 0; i < count; ++i) out[done + i] = to_pixel(src + i * size_t(bpp), bpp);
            }
            // count is at least 1, so the loop always moves on, and it ends with done equal to
            // total.
            done += count;
        }
    }

    // Descriptor bit 5: rows run top-down (else bottom-up); bit 4: right-to-left.
    if (!(descriptor & 0x20)) {
        // Half the height is enough, as each step swaps a pair: with 5 rows, 0 and 4, then 1 and
        // 3, while row 2 stays.
        for (int y = 0; y < height / 2; ++y)
            std::swap_ranges(out + size_t(y) * width, out + size_t(y + 1) * width,
                             out + size_t(height - 1 - y) * width);
    }
    if (descriptor & 0x10) {
        // Mirrors each row in place. It doesn't depend on the row flip, so a file may need both,
        // one or neither.
        for (int y = 0; y < height; ++y) {
            uint32_t* row = out + size_t(y) * width;
            for (int x = 0; x < width / 2; ++x) std::swap(row[x], row[width - 1 - x]);
        }
    }
    detail::ClearError();
    return image;
}

} // namespace ImageLib
