/*
 * Decodes PNG data into RGBA pictures with libpng's simplified API, encodes them again and counts
 * the pixels in which two pictures differ. Reading a file goes through the same in-memory decoder
 * as a byte buffer, with one size check at its end. Reading reports failure as an empty picture
 * and writing as false, with a text if the caller passed a string for it. The settling loop asks a
 * callback for fresh pictures and compares them until one matches or the time runs out.
 */
#include "Pictures.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace walkthrough {

namespace {

// Checked before the buffer is sized: at the limit, 16384 x 16384 pixels of 4 bytes are 1 GiB.
constexpr int max_side = 16384;

// Second half of libpng's two-step read; the header must have been read into image already,
// because the size check relies on it.
Picture finish_read(png_image& image, std::string* error) {
    Picture picture;
    if (image.width == 0 || image.height == 0 || image.width > max_side || image.height > max_side) {
        if (error) *error = "picture size out of range";
        png_image_free(&image);
        return picture;
    }
    // Set before PNG_IMAGE_SIZE is used, since that macro takes the bytes per pixel from the
    // format: 10 x 5 pixels need 200 bytes.
    image.format = PNG_FORMAT_RGBA;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
        if (error) *error = image.message;
        png_image_free(&image);
        // The local picture already has its sides set, so empty() would be false for it; a fresh
        // one reports the failure.
        return {};
    }
    return picture;
}

} // namespace

Picture decode_png(const std::vector<std::uint8_t>& bytes, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        if (error) *error = bytes.empty() ? std::string("no bytes") : std::string(image.message);
        png_image_free(&image);
        return {};
    }
    return finish_read(image, error);
}

Picture read_png(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return {};
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return decode_png(bytes, error);
}

bool write_png(const std::string& path, const Picture& picture, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    if (picture.empty() || !png_image_write_to_file(&image, path.c_str(), 0, picture.rgba.data(), 0, nullptr)) {
        if (error) *error = picture.empty() ? std::string("empty picture") : std::string(image.message);
        return false;
    }
    return true;
}

Comparison compare(const Picture& expected, const Picture& actual, const Tolerance& tolerance, Picture* diff) {
    Comparison result;
    // Two empty pictures do not count as the same size. On a mismatch total stays 0, and share()
    // then gives 1.0.
    result.same_size = expected.width == actual.width && expected.height == actual.height && !actual.empty();
    if (!result.same_size) return result;
    result.total = static_cast<std::size_t>(actual.width) * static_cast<std::size_t>(actual.height);
    if (diff) *diff = actual;
    for (std::size_t i = 0; i < result.total; ++i) {
        const std::uint8_t* a = &expected.rgba[i * 4];
        const std::uint8_t* b = &actual.rgba[i * 4];
        bool differs = false;
        // The limit itself still passes: with a tolerance of 40, 100 against 140 is equal and 100
        // against 141 differs.
        for (int c = 0; c < 3; ++c)
            if (std::abs(static_cast<int>(a[c]) - static_cast<int>(b[c])) > tolerance.channel) differs = true;
        if (differs) ++result.differing;
        if (diff) {
            std::uint8_t* d = &diff->rgba[i * 4];
            if (differs) {
                d[0] = 255, d[1] = 0, d[2] = 0;
            } else {
                for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>(d[c] / 3);
            }
            d[3] = 255;
        }
    }
    return result;
}

Settled settle(const Picture& expected, const std::function<Picture()>& take, const Tolerance& tolerance,
               std::chrono::milliseconds every, std::chrono::milliseconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    Settled result;
    for (;;) {
        result.actual = take();
        ++result.takes;
        result.comparison = compare(expected, result.actual, tolerance);
        // Gives up when the next take would fall beyond the limit: with 250 ms and 6000 ms, a miss
        // at 5800 ms is returned at once. One picture is taken even with no patience.
        if (result.comparison.matches(tolerance) || std::chrono::steady_clock::now() + every > until) return result;
        std::this_thread::sleep_for(every);
    }
}

} // namespace walkthrough
