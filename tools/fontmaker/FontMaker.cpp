/*
 * Turns a face into an image font in two steps joined by the descriptor and the sheet. MakeFont
 * collects the characters, renders them and gives them places, then sizes the sheet and paints the
 * kept bitmaps, so no pixel is written until all glyphs have rendered. WriteFont saves both
 * results under one stem. ParseRanges turns range text into the pairs that MakeFont reads from its
 * options.
 */
#include "FontMaker.h"

#include "sexy/FontFace.h"
#include "sexy/ImageLib.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <set>

namespace fontmaker {
namespace {

bool is_font_file(const std::string& face) {
    const size_t dot = face.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = face.substr(dot);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".ttf" || ext == ".otf";
}

bool parse_code(const std::string& s, uint32_t& out) {
    // from_chars takes no plus sign or leading space and fails on empty text or overflow; the end
    // check then refuses leftovers such as "12x".
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out <= 0x10FFFF;
}

} // namespace

bool ParseRanges(const std::string& text, std::vector<std::pair<uint32_t, uint32_t>>& out) {
    out.clear();
    size_t start = 0;
    // With <= the loop still sees the empty part after a trailing comma, so "32," fails, as does
    // empty text. On failure out may hold the ranges parsed so far.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string part = text.substr(start, comma - start);
        const size_t dash = part.find('-');
        uint32_t a = 0, b = 0;
        if (dash == std::string::npos) {
            if (!parse_code(part, a)) return false;
            b = a;
        } else if (!parse_code(part.substr(0, dash), a) || !parse_code(part.substr(dash + 1), b) ||
                   b < a) {
            return false;
        }
        out.emplace_back(a, b);
        start = comma + 1;
    }
    return !out.empty();
}

bool MakeFont(const Options& options, Sexy::FontDescriptor& descriptor, Sheet& sheet,
              std::string& error) {
    std::shared_ptr<Sexy::FontFace> face =
        is_font_file(options.face)
            ? Sexy::FontFace::OpenFile(options.face, options.pixelEm)
            : Sexy::FontFace::Open(options.face, options.pixelEm, options.bold, options.italic);
    if (!face) {
        error = "can't open the face " + options.face;
        return false;
    }
    // The set merges overlapping ranges and sorts the codes, so 32-40,38-42 gives eleven
    // characters; past 65536 distinct codes the rest are left out.
    std::set<uint32_t> codes;
    for (auto [a, b] : options.ranges)
        for (uint32_t c = a; c <= b && codes.size() < 65536; ++c) codes.insert(c);

    descriptor = Sexy::FontDescriptor();
    descriptor.mAscent = face->Ascent();
    descriptor.mHeight = face->Ascent() + face->Descent();
    descriptor.mLineSpacingOffset = face->LineHeight() - descriptor.mHeight;

    // Shelf packing with a pixel of space between glyphs.
    const int width = std::max(16, options.sheetWidth);
    struct Placed {
        uint32_t code;
        Sexy::GlyphBitmap bitmap;
        int x, y;
    };
    std::vector<Placed> placed;
    int x = 0, y = 0, shelf = 0;
    for (uint32_t code : codes) {
        Sexy::GlyphBitmap bitmap;
        if (!face->Render(code, bitmap)) {
            error = "can't render character " + std::to_string(code);
            return false;
        }
        if (bitmap.width + 1 > width) {
            error = "glyph " + std::to_string(code) + " wider than the sheet";
            return false;
        }
        // In a 512 sheet at x 500, a glyph 11 wide just fits (512), but one 12 wide needs 513 and
        // opens a new shelf below the tallest glyph of this one.
        if (x + bitmap.width + 1 > width) {
            y += shelf;
            x = 0;
            shelf = 0;
        }
        Sexy::FontGlyph glyph;
        glyph.mAdvance = bitmap.advance;
        // Blank characters such as the space take no room on the sheet but still get an entry, for
        // their advance.
        if (bitmap.width > 0 && bitmap.height > 0) {
            glyph.mX = x;
            glyph.mY = y;
            glyph.mWidth = bitmap.width;
            glyph.mHeight = bitmap.height;
            glyph.mOffsetX = bitmap.left;
            // An ascent of 15 and a top of 12 give an offset of 3 pixels down from the top of the
            // line.
            glyph.mOffsetY = descriptor.mAscent - bitmap.top;
            placed.push_back({code, bitmap, x, y});
            x += bitmap.width + 1;
            shelf = std::max(shelf, bitmap.height + 1);
        }
        descriptor.mGlyphs[code] = glyph;
    }
    // Doubling gives a power of two: 70 used rows make 128, and with nothing to draw the height
    // stays 1.
    int height = 1;
    while (height < y + shelf) height *= 2;
    if (!ImageLib::SizeAllowed(width, height)) {
        error = "sheet too large";
        return false;
    }
    sheet.width = width;
    sheet.height = height;
    sheet.pixels.assign(size_t(width) * size_t(height), 0x00FFFFFFu);
    for (const Placed& p : placed)
        for (int gy = 0; gy < p.bitmap.height; ++gy)
            for (int gx = 0; gx < p.bitmap.width; ++gx)
                sheet.pixels[size_t(p.y + gy) * size_t(width) + size_t(p.x + gx)] =
                    (uint32_t(p.bitmap.coverage[size_t(gy * p.bitmap.width + gx)]) << 24) |
                    0xFFFFFFu;

    // Every ordered pair is asked, so 95 characters cost 9025 calls; only nonzero kerning is
    // stored.
    for (uint32_t first : codes)
        for (uint32_t second : codes)
            if (int k = face->Kerning(first, second)) descriptor.mKerning[{first, second}] = k;
    return true;
}

bool WriteFont(const std::string& stem, const Sexy::FontDescriptor& descriptor, const Sheet& sheet,
               std::string& error) {
    std::ofstream out(stem + ".txt", std::ios::binary);
    out << descriptor.Write();
    // Closing flushes the stream, so a full disk shows in the test that follows.
    out.close();
    if (!out) {
        error = "can't write " + stem + ".txt";
        return false;
    }
    if (!ImageLib::WritePNGImage(stem + ".png", sheet.pixels.data(), sheet.width, sheet.height)) {
        error = ImageLib::LastError();
        return false;
    }
    return true;
}

} // namespace fontmaker
