/*
 * Turns plain descriptions of small pictures into complete GIF and TGA files held in memory. A
 * test fills in a layout struct, passes it to the matching make function and gets the file bytes
 * back; no state is kept between calls. The GIF path puts rows in file order, compresses the
 * indices with the LZW encoder and cuts the result into sub-blocks. The TGA path reorders the
 * pixels to the requested origin, then writes them plainly or as packets. Pixel arrays are read by
 * width and height without a size check, so they must hold at least width * height entries.
 */
#pragma once
// Builders of small GIF and TGA files for the codec tests.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& out, int v) {
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t((v >> 8) & 0xFF));
}

// GIF LZW encoder with a growing code size and a clear code at a full table.
inline Bytes lzw_encode(const std::vector<uint8_t>& indices, int minCodeSize) {
    // Each index must be below the clear code, or it would be read as a control code. With
    // minCodeSize 2 the clear code is 4, the end code 5, the first free entry 6, and codes start 3
    // bits wide.
    const int clear = 1 << minCodeSize, eoi = clear + 1;
    Bytes out;
    uint32_t bits = 0;
    int count = 0;
    int codeSize = minCodeSize + 1;
    auto emit = [&](int code) {
        // Codes are packed from the lowest bit up. At most 7 bits are left over from the last
        // call, so a 12-bit code brings the total to 19, well within 32 bits.
        bits |= uint32_t(code) << count;
        count += codeSize;
        while (count >= 8) {
            out.push_back(uint8_t(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    std::map<std::pair<int, int>, int> dict;
    int next = eoi + 1;
    emit(clear);
    int prefix = -1;
    for (uint8_t c : indices) {
        if (prefix < 0) {
            prefix = c;
            continue;
        }
        auto it = dict.find({prefix, c});
        if (it != dict.end()) {
            prefix = it->second;
            continue;
        }
        emit(prefix);
        dict[{prefix, c}] = next++;
        // The width grows once the entry just added no longer fits. With 3-bit codes, adding entry
        // 7 makes next 8 and changes nothing; adding entry 8 makes next 9 and switches to 4 bits,
        // because the very next code may be 8.
        if (next > (1 << codeSize) && codeSize < 12) ++codeSize;
        // Entry 4095 is the last that 12 bits can name. The clear code has to go out before
        // codeSize is reset, since the reader still expects 12 bits at this point.
        if (next == 4096) {
            emit(clear);
            dict.clear();
            next = eoi + 1;
            codeSize = minCodeSize + 1;
        }
        prefix = c;
    }
    // Empty input has no pending prefix and yields just the clear and end codes.
    if (prefix >= 0) emit(prefix);
    emit(eoi);
    if (count > 0) out.push_back(uint8_t(bits & 0xFF));
    return out;
}

struct GifLayout {
    int width = 0, height = 0;             // frame size
    int screenW = -1, screenH = -1;        // logical screen, -1 = frame size
    int left = 0, top = 0;
    std::vector<uint32_t> palette;         // 0xRRGGBB, 2^n entries
    bool localTable = false;
    int transparent = -1;
    bool interlaced = false;
    std::vector<uint8_t> indices;          // row-major, top-down
    int minCodeSize = 0;                   // 0 = from the palette
    Bytes rawLzw;                          // replaces the encoded data when set
};

// Gives the size field of a GIF colour table, where a value n stands for 2 << n entries. For 16
// entries the loop stops at 3; for 0, 1 or 2 entries it gives 0.
inline int table_bits(size_t entries) {
    int bits = 0;
    while ((size_t(2) << bits) < entries) ++bits;
    return bits;
}

inline Bytes make_gif(const GifLayout& s) {
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    put16(out, s.screenW < 0 ? s.width : s.screenW);
    put16(out, s.screenH < 0 ? s.height : s.screenH);
    const int bits = table_bits(s.palette.size());
    auto table = [&](Bytes& o) {
        // A palette that is not a power of two long is filled up with black, because the header
        // can only state powers of two.
        for (size_t i = 0; i < (size_t(2) << bits); ++i) {
            uint32_t c = i < s.palette.size() ? s.palette[i] : 0;
            o.push_back(uint8_t(c >> 16));
            o.push_back(uint8_t(c >> 8));
            o.push_back(uint8_t(c));
        }
    };
    out.push_back(uint8_t(s.localTable ? 0 : (0x80 | bits)));
    out.push_back(0);
    out.push_back(0);
    if (!s.localTable) table(out);
    // An application extension to skip, then the graphic control block.
    const char app[] = "NETSCAPE2.0";
    out.insert(out.end(), {0x21, 0xFF, 11});
    // Copies 11 characters, leaving out the terminating zero, to match the length byte just
    // written.
    out.insert(out.end(), app, app + 11);
    out.insert(out.end(), {3, 1, 0, 0, 0});
    if (s.transparent >= 0)
        out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, uint8_t(s.transparent), 0});
    out.push_back(0x2C);
    put16(out, s.left);
    put16(out, s.top);
    put16(out, s.width);
    put16(out, s.height);
    out.push_back(uint8_t((s.localTable ? 0x80 | bits : 0) | (s.interlaced ? 0x40 : 0)));
    if (s.localTable) table(out);
    std::vector<uint8_t> stream;
    if (s.interlaced) {
        // Interlaced rows go out in four passes. For a height of 9 the order is 0, 8, then 4, then
        // 2, 6, then 1, 3, 5, 7.
        static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < s.height; y += step[pass])
                stream.insert(stream.end(), s.indices.begin() + y * s.width,
                              s.indices.begin() + (y + 1) * s.width);
    } else {
        stream = s.indices;
    }
    // GIF does not allow a minimum code size below 2, so a two-colour palette (bits 0) still gets
    // 2, while 16 colours (bits 3) get 4.
    const int minCode = s.minCodeSize ? s.minCodeSize : (bits + 1 < 2 ? 2 : bits + 1);
    out.push_back(uint8_t(minCode));
    Bytes lzw = s.rawLzw.empty() ? lzw_encode(stream, minCode) : s.rawLzw;
    // A length byte limits each sub-block to 255 bytes: 600 bytes are split into 255, 255 and 90.
    // The zero after the loop ends the chain.
    for (size_t i = 0; i < lzw.size(); i += 255) {
        size_t n = std::min<size_t>(255, lzw.size() - i);
        out.push_back(uint8_t(n));
        out.insert(out.end(), lzw.begin() + long(i), lzw.begin() + long(i + n));
    }
    out.push_back(0);
    out.push_back(0x3B);
    return out;
}

struct TgaSpec {
    int width = 0, height = 0;
    int bits = 32;            // 8 (grey), 24 or 32
    bool rle = false;
    bool topDown = false;
    bool rightToLeft = false;
    std::string id;           // image id field, skipped by readers
    std::vector<uint32_t> pixels; // 0xAARRGGBB, top-down, left-to-right
};

// Writes the low byte first, which gives the blue, green, red, alpha order of TGA. At 8 bits the
// blue byte alone stands for the grey value.
inline void put_pixel(Bytes& out, uint32_t p, int bits) {
    if (bits == 8) {
        out.push_back(uint8_t(p));
        return;
    }
    out.push_back(uint8_t(p));
    out.push_back(uint8_t(p >> 8));
    out.push_back(uint8_t(p >> 16));
    if (bits == 32) out.push_back(uint8_t(p >> 24));
}

inline Bytes make_tga(const TgaSpec& s) {
    Bytes out;
    // The id length has one byte, so an id may be at most 255 characters long.
    out.push_back(uint8_t(s.id.size()));
    out.push_back(0);
    out.push_back(uint8_t(s.bits == 8 ? (s.rle ? 11 : 3) : (s.rle ? 10 : 2)));
    out.insert(out.end(), 9, 0); // colour map description, origin
    put16(out, s.width);
    put16(out, s.height);
    out.push_back(uint8_t(s.bits));
    // The low bits state how many alpha bits a pixel has; the other two flags must agree with the
    // order built below, or the picture comes out mirrored.
    out.push_back(uint8_t((s.bits == 32 ? 8 : 0) | (s.topDown ? 0x20 : 0) |
                          (s.rightToLeft ? 0x10 : 0)));
    out.insert(out.end(), s.id.begin(), s.id.end());
    std::vector<uint32_t> order;
    for (int r = 0; r < s.height; ++r) {
        int y = s.topDown ? r : s.height - 1 - r;
        for (int c = 0; c < s.width; ++c) {
            int x = s.rightToLeft ? s.width - 1 - c : c;
            order.push_back(s.pixels[size_t(y * s.width + x)]);
        }
    }
    if (!s.rle) {
        for (uint32_t p : order) put_pixel(out, p, s.bits);
        return out;
    }
    // Runs of equal pixels become run packets, the rest raw packets; both
    // may cross row boundaries.
    size_t i = 0;
    while (i < order.size()) {
        // A packet header keeps the length minus one in 7 bits, hence the limit of 128, which is
        // written as 0xFF for a run.
        size_t run = 1;
        while (i + run < order.size() && run < 128 && order[i + run] == order[i]) ++run;
        if (run >= 2) {
            out.push_back(uint8_t(0x80 | (run - 1)));
            put_pixel(out, order[i], s.bits);
            i += run;
            continue;
        }
        // A raw packet stops in front of a pixel that equals its successor, so that the next round
        // can start a run there. For A B C C C this gives a raw packet of 2 and then a run of 3.
        size_t raw = 1;
        while (i + raw < order.size() && raw < 128 &&
               !(i + raw + 1 < order.size() && order[i + raw] == order[i + raw + 1]))
            ++raw;
        out.push_back(uint8_t(raw - 1));
        for (size_t k = 0; k < raw; ++k) put_pixel(out, order[i + k], s.bits);
        i += raw;
    }
    return out;
}

} // namespace fixtures
