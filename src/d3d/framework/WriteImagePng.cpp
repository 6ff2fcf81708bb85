#include "d3d/framework/ImageFiles.h"

#include "sexy/Image.h"

#include <filesystem>
#include <system_error>

namespace ImageLib {

bool write_image_png(Sexy::Image& image, const std::string& path) {
    Sexy::Image::Lock lock(&image, image.GetRect(), 1);
    // Images without CPU pixels (the null lock of mask images) save nothing.
    if (!lock.mBits || lock.mPitch <= 0) return false;

    std::string native = path;
    for (char& c : native)
        if (c == '\\') c = '/';
    const std::filesystem::path parent = std::filesystem::path(native).parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
    }
    // The lock's pitch may be wider than the row (padded read-back surfaces).
    return WritePNGImage(native, lock.mBits, image.GetWidth(), image.GetHeight(), lock.mPitch);
}

} // namespace ImageLib
