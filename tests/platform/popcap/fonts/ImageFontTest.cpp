/*
 * Tests bitmap fonts from their text descriptor to drawn pixels. A descriptor is built in memory,
 * written and parsed back, or written to a scratch folder and loaded with a sheet of white glyph
 * cells, so widths, kerning, layers, clipping and error messages can be checked by exact numbers.
 * Sheets come through a picture loader that is global to the process: the fixture installs one
 * that notes the names it is asked for, and removes it after each test. A changed descriptor file
 * or loader reaches an existing font when it reads its descriptor again, and changed tags when it
 * is prepared.
 */
#include "sexy/FontDescriptor.h"
#include "sexy/Graphics.h"
#include "sexy/ImageFont.h"
#include "sexy/ImageLib.h"
#include "sexy/MemoryImage.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The glyph numbers are the x, y, width and height in the sheet, then the x and y offset, then the
// advance. V is thus a 4 x 6 cell at x 4, drawn one pixel lower, and moves the pen by 5. A kerning
// key is the earlier character followed by the later one, and the two orders of A and V differ so
// that a mix-up shows.
Sexy::FontDescriptor sample_descriptor() {
    Sexy::FontDescriptor d;
    d.mAscent = 6;
    d.mHeight = 8;
    d.mLineSpacingOffset = 1;
    d.mGlyphs[U'A'] = {0, 0, 4, 6, 0, 0, 5};
    d.mGlyphs[U'V'] = {4, 0, 4, 6, 0, 1, 5};
    d.mGlyphs[U' '] = {0, 0, 0, 0, 0, 0, 3};
    d.mGlyphs[0x416] = {8, 0, 3, 3, 1, 2, 4};
    d.mKerning[{U'A', U'V'}] = -1;
    d.mKerning[{U'V', U'A'}] = -2;
    return d;
}

TEST(FontDescriptor, RoundTripWithKerningAndLayers) {
    Sexy::FontDescriptor d = sample_descriptor();
    d.mImage = "sheet.png";
    Sexy::FontLayerDesc shadow;
    shadow.mName = "shadow";
    shadow.mImage = "sheet_shadow.png";
    shadow.mOffsetX = 1;
    shadow.mOffsetY = -2;
    shadow.mColor = 0x80102030;
    shadow.mRequiredTags = {"shadow", "big"};
    shadow.mExcludedTags = {"flat"};
    // Left at its defaults apart from the name, so the round trip covers fields nobody set as well
    // as the full shadow layer.
    Sexy::FontLayerDesc main;
    main.mName = "main";
    d.mLayers = {shadow, main};

    const std::string text = d.Write();
    Sexy::FontDescriptor back;
    std::string error;
    ASSERT_TRUE(back.Parse(text, &error)) << error << "\n" << text;
    EXPECT_EQ(back, d);
    EXPECT_EQ(back.Kerning(U'A', U'V'), -1);
    EXPECT_EQ(back.Kerning(U'V', U'A'), -2);
    EXPECT_EQ(back.Kerning(U'A', U'A'), 0);
    // Writing the parsed copy must give the same text again, so the order and form of the lines do
    // not depend on how the descriptor was made.
    EXPECT_EQ(back.Write(), text);
}

TEST(FontDescriptor, MalformedLinesAreNamed) {
    struct Case { const char* text; const char* where; };
    const Case cases[] = {
        {"", "line 0"},
        {"font 1\n", "line 1"},
        {"brisvale-font 2\n", "line 1"},
        {"brisvale-font 1\nheight 8\nglyph 65 0 0 4\n", "line 3"},
        {"brisvale-font 1\nheight 8\nglyph 65 0 0 -4 6 0 0 5\n", "line 3"},
        {"brisvale-font 1\nheight 8\nglyph 65 0 0 4 6 0 0 five\n", "line 3"},
        {"brisvale-font 1\nheight 8\nkern 65 86\n", "line 3"},
        {"brisvale-font 1\n\n# comment\nheight 8\nlayer-offset 1 1\n", "line 5"},
        {"brisvale-font 1\nheight 8\nlayer a\nlayer-color red\n", "line 4"},
        {"brisvale-font 1\nheight 8\nlayer a\nlayer-color\n", "line 4"},
        {"brisvale-font 1\nheight 8\nsize 12\n", "line 3"},
        {"brisvale-font 1\nascent 6\n", "height"},
    };
    for (const Case& c : cases) {
        Sexy::FontDescriptor d;
        std::string error;
        EXPECT_FALSE(d.Parse(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.where), std::string::npos) << c.text << " -> " << error;
    }
    Sexy::FontDescriptor d;
    // Windows line ends are accepted: the carriage return must not become part of the last number.
    EXPECT_TRUE(d.Parse("brisvale-font 1\r\nheight 8\r\nglyph 32 0 0 0 0 0 0 3\r\n"));
    EXPECT_EQ(d.mGlyphs.at(32).mAdvance, 3);
}

