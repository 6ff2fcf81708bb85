#include "TestFont.h"

#include "sexy/Graphics.h"

namespace test_kit {

TestFont::TestFont(int advance, int ascent, int height, int lineSpacingOffset) : mAdvance(advance) {
    mAscent = ascent;
    mHeight = height;
    mLineSpacingOffset = lineSpacingOffset;
}

int TestFont::CharWidth(wchar_t) { return mAdvance; }

int TestFont::CharWidthKern(wchar_t ch, wchar_t) { return CharWidth(ch); }

void TestFont::DrawString(Sexy::Graphics* g, int x, int y, const std::wstring& text,
                          const Sexy::Color& color, const Sexy::Rect& clipRect) {
    mDrawn.push_back(Drawn{text, x, y, color, clipRect});
    if (!g) return;
    g->PushState();
    if (clipRect != Sexy::Rect()) g->ClipRect(clipRect);
    g->SetColor(color);
    int pen = x;
    for (wchar_t ch : text) {
        if (ch != L' ' && mAdvance > 1) g->FillRect(pen, y - mAscent, mAdvance - 1, mHeight);
        pen += CharWidth(ch);
    }
    g->PopState();
}

} // namespace test_kit
