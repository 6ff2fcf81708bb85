/*
 * Implements a few GDI calls in memory: contexts, 32-bit bitmaps and fonts are heap objects whose
 * addresses serve as handles. A caller creates a context, selects a bitmap and a font into it,
 * sets colours and alignment, then measures or draws; drawing writes straight into the selected
 * bitmap's pixels, which the caller can also reach through the pointer from CreateDIBSection. Two
 * sets of live handles back the lookups, and one mutex guards them together with the objects, so
 * no object is deleted while a call is drawing with it.
 */
#include "win/gdi.h"

#include "sexy/FontFace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

enum class Kind { Bitmap, Font };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
};

struct Bitmap final : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    int width = 0;
    int height = 0;
    bool topDown = true;
    std::unique_ptr<uint32_t[]> pixels;
    // The word of pixel (x, y) counted from the top.
    uint32_t& at(int x, int y) {
        // A bottom-up bitmap stores its last row first: with height 4, y = 0 lands in row 3.
        // Neither coordinate is checked, so callers clip beforehand.
        const int row = topDown ? y : height - 1 - y;
        return pixels[size_t(row) * size_t(width) + size_t(x)];
    }
};

struct Font final : Object {
    Font() : Object(Kind::Font) {}
    std::shared_ptr<Sexy::FontFace> face;
    bool underline = false;
};

// Borrows its bitmap and font: DeleteDC leaves both alive, and DeleteObject clears these pointers
// before it frees an object.
struct DC {
    Bitmap* bitmap = nullptr;
    Font* font = nullptr;
    int mapMode = MM_TEXT;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    UINT align = TA_LEFT | TA_TOP;
};

// Live handles, so a stale or foreign handle is refused instead of used.
// The sets are never destroyed: handles may be freed during static destruction.
std::mutex g_mutex;
std::unordered_set<const void*>& live_dcs() {
    static auto* handles = new std::unordered_set<const void*>();
    return *handles;
}
std::unordered_set<const void*>& live_objects() {
    static auto* handles = new std::unordered_set<const void*>();
    return *handles;
}

// Call with g_mutex held. The handle is only compared with the set and not dereferenced until it
// is found there.
DC* dc_of(HDC hdc) {
    return hdc && live_dcs().count(hdc) ? reinterpret_cast<DC*>(hdc) : nullptr;
}

// Call with g_mutex held. The cast is right only because the creating calls insert the address as
// an Object pointer.
Object* object_of(HGDIOBJ h) {
    return h && live_objects().count(h) ? reinterpret_cast<Object*>(h) : nullptr;
}

// Bytes of the "A" calls are windows-1252 characters.
uint32_t code_point(unsigned char c) {
    static const uint16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return c >= 0x80 && c < 0xA0 ? high[c - 0x80] : c;
}

int text_width(Font& font, LPCSTR text, int count) {
    int width = 0;
    for (int i = 0; i < count; ++i) width += font.face->Advance(code_point(uint8_t(text[i])));
    return width;
}

uint32_t to_pixel(COLORREF c) {
    // COLORREF keeps red in the low byte, a pixel keeps blue there: 0x000000FF (red) becomes
    // 0x00FF0000. The top byte comes out 0.
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

} // namespace

HDC CreateCompatibleDC(HDC hdc) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // A given context must be live, but nothing is taken from it: the new one starts with the
    // defaults and nothing selected.
    if (hdc && !dc_of(hdc)) return nullptr;
    DC* dc = new (std::nothrow) DC();
    if (!dc) return nullptr;
    live_dcs().insert(dc);
    return reinterpret_cast<HDC>(dc);
}

BOOL DeleteDC(HDC hdc) {
    std::lock_guard<std::mutex> lock(g_mutex);
    DC* dc = dc_of(hdc);
    if (!dc) return FALSE;
    live_dcs().erase(dc);
    delete dc;
    return TRUE;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD) {
    if (bits) *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int64_t width = h.biWidth, height = std::llabs(int64_t(h.biHeight));
    // The 16384 limit also bounds the allocation below to 2^28 pixels, which is 1 GiB.
    if (h.biBitCount != 32 || h.biCompression != BI_RGB || width <= 0 || height <= 0 ||
        width > 16384 || height > 16384)
        return nullptr;
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->width = int(width);
    bitmap->height = int(height);
    bitmap->topDown = h.biHeight < 0;
    bitmap->pixels.reset(new (std::nothrow) uint32_t[size_t(width * height)]());
    if (!bitmap->pixels) return nullptr;
    // The bitmap keeps ownership, so this pointer is valid until DeleteObject frees it.
    if (bits) *bits = bitmap->pixels.get();
    std::lock_guard<std::mutex> lock(g_mutex);
    Object* object = bitmap.release();
    live_objects().insert(object);
    return reinterpret_cast<HBITMAP>(object);
}

