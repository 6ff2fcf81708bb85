/*
 * Checks the ImageLib decoders, encoders and file loaders on small pictures made in memory,
 * comparing whole 32-bit pixels with alpha in the top byte. GIF and TGA input comes from fixture
 * builders, PNG and JPEG input from the library's own encoders, and WebP input from libwebp. Most
 * failure tests start from a valid file and then shorten it or patch bytes at fixed header
 * offsets, so the damage is known exactly. A failed decode gives a null image, and LastError then
 * tells which check refused it.
 */
#include "ImageFixtures.h"

#include "sexy/ImageLib.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <webp/encode.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

using fixtures::Bytes;

namespace {

// Copies the pixels into a vector so that a whole picture can be compared with one EXPECT_EQ.
std::vector<uint32_t> pixels_of(const ImageLib::Image& image) {
    return std::vector<uint32_t>(image.mBits, image.mBits + image.PixelCount());
}

// Makes a repeatable pattern with varying alpha. Products above 255 spill into the next channel by
// the OR: at x = 7 red is 280 = 0x118, which leaves 0x18 in red and sets the lowest alpha bit.
// Compare the pixels whole rather than deriving single channels from the formulas.
std::vector<uint32_t> checker(int w, int h) {
    std::vector<uint32_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.push_back(uint32_t((x * 37 + y * 101) & 0xFF) << 24 | uint32_t(x * 40) << 16 |
                         uint32_t(y * 50) << 8 | uint32_t((x + y) * 9));
    return px;
}

// ---- GIF ----

struct GifCase {
    const char* name;
    fixtures::GifLayout gif;
    // Row by row from the top left, covering the whole logical screen and not just the frame.
    std::vector<uint32_t> expected;
    int width, height;
};

std::vector<GifCase> gif_cases() {
    const std::vector<uint32_t> pal4 = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    std::vector<GifCase> cases;
    {
        fixtures::GifLayout s;
        s.width = 3;
        s.height = 2;
        s.palette = pal4;
        s.indices = {0, 1, 2, 3, 2, 1};
        cases.push_back({"plain", s,
                         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF0000FF, 0xFF00FF00},
                         3, 2});
    }
    {
        fixtures::GifLayout s;
        s.width = 2;
        s.height = 2;
        s.palette = pal4;
        // Index 1 must decode to a pixel of 0, with its palette green dropped as well as its
        // alpha.
        s.transparent = 1;
        s.indices = {0, 1, 1, 3};
        cases.push_back({"transparent index", s, {0xFFFF0000, 0, 0, 0xFFFFFFFF}, 2, 2});
    }
    {
        // Ten rows interlaced: every row must land in its place.
        fixtures::GifLayout s;
        s.width = 1;
        s.height = 10;
        s.interlaced = true;
        // Each row gets a grey of its own, so a misplaced row shows up: row 3 must be 0xFF303030.
        // Ten rows are enough to give all four interlace passes something to store, the first
        // taking rows 0 and 8.
        for (int i = 0; i < 16; ++i) s.palette.push_back(uint32_t(i * 0x101010));
        std::vector<uint32_t> want;
        for (int y = 0; y < 10; ++y) {
            s.indices.push_back(uint8_t(y));
            want.push_back(0xFF000000u | uint32_t(y * 0x101010));
        }
        cases.push_back({"interlaced", s, want, 1, 10});
    }
    {
        // A local table, and a frame placed inside a larger logical screen.
        fixtures::GifLayout s;
        s.width = 1;
        s.height = 1;
        s.screenW = 3;
        s.screenH = 2;
        s.left = 2;
        s.top = 1;
        s.localTable = true;
        s.palette = {0x123456, 0x654321};
        s.indices = {1};
        // The single pixel at (2, 1) of a screen three wide lands at 1 * 3 + 2 = 5, the last
        // entry. The screen around the frame stays 0, and the image takes the screen's size.
        cases.push_back({"offset frame", s, {0, 0, 0, 0, 0, 0xFF654321}, 3, 2});
    }
    {
        // Long repetitive data: the code size grows to 12 bits and the table clears.
        fixtures::GifLayout s;
        s.width = 300;
        s.height = 40;
        for (int i = 0; i < 256; ++i) s.palette.push_back(uint32_t(i) << 8);
        std::vector<uint32_t> want;
        uint32_t seed = 7;
        for (int i = 0; i < 300 * 40; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Every seventh pixel is pseudo-random and the rest hold their row number, so the data
            // mixes short runs with noise. The fixed seed keeps the file the same on each run.
            uint8_t v = (i % 7 == 0) ? uint8_t(seed >> 24) : uint8_t(i / 300);
            s.indices.push_back(v);
            want.push_back(0xFF000000u | (uint32_t(v) << 8));
        }
        cases.push_back({"full table", s, want, 300, 40});
    }
    return cases;
}

