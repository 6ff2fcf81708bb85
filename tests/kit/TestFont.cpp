/*
 * Measures text from two lookup tables with a fixed advance as fallback, and draws it as solid
 * cells. DrawString moves its pen by the same CharWidth and CharWidthKern that callers measure
 * with, so cells and measured widths agree. It logs the string first, so a call without a Graphics
 * is still recorded.
 */
#include "TestFont.h"

#include "sexy/Graphics.h"

namespace test_kit {

TestFont::TestFont(int advance, int ascent, int height, int lineSpacingOffset) : mAdvance(advance) {
    mAscent = ascent;
    mHeight = height;
    mLineSpacingOffset = lineSpacingOffset;
}

int TestFont::CharWidth(wchar_t ch) {
    const auto own = mWidths.find(ch);
    return own == mWidths.end() ? mAdvance : own->second;
}

// Kerning is looked up as (prev, ch): with an advance of 8 and an adjustment of -2 the result is
// 6.
int TestFont::CharWidthKern(wchar_t ch, wchar_t prev) {
    const auto pair = mKerning.find({prev, ch});
    return CharWidth(ch) + (pair == mKerning.end() ? 0 : pair->second);
}

void TestFont::DrawString(Sexy::Graphics* g, int x, int y, const std::wstring& text,
                          const Sexy::Color& color, const Sexy::Rect& clipRect) {
    mDrawn.push_back(Drawn{text, x, y, color, clipRect});
    if (!g) return;
    g->PushState();
    // A default-constructed clip means no extra clipping; any other one can only narrow the
    // current clip, and PopState undoes it.
    if (clipRect != Sexy::Rect()) g->mClipRect = g->mClipRect.Intersection(clipRect);
    g->SetColor(color);
    int pen = x;
    wchar_t prev = 0;
    for (wchar_t ch : text) {
        // Only the kerning part moves the pen before the cell is drawn; the plain width follows
        // after it.
        pen += CharWidthKern(ch, prev) - CharWidth(ch);
        const int width = CharWidth(ch);
        // One column stays free as a gap between cells, so a character of width 1 or less has
        // nothing to fill.
        if (ch != L' ' && width > 1) g->FillRect(pen, y - mAscent, width - 1, mHeight);
        pen += width;
        prev = ch;
    }
    g->PopState();
}

} // namespace test_kit
