/*
 * Checks how a picture path is turned into files and pixels: which extension is taken, how a
 * separate alpha picture is found and merged, and what happens when a file is missing or does not
 * decode. The fixture gives each test its own temporary folder, and small helpers write one-colour
 * pictures or junk into it. Tests then call get_image for the pixels, or resolve_image_files for
 * the chosen names, which get_image_of_files can read later. The alpha switch, the compose colour
 * and the picture loader are shared settings, so whatever a test changes has to be put back before
 * the next one runs.
 */
#include "d3d/framework/ImageFiles.h"

#include "sexy/FontDescriptor.h"
#include "sexy/Graphics.h"
#include "sexy/ImageFont.h"
#include "sexy/MemoryImage.h"

#include <gtest/gtest.h>
#include <webp/encode.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Owns the folder the pictures live in. The helpers take names relative to it, and at() turns such
// a name into the full path that ImageLib is given.
class ImageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test programs that run side by side out of each
        // other's folders.
        dir_ = fs::temp_directory_path() / ("bv_image_files_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that broke off may have left files under the same name, and a stray picture would
        // change what the search finds.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "pics");
    }
    void TearDown() override {
        fs::remove_all(dir_);
        // These are the values the other tests count on: alpha pictures are looked for, and a lone
        // one is composed on white.
        ImageLib::SetAutoLoadAlpha(true);
        ImageLib::SetAlphaComposeColor(0xFFFFFF);
    }
    std::string at(const std::string& name) const { return (dir_ / name).string(); }

    void png(const std::string& name, int w, int h, uint32_t color) {
        std::vector<uint32_t> px(size_t(w * h), color);
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on without the picture.
        ASSERT_TRUE(ImageLib::WritePNGImage(at(name), px.data(), w, h));
    }
    void jpg(const std::string& name, int w, int h, uint32_t color) {
        // JPEG is lossy, so tests compare values from these pictures with a tolerance.
        std::vector<uint32_t> px(size_t(w * h), color);
        ASSERT_TRUE(ImageLib::WriteJPEGImage(at(name), px.data(), w, h, 0, 95));
    }
    void webp(const std::string& name, int w, int h, uint32_t color) {
        std::vector<uint32_t> px(size_t(w * h), color);
        uint8_t* out = nullptr;
        // A 0xAARRGGBB word lies in memory as B, G, R, A on a little-endian machine, which is the
        // byte order this encoder takes. Lossless coding lets the tests compare exact colours.
        size_t size = WebPEncodeLosslessBGRA(reinterpret_cast<const uint8_t*>(px.data()), w, h,
                                             w * 4, &out);
        ASSERT_GT(size, 0u);
        std::ofstream(at(name), std::ios::binary).write(reinterpret_cast<char*>(out),
                                                         std::streamsize(size));
        // The encoder allocated the buffer, so the library's own function has to free it.
        WebPFree(out);
    }
    void junk(const std::string& name) {
        std::ofstream(at(name), std::ios::binary) << "not a picture at all";
    }

    fs::path dir_;
};

// Gives 0 when there is no image, the same as a fully clear pixel, so expected colours must not be
// 0.
uint32_t first_pixel(const ImageLib::ImagePtr& image) { return image ? image->mBits[0] : 0; }

TEST_F(ImageFiles, ExtensionOrderAndExplicitExtensions) {
    png("pics/a.png", 2, 2, 0xFF0000FF);
    webp("pics/a.webp", 2, 2, 0xFF00FF00);
    // Both files exist, and red shows that the png goes before the webp when the path names no
    // extension.
    EXPECT_EQ(first_pixel(ImageLib::get_image(at("pics/a"), false)), 0xFF0000FFu);
    EXPECT_EQ(first_pixel(ImageLib::get_image(at("pics/a.webp"), false)), 0xFF00FF00u);
    EXPECT_EQ(first_pixel(ImageLib::get_image(at("pics/a.PNG"), false)), 0xFF0000FFu);
    // An extension that is spelled out is binding: a.png and a.webp are there, yet neither stands
    // in for a.bmp.
    EXPECT_FALSE(ImageLib::get_image(at("pics/a.bmp"), true));

    webp("pics/b.wep", 1, 1, 0xFF123456);
    EXPECT_EQ(first_pixel(ImageLib::get_image(at("pics/b"), true)), 0xFF123456u);
    EXPECT_EQ(ImageLib::resolve_image_files(at("pics/b.wep"), true).first, at("pics/b.wep"));
}