// The names the installed picture loader was asked for.
std::vector<std::string>& asked_pictures() {
    // Lives as long as the process and is shared by the tests, which is why SetUp empties it.
    static std::vector<std::string> names;
    return names;
}

// Notes the name and hands on to the real PNG loader, so fonts load as usual while the test can
// see what was asked for.
ImageLib::ImagePtr record_and_load_png(const std::string& name) {
    asked_pictures().push_back(name);
    return ImageLib::GetPNGImage(name);
}

// Gives each test a scratch folder with a sheet at fonts/x.png and the recording loader installed.
// The tests write the descriptors themselves.
class ImageFontFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        fs::create_directories(folder_ / "fonts");
        // Sheet: white, opaque over the 11 x 6 glyph area, clear elsewhere.
        std::vector<uint32_t> sheet(16 * 8, 0x00FFFFFF);
        // The 11 columns hold the three glyph cells side by side: A in 0 to 3, V in 4 to 7 and
        // 0x416 in 8 to 10. The rest is transparent, so a cell read from the wrong place would
        // leave gaps.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 11; ++x) sheet[size_t(y * 16 + x)] = 0xFFFFFFFF;
        ASSERT_TRUE(ImageLib::WritePNGImage(at("fonts/x.png"), sheet.data(), 16, 8));
        asked_pictures().clear();
        ImageLib::SetPictureLoader(record_and_load_png);
    }
    void TearDown() override { ImageLib::SetPictureLoader(nullptr); }
    std::string at(const std::string& name) const { return folder_ / name; }
    // The temporary stream is closed at the end of the statement, so a font can read the file
    // right away. Binary mode keeps the line ends as given.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(at(name), std::ios::binary) << text;
    }
    test_kit::ScratchFolder folder_{"bv_image_font"};
};

TEST_F(ImageFontFiles, LoadsMeasuresAndDraws) {
    write("fonts/x.txt", sample_descriptor().Write());
    // The sample descriptor names no image, so the sheet is looked for under the descriptor's own
    // name with .png, here x.png.
    Sexy::ImageFont font(at("fonts/x.txt"));
    ASSERT_TRUE(font.IsDataReady()) << font.GetError();
    EXPECT_EQ(font.GetAscent(), 6);
    EXPECT_EQ(font.GetHeight(), 8);
    EXPECT_EQ(font.GetLineSpacingOffset(), 1);
    EXPECT_EQ(font.CharWidth(L'A'), 5);
    // The second argument is the character before. V after A is 5 - 1 = 4, and A after V is 5 - 2
    // = 3.
    EXPECT_EQ(font.CharWidthKern(L'V', L'A'), 4);
    EXPECT_EQ(font.CharWidthKern(L'A', L'V'), 3);
    EXPECT_EQ(font.CharWidth(L'Q'), 0); // no glyph
    EXPECT_EQ(font.StringWidth(L"AVA"), 5 + 4 + 3);
    // More than the 512 bytes that one 16 x 8 sheet of 32-bit pixels takes.
    EXPECT_GT(font.GetMemorySize(), size_t(16 * 8 * 4));

    Sexy::MemoryImage image(20, 12);
    Sexy::Graphics g(&image);
    font.DrawString(&g, 1, 7, L"AV", Sexy::Color(0, 255, 0), Sexy::Rect());
    auto px = [&](int x, int y) { return image.GetBits()[y * 20 + x]; };
    // 'A': 4 x 6 at (1, 7 - 6); 'V': kerned 1 left, 1 lower, at (5, 2).
    EXPECT_EQ(px(1, 1), 0xFF00FF00u);
    EXPECT_EQ(px(4, 6), 0xFF00FF00u);
    EXPECT_EQ(px(1, 0), 0u);
    EXPECT_EQ(px(5, 1), 0u);
    EXPECT_EQ(px(5, 2), 0xFF00FF00u);
    // The last pixel of V, which covers x 5 to 8 and y 2 to 7. The next column must be untouched.
    EXPECT_EQ(px(8, 7), 0xFF00FF00u);
    EXPECT_EQ(px(9, 7), 0u);

    // A small clip cuts the second glyph.
    image.Clear();
    // The clip keeps columns 0 to 4. A ends at column 4 and stays whole, V begins at column 5 and
    // vanishes.
    font.DrawString(&g, 1, 7, L"AV", Sexy::Color(0, 255, 0), Sexy::Rect(0, 0, 5, 12));
    EXPECT_EQ(px(4, 6), 0xFF00FF00u);
    EXPECT_EQ(px(5, 2), 0u);

    // The clip is in destination pixels: the translation does not move it.
    image.Clear();
    Sexy::Graphics moved(g);
    moved.Translate(2, 0);
    // -1 plus the translation of 2 puts the text at x 1 again, so the same pixels are expected. A
    // clip that moved along would cover columns 2 to 6 and let V show at column 5.
    font.DrawString(&moved, -1, 7, L"AV", Sexy::Color(0, 255, 0), Sexy::Rect(0, 0, 5, 12));
    EXPECT_EQ(px(4, 6), 0xFF00FF00u);
    EXPECT_EQ(px(5, 2), 0u);
}

