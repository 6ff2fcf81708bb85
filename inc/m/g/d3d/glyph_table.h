// Where each rasterised character of a font lies in its texture.
#pragma once

#include <cstdint>
#include <map>

namespace orvex::g::d3d {

// Texture coordinates of one glyph (0 at the left/top edge, 1 at the
// right/bottom edge). The zero rectangle stands for a character without glyph.
struct GlyphRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    friend constexpr bool operator==(const GlyphRect&, const GlyphRect&) = default;
};

class GlyphTable {
public:
    static constexpr int low_count = 256;

    GlyphTable() = default;

    // Records a glyph; an entry already present for the code is kept in the
    // map, while codes below 256 always overwrite their array slot.
    void add(std::uint16_t code, const GlyphRect& rect);
    // The glyph of a code, or the zero rectangle; valid as long as the table.
    const GlyphRect& find(std::uint16_t code) const;

    float space_width = 1.0f;
    float reserved[2] = {0.0f, 0.0f};
    std::uint16_t first_char = 0;
    std::uint16_t last_char = 0;

    const std::map<std::uint16_t, GlyphRect>& glyphs() const { return glyphs_; }

private:
    std::map<std::uint16_t, GlyphRect> glyphs_;
    GlyphRect low_[low_count] = {};
};

} // namespace orvex::g::d3d
