#pragma once
// The text descriptor of an image font ("data/fonts/x.txt"): the sheet
// image, the line metrics, each glyph's rectangle in the sheet with its
// offset and advance, kerning pairs and optional layers with tags.
//
//   brisvale-font 1
//   image x.png                 # optional: default the descriptor's stem + ".png"
//   ascent 14
//   height 18
//   line-spacing-offset 2
//   glyph 65 0 0 10 14 0 0 11   # code, x y w h in the sheet, offset x y, advance
//   kern 65 86 -2               # first, second, extra advance of the second
//   layer shadow                # layers draw in order; none: one plain layer
//   layer-image x_shadow.png    # optional: default the font's sheet
//   layer-offset 1 1
//   layer-color 80000000        # AARRGGBB, multiplies the drawing colour
//   layer-requires shadow       # drawn only when every tag listed was added
//   layer-excludes plain        # not drawn when any tag listed was added
//
// A glyph's rectangle is drawn at (pen x + offset x, baseline - ascent +
// offset y). Blank lines and lines starting with '#' are ignored.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Sexy {

struct FontGlyph {
    int mX = 0, mY = 0, mWidth = 0, mHeight = 0;
    int mOffsetX = 0, mOffsetY = 0;
    int mAdvance = 0;
    bool operator==(const FontGlyph&) const = default;
};

struct FontLayerDesc {
    std::string mName;
    std::string mImage;
    int mOffsetX = 0, mOffsetY = 0;
    uint32_t mColor = 0xFFFFFFFF;
    std::vector<std::string> mRequiredTags;
    std::vector<std::string> mExcludedTags;
    bool operator==(const FontLayerDesc&) const = default;
};

struct FontDescriptor {
    std::string mImage;
    int mAscent = 0;
    int mHeight = 0;
    int mLineSpacingOffset = 0;
    std::map<uint32_t, FontGlyph> mGlyphs;
    std::map<std::pair<uint32_t, uint32_t>, int> mKerning;
    std::vector<FontLayerDesc> mLayers;

    // Replaces the contents with the parsed text; false with a message
    // naming the line on malformed input.
    bool Parse(const std::string& text, std::string* error = nullptr);
    std::string Write() const;

    int Kerning(uint32_t first, uint32_t second) const;
    bool operator==(const FontDescriptor&) const = default;
};

} // namespace Sexy