// Widths and kerning read as the descriptor gives them, for codes on both
// sides of those the font indexes and for codes it has no glyph of.
TEST(ImageFont, MeasuresEveryCodeAsItsDescriptorGivesIt) {
    Sexy::FontDescriptor d = sample_descriptor();
    // 0x7FF and 0x800 are neighbours with different advances, and kern differently in each order,
    // so a lookup that is off by one between them gives a wrong width. 0x1F600 needs a wchar_t of
    // 32 bits.
    d.mGlyphs[0x7FF] = {0, 0, 2, 2, 0, 0, 6};
    d.mGlyphs[0x800] = {0, 0, 2, 2, 0, 0, 7};
    d.mGlyphs[0x4E2D] = {0, 0, 4, 4, 0, 0, 8};
    d.mGlyphs[0x1F600] = {0, 0, 4, 4, 0, 0, 9};
    d.mKerning[{0x4E2D, U'A'}] = -3;
    d.mKerning[{U'A', 0x4E2D}] = 2;
    d.mKerning[{0x7FF, 0x800}] = -4;
    d.mKerning[{0x800, 0x7FF}] = 5;
    d.mKerning[{0x1F600, 0x1F600}] = 1;
    // Built from a descriptor and an image in memory, with no file or loader involved. The image
    // can stay blank as only measuring is tested.
    Sexy::ImageFont font(d, std::make_shared<Sexy::MemoryImage>(16, 8));
    // Holds codes with a glyph and codes without one, such as Q and 0x7FE. Each is measured alone
    // and after each of the others, itself included.
    const uint32_t codes[] = {0, U' ', U'A', U'Q', U'V', 0x416, 0x417, 0x7FE, 0x7FF, 0x800, 0x801, 0x4E2D, 0x1F600};
    for (uint32_t ch : codes) {
        const auto glyph = d.mGlyphs.find(ch);
        const int advance = glyph == d.mGlyphs.end() ? 0 : glyph->second.mAdvance;
        EXPECT_EQ(font.CharWidth(wchar_t(ch)), advance) << std::hex << ch;
        // A previous character of 0 stands for none, so no kerning is added for it.
        for (uint32_t prev : codes)
            EXPECT_EQ(font.CharWidthKern(wchar_t(ch), wchar_t(prev)), advance + (prev ? d.Kerning(prev, ch) : 0))
                << std::hex << prev << " " << ch;
    }
    // The first character is 8 wide, A after it 5 - 3 = 2, and the last one after A 8 + 2 = 10, so
    // the string is 20.
    EXPECT_EQ(font.StringWidth(std::wstring{wchar_t(0x4E2D), L'A', wchar_t(0x4E2D)}), 8 + (5 - 3) + (8 + 2));
}

