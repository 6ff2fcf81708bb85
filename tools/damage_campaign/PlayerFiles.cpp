/*
 * Damages the bytes of a player file at random and reads such files back under strict bounds. The
 * damage side draws one of ten kinds of change from the caller's generator, and tries again until
 * the bytes really differ. The reading side checks the stream header first, then moves a cursor
 * over the rest, where each read tests what is left before it takes it. A failed read makes the
 * whole result empty, so callers can tell an unreadable file from one that holds nothing.
 */
#include "PlayerFiles.h"

#include <cmath>
#include <cstring>
#include <sstream>

namespace damage_campaign {

namespace {

// An index from 0 to n - 1. For n = 0 it gives 0 without drawing, as n - 1 would wrap to the
// largest value.
std::size_t below(std::mt19937_64& random, std::size_t n) {
    return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
}

std::string random_bytes(std::mt19937_64& random, std::size_t n) {
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(below(random, 256));
    return bytes;
}

// One damage; may leave the bytes as they were (the caller tries again).
std::string damage_once(std::string bytes, std::mt19937_64& random, std::string& how) {
    const std::size_t size = bytes.size();
    // An empty file can only grow, so it gets kind 7; the other kinds need a byte to work on. Kind
    // 9 falls to the default case.
    const std::size_t kind = size == 0 ? 7 : below(random, 10);
    const std::size_t at = below(random, size);
    std::ostringstream says;
    switch (kind) {
    case 0: {
        const std::size_t bits = 1 + below(random, 8);
        for (std::size_t i = 0; i < bits; ++i) {
            // Bit 19, for instance, is bit 3 of byte 2. The same bit drawn twice flips back, one
            // way a damage can change nothing.
            const std::size_t bit = below(random, size * 8);
            bytes[bit / 8] = static_cast<char>(bytes[bit / 8] ^ (1 << (bit % 8)));
        }
        says << bits << " bits flipped from " << at;
        break;
    }
    case 1: {
        // The run is cut at the end of the file: with 100 bytes, at = 90 and a draw of 40, n is
        // 10.
        const std::size_t n = std::min(size - at, 1 + below(random, 64));
        bytes.replace(at, n, random_bytes(random, n));
        says << n << " random bytes at " << at;
        break;
    }
    case 2:
        // The new size is at most size - 1, so at least one byte goes; it may be 0.
        bytes.resize(below(random, size));
        says << "cut to " << bytes.size() << " bytes";
        break;
    case 3: {
        const std::size_t n = std::min(size - at, 1 + below(random, 64));
        bytes.replace(at, n, std::string(n, '\0'));
        says << n << " bytes zeroed at " << at;
        break;
    }
    case 4: {
        // Extreme values for a length or count field, among them the largest unsigned and signed
        // 32-bit numbers and the smallest signed one.
        static const std::uint32_t words[] = {0xffffffffu, 0x7fffffffu, 0x80000000u, 0x00010000u, 0u, 1u};
        const std::uint32_t word = words[below(random, std::size(words))];
        const std::size_t n = std::min<std::size_t>(4, size - at);
        // Close to the end only the first n bytes of the word are written, so the file keeps its
        // length.
        std::memcpy(bytes.data() + at, &word, n);
        says << "word " << word << " at " << at;
        break;
    }
    case 5: {
        const std::size_t n = 1 + below(random, 32);
        bytes.insert(at, random_bytes(random, n));
        says << n << " bytes inserted at " << at;
        break;
    }
    case 6: {
        const std::size_t n = std::min(size - at, 1 + below(random, 32));
        bytes.erase(at, n);
        says << n << " bytes removed at " << at;
        break;
    }
    case 7: {
        const std::size_t n = 1 + below(random, 64);
        bytes += random_bytes(random, n);
        says << n << " bytes appended";
        break;
    }
    case 8:
        bytes.clear();
        says << "emptied";
        break;
    default: {
        const std::size_t n = std::min(size - at, 1 + below(random, 64));
        // The target leaves room for the whole run: size 100 and n = 10 allow 0 to 90. The run is
        // copied out first, so the two ranges may overlap.
        const std::size_t to = below(random, size - n + 1);
        const std::string run = bytes.substr(at, n);
        bytes.replace(to, n, run);
        says << n << " bytes from " << at << " copied to " << to;
        break;
    }
    }
    how = says.str();
    return bytes;
}

// The stream files' header and their little-endian values.
const std::string header("orvex::io::Stream\2\0\0\0", 21);

// A cursor over bytes it does not own, which must outlive it. It relies on at never passing the
// size, or the subtractions below would wrap; starting after a checked header ensures that.
struct Reader {
    const std::string& bytes;
    std::size_t at = 0;

