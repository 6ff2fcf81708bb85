#pragma once

#include "sexy/Color.h"
#include "sexy/Rect.h"

#include <cstddef>
#include <string>

namespace Sexy {

class Graphics;

// A text face. Glyphs are drawn through the Graphics, so the same font draws
// into memory images and onto the screen.
class Font {
public:
    Font() = default;
    Font(const Font&) = default;
    Font& operator=(const Font&) = default;
    virtual ~Font();

    virtual int GetAscent() { return mAscent; }
    virtual int GetAscentPadding() { return mAscentPadding; }
    virtual int GetDescent() { return mHeight - mAscent; }
    virtual int GetHeight() { return mHeight; }
    virtual int GetLineSpacingOffset() { return mLineSpacingOffset; }
    virtual int GetLineSpacing() { return mHeight + mLineSpacingOffset; }
    // Sum of CharWidthKern over the string.
    virtual int StringWidth(const std::wstring& text);
    virtual int CharWidth(wchar_t ch) = 0;
    // Advance of ch when it follows prev (0 for the first character).
    virtual int CharWidthKern(wchar_t ch, wchar_t prev) {
        (void)prev;
        return CharWidth(ch);
    }
    virtual size_t GetMemorySize() { return sizeof(*this); }
    // Draws text with its baseline at y. A clip rectangle is in destination
    // pixels (the Graphics' translation does not move it) and narrows the
    // Graphics' own clip; an all-zero one means no clip beyond the Graphics'.
    virtual void DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                            const Rect& clipRect) = 0;

    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0;
    int mLineSpacingOffset = 0;
};

} // namespace Sexy
