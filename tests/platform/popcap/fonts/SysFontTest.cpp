/*
 * Checks a system font in three ways: by the widths and heights it reports, by the font file a
 * face name resolves to, and by the pixels left after drawing text into an image. The drawing
 * tests share a small canvas that joins an image to its drawing context, then read the image back
 * through it. Metrics are compared with ranges or with each other where exact glyph shapes don't
 * matter, and exact colours are checked where blending does. The last tests load many large glyphs
 * and run several fonts in parallel.
 */
#include "sexy/FontFace.h"
#include "sexy/Graphics.h"
#include "sexy/MemoryImage.h"
#include "sexy/SysFont.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace {

// An image with a Graphics that draws into it. g takes the address of image, so image must stay
// declared first, as members are constructed in declaration order. A copied Canvas would have its
// g still tied to the first one's image.
struct Canvas {
    Sexy::MemoryImage image;
    Sexy::Graphics g;
    Canvas(int w, int h) : image(w, h), g(&image) {}
    // Pixels are stored row by row, so (3, 2) in a 160 wide image is element 323. There is no
    // bounds check; callers must stay inside the image.
    uint32_t at(int x, int y) { return image.GetBits()[y * image.GetWidth() + x]; }
    // Pixels with any alpha, and the rightmost column holding one.
    int inked(int* rightmost = nullptr) {
        // right stays -1 when no pixel has alpha, so an empty image can't be mistaken for one
        // inked in column 0.
        int n = 0, right = -1;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (at(x, y) >> 24) ++n, right = std::max(right, x);
        if (rightmost) *rightmost = right;
        return n;
    }
};

TEST(SysFont, CourierNewTwelveIsMonospacedWithASixteenPixelEm) {
    Sexy::SysFont font("Courier New", 12);
    ASSERT_TRUE(font.IsValid());
    // 16 is 12 points at 96 dots per inch: 12 * 96 / 72.
    EXPECT_EQ(font.GetPixelEm(), 16);
    const int width = font.CharWidth(L'M');
    EXPECT_GT(width, 0);
    // Covers printable ASCII, 32 to 126. The cast makes a failure print the character's code.
    for (wchar_t ch = 32; ch < 127; ++ch) EXPECT_EQ(font.CharWidth(ch), width) << int(ch);
    EXPECT_EQ(font.StringWidth(L"iiii"), font.StringWidth(L"WWWW"));
    EXPECT_GE(font.GetAscent(), 12);
    EXPECT_LE(font.GetAscent(), 16);
    EXPECT_GE(font.GetHeight(), 16);
    EXPECT_LE(font.GetHeight(), 21);
}

TEST(SysFont, StringWidthIsTheSumOfKernedAdvances) {
    for (const char* face : {"Tahoma", "Arial", "Courier New"}) {
        for (int size : {8, 12, 30}) {
            Sexy::SysFont font(face, size, 0, false, false, false);
            // The text mixes kerning candidates such as AV and To with spaces, a full stop and
            // Cyrillic letters.
            const std::wstring text = L"AVATAR To. Wij \u0416\u0438\u0437\u043d\u044c";
            int sum = 0;
            wchar_t prev = 0;
            for (wchar_t ch : text) {
                // The current character comes first and its left neighbour second. For the first
                // character prev is 0, meaning it has no neighbour to kern against.
                sum += font.CharWidthKern(ch, prev);
                prev = ch;
            }
            EXPECT_EQ(font.StringWidth(text), sum) << face << " " << size;
            EXPECT_GT(sum, 0);
        }
    }
}

