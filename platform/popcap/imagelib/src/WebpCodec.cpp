// WebP through libwebp, decoded straight into the picture in BGRA byte
// order (0xAARRGGBB words).

#include "Codec.h"

#include <webp/decode.h>

namespace ImageLib {

ImagePtr DecodeWebP(const uint8_t* data, size_t size) {
    int width = 0, height = 0;
    if (!data || !WebPGetInfo(data, size, &width, &height)) return detail::Fail("bad WebP header");
    ImagePtr image = MakeImage(width, height);
    if (!image) return nullptr;
    const size_t bytes = image->PixelCount() * 4;
    if (!WebPDecodeBGRAInto(data, size, reinterpret_cast<uint8_t*>(image->mBits), bytes,
                            width * 4))
        return detail::Fail("bad WebP picture data");
    detail::ClearError();
    return image;
}

} // namespace ImageLib
