// Picture decoding, one harness per format (BV_FUZZ_DECODER names the
// decoder): a decoded picture keeps to the size limits, and one written as
// PNG decodes to the same pixels.
#include "fuzz_support.h"

#include "ImageFixtures.h"

#include <webp/encode.h>

#include <vector>

#include "sexy/ImageLib.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bv::fuzz::scratch();
    ImageLib::ImagePtr image = ImageLib::BV_FUZZ_DECODER(data, size);
    if (!image) return 0;
    BV_FUZZ_CHECK(ImageLib::SizeAllowed(image->mWidth, image->mHeight) && image->mWidth > 0 && image->mHeight > 0);
    // A few bytes may place a picture far into a large canvas (a GIF frame
    // beyond its screen); writing tens of millions of pixels as PNG takes
    // longer than an input is given, so those only keep to the limits.
    if (image->PixelCount() > (std::size_t(1) << 22)) return 0;
    const std::string png = bv::fuzz::scratch() + "/decoded.png";
    BV_FUZZ_CHECK(ImageLib::WritePNGImage(png, *image));
    ImageLib::ImagePtr again = ImageLib::GetPNGImage(png);
    BV_FUZZ_CHECK(again && again->mWidth == image->mWidth && again->mHeight == image->mHeight);
    BV_FUZZ_CHECK(std::memcmp(again->mBits, image->mBits, image->PixelCount() * 4) == 0);
    return 0;
}

// Small pictures with alpha, written by the codecs' writers or built by the
// codec tests' fixtures.
void bv::fuzz::write_seeds(const std::string& folder) {
    const int w = 5, h = 3;
    std::vector<std::uint32_t> pixels(w * h);
    for (int i = 0; i < w * h; ++i) pixels[std::size_t(i)] = (i % 3 ? 0xFF000000u : 0x80000000u) | std::uint32_t(i * 0x102030);
    const std::string name = std::string(BV_FUZZ_SEED_NAME);
    if (name == "png") ImageLib::WritePNGImage(folder + "/small.png", pixels.data(), w, h);
    if (name == "jpeg") ImageLib::WriteJPEGImage(folder + "/small.jpg", pixels.data(), w, h, 0, 80);
    if (name == "gif") {
        fixtures::GifLayout layout;
        layout.width = 4;
        layout.height = 2;
        layout.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
        layout.transparent = 2;
        layout.indices = {0, 1, 2, 3, 3, 2, 1, 0};
        const fixtures::Bytes gif = fixtures::make_gif(layout);
        write_seed(folder, "small.gif", std::string(gif.begin(), gif.end()));
        layout.interlaced = true;
        layout.localTable = true;
        const fixtures::Bytes interlaced = fixtures::make_gif(layout);
        write_seed(folder, "interlaced.gif", std::string(interlaced.begin(), interlaced.end()));
    }
    if (name == "tga") {
        for (const bool rle : {false, true}) {
            fixtures::TgaSpec spec;
            spec.width = w;
            spec.height = h;
            spec.rle = rle;
            spec.pixels = pixels;
            const fixtures::Bytes tga = fixtures::make_tga(spec);
            write_seed(folder, rle ? "rle.tga" : "plain.tga", std::string(tga.begin(), tga.end()));
        }
    }
    if (name == "webp") {
        std::uint8_t* out = nullptr;
        const std::size_t size = WebPEncodeLosslessBGRA(reinterpret_cast<const std::uint8_t*>(pixels.data()), w, h,
                                                        w * 4, &out);
        write_seed(folder, "small.webp", std::string(reinterpret_cast<const char*>(out), size));
        WebPFree(out);
    }
}