HFONT CreateFontA(int height, int, int, int, int weight, DWORD italic, DWORD underline, DWORD,
                  DWORD, DWORD, DWORD, DWORD, DWORD, LPCSTR faceName) {
    const std::string face = faceName ? faceName : "";
    const bool bold = weight >= FW_SEMIBOLD;
    int em = height < 0 ? -height : height > 0 ? height : 16;
    auto font = std::make_unique<Font>();
    font->face = Sexy::FontFace::Open(face, em, bold, italic != 0);
    if (font->face && height > 0) {
        // A positive height is the cell (ascent + descent): scale the em to it.
        const int cell = font->face->Ascent() + font->face->Descent();
        if (cell > 0 && cell != height) {
            // With height 20 and a cell of 24 at em 20, the new em is 400 / 24 = 16.67, rounded to
            // 17. The floor of 1 keeps tiny heights from asking for em 0.
            em = std::max(1, int(std::lround(double(height) * em / cell)));
            font->face = Sexy::FontFace::Open(face, em, bold, italic != 0);
        }
    }
    if (!font->face) return nullptr;
    font->underline = underline != 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    Object* object = font.release();
    live_objects().insert(object);
    return reinterpret_cast<HFONT>(object);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    std::lock_guard<std::mutex> lock(g_mutex);
    DC* dc = dc_of(hdc);
    Object* object = object_of(h);
    if (!dc || !object) return nullptr;
    Object* previous = nullptr;
    if (object->kind == Kind::Bitmap) {
        previous = dc->bitmap;
        dc->bitmap = static_cast<Bitmap*>(object);
    } else {
        previous = dc->font;
        dc->font = static_cast<Font*>(object);
    }
    // Null means a bad handle or that nothing of this kind was selected before. The previous
    // object stays alive and is still the caller's to delete.
    return reinterpret_cast<HGDIOBJ>(previous);
}

BOOL DeleteObject(HGDIOBJ h) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Object* object = object_of(h);
    if (!object) return FALSE;
    // Contexts still holding the object let go of it.
    for (const void* handle : live_dcs()) {
        DC* dc = static_cast<DC*>(const_cast<void*>(handle));
        if (dc->bitmap == object) dc->bitmap = nullptr;
        if (dc->font == object) dc->font = nullptr;
    }
    live_objects().erase(object);
    delete object;
    return TRUE;
}

// Replaces one setting of a context and returns the old value, or fail
// for a bad handle.
template <typename T>
T exchange_setting(HDC hdc, T DC::*field, T value, T fail) {
    std::lock_guard<std::mutex> lock(g_mutex);
    DC* dc = dc_of(hdc);
    if (!dc) return fail;
    std::swap(dc->*field, value);
    return value;
}

int SetMapMode(HDC hdc, int mode) { return exchange_setting(hdc, &DC::mapMode, mode, 0); }

int GetDeviceCaps(HDC, int index) {
    return index == LOGPIXELSX || index == LOGPIXELSY ? 96 : 0;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    return exchange_setting<COLORREF>(hdc, &DC::textColor, color, CLR_INVALID);
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    return exchange_setting<COLORREF>(hdc, &DC::bkColor, color, CLR_INVALID);
}