TEST_F(ImageFiles, OnlyAPathWithoutExtensionFallsThrough) {
    junk("pics/c.tga");
    png("pics/c.png", 1, 1, 0xFFABCDEF);
    // The tga under the same base name does not decode, but without an extension in the path the
    // png is still reached. Asked for by its full name, the tga gives no image at all.
    EXPECT_EQ(first_pixel(ImageLib::get_image(at("pics/c"), false)), 0xFFABCDEFu);
    EXPECT_FALSE(ImageLib::get_image(at("pics/c.tga"), false));

    // A dot in a folder name is not an extension.
    fs::create_directories(dir_ / "v1.2");
    png("v1.2/d.png", 1, 1, 0xFF010203);
    EXPECT_EQ(first_pixel(ImageLib::get_image(at("v1.2/d"), false)), 0xFF010203u);
}

TEST_F(ImageFiles, AlphaPictures) {
    png("pics/a.png", 2, 1, 0xFF336699);
    png("pics/_a.png", 2, 1, 0xFF000040);
    // The alpha comes from the colour of _a.png, not from its own alpha: 0xFF000040 has 0x40 in
    // the low byte, and 0xFF336699 becomes 0x40336699.
    EXPECT_EQ(first_pixel(ImageLib::get_image(at("pics/a.png"), true)), 0x40336699u);
    EXPECT_EQ(first_pixel(ImageLib::get_image(at("pics/a.png"), false)), 0xFF336699u);
    ImageLib::SetAutoLoadAlpha(false);
    // The global switch wins over the argument: alpha is asked for here, but the picture stays
    // opaque.
    EXPECT_EQ(first_pixel(ImageLib::get_image(at("pics/a.png"), true)), 0xFF336699u);
    ImageLib::SetAutoLoadAlpha(true);
    auto files = ImageLib::resolve_image_files(at("pics/a.png"), true);
    EXPECT_EQ(files.first, at("pics/a.png"));
    EXPECT_EQ(files.second, at("pics/_a.png"));

    // The second name: the base followed by "_" with any extension.
    png("pics/e.png", 1, 1, 0xFF112233);
    jpg("pics/e_.jpg", 8, 8, 0xFF808080);
    png("pics/f.png", 8, 8, 0xFF112233);
    jpg("pics/f_.jpg", 8, 8, 0xFF808080);
    uint32_t merged = first_pixel(ImageLib::get_image(at("pics/f.png"), true));
    EXPECT_EQ(merged & 0xFFFFFF, 0x112233u);
    // Grey 0x80 is 128, give or take what the JPEG coding loses.
    EXPECT_NEAR(double(merged >> 24), 128.0, 2.0);
    EXPECT_EQ(ImageLib::resolve_image_files(at("pics/f.png"), true).second, at("pics/f_.jpg"));

    // An alpha picture of another size is ignored.
    EXPECT_EQ(first_pixel(ImageLib::get_image(at("pics/e.png"), true)), 0xFF112233u);
}

TEST_F(ImageFiles, AnAlphaPictureAlone) {
    png("pics/_a.png", 1, 1, 0xFF0000C0);
    // Asked for by its own name, the alpha picture is an ordinary picture and keeps its pixels.
    EXPECT_EQ(first_pixel(ImageLib::get_image(at("pics/_a.png"), false)), 0xFF0000C0u);
    // With no colour picture beside it, the compose colour fills in: white with alpha 0xC0 here,
    // 0x102030 with the same alpha below.
    EXPECT_EQ(first_pixel(ImageLib::get_image(at("pics/a.png"), true)), 0xC0FFFFFFu);
    ImageLib::SetAlphaComposeColor(0x102030);
    EXPECT_EQ(first_pixel(ImageLib::get_image(at("pics/a.png"), true)), 0xC0102030u);
    // Without alpha loading the lone alpha picture is not used, so nothing is found.
    EXPECT_FALSE(ImageLib::get_image(at("pics/a.png"), false));
    auto files = ImageLib::resolve_image_files(at("pics/a.png"), true);
    EXPECT_EQ(files.first, "");
    EXPECT_EQ(files.second, at("pics/_a.png"));
}

