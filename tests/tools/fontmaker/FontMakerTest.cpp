/*
 * Checks that a font made into a sheet of glyphs and saved to disk can stand in for the system
 * font. MakeFont fills a descriptor and a sheet, WriteFont saves both under one stem, and
 * ImageFont loads them back to be compared with SysFont in measures and pixels. Parsing of ranges
 * and a missing face are tested apart.
 */
#include "FontMaker.h"

#include "sexy/Graphics.h"
#include "sexy/ImageFont.h"
#include "sexy/ImageLib.h"
#include "sexy/MemoryImage.h"
#include "sexy/SysFont.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace {

TEST(FontMaker, RangesParse) {
    std::vector<std::pair<uint32_t, uint32_t>> r;
    ASSERT_TRUE(fontmaker::ParseRanges("32-126,1024-1103,8364", r));
    EXPECT_EQ(r, (std::vector<std::pair<uint32_t, uint32_t>>{{32, 126}, {1024, 1103}, {8364, 8364}}));
    // Refused are empty text, words for numbers, a reversed range, an empty item, an open end, and
    // 2000000, which lies above Unicode's last code point, 1114111.
    for (const char* bad : {"", "a-b", "50-40", "1,,2", "32-", "2000000"})
        EXPECT_FALSE(fontmaker::ParseRanges(bad, r)) << bad;
}

TEST(FontMaker, ImageFontMeasuresLikeTheSystemFont) {
    fontmaker::Options options;
    options.face = "Arial";
    options.pixelEm = 16;
    options.ranges = {{32, 126}, {0x410, 0x44F}};
    options.sheetWidth = 256;
    Sexy::FontDescriptor descriptor;
    fontmaker::Sheet sheet;
    std::string error;
    ASSERT_TRUE(fontmaker::MakeFont(options, descriptor, sheet, error)) << error;
    // 32 to 126 makes 95 glyphs, both ends counted, and 0x410 to 0x44F makes 64.
    EXPECT_EQ(descriptor.mGlyphs.size(), 95u + 64u);
    EXPECT_EQ(sheet.width, 256);

    const auto dir = std::filesystem::temp_directory_path() / ("bv_fontmaker_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string stem = (dir / "arial16").string();
    ASSERT_TRUE(fontmaker::WriteFont(stem, descriptor, sheet, error)) << error;
    // The loader is set through a static call, so it is in place just while ImageFont loads and is
    // reset before the checks.
    ImageLib::SetPictureLoader(ImageLib::GetPNGImage);
    Sexy::ImageFont font(stem + ".txt");
    ImageLib::SetPictureLoader(nullptr);
    ASSERT_TRUE(font.IsDataReady()) << font.GetError();
    EXPECT_EQ(font.GetDescriptor(), descriptor);

    // Size 12 has to match the em of 16 pixels above, as 12 points do at 96 dots an inch.
    Sexy::SysFont sys("Arial", 12);
    const std::wstring text = L"AVATAR, To be \u041f\u0440\u0438\u0432\u0435\u0442";
    EXPECT_EQ(font.StringWidth(text), sys.StringWidth(text));
    EXPECT_EQ(font.GetAscent(), sys.GetAscent());
    EXPECT_EQ(font.GetHeight(), sys.GetHeight());

    // Both fonts put the same pixels down.
    Sexy::MemoryImage a(240, 30), b(240, 30);
    Sexy::Graphics ga(&a), gb(&b);
    font.DrawString(&ga, 3, 20, text, Sexy::Color(10, 20, 30), Sexy::Rect());
    sys.DrawString(&gb, 3, 20, text, Sexy::Color(10, 20, 30), Sexy::Rect());
    int inked = 0;
    for (int i = 0; i < 240 * 30; ++i) {
        ASSERT_EQ(a.GetBits()[i], b.GetBits()[i]) << i;
        inked += a.GetBits()[i] != 0;
    }
    // Two blank images would compare equal too, so some ink is required.
    EXPECT_GT(inked, 100);
    std::filesystem::remove_all(dir);
}

TEST(FontMaker, MissingFontFileFails) {
    fontmaker::Options options;
    options.face = "/nonexistent/face.ttf";
    Sexy::FontDescriptor descriptor;
    fontmaker::Sheet sheet;
    std::string error;
    EXPECT_FALSE(fontmaker::MakeFont(options, descriptor, sheet, error));
    EXPECT_NE(error.find("face.ttf"), std::string::npos);
}

} // namespace
