/*
 * Reads and writes the line-based text format of a bitmap font: metrics, glyph rectangles, kerning
 * pairs and tagged layers. Parse resets the object, then handles one line at a time as a keyword
 * with its arguments and stops at the first bad line, with its number in the message. Layer
 * settings attach to the layer declared last, so line order matters there. Write emits the same
 * keywords in an order that Parse accepts.
 */
#include "sexy/FontDescriptor.h"

#include <charconv>
#include <cstdio>
#include <sstream>

namespace Sexy {
namespace {

// Bound on the magnitude of parsed coordinates, 65536. It keeps sums such as x + width (at most
// 131072) far from int overflow.
constexpr int kMaxCoordinate = 1 << 16;

// Splits on any run of whitespace. There is no quoting, so a file name or tag can't contain a
// space.
std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Accepts a word only if the whole of it is a number in lo..hi: "12a" fails because parsing stops
// before the end, and a value too big for int fails through ec. On failure out keeps its old
// value.
bool to_int(const std::string& s, int& out, int lo, int hi, int base = 10) {
    int v = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v, base);
    if (ec != std::errc() || p != end || v < lo || v > hi) return false;
    out = v;
    return true;
}

} // namespace

// The pair is ordered, so (first, second) and (second, first) are separate entries. A pair that
// isn't listed kerns by 0.
int FontDescriptor::Kerning(uint32_t first, uint32_t second) const {
    auto it = mKerning.find({first, second});
    return it == mKerning.end() ? 0 : it->second;
}

// On failure the object keeps whatever the lines before the bad one set, so a caller that needs
// its old contents should parse into a temporary, as ImageFont does.
bool FontDescriptor::Parse(const std::string& text, std::string* error) {
    *this = FontDescriptor();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool sawHeader = false;
    // Returns false so that a caller can write "return fail(...)". It captures number by reference
    // and thus reports the line being read at that moment; error may be null.
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> w = split_words(line);
        // The empty test must come first, since w[0] doesn't exist on a blank line. A '#' starts a
        // comment only at the first word; further along it is part of an argument.
        if (w.empty() || w[0][0] == '#') continue;
        const std::string& key = w[0];
        // Number of arguments, without the keyword itself.
        const size_t n = w.size() - 1;
        // Converts count words starting at w[first]. It doesn't check that those words exist, so
        // callers test n first and rely on || stopping there.
        auto ints = [&](size_t first, size_t count, int* out, int lo, int hi) {
            for (size_t i = 0; i < count; ++i)
                if (!to_int(w[first + i], out[i], lo, hi)) return false;
            return true;
        };
        // The first line that is neither blank nor a comment must be the header with version 1.
        if (!sawHeader) {
            int version = 0;
            if (key != "brisvale-font" || n != 1 || !to_int(w[1], version, 1, 1))
                return fail("expected \"brisvale-font 1\"");
            sawHeader = true;
            continue;
        }
        if (key == "image") {
            if (n != 1) return fail("image takes one file name");
            mImage = w[1];
        } else if (key == "ascent" || key == "height" || key == "line-spacing-offset") {
            int v = 0;
            if (n != 1 || !to_int(w[1], v, -kMaxCoordinate, kMaxCoordinate))
                return fail(key + " takes one number");
            (key == "ascent" ? mAscent : key == "height" ? mHeight : mLineSpacingOffset) = v;
        } else if (key == "glyph") {
            // v takes x, y, width and height from words 2 to 5, which can't be negative, then both
            // offsets and the advance from words 6 to 8, which can. "glyph 65 10 20 8 12 -1 2 9"
            // gives code 65 an 8x12 rectangle at (10, 20), offset (-1, 2) and advance 9.
            int code = 0, v[7] = {};
            if (n != 8 || !to_int(w[1], code, 0, 0x10FFFF) || !ints(2, 4, v, 0, kMaxCoordinate) ||
                !ints(6, 3, v + 4, -kMaxCoordinate, kMaxCoordinate))
                return fail("glyph takes a code, x, y, width, height, offset x, offset y, advance");
            // A repeated code replaces the earlier glyph; repeated kern pairs below behave the
            // same way.
            mGlyphs[uint32_t(code)] = FontGlyph{v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
        } else if (key == "kern") {
            int a = 0, b = 0, amount = 0;
            if (n != 3 || !to_int(w[1], a, 0, 0x10FFFF) || !to_int(w[2], b, 0, 0x10FFFF) ||
                !to_int(w[3], amount, -kMaxCoordinate, kMaxCoordinate))
                return fail("kern takes two codes and an amount");
            mKerning[{uint32_t(a), uint32_t(b)}] = amount;
        } else if (key == "layer") {
            if (n != 1) return fail("layer takes one name");
            mLayers.push_back(FontLayerDesc{});
            mLayers.back().mName = w[1];
        } else if (key.rfind("layer-", 0) == 0) {
            // Without a layer to attach to, back() on the empty vector would be undefined.
            if (mLayers.empty()) return fail(key + " before any layer");
            FontLayerDesc& layer = mLayers.back();
            if (key == "layer-image") {
                if (n != 1) return fail("layer-image takes one file name");
                layer.mImage = w[1];
            } else if (key == "layer-offset") {
                int v[2] = {};
                if (n != 2 || !ints(1, 2, v, -kMaxCoordinate, kMaxCoordinate))
                    return fail("layer-offset takes two numbers");
                layer.mOffsetX = v[0];
                layer.mOffsetY = v[1];
            } else if (key == "layer-color") {
                if (n != 1) return fail("layer-color takes eight hex digits AARRGGBB");
                uint32_t c = 0;
                const std::string& s = w[1];
                // Parsed as uint32_t and not through to_int, because a value such as FF000000
                // doesn't fit in an int. The length test also rejects short forms like "FFF".
                auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), c, 16);
                if (s.size() != 8 || ec != std::errc() || p != s.data() + s.size())
                    return fail("layer-color takes eight hex digits AARRGGBB");
                layer.mColor = c;
            } else if (key == "layer-requires" || key == "layer-excludes") {
                auto& tags = key == "layer-requires" ? layer.mRequiredTags : layer.mExcludedTags;
                // Tags are appended, so several lines of one kind add up within a layer.
                tags.insert(tags.end(), w.begin() + 1, w.end());
            } else {
                return fail("unknown keyword \"" + key + "\"");
            }
        } else {
            return fail("unknown keyword \"" + key + "\"");
        }
    }
    if (!sawHeader) {
        number = 0;
        return fail("empty font descriptor");
    }
    // Also rejects an explicit height of zero or less.
    if (mHeight <= 0) return fail("height missing");
    return true;
}

