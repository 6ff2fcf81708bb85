// Grey and CMYK JPEG files, written here with libjpeg itself.

#include "sexy/ImageLib.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

// Writes a flat picture of `components` channels; returns the file bytes.
std::vector<uint8_t> encode(int w, int h, J_COLOR_SPACE space, int components,
                            const std::vector<uint8_t>& pixel) {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    // The standard error manager ends the process on a fatal error, so no return code is checked
    // below.
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates this buffer and leaves it to the caller; destroying the compressor does
    // not free it, hence the copy and the free at the end.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = components;
    info.in_color_space = space;
    // The defaults depend on in_color_space, so it has to be set first. For CMYK input they also
    // turn on the Adobe marker.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row;
    for (int x = 0; x < w; ++x) row.insert(row.end(), pixel.begin(), pixel.end());
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// JPEG is lossy, so each channel is compared by itself. Comparing whole words would turn a
// difference of one in alpha into a huge number.
void expect_near(uint32_t got, uint32_t want, int tolerance) {
    for (int shift : {0, 8, 16, 24})
        EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), tolerance)
            << std::hex << got << " vs " << want;
}

TEST(JpegSpaces, GreyBecomesOpaqueGrey) {
    std::vector<uint8_t> file = encode(8, 8, JCS_GRAYSCALE, 1, {0x60});
    ImageLib::ImagePtr image = ImageLib::DecodeJPEG(file.data(), file.size());
    ASSERT_TRUE(image) << ImageLib::LastError();
    // Index 27 is row 3, column 3 of the 8 by 8 picture, an inner pixel.
    expect_near(image->mBits[27], 0xFF606060, 2);
}

TEST(JpegSpaces, AdobeCmykBecomesRgb) {
    // Adobe files store inverted ink: 255 = no ink. Red: no cyan, full
    // magenta and yellow, no black.
    std::vector<uint8_t> file = encode(8, 8, JCS_CMYK, 4, {255, 0, 0, 255});
    ImageLib::ImagePtr image = ImageLib::DecodeJPEG(file.data(), file.size());
    ASSERT_TRUE(image) << ImageLib::LastError();
    // The first and last pixels are checked, so a decoder that converts just part of the picture
    // is noticed.
    expect_near(image->mBits[0], 0xFFFF0000, 3);
    expect_near(image->mBits[63], 0xFFFF0000, 3);
}

} // namespace