TEST(SysFont, FaceNamesMapOntoDejaVu) {
    struct Case { const char* face; bool bold, italic; const char* file; };
    const Case cases[] = {
        {"Courier New", false, false, "DejaVuSansMono.ttf"},
        {"courier new", true, false, "DejaVuSansMono-Bold.ttf"},
        {"Arial", false, true, "DejaVuSans-Oblique.ttf"},
        {"Tahoma", true, true, "DejaVuSans-BoldOblique.ttf"},
        {"No Such Face", false, false, "DejaVuSans.ttf"},
    };
    for (const Case& c : cases) {
        const std::string file = Sexy::FontFace::FileFor(c.face, c.bold, c.italic);
        // This must stop the test before the next line: the subtraction there is unsigned, so a
        // path shorter than the expected name would wrap to a huge offset and make substr throw.
        ASSERT_GE(file.size(), std::string(c.file).size()) << c.face;
        // Only the end of the path is compared, so the table doesn't depend on the folder.
        EXPECT_EQ(file.substr(file.size() - std::string(c.file).size()), c.file) << c.face;
    }
    // The faces are copied beside the program, and that copy is used.
    char exe[4096] = {};
    // readlink writes no terminating zero. The buffer starts zeroed and its last byte is held
    // back, so the result is a proper string. A failed call returns -1 and ends the test here.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    std::string folder(exe);
    // The + 1 keeps the slash: "/a/b/prog" becomes "/a/b/", ready for the file name.
    folder = folder.substr(0, folder.rfind('/') + 1);
    EXPECT_EQ(Sexy::FontFace::FileFor("Arial", false, false), folder + "DejaVuSans.ttf");

    Sexy::SysFont bold("Arial", 12, true), plain("Arial", 12);
    EXPECT_GT(bold.StringWidth(L"Hello World"), plain.StringWidth(L"Hello World"));
    // An unknown face must still give a usable font. It falls back to the same regular file as
    // Arial, so equal sizes give equal widths.
    Sexy::SysFont unknown("Brisvale Script", 12);
    EXPECT_TRUE(unknown.IsValid());
    EXPECT_EQ(unknown.StringWidth(L"Hello"), plain.StringWidth(L"Hello"));
}

TEST(SysFont, TextIntoAClearedImageKeepsItsColour) {
    Sexy::SysFont font("Arial", 16);
    Canvas c(160, 40);
    // The y passed is the baseline, so adding the ascent to 4 leaves room for the letters above
    // it.
    font.DrawString(&c.g, 4, 4 + font.GetAscent(), L"Brisvale", Sexy::Color(200, 40, 10), Sexy::Rect());
    int full = 0;
    ASSERT_GT(c.inked(), 50);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 160; ++x) {
            const uint32_t p = c.at(x, y);
            if (!(p >> 24)) continue;
            // 200, 40, 10 is C8, 28, 0A in hex. Smoothed edge pixels must carry the same colour,
            // with partial coverage showing in alpha alone; colour darkened towards the cleared
            // black would fail here.
            EXPECT_EQ(p & 0xFFFFFF, 0xC8280Au) << x << "," << y;
            if ((p >> 24) == 255) ++full;
        }
    }
    EXPECT_GT(full, 10);
    // The Graphics keeps its own state: colour, colourise flag.
    EXPECT_EQ(c.g.GetColor(), Sexy::Color::White);
    EXPECT_FALSE(c.g.GetColorizeImages());
}

TEST(SysFont, AllZeroClipDrawsEverythingASmallOneCuts) {
    Sexy::SysFont font("Tahoma", 12);
    const std::wstring text = L"Clip me please";
    Canvas whole(200, 30), cut(200, 30);
    const int y = font.GetAscent() + 2;
    font.DrawString(&whole.g, 0, y, text, Sexy::Color::White, Sexy::Rect(0, 0, 0, 0));
    font.DrawString(&cut.g, 0, y, text, Sexy::Color::White, Sexy::Rect(0, 0, 20, 30));
    int wholeRight = 0, cutRight = 0;
    const int wholeInk = whole.inked(&wholeRight), cutInk = cut.inked(&cutRight);
    // The 10 pixels of slack allow for blank space at the right of the last letter, which counts
    // in the width but leaves no ink.
    EXPECT_GT(wholeRight, font.StringWidth(text) - 10);
    EXPECT_GT(cutInk, 0);
    EXPECT_LT(cutInk, wholeInk);
    EXPECT_LT(cutRight, 20);
    // Inside the clip both drawings agree.
    for (int yy = 0; yy < 30; ++yy)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(whole.at(x, yy), cut.at(x, yy));
    // The clip is in the destination's pixels: translated text under the
    // same rectangle shows only what lies left of x 20.
    Canvas moved(200, 30);
    // The text now starts at x 5. Were the clip translated as well, it would end at 25 and ink
    // could reach column 24.
    moved.g.Translate(5, 0);
    font.DrawString(&moved.g, 0, y, text, Sexy::Color::White, Sexy::Rect(0, 0, 20, 30));
    int movedRight = 0;
    EXPECT_GT(moved.inked(&movedRight), 0);
    EXPECT_LT(movedRight, 20);
}