    bool u32(std::uint32_t& value) {
        if (bytes.size() - at < 4) return false;
        std::memcpy(&value, bytes.data() + at, 4);
        at += 4;
        return true;
    }
    bool f32(float& value) {
        std::uint32_t raw = 0;
        if (!u32(raw)) return false;
        std::memcpy(&value, &raw, 4);
        return true;
    }
    bool narrow(std::string& text) {
        std::uint32_t n = 0;
        // The length comes from the file and may be anything, so it is held against the bytes left
        // before it is used.
        if (!u32(n) || bytes.size() - at < n) return false;
        text = bytes.substr(at, n);
        at += n;
        return true;
    }
    // UTF-16 units as UTF-8; a lone surrogate stands as U+FFFD.
    bool wide(std::string& text) {
        std::uint32_t n = 0;
        // Halving the rest avoids doubling n, which could overflow a 32-bit size. With 7 bytes
        // left, 3 units fit and n = 4 fails.
        if (!u32(n) || (bytes.size() - at) / 2 < n) return false;
        text.clear();
        for (std::uint32_t i = 0; i < n; ++i) {
            std::uint32_t c = static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
            at += 2;
            if (c >= 0xd800 && c < 0xdc00 && i + 1 < n) {
                const std::uint32_t low =
                    static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
                if (low >= 0xdc00 && low < 0xe000) {
                    // The pair d83d de00 gives 0x10000 + 0xf400 + 0x200 = 0x1f600. The extra step
                    // of i counts the second unit as used.
                    c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
                    at += 2;
                    ++i;
                }
            }
            // A joined pair is 0x10000 or more by now, so only a surrogate without its partner is
            // caught here.
            if (c >= 0xd800 && c < 0xe000) c = 0xfffd;
            if (c < 0x80) {
                text += static_cast<char>(c);
            } else if (c < 0x800) {
                // U+00E9 becomes c3 a9: the high bits 3 go into the first byte, the low six bits
                // 0x29 into the second.
                text += static_cast<char>(0xc0 | c >> 6);
                text += static_cast<char>(0x80 | (c & 0x3f));
            } else if (c < 0x10000) {
                text += static_cast<char>(0xe0 | c >> 12);
                text += static_cast<char>(0x80 | (c >> 6 & 0x3f));
                text += static_cast<char>(0x80 | (c & 0x3f));
            } else {
                text += static_cast<char>(0xf0 | c >> 18);
                text += static_cast<char>(0x80 | (c >> 12 & 0x3f));
                text += static_cast<char>(0x80 | (c >> 6 & 0x3f));
                text += static_cast<char>(0x80 | (c & 0x3f));
            }
        }
        return true;
    }
};

// A file shorter than the header compares unequal, so a true result also promises that the cursor
// can start at header.size().
bool has_header(const std::string& bytes) { return bytes.compare(0, header.size(), header) == 0; }

} // namespace

std::string damage(const std::string& bytes, std::mt19937_64& random, std::string& how) {
    // Some draws change nothing, such as zeroing bytes that are zero already. After 32 of them one
    // byte is appended, which is sure to differ.
    for (int tries = 0; tries < 32; ++tries) {
        std::string damaged = damage_once(bytes, random, how);
        if (damaged != bytes) return damaged;
    }
    how = "1 byte appended";
    return bytes + '\x5a';
}

std::optional<std::vector<Record>> read_names(const std::string& bytes) {
    if (!has_header(bytes)) return std::nullopt;
    Reader in{bytes, header.size()};
    std::uint32_t version = 0, count = 0;
    // A record takes at least 8 bytes, its two length fields, so a larger count cannot be true.
    // Testing it here keeps a damaged count from allocating a huge vector.
    if (!in.u32(version) || !in.u32(count) || count > bytes.size() / 8) return std::nullopt;
    std::vector<Record> records(count);
    for (Record& record : records)
        if (!in.wide(record.first) || !in.narrow(record.second)) return std::nullopt;
    return records;
}

std::optional<std::string> read_last_player(const std::string& bytes) {
    if (!has_header(bytes)) return std::nullopt;
    Reader in{bytes, header.size()};
    std::string name;
    if (!in.wide(name)) return std::nullopt;
    return name;
}

std::optional<std::vector<std::string>> read_high_scores(const std::string& bytes) {
    if (!has_header(bytes)) return std::nullopt;
    Reader in{bytes, header.size()};
    std::uint32_t count = 0;
    // A row takes at least 12 bytes: version, name length and time, 4 bytes each.
    if (!in.u32(count) || count > bytes.size() / 12) return std::nullopt;
    std::vector<std::string> rows;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t version = 0;
        std::string name;
        float time = 0;
        if (!in.u32(version) || !in.wide(name) || !in.f32(time)) return std::nullopt;
        std::ostringstream row;
        row << name << " " << time;
        rows.push_back(row.str());
    }
    return rows;
}

} // namespace damage_campaign