TEST(GifDecoder, FixtureTable) {
    for (const GifCase& c : gif_cases()) {
        SCOPED_TRACE(c.name);
        Bytes file = fixtures::make_gif(c.gif);
        ImageLib::ImagePtr image = ImageLib::DecodeGIF(file.data(), file.size());
        // The assertion leaves the test here on a null image, before the lines below dereference
        // it.
        ASSERT_TRUE(image) << ImageLib::LastError();
        EXPECT_EQ(image->mWidth, c.width);
        EXPECT_EQ(image->mHeight, c.height);
        EXPECT_EQ(pixels_of(*image), c.expected);
    }
}

TEST(GifDecoder, BadCodesAndTruncationFail) {
    fixtures::GifLayout s;
    s.width = 4;
    s.height = 4;
    s.palette = {0, 0xFFFFFF, 0xFF0000, 0x00FF00};
    s.indices.assign(16, 2);
    Bytes good = fixtures::make_gif(s);
    // The undamaged file must decode first, or the failures below would prove nothing.
    ASSERT_TRUE(ImageLib::DecodeGIF(good.data(), good.size()));
    // The two longest prefixes are left out: they lack only the closing block terminator and
    // trailer byte, with all the pixel data present. Adding to cut rather than subtracting from
    // the size avoids unsigned wraparound.
    for (size_t cut = 0; cut + 2 < good.size(); ++cut)
        EXPECT_FALSE(ImageLib::DecodeGIF(good.data(), cut)) << "cut at " << cut;

    // A code beyond the next free table slot: clear (4), literal 2, then 7
    // while the next free slot is 6.
    const uint32_t bits = 4 | (2 << 3) | (7 << 6);
    // Four colours give three-bit codes, packed from the lowest bit up: 4 + 2 * 8 + 7 * 64 = 468 =
    // 0x1D4, stored as 0xD4, 0x01. Code 6 would still be legal here, since a code may name the
    // entry just being built; 7 may not.
    s.rawLzw = {uint8_t(bits), uint8_t(bits >> 8)};
    Bytes bad = fixtures::make_gif(s);
    EXPECT_FALSE(ImageLib::DecodeGIF(bad.data(), bad.size()));
    EXPECT_NE(ImageLib::LastError().find("GIF"), std::string::npos);
}

// ---- TGA ----

struct TgaCase {
    const char* name;
    int bits;
    bool rle, topDown, rightToLeft;
};

