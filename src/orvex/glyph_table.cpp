/*
 * Keeps glyph rectangles by 16-bit code, with a flat array that answers low codes without a map
 * lookup.
 */
#include "m/g/d3d/glyph_table.h"

namespace orvex::g::d3d {

namespace {
const GlyphRect no_glyph{};
}

void GlyphTable::add(std::uint16_t code, const GlyphRect& rect) {
    glyphs_.emplace(code, rect);
    if (code < low_count)
        low_[code] = rect;
}

const GlyphRect& GlyphTable::find(std::uint16_t code) const {
    if (code < low_count)
        return low_[code];
    const auto it = glyphs_.find(code);
    // Missing codes share one static rectangle, so the reference stays valid.
    return it != glyphs_.end() ? it->second : no_glyph;
}

} // namespace orvex::g::d3d
