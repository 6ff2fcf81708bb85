// The dry pass's signature of a picture drawn from its pixels: the same
// pixels sign alike, and any pixel changed, wherever it lies in the picture,
// signs otherwise.

#include <gtest/gtest.h>

#include <memory>

#include "sexy/Graphics.h"
#include "sexy/MemoryImage.h"
#include "sexy/SignatureImage.h"

namespace {

uint64_t Signed(Sexy::MemoryImage& picture) {
    Sexy::SignatureImage signature;
    signature.Begin(100, 100);
    Sexy::Graphics g(&signature);
    g.DrawImage(&picture, 3, 4);
    return signature.Value();
}

TEST(SignatureImage, EveryPixelOfAPictureCountsInItsSignature) {
    const int sizes[][2] = {{1, 1}, {3, 3}, {4, 4}, {5, 5}, {7, 3}, {64, 64}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1], n = w * h;
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        Sexy::MemoryImage picture(w, h);
        for (int i = 0; i < n; ++i) picture.GetBits()[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        picture.BitsChanged();
        const uint64_t before = Signed(picture);
        EXPECT_EQ(Signed(picture), before);
        for (int at : {0, 1, 2, 3, 4, 7, 8, n / 2, n - 2, n - 1}) {
            if (at < 0 || at >= n) continue;
            SCOPED_TRACE(at);
            uint32_t& pixel = picture.GetBits()[at];
            const uint32_t kept = pixel;
            pixel ^= 0x00010000u;
            picture.BitsChanged();
            EXPECT_NE(Signed(picture), before);
            pixel = kept;
            picture.BitsChanged();
            EXPECT_EQ(Signed(picture), before);
        }
        // Two pixels that trade places.
        if (n >= 4) {
            uint32_t* bits = picture.GetBits();
            std::swap(bits[0], bits[2]);
            picture.BitsChanged();
            EXPECT_NE(Signed(picture), before);
            std::swap(bits[0], bits[2]);
            picture.BitsChanged();
        }
    }
}

} // namespace