// Reading the files found beforehand gives the pixels of the whole search,
// also where a found file does not decode and the search goes on past it.
TEST_F(ImageFiles, TheFoundFilesGiveWhatTheSearchGives) {
    png("pics/plain.png", 2, 1, 0xFF336699);
    png("pics/lit.png", 2, 1, 0xFF336699);
    png("pics/_lit.png", 2, 1, 0xFF000040);
    jpg("pics/spot_.jpg", 8, 8, 0xFF808080);
    png("pics/spot.png", 8, 8, 0xFF112233);
    png("pics/_ghost.png", 1, 1, 0xFF0000C0);
    junk("pics/broken.tga");
    png("pics/broken.png", 1, 1, 0xFFABCDEF);
    png("pics/masked.png", 1, 1, 0xFF445566);
    // The first alpha name holds junk, so the alpha has to come from masked_.png, whose low byte
    // 0x80 gives 0x80445566.
    junk("pics/_masked.png");
    png("pics/masked_.png", 1, 1, 0xFF000080);
    for (const char* path : {"pics/plain.png", "pics/plain", "pics/lit.png", "pics/spot", "pics/ghost.png",
                             "pics/broken", "pics/masked.png", "pics/none.png"}) {
        const ImageLib::ImagePtr searched = ImageLib::get_image(at(path), true);
        const auto files = ImageLib::resolve_image_files(at(path), true);
        const ImageLib::ImagePtr read = ImageLib::get_image_of_files(at(path), files, true);
        // none.png has no file at all, so both ways must agree on finding nothing as well.
        ASSERT_EQ(bool(read), bool(searched)) << path;
        if (!read) continue;
        // The sizes have to match before the pixels are compared, since the comparison reads as
        // many pixels from the second image as the first one has.
        ASSERT_EQ(read->mWidth, searched->mWidth) << path;
        ASSERT_EQ(read->mHeight, searched->mHeight) << path;
        EXPECT_TRUE(std::equal(read->mBits, read->mBits + read->PixelCount(), searched->mBits)) << path;
    }
    // Each kind of file was met: a merged alpha, an alpha picture alone, a
    // picture found past one that does not decode.
    EXPECT_EQ(first_pixel(ImageLib::get_image(at("pics/lit.png"), true)), 0x40336699u);
    EXPECT_EQ(first_pixel(ImageLib::get_image(at("pics/ghost.png"), true)), 0xC0FFFFFFu);
    EXPECT_EQ(first_pixel(ImageLib::get_image(at("pics/broken"), true)), 0xFFABCDEFu);
    EXPECT_EQ(first_pixel(ImageLib::get_image(at("pics/masked.png"), true)), 0x80445566u);
}

TEST_F(ImageFiles, WebPLoaderReadsWholeFiles) {
    webp("pics/w.webp", 3, 2, 0x80FFFFFF);
    ImageLib::ImagePtr image = ImageLib::load_webp_image(at("pics/w.webp"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->mWidth, 3);
    EXPECT_EQ(image->mHeight, 2);
    // Index 5 is the last of the 3 x 2 pixels, so the whole picture was decoded, its alpha
    // included.
    EXPECT_EQ(image->mBits[5], 0x80FFFFFFu);
    EXPECT_FALSE(ImageLib::load_webp_image(at("pics/none.webp")));
    junk("pics/bad.webp");
    EXPECT_FALSE(ImageLib::load_webp_image(at("pics/bad.webp")));
}

TEST_F(ImageFiles, FontSheetsLoadByTheseRulesOnceInstalled) {
    // A sheet named without extension, its alpha from the "_" picture.
    png("pics/glyphs.png", 4, 2, 0xFFFFFFFF);
    // Black counts as clear in an alpha picture, so only the sheet's first pixel stays visible.
    std::vector<uint32_t> alpha(8, 0xFF000000);
    alpha[0] = 0xFF0000FF;
    ASSERT_TRUE(ImageLib::WritePNGImage(at("pics/_glyphs.png"), alpha.data(), 4, 2));
    Sexy::FontDescriptor d;
    d.mHeight = 2;
    d.mAscent = 2;
    d.mImage = "glyphs";
    d.mGlyphs[U'A'] = {0, 0, 2, 2, 0, 0, 3};
    std::ofstream(at("pics/f.txt"), std::ios::binary) << d.Write();

    // With no loader installed the font cannot get its sheet, which shows that the later success
    // comes from install_picture_loader.
    ImageLib::SetPictureLoader(nullptr);
    EXPECT_FALSE(Sexy::ImageFont(at("pics/f.txt")).IsDataReady());

    ImageLib::install_picture_loader();
    Sexy::ImageFont font(at("pics/f.txt"));
    ASSERT_TRUE(font.IsDataReady()) << font.GetError();
    Sexy::MemoryImage image(2, 2);
    Sexy::Graphics g(&image);
    // With an ascent of 2, drawing at y = 2 puts the glyph's top row on row 0 of the image, where
    // the checks look. White times red gives pure red.
    font.DrawString(&g, 0, 2, L"A", Sexy::Color(255, 0, 0), Sexy::Rect());
    EXPECT_EQ(image.GetBits()[0], 0xFFFF0000u);
    EXPECT_EQ(image.GetBits()[1], 0u); // clear in the alpha picture
    ImageLib::SetPictureLoader(nullptr);
}

} // namespace
