/*
 * Checks the free helper functions for colours, numbers, paths and image drawing, and the clock of
 * the cursor drawer. The drawing tests give each source pixel a value of its own in a small memory
 * image and then read the target's pixels back, so a shift by a single pixel shows.
 */
#include "orvex/popcap/utils.h"

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <CopyingImageCoder.h>

#include <gtest/gtest.h>

namespace {

using namespace orvex::popcap;

TEST(Utils, WhiteWithAlphaClampsAndRounds) {
    // 0.5 * 255 = 127.5 rounds up to 128; values outside 0 to 1 end at the nearest limit.
    EXPECT_EQ(white_with_alpha(0.5f), Sexy::Color(255, 255, 255, 128));
    EXPECT_EQ(white_with_alpha(1.7f).mAlpha, 255);
    EXPECT_EQ(white_with_alpha(-1.0f).mAlpha, 0);
}

TEST(Utils, Numbers) {
    unsigned v = 1024;
    // The argument is changed in place. A power of two stays as it is, 0 becomes 1, and a value
    // above 0x80000000 is left alone because the next power does not fit into 32 bits.
    next_power_of_two(v);
    EXPECT_EQ(v, 1024u);
    v = 1025;
    next_power_of_two(v);
    EXPECT_EQ(v, 2048u);
    v = 0;
    next_power_of_two(v);
    EXPECT_EQ(v, 1u);
    v = 0x80000001u;
    next_power_of_two(v);
    EXPECT_EQ(v, 0x80000001u);
    EXPECT_FLOAT_EQ(random_in_range(2, 2), 2.0f);
    const float r = random_in_range(1, 3);
    EXPECT_GE(r, 1.0f);
    EXPECT_LE(r, 3.0f);
    orvex::math::Dimensions2<int> inner{200, 100};
    orvex::math::Point2<int> offset;
    // The inner size is both input and result: 200 by 100 is halved to fit the width, and the
    // offset centres it, (100 - 50) / 2 = 25 down.
    fit_dimensions({100, 100}, inner, offset);
    EXPECT_EQ(inner, orvex::math::Dimensions2<int>(100, 50));
    EXPECT_EQ(offset, orvex::math::Point2<int>(0, 25));
    // Both kinds of slash separate folders, the folder keeps its last slash, and the stem ends at
    // the last dot only.
    EXPECT_EQ(file_name_of_path("a\\b/c.png"), "c.png");
    EXPECT_EQ(folder_of_path("a\\b/c.png"), "a\\b/");
    EXPECT_EQ(stem_of_path("a/b.c.png"), "b.c");
}

TEST(Utils, HalfClippedImagesDrawTheirVisiblePart) {
    Sexy::MemoryImage source(4, 4);
    // The low byte is the pixel's index, so pixel (2, 2) holds 2 * 4 + 2 = 0x0A. The opaque alpha
    // keeps even index 0 apart from the cleared target's 0.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) source.GetBits()[y * 4 + x] = 0xFF000000u | static_cast<unsigned>(y * 4 + x);
    source.BitsChanged();
    Sexy::MemoryImage target(8, 8);
    target.Clear();
    Sexy::Graphics g(&target);
    g.SetClipRect(2, 2, 6, 6);
    draw_image_colored(&source, &g, 0, 0, Sexy::Color(255, 255, 255, 255), 0);
    EXPECT_EQ(target.GetBits()[1 * 8 + 1], 0u);
    EXPECT_EQ(target.GetBits()[2 * 8 + 2], 0xFF00000Au); // source (2, 2)
    EXPECT_EQ(target.GetBits()[3 * 8 + 3], 0xFF00000Fu);
    target.Clear();
    // The first draw lies wholly outside the target; the second lies inside the clip but has alpha
    // 0. Neither may change a pixel.
    draw_image_colored(&source, &g, 10, 10, Sexy::Color(255, 255, 255, 255), 0);
    draw_image_alpha(&source, &g, 2, 2, 0.0f);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(target.GetBits()[i], 0u);
    draw_image(&source, &g, 4, 4);
    EXPECT_EQ(target.GetBits()[4 * 8 + 4], 0xFF000000u);
}

TEST(Utils, AnIdentityTransformReproducesTheImage) {
    Sexy::MemoryImage source(8, 8);
    for (int i = 0; i < 64; ++i) source.GetBits()[i] = 0xFF000000u | static_cast<unsigned>(i * 3);
    source.BitsChanged();
    Sexy::MemoryImage target(8, 8);
    target.Clear();
    Sexy::Graphics g(&target);
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    DrawImageTransform3F(&g, &source, Sexy::Rect(0, 0, 8, 8), identity);
    // Counting the matches reports one number on failure instead of up to 64 messages.
    int same = 0;
    for (int i = 0; i < 64; ++i) same += target.GetBits()[i] == source.GetBits()[i];
    EXPECT_EQ(same, 64);
}

TEST(Utils, HsiShiftLeavesTransparentPixelsAlone) {
    Sexy::MemoryImage source(2, 1);
    source.GetBits()[0] = 0x00FF8040u;
    source.GetBits()[1] = 0xFF808080u;
    source.BitsChanged();
    std::shared_ptr<Sexy::MemoryImage> shifted = shift_image_hsi(&source, 0.0, 0.0, 10.0);
    // With alpha 0 the colour stays bit for bit; the opaque grey gains the intensity shift in each
    // channel, 0x80 + 10 = 0x8A.
    EXPECT_EQ(shifted->GetBits()[0], 0x00FF8040u);
    EXPECT_EQ(shifted->GetBits()[1], 0xFF8A8A8Au);
    double h = 0, s = 0, i = 0, r = 0, gr = 0, b = 0;
    rgb_to_hsi(200, 100, 50, h, s, i);
    hsi_to_rgb(h, s, i, r, gr, b);
    EXPECT_NEAR(r, 200, 0.05);
    EXPECT_NEAR(gr, 100, 0.05);
    EXPECT_NEAR(b, 50, 0.05);
}

TEST(Utils, HsiShiftOfAPurgedPictureOrAViewGivesThePlainResultAndKeepsItPurged) {
    const test_kit::CopyingImageCoder coder;
    auto texture = std::make_shared<Sexy::MemoryImage>(6, 4);
    // The largest index, 23, gives 230, 138 and 92 in the three channels, so no channel carries
    // into the next.
    for (int i = 0; i < 24; ++i) texture->GetBits()[i] = 0xFF000000u | std::uint32_t(i * 0x0A0604);
    texture->BitsChanged();
    Sexy::MemoryImage view;
    // The view shows 3 by 2 pixels of the texture from (2, 1) on and has no pixels of its own, so
    // purging the texture takes the view's away too.
    view.SetParent(texture, 2, 1);
    view.mWidth = 3;
    view.mHeight = 2;
    // The reference has to be made before the purge, while the pixels are still in memory.
    const auto plain = shift_image_hsi(&view, 0.1, 0.0, 5.0);
    texture->PurgeBits();
    ASSERT_FALSE(texture->HasBits());
    for (Sexy::Image* image : {static_cast<Sexy::Image*>(&view), static_cast<Sexy::Image*>(texture.get())}) {
        const auto shifted = shift_image_hsi(image, 0.1, 0.0, 5.0);
        EXPECT_FALSE(texture->HasBits()) << "still purged";
        ASSERT_EQ(shifted->GetWidth(), image->GetWidth());
        // The view is compared pixel by pixel. For the whole texture one pixel is enough: index 1
        // * 6 + 2 is the view's first.
        if (image == &view)
            for (int i = 0; i < 6; ++i) EXPECT_EQ(shifted->GetBits()[i], plain->GetBits()[i]) << i;
        else
            EXPECT_EQ(shifted->GetBits()[1 * 6 + 2], plain->GetBits()[0]);
    }
}

TEST(Utils, TheCursorDrawerKeepsItsTime) {
    A3DCursorDrawer drawer(nullptr);
    drawer.update(0.25f);
    drawer.update(0.5f);
    EXPECT_FLOAT_EQ(drawer.time(), 0.75f);
    Sexy::MemoryImage target(4, 4);
    Sexy::Graphics g(&target);
    drawer.draw(&g, 1, 1); // nothing without an animation
}

} // namespace
