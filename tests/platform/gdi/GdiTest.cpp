/*
 * Draws text and fills into 32-bit bitmaps in memory and compares the pixels, and checks the
 * rounding, font metrics and handle rules that go with them. Dib owns a device context with a
 * bitmap selected into it, so what GDI draws on dc can be read back through bits. Fonts come from
 * make_font and belong to the test that asked for them, which has to select and delete them
 * itself.
 */
#include "win/gdi.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Gdi, MulDivRoundsToNearest) {
    struct Case { int a, b, c, want; };
    // Halves go away from zero: 5 * 1 / 2 is 2.5 and gives 3, -5 gives -3. Dividing by zero gives
    // -1, and so does a result too large for an int, such as 0x40000000 * 4.
    const Case cases[] = {
        {11, 96, 72, 15}, {12, 96, 72, 16}, {8, 96, 72, 11}, {-11, 96, 72, -15},
        {5, 1, 2, 3},     {-5, 1, 2, -3},   {7, 3, 2, 11},   {4, 1, 3, 1},
        {1, 1, 0, -1},    {0x40000000, 4, 1, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

struct Dib {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    uint32_t* bits = nullptr;
    int side = 0;

    Dib(int s, bool topDown = true) : side(s) {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = s;
        // A negative height puts the top row first in memory, so that pixel (x, y) is bits[y *
        // side + x]; a positive one starts with the bottom row.
        info.bmiHeader.biHeight = topDown ? -s : s;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(bitmap));
    }
    ~Dib() {
        DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
        DeleteDC(dc);
    }
};

HFONT make_font(int height, int weight, const char* face) {
    return CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, face);
}

TEST(Gdi, DeviceFontSheetDrawsWhiteOnBlack) {
    Dib dib(64);
    ASSERT_TRUE(dib.dc);
    ASSERT_TRUE(dib.bitmap);
    ASSERT_TRUE(dib.bits);
    for (int i = 0; i < 64 * 64; ++i) ASSERT_EQ(dib.bits[i], 0u); // new pixels are zeroed
    // The channels of this fill differ from one another, so a pixel the text call missed inside
    // the cell fails the grey check below, and one it touched outside no longer matches.
    std::fill(dib.bits, dib.bits + 64 * 64, 0x00123456u);

    EXPECT_EQ(SetMapMode(dib.dc, MM_TEXT), MM_TEXT);
    EXPECT_EQ(GetDeviceCaps(dib.dc, LOGPIXELSY), 96);
    // 11 points at 96 dpi are 14.67 pixels, rounded to 15. The minus sign asks for that character
    // height, not the cell's, so the cell measured below may reach 20.
    HFONT font = make_font(-MulDiv(11, GetDeviceCaps(dib.dc, LOGPIXELSY), 72), FW_BOLD, "Arial");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(SelectObject(dib.dc, reinterpret_cast<HGDIOBJ>(font)), nullptr);
    SetTextColor(dib.dc, RGB(255, 255, 255));
    EXPECT_EQ(SetBkColor(dib.dc, RGB(0, 0, 0)), RGB(255, 255, 255));
    SetTextAlign(dib.dc, TA_LEFT);

    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(dib.dc, "W", 1, &size));
    EXPECT_GT(size.cx, 8);
    EXPECT_GE(size.cy, 15);
    EXPECT_LE(size.cy, 20);

    // Without a rectangle the opaque background covers just the text's cell, which starts at (3,
    // 2) and has the measured size.
    ASSERT_TRUE(ExtTextOutA(dib.dc, 3, 2, ETO_OPAQUE, nullptr, "W", 1, nullptr));
    int white = 0, black = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const uint32_t p = dib.bits[y * 64 + x];
            const bool inCell = x >= 3 && x < 3 + size.cx && y >= 2 && y < 2 + size.cy;
            if (!inCell) {
                ASSERT_EQ(p, 0x00123456u) << x << "," << y;
                continue;
            }
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            ASSERT_EQ(r, g);
            ASSERT_EQ(g, b);
            if (b >= 0xF0) ++white;
            if (b == 0) ++black;
        }
    }
    EXPECT_GT(white, 10);
    EXPECT_GT(black, 10);
    DeleteObject(reinterpret_cast<HGDIOBJ>(font));
}

TEST(Gdi, AnyFaceNameGivesAFont) {
    for (const char* face : {"Arial", "Tahoma", "Courier New", "No Such Face", ""}) {
        HFONT font = make_font(-15, FW_NORMAL, face);
        EXPECT_NE(font, nullptr) << face;
        DeleteObject(reinterpret_cast<HGDIOBJ>(font));
    }
}

TEST(Gdi, PositiveHeightIsTheCell) {
    Dib dib(8);
    HFONT font = make_font(24, FW_NORMAL, "Arial");
    ASSERT_TRUE(font);
    SelectObject(dib.dc, reinterpret_cast<HGDIOBJ>(font));
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(dib.dc, "x", 1, &size));
    EXPECT_NEAR(size.cy, 24, 1);
    DeleteObject(reinterpret_cast<HGDIOBJ>(font));
}

TEST(Gdi, BottomUpSectionsStoreTheTopRowLast) {
    Dib dib(16, false);
    HFONT font = make_font(-10, FW_NORMAL, "Arial");
    SelectObject(dib.dc, reinterpret_cast<HGDIOBJ>(font));
    SetBkColor(dib.dc, RGB(0, 0, 255));
    RECT row{0, 0, 16, 1};
    // With no text the call only fills the rectangle. Row 0 of 16 lies at index 15 * 16 = 240, and
    // blue, the high byte in RGB(), is the low byte of the pixel.
    ASSERT_TRUE(ExtTextOutA(dib.dc, 0, 0, ETO_OPAQUE, &row, "", 0, nullptr));
    EXPECT_EQ(dib.bits[15 * 16], 0x000000FFu); // top row, last in memory
    EXPECT_EQ(dib.bits[0], 0u);
    DeleteObject(reinterpret_cast<HGDIOBJ>(font));
}

TEST(Gdi, StaleAndWrongHandlesAreRefused) {
    Dib dib(8);
    HFONT font = make_font(-12, FW_NORMAL, "Arial");
    SelectObject(dib.dc, reinterpret_cast<HGDIOBJ>(font));
    // The font is deleted while still selected; the second call gets a handle that no longer
    // stands for anything.
    EXPECT_TRUE(DeleteObject(reinterpret_cast<HGDIOBJ>(font)));
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(font)));
    // The context let go of the deleted font: text can't be drawn or measured.
    SIZE size{};
    EXPECT_FALSE(GetTextExtentPoint32A(dib.dc, "a", 1, &size));
    EXPECT_FALSE(ExtTextOutA(dib.dc, 0, 0, 0, nullptr, "a", 1, nullptr));
    EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(&size)));
    EXPECT_EQ(SelectObject(dib.dc, reinterpret_cast<HGDIOBJ>(&size)), nullptr);

    BITMAPINFO info{};
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = -4;
    info.bmiHeader.biBitCount = 24;
    // Starts out non-null, so that the last check shows the failed call cleared it.
    void* bits = &info;
    EXPECT_EQ(CreateDIBSection(dib.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
}

} // namespace
