#pragma once
// A font for tests: every character has the same advance unless given one of
// its own, optionally adjusted by kerned pairs, and drawing fills one cell
// per non-blank character through the Graphics (so a recording image logs the
// fills and a memory image shows the cells). Each drawn string is also kept,
// with its place, colour and clip.

#include "sexy/Font.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace test_kit {

class TestFont : public Sexy::Font {
public:
    struct Drawn {
        std::wstring text;
        int x = 0;
        int y = 0; // baseline
        Sexy::Color color;
        Sexy::Rect clip;
    };

    explicit TestFont(int advance = 8, int ascent = 10, int height = 12, int lineSpacingOffset = 2);

    int CharWidth(wchar_t ch) override;
    int CharWidthKern(wchar_t ch, wchar_t prev) override;
    void DrawString(Sexy::Graphics* g, int x, int y, const std::wstring& text, const Sexy::Color& color,
                    const Sexy::Rect& clipRect) override;
    size_t GetMemorySize() override { return sizeof(*this); }

    // The advance of one character.
    void SetCharWidth(wchar_t ch, int width) { mWidths[ch] = width; }
    // Added to the advance of ch when it follows prev.
    void SetKerning(wchar_t prev, wchar_t ch, int adjust) { mKerning[{prev, ch}] = adjust; }

    int mAdvance;
    std::map<wchar_t, int> mWidths;
    std::map<std::pair<wchar_t, wchar_t>, int> mKerning;
    std::vector<Drawn> mDrawn;
};

} // namespace test_kit