TEST(SysFont, UnderlineRunsUnderTheText) {
    Sexy::SysFont font("Arial", 12, false, false, true);
    Canvas c(120, 30);
    const int baseline = font.GetAscent() + 2;
    font.DrawString(&c.g, 10, baseline, L"under", Sexy::Color::White, Sexy::Rect());
    const int width = font.StringWidth(L"under");
    int row = -1;
    // Looks for the first row below the baseline that is opaque white over the whole text width.
    // Descenders alone can't fill such a row. If none is found, row stays -1 and the next check
    // fails.
    for (int y = baseline + 1; y < 30 && row < 0; ++y) {
        bool solid = true;
        for (int x = 10; x < 10 + width; ++x) solid = solid && c.at(x, y) == 0xFFFFFFFFu;
        if (solid) row = y;
    }
    EXPECT_GT(row, baseline);
    EXPECT_LE(row, baseline + 4);
    // The line must span exactly the string width, columns 10 to 10 + width - 1, so the pixels on
    // both sides are blank.
    EXPECT_EQ(c.at(9, row), 0u);
    EXPECT_EQ(c.at(10 + width, row), 0u);
}

TEST(SysFont, ManyLargeGlyphsSpreadOverSeveralPages) {
    Sexy::SysFont font("Arial", 50);
    const size_t before = font.GetMemorySize();
    std::wstring text;
    // 94 ASCII characters and 64 Cyrillic ones make 158 different glyphs.
    for (wchar_t ch = 0x21; ch < 0x7F; ++ch) text += ch;
    for (wchar_t ch = 0x410; ch < 0x450; ++ch) text += ch;
    Canvas c(64, 64);
    font.DrawString(&c.g, 0, 50, text, Sexy::Color::White, Sexy::Rect());
    // The growth must exceed 2,097,152 bytes, which is two 512 x 512 pages at 4 bytes a pixel.
    // Most of the string runs off the 64 x 64 canvas, yet its glyphs still have to be counted.
    EXPECT_GT(font.GetMemorySize(), before + 2 * 512 * 512 * 4);
    EXPECT_GT(c.inked(), 0);
}

TEST(SysFont, FontsAreBuiltAndDrawnOnSeveralThreadsAtOnce) {
    const std::wstring text = L"Loader threads \u0437\u0430\u0433\u0440\u0443\u0437\u043a\u0430";
    // Each call owns its font and canvas. The pixels are copied out because the canvas is
    // destroyed on return.
    auto render = [&](int size) {
        Sexy::SysFont font(size % 2 ? "Arial" : "Courier New", size);
        Canvas c(300, 60);
        font.DrawString(&c.g, 0, 40, text, Sexy::Color::White, Sexy::Rect());
        return std::vector<uint32_t>(c.image.GetBits(), c.image.GetBits() + 300 * 60);
    };
    // got has its 8 elements from the start, so each thread writes its own slot and the vector
    // never reallocates under them. The reference pictures are finished before a thread starts.
    std::vector<std::vector<uint32_t>> expected, got(8);
    for (int i = 0; i < 8; ++i) expected.push_back(render(9 + i));
    std::vector<std::thread> threads;
    // i is captured by value because the loop changes it while threads run. Sizes go from 9 to 16,
    // odd ones in Arial and even ones in Courier New.
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { got[size_t(i)] = render(9 + i); });
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(got[size_t(i)], expected[size_t(i)]) << i;
}

} // namespace