UINT SetTextAlign(HDC hdc, UINT align) {
    return exchange_setting<UINT>(hdc, &DC::align, align, UINT(GDI_ERROR));
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, LPSIZE size) {
    std::lock_guard<std::mutex> lock(g_mutex);
    DC* dc = dc_of(hdc);
    if (!dc || !dc->font || !size || count < 0 || (count > 0 && !text)) return FALSE;
    size->cx = text_width(*dc->font, text, count);
    size->cy = dc->font->face->Ascent() + dc->font->face->Descent();
    return TRUE;
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                 const INT* dx) {
    std::lock_guard<std::mutex> lock(g_mutex);
    DC* dc = dc_of(hdc);
    if (!dc || !dc->bitmap || (count > 0 && !text) || count > 0x7FFFFFFF) return FALSE;
    Bitmap& bm = *dc->bitmap;
    Font* font = dc->font;
    // A font is needed only for characters: with count 0 the call can still fill a rectangle.
    if (count > 0 && !font) return FALSE;

    const int ascent = font ? font->face->Ascent() : 0;
    const int cell = font ? ascent + font->face->Descent() : 0;
    int width = 0;
    if (font) {
        for (UINT i = 0; i < count; ++i)
            width += dx ? dx[i] : font->face->Advance(code_point(uint8_t(text[i])));
    }
    // The reference point: left, centre or right; top, baseline or bottom.
    int left = x, top = y;
    // TA_CENTER contains the TA_RIGHT bit, so the whole mask is tested first; TA_BASELINE and
    // TA_BOTTOM below are related the same way. At x = 100 and width 30, centring starts at 85 and
    // right alignment at 70.
    if ((dc->align & TA_CENTER) == TA_CENTER) left = x - width / 2;
    else if (dc->align & TA_RIGHT) left = x - width;
    if ((dc->align & TA_BASELINE) == TA_BASELINE) top = y - ascent;
    else if (dc->align & TA_BOTTOM) top = y - cell;

    RECT clip{0, 0, bm.width, bm.height};
    // Rectangles that don't overlap give right <= left or bottom <= top, and the loops below then
    // run zero times.
    auto intersect = [](RECT a, const RECT& b) {
        a.left = std::max(a.left, b.left);
        a.top = std::max(a.top, b.top);
        a.right = std::min(a.right, b.right);
        a.bottom = std::min(a.bottom, b.bottom);
        return a;
    };
    if (options & ETO_OPAQUE) {
        // Without a rectangle the text's own cell is filled. Limiting it to the bitmap is what
        // keeps bm.at in range.
        const RECT fill = intersect(rect ? *rect : RECT{left, top, left + width, top + cell}, clip);
        const uint32_t bk = to_pixel(dc->bkColor);
        for (int py = fill.top; py < fill.bottom; ++py)
            for (int px = fill.left; px < fill.right; ++px) bm.at(px, py) = bk;
    }
    // Can only shrink the clip, so glyphs and underline stay inside the bitmap.
    if ((options & ETO_CLIPPED) && rect) clip = intersect(clip, *rect);
    if (!font) return TRUE;

    const COLORREF tc = dc->textColor;
    const int tr = GetRValue(tc), tg = GetGValue(tc), tb = GetBValue(tc);
    const int baseline = top + ascent;
    int pen = left;
    Sexy::GlyphBitmap glyph;
    for (UINT i = 0; i < count; ++i) {
        const uint32_t ch = code_point(uint8_t(text[i]));
        if (font->face->Render(ch, glyph)) {
            for (int gy = 0; gy < glyph.height; ++gy) {
                // glyph.top counts upward from the baseline: at baseline 20 and top 12 the first
                // row is drawn at y = 8.
                const int py = baseline - glyph.top + gy;
                if (py < clip.top || py >= clip.bottom) continue;
                for (int gx = 0; gx < glyph.width; ++gx) {
                    const int px = pen + glyph.left + gx;
                    const int a = glyph.coverage[size_t(gy * glyph.width + gx)];
                    if (a == 0 || px < clip.left || px >= clip.right) continue;
                    uint32_t& p = bm.at(px, py);
                    // Blends by coverage, with 127 added to round to nearest: d = 200, s = 0, a =
                    // 64 gives 38327 / 255 = 150. Coverage 255 yields s exactly.
                    auto mix = [a](int d, int s) { return (d * (255 - a) + s * a + 127) / 255; };
                    const int r = mix(int((p >> 16) & 0xFF), tr);
                    const int g = mix(int((p >> 8) & 0xFF), tg);
                    const int b = mix(int(p & 0xFF), tb);
                    // Glyphs keep the pixel's top byte, while the fill and the underline write 0
                    // there.
                    p = (p & 0xFF000000u) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
                }
            }
        }
        // Outside the Render test, so a character that draws nothing still takes its room. The
        // steps must match those summed into width, which alignment and underline use.
        pen += dx ? dx[i] : glyph.advance;
    }
    if (font->underline && width > 0) {
        const int uy = baseline + font->face->UnderlineOffset();
        const uint32_t color = to_pixel(tc);
        for (int t = 0; t < font->face->UnderlineThickness(); ++t)
            for (int px = std::max(left, int(clip.left)); px < std::min(left + width, int(clip.right)); ++px)
                if (uy + t >= clip.top && uy + t < clip.bottom) bm.at(px, uy + t) = color;
    }
    return TRUE;
}

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const int64_t product = int64_t(a) * int64_t(b);
    int64_t q = product / c;
    // The remainder decides the rounding: -7 * 1 / 2 gives q = -3 and r = -1, and 2 >= 2 moves q
    // to -4. The direction comes from the operands' signs because q may be 0, as for -1 * 1 / 2,
    // which ends at -1.
    const int64_t r = product % c;
    // Round half away from zero.
    if (2 * std::llabs(r) >= std::llabs(int64_t(c))) q += ((product < 0) != (c < 0)) ? -1 : 1;
    if (q > INT32_MAX || q < INT32_MIN) return -1;
    return int(q);
}