TEST_F(ImageFontFiles, LayersFollowTags) {
    Sexy::FontDescriptor d = sample_descriptor();
    Sexy::FontLayerDesc shadow, main;
    shadow.mName = "shadow";
    shadow.mOffsetX = 1;
    shadow.mOffsetY = 1;
    shadow.mColor = 0xFF000000; // black
    // A layer is drawn when its required tags are set and none of its excluded ones are. The
    // shadow therefore starts off and main starts on.
    shadow.mRequiredTags = {"shadow"};
    main.mName = "main";
    main.mExcludedTags = {"hidden"};
    d.mLayers = {shadow, main};
    write("fonts/x.txt", d.Write());
    Sexy::ImageFont font(at("fonts/x.txt"));
    ASSERT_TRUE(font.IsDataReady()) << font.GetError();
    EXPECT_EQ(font.ActiveLayers(), std::vector<std::string>{"main"});
    font.AddTag("shadow");
    EXPECT_EQ(font.ActiveLayers(), std::vector<std::string>{"main"}); // until prepared
    font.Prepare();
    EXPECT_EQ(font.ActiveLayers(), (std::vector<std::string>{"shadow", "main"}));

    Sexy::MemoryImage image(12, 10);
    Sexy::Graphics g(&image);
    // Layers are drawn in list order. The main A covers x 0 to 3 and y 0 to 5, the shadow is one
    // pixel further each way. (4, 6) is thus shadow alone, while both cover (3, 5) and the later
    // main layer wins.
    font.DrawString(&g, 0, 6, L"A", Sexy::Color::White, Sexy::Rect());
    auto px = [&](int x, int y) { return image.GetBits()[y * 12 + x]; };
    EXPECT_EQ(px(0, 0), 0xFFFFFFFFu); // main layer
    EXPECT_EQ(px(4, 6), 0xFF000000u); // shadow, one right and one down
    EXPECT_EQ(px(3, 5), 0xFFFFFFFFu); // main over shadow

    // The shadow tag is still set, so excluding main leaves the shadow layer by itself.
    font.AddTag("hidden");
    font.Prepare();
    EXPECT_EQ(font.ActiveLayers(), std::vector<std::string>{"shadow"});
}

TEST_F(ImageFontFiles, MissingOrBrokenFilesAreNotReady) {
    Sexy::ImageFont none(at("fonts/none.txt"));
    EXPECT_FALSE(none.IsDataReady());
    EXPECT_NE(none.GetError().find("none.txt"), std::string::npos);

    // The glyph line is too short and height is missing too. The bad line is reported.
    write("fonts/broken.txt", "brisvale-font 1\nglyph 1 2\n");
    Sexy::ImageFont broken(at("fonts/broken.txt"));
    EXPECT_FALSE(broken.IsDataReady());
    EXPECT_NE(broken.GetError().find("line 2"), std::string::npos);

    // A good descriptor with no sheet beside it: the error names the file that was looked for.
    write("fonts/nosheet.txt", "brisvale-font 1\nheight 8\n");
    Sexy::ImageFont nosheet(at("fonts/nosheet.txt"));
    EXPECT_FALSE(nosheet.IsDataReady());
    EXPECT_NE(nosheet.GetError().find("nosheet.png"), std::string::npos);

    Sexy::MemoryImage image(8, 8);
    Sexy::Graphics g(&image);
    // Drawing with a font that is not ready must do nothing, so the image stays blank.
    broken.DrawString(&g, 0, 6, L"A", Sexy::Color::White, Sexy::Rect());
    for (int i = 0; i < 64; ++i) ASSERT_EQ(image.GetBits()[i], 0u);
}

TEST_F(ImageFontFiles, ReadDescriptorPicksUpChanges) {
    write("fonts/x.txt", sample_descriptor().Write());
    Sexy::ImageFont font(at("fonts/x.txt"));
    ASSERT_TRUE(font.IsDataReady());
    Sexy::FontDescriptor d = sample_descriptor();
    d.mGlyphs[U'A'].mAdvance = 9;
    d.mGlyphs.erase(U'V');
    d.mGlyphs[U'W'] = {4, 0, 4, 6, 0, 0, 6};
    d.mKerning.clear();
    d.mKerning[{U'W', U'A'}] = -3;
    // Names the sheet outright this time. It is the same file the font took by default before.
    d.mImage = "x.png";
    write("fonts/x.txt", d.Write());
    // Writing the file changes nothing in a loaded font until ReadDescriptor is called.
    EXPECT_EQ(font.CharWidth(L'A'), 5);
    ASSERT_TRUE(font.ReadDescriptor());
    EXPECT_EQ(font.CharWidth(L'A'), 9);
    EXPECT_EQ(font.CharWidth(L'V'), 0);
    // The new pair gives 9 - 3 = 6. The old pair of V and A is gone with the old table, so the
    // next line gets the bare 9.
    EXPECT_EQ(font.CharWidthKern(L'A', L'W'), 9 - 3);
    EXPECT_EQ(font.CharWidthKern(L'A', L'V'), 9);
}

