/*
 * Draws a range of characters with GDI into a 32-bit bitmap and copies it into an A4R4G4B4
 * texture, with the glyph's coverage as alpha. The texture is created first because the side it
 * really gets decides the bitmap size, the font height and the layout. Glyph rectangles are stored
 * as fractions of that side.
 */
#include "d3d/font.h"

#include "d3d/Device.h"

#include <win/gdi.h>

#include <m/exception.h>

#include <cstring>

namespace orvex::g::d3d {

Font::~Font() {
    // For a texture the font does not own, release() gives up the pointer without deleting, which
    // the unique_ptr would otherwise do.
    if (!owns_texture_) texture_.release();
}

// May be called again. The glyph table and texture are replaced before the GDI font is made, so
// after a throw the earlier glyphs are gone.
void Font::create(Device* device, const std::string& face, int size, bool bold, bool italic, int first, int last) {
    device_ = device;
    glyphs_ = GlyphTable();
    glyphs_.first_char = std::uint16_t(first & 0xFF);
    glyphs_.last_char = std::uint16_t(last & 0xFF);
    // Sizes up to 20 get a side of 256, 21 to 40 get 512, larger ones 1024.
    const int wanted = size > 40 ? 1024 : size > 20 ? 512 : 256;
    if (!owns_texture_) texture_.release();
    texture_ = std::make_unique<Texture>(device);
    owns_texture_ = true;
    texture_->create(wanted, wanted, D3DFMT_A4R4G4B4, 1, D3DPOOL_MANAGED, 0, 1, nullptr);
    // The sheet is laid out on the side the texture really got.
    const int side_x = texture_->width(), side_y = texture_->height();
    const float scale = float(side_x) / float(wanted);

    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = side_x;
    // A negative height makes the bitmap top-down, so its row 0 matches row 0 of the texture in
    // the copy below.
    info.bmiHeader.biHeight = -side_y;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SetMapMode(dc, MM_TEXT);
    // Points become pixels, shrunk with the sheet: at 96 dpi, size 48 gives -64, but if 1024 was
    // wanted and 512 received, -32. The minus sign selects character height instead of cell
    // height.
    const int height = -MulDiv(size, int(float(GetDeviceCaps(dc, LOGPIXELSY)) * scale), 72);
    HFONT font = CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic ? TRUE : FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                             VARIABLE_PITCH, face.c_str());
    auto release_gdi = [&] {
        if (dib) DeleteObject(reinterpret_cast<HGDIOBJ>(dib));
        if (font) DeleteObject(reinterpret_cast<HGDIOBJ>(font));
        DeleteDC(dc);
    };
    if (!font || !dib || !bits) {
        release_gdi();
        ORVEX_THROW(Exception, "Can't create font");
    }
    SelectObject(dc, reinterpret_cast<HGDIOBJ>(dib));
    SelectObject(dc, reinterpret_cast<HGDIOBJ>(font));
    // White on black makes each colour byte equal to the coverage, so the copy needs to read only
    // the lowest one.
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_LEFT);

    int x = 0, y = 0;
    for (int code = glyphs_.first_char; code <= glyphs_.last_char; ++code) {
        const char c = char(code);
        SIZE extent{0, 0};
        GetTextExtentPoint32A(dc, &c, 1, &extent);
        // Keeps one texel between glyphs. With side 256, x 250 and width 10, 261 exceeds 256 and a
        // new row starts.
        if (x + extent.cx + 1 > side_x) {
            y += extent.cy + 1;
            x = 0;
        }
        GlyphRect rect{};
        // A glyph that does not fit in the sheet keeps the empty rectangle.
        if (x + extent.cx <= side_x && y + extent.cy <= side_y) {
            ExtTextOutA(dc, x, y, ETO_OPAQUE, nullptr, &c, 1, nullptr);
            rect = {float(x) / float(side_x), float(y) / float(side_y), float(x + extent.cx) / float(side_x),
                    float(y + extent.cy) / float(side_y)};
        }
        glyphs_.add(std::uint16_t(code), rect);
        x += extent.cx + 1;
    }
    const GlyphRect& space = glyphs_.find(32);
    glyphs_.space_width = (space.right - space.left) * float(side_x);

    std::unique_ptr<Surface> surface = texture_->surface(0);
    {
        Image::Lock lock(*surface, lock_read_write_glyphs);
        surface->lock(lock, nullptr, lock_read_write_glyphs);
        const auto* dib_pixels = static_cast<const std::uint32_t*>(bits);
        for (int row = 0; row < side_y; ++row) {
            auto* texels = reinterpret_cast<std::uint16_t*>(lock.bits + std::size_t(row) * lock.pitch);
            for (int col = 0; col < side_x; ++col) {
                // Coverage drops to 4 bits and becomes alpha over white: 0xFF gives 0xFFFF, 0x80
                // gives 0x8FFF, and anything below 0x10 gives 0.
                const std::uint32_t v = (dib_pixels[std::size_t(row) * side_x + col] & 0xFF) >> 4;
                texels[col] = v ? std::uint16_t((v << 12) | 0x0FFF) : std::uint16_t(0);
            }
        }
    }
    surface.reset();
    // The pixels behind bits belong to the bitmap, so this has to wait until the copy is done.
    release_gdi();
    texture_->generate_mips();
}

} // namespace orvex::g::d3d
