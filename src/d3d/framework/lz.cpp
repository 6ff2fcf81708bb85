/*
 * Packs and unpacks blocks in which a repeated stretch is named by a 12-bit hash instead of a
 * distance. compress_body enters positions into a hash table as it advances, and lz_decompress
 * rebuilds that table from its own output, so both sides must enter and skip the same positions in
 * the same order. lz_compress puts the header in front and stores the plain bytes when
 * compress_body gives up.
 */
#include "d3d/framework/lz.h"

#include <algorithm>
#include <cstring>

namespace Sexy {

namespace {

constexpr std::uint8_t flag_compressed = 0x01;
constexpr std::uint8_t flag_long_header = 0x02;
// Compression level 1 in bits 2-3, and bit 6 always set.
constexpr std::uint8_t flag_base = 0x44;
// Below this size the block size fits in one byte: 215 literals need 7 control words, which makes
// at most 3 + 28 + 215 = 246 bytes.
constexpr std::size_t long_header_from = 216;
// This is 4294967295 - 400, so the size plus lz_overhead still fits in 32 bits.
constexpr std::size_t largest_input = 4294966895u;

std::uint32_t read32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

void write32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

void write16(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

std::uint32_t read24(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
}

// The compressed body after the header; 0 when compressing gives up.
std::size_t compress_body(const std::uint8_t* src, std::uint8_t* body, std::size_t size, LzCompressState& state) {
    const std::uint8_t* const start = src;
    const std::uint8_t* const last = src + size - 1;
    const std::uint8_t* p = src;
    std::uint8_t* out = body;
    std::uint8_t* control_place = out;
    out += 4;
    // The marker starts in bit 31 and moves down one place per item, so bit 0 is set once the
    // group holds 31 items. The stored word drops it and gets bit 31 as the decoder's own end
    // marker.
    std::uint32_t c = 0x80000000u;
    int literals = 0;
    auto& entries = state.entries;

    // With fewer than 11 bytes, last - 10 would point before the input, so short input goes
    // straight to the literal loop below.
    if (size >= 11) {
        while (p <= last - 10) {
            if (c & 1) {
                const std::size_t consumed = std::size_t(p - start);
                // Past the middle of the input, saving less than about 1/32 ends the attempt: with
                // size 1000 and 640 bytes consumed, more than 620 bytes of output returns 0.
                if (consumed > size / 2 && std::size_t(out - body) > consumed - consumed / 32) return 0;
                write32(control_place, (c >> 1) | 0x80000000u);
                control_place = out;
                out += 4;
                c = 0x80000000u;
            }
            const std::uint32_t f = read32(p);
            const std::uint32_t h = lz_hash(f);
            const std::uint32_t old_value = entries[h].value;
            const std::uint8_t* o = entries[h].position;
            entries[h].value = f;
            entries[h].position = p;
            c >>= 1;
            bool match = false;
            if (o && ((old_value ^ f) & 0xFFFFFFu) == 0) {
                // The decoder has hashed only positions up to p - 3 at this point, so a nearer
                // candidate is one it could not find.
                if (p - o > 2) {
                    match = true;
                } else if (p == o + 1 && literals >= 3 && p > start + 3) {
                    // In a run of seven equal bytes the decoder finds p - 3 where this side holds
                    // p - 1, and copying from either gives the same bytes. The three literals
                    // before p make sure that p - 3 was hashed and not skipped inside a match.
                    match = std::all_of(p - 3, p + 4, [&](std::uint8_t b) { return b == p[-3]; });
                }
            }
            if (!match) {
                *out++ = *p++;
                ++literals;
                continue;
            }
            c |= 0x80000000u;
            literals = 0;
            // A differing fourth byte fixes the length at 3, stored as 1 in the low nibble because
            // the decoder adds 2.
            if ((old_value ^ f) & 0xFF000000u) {
                write16(out, (h << 4) | 1);
                out += 2;
                p += 3;
                continue;
            }
            // The bound keeps the length within one byte and leaves at least four input bytes
            // after the match.
            const std::size_t bound = std::min<std::size_t>(std::size_t(last - p - 3), 255);
            std::size_t length = 0;
            while (length < bound && p[length] == o[length]) ++length;
            // The first four bytes are known to be equal, so the nibble runs from 2 to 15 for
            // lengths 4 to 17. From 18 on the nibble is 0 and a third byte holds the length.
            if (length <= 17) {
                write16(out, (h << 4) | std::uint32_t(length - 2));
                out += 2;
            } else {
                write16(out, h << 4);
                out[2] = std::uint8_t(length);
                out += 3;
            }
            p += length;
        }
    }

    while (p <= last) {
        if (c & 1) {
            write32(control_place, (c >> 1) | 0x80000000u);
            control_place = out;
            out += 4;
            c = 0x80000000u;
        }
        // The four-byte read must stay inside the input, so the last three positions get no entry.
        if (last >= p + 3) {
            const std::uint32_t f = read32(p);
            entries[lz_hash(f)] = {f, p};
        }
        *out++ = *p++;
        c >>= 1;
    }
    while (!(c & 1)) c >>= 1;
    // The loop above brought the marker of a part-filled group down to bit 0, which lines up the
    // first item's flag as in a full group. Three literals store 0x80000000.
    write32(control_place, (c >> 1) | 0x80000000u);
    std::size_t body_size = std::size_t(out - body);
    // Short bodies are padded with zeros to 9 bytes; the decoder stops at the unpacked size and
    // does not read the padding as items.
    if (body_size < 9) {
        std::memset(out, 0, 9 - body_size);
        body_size = 9;
    }
    return body_size;
}

} // namespace

std::size_t lz_compress(const void* source, void* destination, std::size_t size, LzCompressState& state) {
    if (size == 0 || size > largest_input) return 0;
    // A null position disables an entry whatever its old value, so nothing from an earlier input
    // can be matched.
    for (auto& e : state.entries) e.position = nullptr;
    const auto* src = static_cast<const std::uint8_t*>(source);
    auto* dst = static_cast<std::uint8_t*>(destination);
    const bool long_header = size >= long_header_from;
    const std::size_t header = long_header ? 9 : 3;
    std::size_t body = compress_body(src, dst + header, size, state);
    std::uint8_t flags = std::uint8_t(flag_base | (long_header ? flag_long_header : 0));
    // The plain copy overwrites whatever the abandoned attempt left after the header, and the
    // compressed flag stays clear.
    if (body == 0) {
        std::memcpy(dst + header, src, size);
        body = size;
    } else {
        flags |= flag_compressed;
    }
    const std::size_t block = header + body;
    dst[0] = flags;
    if (long_header) {
        write32(dst + 1, std::uint32_t(block));
        write32(dst + 5, std::uint32_t(size));
    } else {
        dst[1] = std::uint8_t(block);
        dst[2] = std::uint8_t(size);
    }
    return block;
}

bool lz_block_sizes(const void* block, std::size_t available, std::size_t& block_size, std::size_t& unpacked_size) {
    const auto* b = static_cast<const std::uint8_t*>(block);
    // The mask ignores the compressed and long-header flags, so 0x44 to 0x47 all pass.
    if (!b || available < 3 || (b[0] & 0xFC) != flag_base) return false;
    const bool long_header = (b[0] & flag_long_header) != 0;
    const std::size_t header = long_header ? 9 : 3;
    if (available < header) return false;
    block_size = long_header ? read32(b + 1) : b[1];
    unpacked_size = long_header ? read32(b + 5) : b[2];
    return block_size >= header && block_size <= available;
}

std::size_t lz_decompress(const void* block, void* destination, LzDecompressState& state) {
    const auto* b = static_cast<const std::uint8_t*>(block);
    auto* const dst = static_cast<std::uint8_t*>(destination);
    state.stream_counter = 0;
    const bool long_header = (b[0] & flag_long_header) != 0;
    const std::size_t header = long_header ? 9 : 3;
    // The end of the input comes from the block's own header, so the caller must first know that
    // this many bytes are present, as lz_block_sizes checks.
    const std::size_t block_size = long_header ? read32(b + 1) : b[1];
    const std::size_t unpacked = long_header ? read32(b + 5) : b[2];
    if (block_size < header) return 0;
    const std::uint8_t* in = b + header;
    const std::uint8_t* const in_end = b + block_size;
    if (!(b[0] & flag_compressed)) {
        if (std::size_t(in_end - in) < unpacked) return 0;
        std::memcpy(dst, in, unpacked);
        return unpacked;
    }

    // Output positions as indices: out is the next byte to write, hashed
    // the last position whose hash entry is set (-1: none).
    std::size_t out = 0;
    std::ptrdiff_t hashed = -1;
    auto hash_up_to = [&](std::ptrdiff_t limit) {
        while (hashed < limit) {
            ++hashed;
            const std::uint32_t h = lz_hash(read24(dst + hashed));
            state.positions[h] = dst + hashed;
            state.marks[h] = 1;
        }
    };
    auto remaining_in = [&] { return std::size_t(in_end - in); };
    // Literals may be taken in runs while more than 11 output bytes remain.
    const std::size_t fast_room = 11;
    // A value of 1 means that only the end marker is left, so the first pass loads a control word.
    std::uint32_t c = 1;
    for (;;) {
        if (c == 1) {
            if (remaining_in() < 4) return 0;
            c = read32(in);
            in += 4;
        }
        if (c & 1) {
            if (remaining_in() < 2) return 0;
            const std::uint32_t code = std::uint32_t(in[0]) | (std::uint32_t(in[1]) << 8);
            const std::uint32_t h = (code >> 4) & 0xFFF;
            std::size_t length;
            if (code & 0xF) {
                length = (code & 0xF) + 2;
                in += 2;
            } else {
                if (remaining_in() < 3) return 0;
                length = in[2];
                in += 3;
            }
            const std::uint8_t* from = state.positions[h];
            // The source must start in output already written, and the length must fit in what is
            // left to write.
            if (!from || from < dst || from >= dst + out || length < 3 || length > unpacked - out) return 0;
            std::uint8_t* to = dst + out;
            // The copy goes byte by byte because source and target may overlap: from three bytes
            // back, a length of 10 repeats those three bytes.
            for (std::size_t i = 0; i < length; ++i) to[i] = from[i];
            // This waits until after the copy, since hashing the last positions before the match
            // reads bytes that the match writes.
            hash_up_to(std::ptrdiff_t(out));
            // Positions inside the match are skipped as the compressor skipped them: a match of 10
            // at 100 hashes 100 and resumes at 110.
            hashed = std::ptrdiff_t(out + length - 1);
            out += length;
            c >>= 1;
            continue;
        }
        // The compressor starts no match with fewer than 11 bytes left, so after a literal at this
        // point only literals can follow.
        if (unpacked - out <= fast_room) break;
        int run = 0;
        while (run < 4 && !((c >> run) & 1)) ++run;
        if (remaining_in() < std::size_t(run)) return 0;
        std::memcpy(dst + out, in, std::size_t(run));
        out += std::size_t(run);
        in += run;
        c >>= run;
        // A position can be hashed only when its three bytes are written, hence the distance of 3.
        hash_up_to(std::ptrdiff_t(out) - 3);
    }
    while (out < unpacked) {
        if (c == 1) {
            if (remaining_in() < 4) return 0;
            in += 4;
            // This is a fresh word's end marker already shifted for the literal taken below; the
            // word itself is skipped because it can flag no matches.
            c = 0x40000000u;
        } else {
            c >>= 1;
        }
        if (in >= in_end) return 0;
        dst[out++] = *in++;
    }
    hash_up_to(std::ptrdiff_t(unpacked) - 3);
    return unpacked;
}

} // namespace Sexy
