// Reads back the layered Photoshop files the design tools write, checking
// every length on the way: the header, the layer records with their
// channels, and the merged planes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace psd_reader {

// The rectangle is signed and may lie outside the canvas; right and bottom are exclusive, so the
// width is right - left. Each channel holds one byte per pixel of it, row by row.
struct Record {
    int top = 0, left = 0, bottom = 0, right = 0;
    int opacity = 0, flags = 0;
    std::string name;
    // The name's length byte, its bytes and the zero fill.
    std::size_t name_field = 0;
    int section = 0; // 0 none, 2 folder, 3 divider
    std::vector<std::vector<std::uint8_t>> channels; // alpha, red, green, blue
};

struct File {
    int width = 0, height = 0;
    int layer_count = 0; // as stored (negative)
    std::vector<Record> records;
    // The planes follow one another. In a 6 x 6 file, blue (2) at (1, 3) is byte (2 * 6 + 3) * 6 +
    // 1 = 91.
    std::vector<std::uint8_t> merged; // red, green, blue, alpha planes
    // Merged channel c (0 red .. 3 alpha) at (x, y).
    int at(int c, int x, int y) const { return merged[(static_cast<std::size_t>(c) * height + y) * width + x]; }
};

// Reads strictly forward and throws when asked for more than is left, so a wrong length cannot
// yield invented data.
class Cursor {
public:
    explicit Cursor(std::vector<std::uint8_t> bytes) : b_(std::move(bytes)) {}
    // Big-endian, at most four bytes: 03 ED gives 1005.
    std::uint32_t u(int n) {
        if (p_ + n > b_.size()) throw std::runtime_error("past the end");
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | b_[p_++];
        return v;
    }
    std::string text(std::size_t n) {
        if (p_ + n > b_.size()) throw std::runtime_error("past the end");
        std::string t(b_.begin() + p_, b_.begin() + p_ + n);
        p_ += n;
        return t;
    }
    std::vector<std::uint8_t> bytes(std::size_t n) {
        const std::string t = text(n);
        return {t.begin(), t.end()};
    }
    std::size_t pos() const { return p_; }
    std::size_t size() const { return b_.size(); }

private:
    std::vector<std::uint8_t> b_;
    std::size_t p_ = 0;
};

// Throws at the first field that differs from what the tools write. The layer records come first
// and their pixels after all of them, hence the two loops.
inline File read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("no file " + path);
    Cursor c({std::istreambuf_iterator<char>(in), {}});
    File f;
    // The order of the reads is the order in the file: || goes from left to right, and each call
    // moves the cursor.
    if (c.text(4) != "8BPS" || c.u(2) != 1) throw std::runtime_error("header");
    c.text(6);
    if (c.u(2) != 4) throw std::runtime_error("channels");
    f.height = static_cast<int>(c.u(4));
    f.width = static_cast<int>(c.u(4));
    if (c.u(2) != 8 || c.u(2) != 3 || c.u(4) != 0) throw std::runtime_error("mode");
    if (c.u(4) != 28 || c.text(4) != "8BIM" || c.u(2) != 1005) throw std::runtime_error("resources");
    // The rest of the 28 bytes after the signature and the id: 2 of name, 4 of size and 16 of
    // data.
    c.text(22);
    const std::uint32_t mask_length = c.u(4);
    const std::uint32_t info_length = c.u(4);
    // The outer length also covers the inner length field and the empty global mask, four bytes
    // each.
    if (mask_length != info_length + 8) throw std::runtime_error("mask length");
    const std::size_t info_start = c.pos();
    // Stored as a signed 16-bit number: FF FF is -1, one record.
    f.layer_count = static_cast<std::int16_t>(c.u(2));
    std::vector<std::uint32_t> lengths;
    for (int i = 0; i < -f.layer_count; ++i) {
        Record r;
        r.top = static_cast<std::int32_t>(c.u(4));
        r.left = static_cast<std::int32_t>(c.u(4));
        r.bottom = static_cast<std::int32_t>(c.u(4));
        r.right = static_cast<std::int32_t>(c.u(4));
        if (c.u(2) != 4) throw std::runtime_error("record channels");
        for (int ch = 0; ch < 4; ++ch) {
            c.u(2);
            lengths.push_back(c.u(4));
        }
        if (c.text(8) != "8BIMnorm") throw std::runtime_error("blend");
        r.opacity = static_cast<int>(c.u(1));
        c.u(1);
        r.flags = static_cast<int>(c.u(1));
        c.u(1);
        const std::uint32_t extra = c.u(4);
        const std::size_t extra_start = c.pos();
        if (c.u(4) != 0 || c.u(4) != 40) throw std::runtime_error("mask data");
        c.text(40);
        const std::size_t name_start = c.pos();
        // The length byte and the name are filled up to a multiple of four: 4 letters take 4 + 4 =
        // 8 bytes, 9 letters 8 + 4 = 12.
        const std::uint32_t n = c.u(1);
        r.name = c.text(n);
        while (c.pos() < name_start + ((n & ~3u) + 4)) c.u(1);
        r.name_field = c.pos() - name_start;
        // Only groups have bytes left here, the block that marks a folder or a divider; for a
        // plain layer section stays 0.
        if (c.pos() < extra_start + extra) {
            if (c.text(8) != "8BIMlsct" || c.u(4) != 4) throw std::runtime_error("section");
            r.section = static_cast<int>(c.u(4));
        }
        if (c.pos() != extra_start + extra) throw std::runtime_error("extra length");
        f.records.push_back(r);
    }
    std::size_t k = 0;
    for (Record& r : f.records) {
        const std::size_t area = static_cast<std::size_t>(r.right - r.left) * (r.bottom - r.top);
        for (int ch = 0; ch < 4; ++ch, ++k) {
            // The length counts the two-byte compression field, 0 for raw, so one pixel gives 3
            // and an empty layer 2.
            if (lengths[k] != area + 2 || c.u(2) != 0) throw std::runtime_error("channel length");
            r.channels.push_back(c.bytes(area));
        }
    }
    if (c.pos() != info_start + info_length) throw std::runtime_error("layer information length");
    // An empty global mask, then the merged picture's own compression field, raw again.
    if (c.u(4) != 0 || c.u(2) != 0) throw std::runtime_error("global mask");
    f.merged = c.bytes(4 * static_cast<std::size_t>(f.width) * f.height);
    if (c.pos() != c.size()) throw std::runtime_error("bytes after the merged image");
    return f;
}

} // namespace psd_reader