TEST_F(ImageFontFiles, SheetsLoadThroughTheInstalledLoader) {
    Sexy::FontDescriptor d = sample_descriptor();
    Sexy::FontLayerDesc shadow, main;
    shadow.mName = "shadow";
    shadow.mImage = "x_shadow.png";
    main.mName = "main";
    d.mLayers = {shadow, main};
    write("fonts/x.txt", d.Write());
    std::vector<uint32_t> dark(16 * 8, 0xFF000000);
    ASSERT_TRUE(ImageLib::WritePNGImage(at("fonts/x_shadow.png"), dark.data(), 16, 8));

    Sexy::ImageFont font(at("fonts/x.txt"));
    ASSERT_TRUE(font.IsDataReady()) << font.GetError();
    // The font's own sheet is asked for first, then the shadow's. The main layer names no image
    // and shares the font's sheet, so there is no third request.
    EXPECT_EQ(asked_pictures(), (std::vector<std::string>{at("fonts/x.png"), at("fonts/x_shadow.png")}));

    // What the loader gives is what the font draws: here a sheet the
    // loader makes up, whatever the file holds.
    ImageLib::SetPictureLoader([](const std::string&) {
        ImageLib::ImagePtr image = ImageLib::MakeImage(16, 8);
        for (size_t i = 0; i < image->PixelCount(); ++i) image->mBits[i] = 0xFF0000FF;
        return image;
    });
    write("fonts/y.txt", sample_descriptor().Write());
    Sexy::ImageFont made(at("fonts/y.txt"));
    ASSERT_TRUE(made.IsDataReady()) << made.GetError();
    Sexy::MemoryImage image(8, 8);
    Sexy::Graphics g(&image);
    made.DrawString(&g, 0, 6, L"A", Sexy::Color::White, Sexy::Rect());
    EXPECT_EQ(image.GetBits()[0], 0xFF0000FFu);
}

TEST_F(ImageFontFiles, WithoutALoaderNoSheetLoads) {
    write("fonts/x.txt", sample_descriptor().Write());
    // Undoes what SetUp installed. The sheet is on disk, so the missing loader is the one thing
    // that can fail, and the error must say so and name the sheet.
    ImageLib::SetPictureLoader(nullptr);
    Sexy::ImageFont font(at("fonts/x.txt"));
    EXPECT_FALSE(font.IsDataReady());
    EXPECT_NE(font.GetError().find("no picture loader"), std::string::npos) << font.GetError();
    EXPECT_NE(font.GetError().find("x.png"), std::string::npos) << font.GetError();

    // Installed later, the next read finds the sheet.
    ImageLib::SetPictureLoader(record_and_load_png);
    // The same font object recovers, with no need to make a new one.
    EXPECT_TRUE(font.ReadDescriptor()) << font.GetError();
    EXPECT_TRUE(font.IsDataReady());
}

TEST_F(ImageFontFiles, AMissingLayerSheetNamesTheLayer) {
    Sexy::FontDescriptor d = sample_descriptor();
    Sexy::FontLayerDesc glow;
    glow.mName = "glow";
    glow.mImage = "absent.png";
    d.mLayers = {glow};
    write("fonts/x.txt", d.Write());
    Sexy::ImageFont font(at("fonts/x.txt"));
    EXPECT_FALSE(font.IsDataReady());
    EXPECT_NE(font.GetError().find("glow"), std::string::npos) << font.GetError();
    EXPECT_NE(font.GetError().find("absent.png"), std::string::npos) << font.GetError();
    // A loader is installed here, so the message must not blame its absence for a file that does
    // not exist.
    EXPECT_EQ(font.GetError().find("no picture loader"), std::string::npos) << font.GetError();
}

} // namespace