TEST(TgaDecoder, FixtureTable) {
    const TgaCase cases[] = {
        {"24 bits bottom-up", 24, false, false, false},
        {"24 bits top-down", 24, false, true, false},
        {"32 bits bottom-up", 32, false, false, false},
        {"32 bits top-down", 32, false, true, false},
        {"24 bits RLE bottom-up", 24, true, false, false},
        {"32 bits RLE top-down", 32, true, true, false},
        {"32 bits RLE right-to-left", 32, true, false, true},
        {"8 bits grey RLE", 8, true, true, false},
        {"8 bits grey", 8, false, false, false},
    };
    const int w = 5, h = 3;
    // Runs inside rows, across rows and single pixels.
    std::vector<uint32_t> px = {
        0x80FF0000, 0x80FF0000, 0x80FF0000, 0x11223344, 0xFF00FF00,
        0xFF00FF00, 0xFF00FF00, 0x00000000, 0x7F102030, 0x7F102030,
        0xFFABCDEF, 0x01020304, 0x01020304, 0x01020304, 0x01020304,
    };
    for (const TgaCase& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TgaSpec s;
        s.width = w;
        s.height = h;
        s.bits = c.bits;
        s.rle = c.rle;
        s.topDown = c.topDown;
        s.rightToLeft = c.rightToLeft;
        // The id lies between the header and the pixels, so the decoder has to skip it by its
        // stored length.
        s.id = "brisvale";
        s.pixels = px;
        // The expected order is the same for every case: whatever direction the file stores its
        // rows and columns in, the decoded picture starts at the top left.
        std::vector<uint32_t> want;
        for (uint32_t p : px) {
            if (c.bits == 24) p |= 0xFF000000u;
            // Grey takes the lowest byte and repeats it in all three channels: 0x11223344 becomes
            // 0xFF444444.
            if (c.bits == 8) p = 0xFF000000u | (p & 0xFF) * 0x010101u;
            want.push_back(p);
        }
        Bytes file = fixtures::make_tga(s);
        ImageLib::ImagePtr image = ImageLib::DecodeTGA(file.data(), file.size());
        ASSERT_TRUE(image) << ImageLib::LastError();
        EXPECT_EQ(image->mWidth, w);
        EXPECT_EQ(image->mHeight, h);
        EXPECT_EQ(pixels_of(*image), want);
        // Here even the loss of the last byte must fail, as the file carries nothing after its
        // pixel data that could be spared.
        for (size_t cut = 0; cut < file.size(); ++cut)
            EXPECT_FALSE(ImageLib::DecodeTGA(file.data(), cut)) << "cut at " << cut;
    }
}

TEST(TgaDecoder, RunPastTheEndFails) {
    fixtures::TgaSpec s;
    s.width = 2;
    s.height = 2;
    s.bits = 24;
    s.rle = true;
    s.pixels.assign(4, 0xFF112233);
    Bytes file = fixtures::make_tga(s);
    ASSERT_TRUE(ImageLib::DecodeTGA(file.data(), file.size()));
    // No id is set, so the first packet follows the 18-byte header directly. The top bit marks a
    // run and the low seven bits hold its length less one, hence 4 for five pixels.
    file[18] = 0x80 | 4; // a run of five pixels into a picture of four
    EXPECT_FALSE(ImageLib::DecodeTGA(file.data(), file.size()));
    EXPECT_NE(ImageLib::LastError().find("run"), std::string::npos);
}

TEST(TgaDecoder, UnsupportedKindsFail) {
    fixtures::TgaSpec s;
    s.width = 1;
    s.height = 1;
    s.bits = 24;
    s.pixels = {0};
    Bytes file = fixtures::make_tga(s);
    Bytes mapped = file;
    mapped[2] = 1; // colour-mapped
    EXPECT_FALSE(ImageLib::DecodeTGA(mapped.data(), mapped.size()));
    Bytes deep = file;
    // Byte 16 is the pixel depth; 16 is not among the depths of 8, 24 and 32 that the table above
    // decodes.
    deep[16] = 16;
    EXPECT_FALSE(ImageLib::DecodeTGA(deep.data(), deep.size()));
}

// ---- size bombs ----

