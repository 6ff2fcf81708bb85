// A range of characters rendered with GDI into an alpha texture, with the
// rectangle of each glyph in it.
#pragma once

#include <m/g/d3d/glyph_table.h>

#include <cstdint>
#include <memory>
#include <string>

namespace orvex::g::d3d {

class Device;
class Texture;

class Font {
public:
    Font() = default;
    virtual ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Renders first to last (low 8 bits each) of a face at a size in points.
    // Throws orvex::Exception "Can't create font" without a GDI font.
    void create(Device* device, const std::string& face, int size, bool bold, bool italic, int first, int last);
    // The glyph's rectangle (fractions of the texture side); the zero
    // rectangle for codes without one.
    const GlyphRect& glyph(std::uint16_t code) const { return glyphs_.find(code); }
    const GlyphTable& glyphs() const { return glyphs_; }
    Texture* texture() const { return texture_.get(); }

private:
    Device* device_ = nullptr;
    std::unique_ptr<Texture> texture_;
    bool owns_texture_ = true;
    GlyphTable glyphs_;
};

} // namespace orvex::g::d3d