// Names and tags are written bare, so they must be free of whitespace to come back unchanged
// through Parse.
std::string FontDescriptor::Write() const {
    std::ostringstream out;
    out << "brisvale-font 1\n";
    if (!mImage.empty()) out << "image " << mImage << "\n";
    out << "ascent " << mAscent << "\nheight " << mHeight << "\nline-spacing-offset "
        << mLineSpacingOffset << "\n";
    for (const auto& [code, g] : mGlyphs)
        out << "glyph " << code << ' ' << g.mX << ' ' << g.mY << ' ' << g.mWidth << ' ' << g.mHeight
            << ' ' << g.mOffsetX << ' ' << g.mOffsetY << ' ' << g.mAdvance << "\n";
    for (const auto& [pair, amount] : mKerning)
        out << "kern " << pair.first << ' ' << pair.second << ' ' << amount << "\n";
    for (const FontLayerDesc& layer : mLayers) {
        // Must precede the layer's own settings, which Parse applies to the latest layer.
        out << "layer " << layer.mName << "\n";
        if (!layer.mImage.empty()) out << "layer-image " << layer.mImage << "\n";
        if (layer.mOffsetX || layer.mOffsetY)
            out << "layer-offset " << layer.mOffsetX << ' ' << layer.mOffsetY << "\n";
        if (layer.mColor != 0xFFFFFFFF) {
            char hex[16];
            // Zero padding keeps the eight digits Parse insists on: 0x00FF0000 becomes "00FF0000".
            std::snprintf(hex, sizeof hex, "%08X", layer.mColor);
            out << "layer-color " << hex << "\n";
        }
        auto tags = [&](const char* key, const std::vector<std::string>& list) {
            // A keyword without tags would carry no information, so an empty list writes no line.
            if (list.empty()) return;
            out << key;
            for (const std::string& t : list) out << ' ' << t;
            out << "\n";
        };
        tags("layer-requires", layer.mRequiredTags);
        tags("layer-excludes", layer.mExcludedTags);
    }
    return out.str();
}

} // namespace Sexy
