// GIF: the first frame of a GIF87a or GIF89a file, with its transparent
// index and interlacing, on a canvas of the logical screen's size.

#include "Codec.h"

#include <algorithm>
#include <vector>

namespace ImageLib {
namespace {

struct Reader {
    const uint8_t* p;
    const uint8_t* end;
    bool byte(int& out) {
        if (p >= end) return false;
        out = *p++;
        return true;
    }
    bool word(int& out) {
        if (end - p < 2) return false;
        out = p[0] | (p[1] << 8);
        p += 2;
        return true;
    }
    bool skip(size_t n) {
        if (size_t(end - p) < n) return false;
        p += n;
        return true;
    }
    // Reads a colour table of 2^(bits+1) entries into palette.
    bool table(int bits, uint32_t* palette) {
        const int count = 1 << (bits + 1);
        if (end - p < count * 3) return false;
        for (int i = 0; i < count; ++i, p += 3)
            palette[i] = 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        return true;
    }
    // Skips a chain of data sub-blocks up to and including its terminator.
    bool sub_blocks(std::vector<uint8_t>* collect) {
        for (;;) {
            int n;
            if (!byte(n)) return false;
            if (n == 0) return true;
            if (end - p < n) return false;
            if (collect) collect->insert(collect->end(), p, p + n);
            p += n;
        }
    }
};

// Decodes the LZW stream into exactly `count` colour indices. False on a
// bad code or when the stream ends first.
bool lzw_decode(const std::vector<uint8_t>& data, int minCodeSize, uint8_t* out, size_t count) {
    constexpr int kMaxCodes = 4096;
    const int clear = 1 << minCodeSize;
    const int eoi = clear + 1;
    std::vector<uint16_t> prefix(kMaxCodes);
    std::vector<uint8_t> suffix(kMaxCodes), stack(kMaxCodes + 1);
    for (int i = 0; i < clear; ++i) suffix[size_t(i)] = uint8_t(i);

    int codeSize = minCodeSize + 1;
    int next = eoi + 1;
    int prev = -1;
    uint8_t first = 0;
    size_t written = 0;
    uint32_t bitBuffer = 0;
    int bitCount = 0;
    size_t pos = 0;

    while (written < count) {
        while (bitCount < codeSize) {
            if (pos >= data.size()) return false; // truncated
            bitBuffer |= uint32_t(data[pos++]) << bitCount;
            bitCount += 8;
        }
        const int code = int(bitBuffer & ((1u << codeSize) - 1));
        bitBuffer >>= codeSize;
        bitCount -= codeSize;

        if (code == clear) {
            codeSize = minCodeSize + 1;
            next = eoi + 1;
            prev = -1;
            continue;
        }
        if (code == eoi) return false; // ended before the frame was full
        if (prev < 0) {
            if (code > clear) return false;
            out[written++] = uint8_t(code);
            prev = code;
            first = uint8_t(code);
            continue;
        }
        int cur;
        size_t depth = 0;
        if (code < next) {
            cur = code;
        } else if (code == next && next < kMaxCodes) {
            stack[depth++] = first; // the new string is prev's plus its own first byte
            cur = prev;
        } else {
            return false;
        }
        while (cur >= clear) {
            if (depth >= stack.size()) return false;
            stack[depth++] = suffix[size_t(cur)];
            cur = prefix[size_t(cur)];
        }
        stack[depth++] = uint8_t(cur);
        first = uint8_t(cur);
        while (depth > 0 && written < count) out[written++] = stack[--depth];

        if (next < kMaxCodes) {
            prefix[size_t(next)] = uint16_t(prev);
            suffix[size_t(next)] = first;
            ++next;
            if (next == (1 << codeSize) && codeSize < 12) ++codeSize;
        }
        prev = code;
    }
    return true;
}

} // namespace

ImagePtr DecodeGIF(const uint8_t* data, size_t size) {
    if (!data || size < 13) return detail::Fail("GIF header truncated");
    if (std::string(reinterpret_cast<const char*>(data), 6) != "GIF87a" &&
        std::string(reinterpret_cast<const char*>(data), 6) != "GIF89a")
        return detail::Fail("not a GIF file");
    Reader in{data + 6, data + size};
    int screenW = 0, screenH = 0, flags = 0, background = 0, aspect = 0;
    in.word(screenW);
    in.word(screenH);
    in.byte(flags);
    in.byte(background);
    in.byte(aspect);

    uint32_t globalPalette[256] = {};
    const bool hasGlobal = flags & 0x80;
    if (hasGlobal && !in.table(flags & 7, globalPalette)) return detail::Fail("GIF truncated");

    int transparent = -1;
    for (;;) {
        int block;
        if (!in.byte(block)) return detail::Fail("GIF truncated");
        if (block == 0x3B) return detail::Fail("GIF has no picture");
        if (block == 0x21) {
            int label;
            if (!in.byte(label)) return detail::Fail("GIF truncated");
            if (label == 0xF9) {
                int length, packed, delay, index;
                if (!in.byte(length) || length < 4) return detail::Fail("bad GIF control block");
                if (!in.byte(packed) || !in.word(delay) || !in.byte(index) || !in.skip(size_t(length - 4)))
                    return detail::Fail("GIF truncated");
                transparent = (packed & 1) ? index : -1;
            }
            if (!in.sub_blocks(nullptr)) return detail::Fail("GIF truncated");
            continue;
        }
        if (block != 0x2C) return detail::Fail("bad GIF block");

        int left, top, frameW, frameH, frameFlags, minCodeSize;
        if (!in.word(left) || !in.word(top) || !in.word(frameW) || !in.word(frameH) ||
            !in.byte(frameFlags))
            return detail::Fail("GIF truncated");
        uint32_t palette[256];
        const bool hasLocal = frameFlags & 0x80;
        if (hasLocal) {
            std::fill(std::begin(palette), std::end(palette), 0xFF000000u);
            if (!in.table(frameFlags & 7, palette)) return detail::Fail("GIF truncated");
        } else if (hasGlobal) {
            std::copy(std::begin(globalPalette), std::end(globalPalette), palette);
            for (int i = 2 << (flags & 7); i < 256; ++i) palette[i] = 0xFF000000u;
        } else {
            return detail::Fail("GIF has no colour table");
        }
        if (!SizeAllowed(frameW, frameH)) return detail::Fail("GIF frame size out of bounds");
        if (!in.byte(minCodeSize)) return detail::Fail("GIF truncated");
        if (minCodeSize < 2 || minCodeSize > 8) return detail::Fail("bad GIF code size");

        std::vector<uint8_t> lzw;
        lzw.reserve(size_t(in.end - in.p));
        if (!in.sub_blocks(&lzw)) return detail::Fail("GIF truncated");

        const int canvasW = std::max(screenW, left + frameW);
        const int canvasH = std::max(screenH, top + frameH);
        if (!SizeAllowed(canvasW, canvasH)) return detail::Fail("GIF size out of bounds");
        std::vector<uint8_t> indices(size_t(frameW) * size_t(frameH));
        if (!lzw_decode(lzw, minCodeSize, indices.data(), indices.size()))
            return detail::Fail("bad or truncated GIF picture data");

        ImagePtr image = MakeImage(canvasW, canvasH);
        if (!image) return nullptr;
        // Rows of an interlaced frame come in four passes.
        std::vector<int> rows;
        rows.reserve(size_t(frameH));
        if (frameFlags & 0x40) {
            static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < frameH; y += step[pass]) rows.push_back(y);
        } else {
            for (int y = 0; y < frameH; ++y) rows.push_back(y);
        }
        for (int i = 0; i < frameH; ++i) {
            const uint8_t* src = indices.data() + size_t(i) * size_t(frameW);
            uint32_t* dst = image->mBits + size_t(top + rows[size_t(i)]) * size_t(canvasW) + size_t(left);
            for (int x = 0; x < frameW; ++x)
                dst[x] = src[x] == transparent ? 0u : palette[src[x]];
        }
        detail::ClearError();
        return image;
    }
}

} // namespace ImageLib
