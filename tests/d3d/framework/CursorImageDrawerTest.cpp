/*
 * Draws a cursor picture into a software image and reads the pixels back, to check that it is
 * centred on the position and that a missing picture leaves the image untouched.
 */
#include "d3d/framework/CursorImageDrawer.h"

#include "sexy/Graphics.h"
#include "sexy/MemoryImage.h"

#include <gtest/gtest.h>

namespace {

TEST(CursorImageDrawer, CentresThePictureOnTheCursor) {
    auto cursor = std::make_shared<Sexy::MemoryImage>(31, 31);
    cursor->Fill(0xFFFF0000);
    Sexy::MemoryImage screen(200, 200);
    Sexy::Graphics g(&screen);
    Sexy::CursorImageDrawer drawer(cursor);
    drawer.update(0.5f);
    drawer.draw(&g, 100, 100);
    const uint32_t* bits = screen.GetBits();
    auto at = [&](int x, int y) { return bits[y * 200 + x]; };
    // 31 / 2 = 15, so the picture covers 100 - 15 = 85 to 85 + 30 = 115, and the pixels at 84 and
    // 116 stay empty.
    EXPECT_EQ(at(85, 85), 0xFFFF0000u);
    EXPECT_EQ(at(115, 115), 0xFFFF0000u);
    EXPECT_EQ(at(84, 85), 0u);
    EXPECT_EQ(at(85, 84), 0u);
    EXPECT_EQ(at(116, 115), 0u);
    EXPECT_EQ(at(115, 116), 0u);
    EXPECT_EQ(drawer.image(), cursor);
}

TEST(CursorImageDrawer, DrawsNothingWithoutAPicture) {
    Sexy::MemoryImage screen(10, 10);
    Sexy::Graphics g(&screen);
    Sexy::CursorImageDrawer drawer(nullptr);
    drawer.draw(&g, 5, 5);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(screen.GetBits()[i], 0u);
}

} // namespace