TEST(Decoders, SizeBombsFailWithoutAllocating) {
    // Every header claims 65535 x 65535 pixels (16 GiB) on a few bytes of data.
    fixtures::TgaSpec t;
    t.width = 1;
    t.height = 1;
    t.bits = 32;
    t.pixels = {0};
    Bytes tga = fixtures::make_tga(t);
    // Width is in bytes 12 and 13, height in 14 and 15.
    tga[12] = tga[13] = tga[14] = tga[15] = 0xFF;
    EXPECT_FALSE(ImageLib::DecodeTGA(tga.data(), tga.size()));
    // Looking for this word tells a refusal by the size check from one for missing pixel data,
    // which these short files would also run into.
    EXPECT_NE(ImageLib::LastError().find("bounds"), std::string::npos);

    fixtures::GifLayout g;
    g.width = 1;
    g.height = 1;
    g.palette = {0, 0xFFFFFF};
    g.indices = {1};
    Bytes gif = fixtures::make_gif(g);
    // Only the screen is enlarged, while the frame stays 1 x 1: the screen sets the size of the
    // decoded image.
    gif[6] = gif[7] = gif[8] = gif[9] = 0xFF; // logical screen
    EXPECT_FALSE(ImageLib::DecodeGIF(gif.data(), gif.size()));
    EXPECT_NE(ImageLib::LastError().find("bounds"), std::string::npos);

    // PNG: a real file whose header chunk says 60000 x 60000, CRC fixed up.
    std::vector<uint32_t> one = {0xFF000000};
    std::string png;
    ASSERT_TRUE(ImageLib::EncodePNG(one.data(), 1, 1, 0, png));
    Bytes pngBytes(png.begin(), png.end());
    const uint8_t big[4] = {0x00, 0x00, 0xEA, 0x60};
    // The signature, chunk length and chunk type take 4 + 4 + 8 = 16 bytes, so the width starts at
    // 16 and the height at 20, both big-endian; 0xEA60 is 60000.
    std::copy(big, big + 4, pngBytes.begin() + 16);
    std::copy(big, big + 4, pngBytes.begin() + 20);
    const uLong crc = crc32(0, pngBytes.data() + 12, 17); // "IHDR" and its 13 bytes
    // The checksum follows the 17 bytes it covers, at 12 + 17 = 29, highest byte first. With the
    // old one left in place the file could be refused as corrupt before its size is looked at.
    for (int i = 0; i < 4; ++i) pngBytes[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    EXPECT_FALSE(ImageLib::DecodePNG(pngBytes.data(), pngBytes.size()));
    EXPECT_NE(ImageLib::LastError().find("bounds"), std::string::npos) << ImageLib::LastError();

    // JPEG: the frame header's height and width set to 60000.
    std::string jpg;
    std::vector<uint32_t> block(64, 0xFF808080);
    ASSERT_TRUE(ImageLib::EncodeJPEG(block.data(), 8, 8, 0, 80, jpg));
    Bytes jpgBytes(jpg.begin(), jpg.end());
    for (size_t i = 0; i + 9 < jpgBytes.size(); ++i) {
        // Looks for a baseline (0xC0) or progressive (0xC2) frame header. After the two marker
        // bytes come two of length and one of precision, so height is at i + 5 and width at i + 7;
        // the loop bound keeps i + 8 inside the data.
        if (jpgBytes[i] == 0xFF && (jpgBytes[i + 1] == 0xC0 || jpgBytes[i + 1] == 0xC2)) {
            jpgBytes[i + 5] = 0xEA;
            jpgBytes[i + 6] = 0x60;
            jpgBytes[i + 7] = 0xEA;
            jpgBytes[i + 8] = 0x60;
            break;
        }
    }
    EXPECT_FALSE(ImageLib::DecodeJPEG(jpgBytes.data(), jpgBytes.size()));
    EXPECT_NE(ImageLib::LastError().find("bounds"), std::string::npos);
}

TEST(Decoders, EmptyAndGarbageInputFail) {
    // TGA has no signature at its start, so its decoder must turn this down by the header fields.
    // The 20 bytes are longer than that 18-byte header, so length alone does not settle it.
    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    for (auto decode : {ImageLib::DecodePNG, ImageLib::DecodeJPEG, ImageLib::DecodeGIF,
                        ImageLib::DecodeTGA, ImageLib::DecodeWebP}) {
        EXPECT_FALSE(decode(nullptr, 0));
        EXPECT_FALSE(decode(junk, sizeof junk));
    }
}

// ---- PNG and JPEG ----

TEST(PngCodec, RoundTripKeepsEveryPixel) {
    const int w = 17, h = 9;
    std::vector<uint32_t> px = checker(w, h);
    std::string png;
    // A pitch of 0 stands for tightly packed rows, here w * 4 bytes each.
    ASSERT_TRUE(ImageLib::EncodePNG(px.data(), w, h, 0, png));
    ImageLib::ImagePtr image =
        ImageLib::DecodePNG(reinterpret_cast<const uint8_t*>(png.data()), png.size());
    ASSERT_TRUE(image) << ImageLib::LastError();
    EXPECT_EQ(image->mWidth, w);
    EXPECT_EQ(image->mHeight, h);
    EXPECT_EQ(pixels_of(*image), px);
    // Truncated files fail.
    for (size_t cut : {size_t(0), size_t(8), size_t(30), png.size() / 2, png.size() - 13})
        EXPECT_FALSE(ImageLib::DecodePNG(reinterpret_cast<const uint8_t*>(png.data()), cut));
}

TEST(PngCodec, PaddedPitchIsNotSheared) {
    const int w = 5, h = 4, pitchPixels = 8;
    // The filler in columns 5 to 7 of each row would appear in the decoded picture if the writer
    // stepped by the width instead of the pitch.
    std::vector<uint32_t> padded(size_t(pitchPixels * h), 0xDEADBEEF);
    std::vector<uint32_t> want = checker(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) padded[size_t(y * pitchPixels + x)] = want[size_t(y * w + x)];

    // The process id keeps test processes running at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("bv_png_pitch_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "padded.png").string();
    // The pitch is in bytes: 8 * 4 = 32, against 20 bytes of real pixels in a row.
    ASSERT_TRUE(ImageLib::WritePNGImage(path, padded.data(), w, h, pitchPixels * 4));
    ImageLib::ImagePtr image = ImageLib::GetPNGImage(path);
    ASSERT_TRUE(image) << ImageLib::LastError();
    EXPECT_EQ(pixels_of(*image), want);
    std::filesystem::remove_all(dir);

    std::string out;
    EXPECT_FALSE(ImageLib::EncodePNG(padded.data(), w, h, w * 4 - 4, out)); // pitch too small
}

TEST(JpegCodec, RoundTripWithinTolerance) {
    const int w = 48, h = 32;
    // A smooth gradient suits a lossy codec. All channels stay within a byte at this size: red up
    // to 235, green up to 217, blue from 97 to 175.
    std::vector<uint32_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.push_back(0xFF000000u | uint32_t(x * 5) << 16 | uint32_t(y * 7) << 8 |
                         uint32_t(128 + (x - y)));
    const auto dir = std::filesystem::temp_directory_path() / ("bv_jpeg_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "gradient.jpg").string();
    ASSERT_TRUE(ImageLib::WriteJPEGImage(path, px.data(), w, h, 0, 90));
    ImageLib::ImagePtr image = ImageLib::GetJPEGImage(path);
    // The picture is already in memory, so the directory goes before the assertions, which leave
    // the test when they fail.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(image) << ImageLib::LastError();
    ASSERT_EQ(image->mWidth, w);
    ASSERT_EQ(image->mHeight, h);
    double sum = 0;
    int worst = 0;
    for (size_t i = 0; i < px.size(); ++i) {
        // JPEG stores no alpha, so each decoded pixel must come out opaque.
        EXPECT_EQ(image->mBits[i] >> 24, 0xFFu);
        for (int shift : {0, 8, 16}) {
            // Both channels become int before the subtraction, since an unsigned difference would
            // wrap when the decoded value is the larger one.
            int d = std::abs(int((px[i] >> shift) & 0xFF) - int((image->mBits[i] >> shift) & 0xFF));
            sum += d;
            worst = std::max(worst, d);
        }
    }
    // The mean over all channel values catches a general shift in colour, the maximum a single bad
    // spot.
    EXPECT_LT(sum / double(px.size() * 3), 2.0);
    EXPECT_LE(worst, 16);

    // A lower quality makes a smaller file.
    std::string q90, q20;
    ASSERT_TRUE(ImageLib::EncodeJPEG(px.data(), w, h, 0, 90, q90));
    ASSERT_TRUE(ImageLib::EncodeJPEG(px.data(), w, h, 0, 20, q20));
    EXPECT_LT(q20.size(), q90.size());
}

TEST(WebpCodec, LosslessPicture) {
    const int w = 7, h = 5;
    std::vector<uint32_t> px = checker(w, h);
    uint8_t* out = nullptr;
    // A 32-bit pixel with alpha on top lies in little-endian memory as blue, green, red, alpha,
    // the order this encoder reads.
    size_t size = WebPEncodeLosslessBGRA(reinterpret_cast<const uint8_t*>(px.data()), w, h,
                                         w * 4, &out);
    ASSERT_GT(size, 0u);
    ImageLib::ImagePtr image = ImageLib::DecodeWebP(out, size);
    ImageLib::ImagePtr cut = ImageLib::DecodeWebP(out, size / 2);
    // The buffer belongs to libwebp and is freed only after both decodes. The pixels are compared
    // after that, so the image must not point into it.
    WebPFree(out);
    ASSERT_TRUE(image) << ImageLib::LastError();
    EXPECT_EQ(image->mWidth, w);
    EXPECT_EQ(image->mHeight, h);
    // Lossless WebP may drop the colour of fully transparent pixels.
    std::vector<uint32_t> got = pixels_of(*image);
    for (size_t i = 0; i < px.size(); ++i)
        if ((px[i] >> 24) != 0) {
            EXPECT_EQ(got[i], px[i]) << i;
        }
    EXPECT_FALSE(cut);
}

TEST(Loaders, ReadThroughTheFileHooks) {
    const auto dir = std::filesystem::temp_directory_path() / ("bv_loaders_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    fixtures::TgaSpec s;
    s.width = 2;
    s.height = 1;
    s.bits = 32;
    s.pixels = {0x01020304, 0xA0B0C0D0};
    Bytes tga = fixtures::make_tga(s);
    const std::string path = (dir / "two.tga").string();
    // The stream is a temporary, closed and flushed at the end of this statement, so the file is
    // complete before it is loaded.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(tga.data()),
                                                std::streamsize(tga.size()));
    ImageLib::ImagePtr image = ImageLib::GetTGAImage(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(pixels_of(*image), s.pixels);
    EXPECT_FALSE(ImageLib::GetTGAImage((dir / "missing.tga").string()));
    // The error must name the file that could not be read.
    EXPECT_NE(ImageLib::LastError().find("missing.tga"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(Settings, DefaultsAndChanges) {
    EXPECT_TRUE(ImageLib::AutoLoadAlpha());
    EXPECT_EQ(ImageLib::AlphaComposeColor(), 0xFFFFFFu);
    ImageLib::SetAlphaComposeColor(0x123456);
    EXPECT_EQ(ImageLib::AlphaComposeColor(), 0x123456u);
    // The colour is shared by the whole process, so the default is put back for tests that run
    // later.
    ImageLib::SetAlphaComposeColor(0xFFFFFF);
}

TEST(Images, NewStorageIsZeroed) {
    ImageLib::ImagePtr image = ImageLib::MakeImage(64, 64);
    ASSERT_TRUE(image);
    for (uint32_t p : pixels_of(*image)) ASSERT_EQ(p, 0u);
    // A size of zero or one past the side limit gives null, not an empty image.
    EXPECT_FALSE(ImageLib::MakeImage(0, 5));
    EXPECT_FALSE(ImageLib::MakeImage(ImageLib::kMaxImageSide + 1, 1));
    EXPECT_FALSE(ImageLib::MakeImage(16384, 16384)); // 1 GiB
}

} // namespace
