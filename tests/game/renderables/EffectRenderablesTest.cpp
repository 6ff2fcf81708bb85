/*
 * Checks the pixels of two pictures without a window. The placeholder tests count ink and compare
 * widths in the image made from a file name, while the curtain test steps one object through time
 * and draws it over a blue target between steps. The steps add up, so their order matters: each
 * expected value depends on the time already spent.
 */
#include <gtest/gtest.h>

#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/ShowSceneRenderable.h"

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <cmath>

namespace {

namespace bv = orvex::brisvale;

TEST(DelayLoadPlaceholder, TheNameInBlackOnWhiteAndNoneForAnEmptyName) {
    EXPECT_EQ(bv::DelayLoadImageRenderable::placeholder(""), nullptr);
    const auto image = std::dynamic_pointer_cast<Sexy::MemoryImage>(
        bv::DelayLoadImageRenderable::placeholder("data/scenes/hall/vase.png"));
    ASSERT_NE(image, nullptr);
    EXPECT_GT(image->GetWidth(), 0);
    int black = 0, white = 0;
    for (int i = 0; i < image->GetWidth() * image->GetHeight(); ++i) {
        const std::uint32_t p = image->GetBits()[i];
        EXPECT_EQ(p >> 24, 0xFFu);
        // A pixel counts as ink by its blue channel alone, which is enough for black on white.
        // Greys from 0x40 up to just below white count as neither.
        black += (p & 0xFFu) < 0x40u;  // ink, smoothed at its edges
        white += (p & 0xFFFFFFu) == 0xFFFFFFu;
    }
    EXPECT_GT(black, 0);
    EXPECT_GT(white, black);
}

TEST(DelayLoadPlaceholder, ANonAsciiNameIsOneCharacterPerLetter) {
    // The monospaced placeholder font: as many columns as letters, not bytes.
    const auto ascii = bv::DelayLoadImageRenderable::placeholder("data/abcd.png");
    // Four letters that take eight bytes in UTF-8. Counting bytes would make this picture wider
    // than the one for "abcd".
    const auto cyrillic = bv::DelayLoadImageRenderable::placeholder("data/\u044f\u0449\u0438\u043a.png");
    ASSERT_TRUE(ascii && cyrillic);
    EXPECT_EQ(cyrillic->GetWidth(), ascii->GetWidth());
}

TEST(ShowSceneRenderable, TheOldScreenFadesOverBlackThenTheBlackFades) {
    auto old_screen = std::make_shared<Sexy::MemoryImage>(4, 4);
    old_screen->Fill(0xFFFFFFFFu);
    bv::ShowSceneRenderable curtain(old_screen, nullptr, 1.0f, 0.5f);
    curtain.set_position({2, 2});
    auto drawn = [&] {
        Sexy::MemoryImage target(8, 8);
        // The target is opaque blue, so white, black and the uncovered scene can be told apart.
        target.Fill(0xFF0000FFu);
        {
            Sexy::Graphics g(&target);
            curtain.draw(g);
        }
        // Pixel (3, 3) lies inside the 4 x 4 curtain, which covers 2 to 5 on both axes from its
        // position (2, 2).
        return target.GetBits()[3 * 8 + 3];
    };
    EXPECT_EQ(drawn(), 0xFFFFFFFFu);
    curtain.update(0.25f);
    EXPECT_NEAR(curtain.alpha(), 0.75f, 0.005f);
    EXPECT_FLOAT_EQ(curtain.black_left(), 0.25f) << "the black runs while no scene loads";
    // Half of the 0.5 s of black is left: 255 x 0.5 = 127.5, rounded to 128.
    EXPECT_EQ(curtain.black_alpha(), 128);
    // 0.75 s in all: the black's 0.5 s have run out, but the old screen needs 1 s. The curtain
    // ends only when both are done.
    curtain.update(0.5f);
    EXPECT_FALSE(curtain.is_finished()) << "the old screen is still fading";
    curtain.update(0.25f);
    EXPECT_EQ(curtain.black_alpha(), 0);
    EXPECT_TRUE(curtain.is_finished());
    EXPECT_EQ(drawn() & 0xFFFFFFu, 0x0000FFu) << "the new scene shows through";

    bv::ShowSceneRenderable no_black(old_screen, nullptr, 0.2f, 0.0f);
    EXPECT_FLOAT_EQ(no_black.black_left(), 0.0f);
    no_black.update(0.2f);
    EXPECT_TRUE(no_black.is_finished());
}

} // namespace
