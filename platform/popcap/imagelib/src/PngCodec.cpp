// PNG through libpng's simplified interface, which reports every failure
// through the png_image control structure instead of long jumps.

#include "Codec.h"

#include <png.h>

namespace ImageLib {

ImagePtr DecodePNG(const uint8_t* data, size_t size) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size))
        return detail::Fail(std::string("bad PNG: ") + png.message);
    if (!SizeAllowed(png.width, png.height)) {
        png_image_free(&png);
        return detail::Fail("PNG size out of bounds");
    }
    // Every row is written, or the picture is dropped.
    ImagePtr image = MakeImage(png.width, png.height, false);
    if (!image) {
        png_image_free(&png);
        return nullptr;
    }
    // Bytes B, G, R, A in memory are 0xAARRGGBB as little-endian words.
    png.format = PNG_FORMAT_BGRA;
    if (!png_image_finish_read(&png, nullptr, image->mBits, png_int_32(image->mWidth * 4),
                               nullptr)) {
        std::string why = png.message;
        png_image_free(&png);
        return detail::Fail("bad PNG: " + why);
    }
    detail::ClearError();
    return image;
}

bool EncodePNG(const uint32_t* bits, int width, int height, int pitchBytes, std::string& out) {
    out.clear();
    if (!detail::WritableArgs(bits, width, height, pitchBytes)) return false;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(width);
    png.height = png_uint_32(height);
    png.format = PNG_FORMAT_BGRA; // written as 8-bit RGBA
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(png, size, 0, bits, pitchBytes, nullptr)) {
        detail::Fail(std::string("PNG write failed: ") + png.message);
        return false;
    }
    out.resize(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, bits, pitchBytes, nullptr)) {
        out.clear();
        detail::Fail(std::string("PNG write failed: ") + png.message);
        return false;
    }
    out.resize(size);
    return true;
}

} // namespace ImageLib
