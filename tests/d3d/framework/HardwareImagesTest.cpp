// Render-target and screen images on the interface, and their software
// fallback without a device.
#include "framework_test_util.h"

#include "appkit/AppKit.h"

namespace {

using namespace Sexy;
using fwtest::InterfaceTest;

class RenderTarget : public InterfaceTest {};

TEST_F(RenderTarget, DrawingLandsInTheTargetAndReadsBack) {
    ASSERT_TRUE(start());
    auto rt = target(64, 48);
    ASSERT_TRUE(rt->is_valid());
    EXPECT_TRUE(rt->mSourceOne);
    // The interface finds its targets by raw pointer, so a new target must be registered there
    // exactly once.
    EXPECT_EQ(iface().rt_images().count(rt.get()), 1u);
    auto red = fwtest::solid(16, 8, 0xFFFF0000);
    rt->begin_draw();
    {
        Graphics g(rt.get());
        g.DrawImage(red.get(), 10, 20);
        g.SetColor(Color(0, 0, 255));
        g.FillRect(40, 0, 4, 4);
    }
    rt->end_draw();
    EXPECT_TRUE(rt->drawn());
    EXPECT_TRUE(red->mDrawn);
    const std::vector<std::uint32_t> px = read(*rt);
    ASSERT_EQ(px.size(), 64u * 48u);
    // Pixels lie row by row, so (x, y) is at y * 64 + x. The 16 x 8 picture at (10, 20) covers x
    // 10 to 25 and y 20 to 27: these two checks take its first and last pixel, the next two the
    // row just below and the column just right of it.
    EXPECT_EQ(px[20 * 64 + 10], 0xFFFF0000u);
    EXPECT_EQ(px[27 * 64 + 25], 0xFFFF0000u);
    EXPECT_EQ(px[28 * 64 + 25], 0u) << "below the picture the cleared target";
    EXPECT_EQ(px[20 * 64 + 26], 0u);
    EXPECT_EQ(px[1 * 64 + 41], 0xFF0000FFu);
    EXPECT_EQ(rt->do_get_pixel(10, 20), Color(255, 0, 0, 255));
    EXPECT_EQ(rt->GetBits()[20 * 64 + 10], 0xFFFF0000u);
}

// The cleared target has alpha 0 and the picture 0x80, so the larger value is 128 under each
// operation. If alpha followed the colour operation, the reverse subtraction, target minus source,
// would end at 0.
TEST_F(RenderTarget, AlphaKeepsTheLargerValueWhateverTheColourOperation) {
    ASSERT_TRUE(start());
    auto white = fwtest::solid(8, 8, 0x80FFFFFF);
    for (DWORD op : {DWORD(D3DBLENDOP_ADD), DWORD(D3DBLENDOP_MAX), DWORD(D3DBLENDOP_REVSUBTRACT)}) {
        auto rt = target(8, 8);
        rt->set_blend_op(op);
        rt->begin_draw();
        {
            Graphics g(rt.get());
            g.DrawImage(white.get(), 0, 0);
        }
        rt->end_draw();
        EXPECT_EQ(rt->do_get_pixel(3, 3).mAlpha, 128) << op;
    }
}

TEST_F(RenderTarget, EveryBracketStartsCleared) {
    ASSERT_TRUE(start());
    auto rt = target(16, 16);
    auto red = fwtest::solid(16, 16, 0xFFFF0000);
    auto blue = fwtest::solid(4, 4, 0xFF0000FF);
    rt->begin_draw();
    {
        Graphics g(rt.get());
        g.DrawImage(red.get(), 0, 0);
    }
    rt->end_draw();
    // The second bracket draws only 4 x 4 pixels, so (8, 8) would still be red if begin_draw kept
    // the first picture.
    rt->begin_draw();
    {
        Graphics g(rt.get());
        g.DrawImage(blue.get(), 0, 0);
    }
    rt->end_draw();
    EXPECT_EQ(rt->do_get_pixel(1, 1), Color(0, 0, 255, 255));
    EXPECT_EQ(rt->do_get_pixel(8, 8), Color(0, 0, 0, 0));
}

TEST_F(RenderTarget, WriteLocksReachTheTargetAndReadLocksDoNot) {
    ASSERT_TRUE(start());
    auto rt = target(8, 8);
    rt->begin_draw();
    rt->end_draw();
    // Mode 1 comes first because its check expects the pixel still clear, which the writing modes
    // would spoil. The value differs per mode, 0xFF101010 for mode 0 and 0xFF404040 for mode 3, so
    // a missing write cannot pass on the previous mode's result.
    for (int mode : {1, 0, 2, 3}) {
        const std::uint32_t version = rt->GetBitsVersion();
        const std::uint32_t value = 0xFF000000u | std::uint32_t(mode + 1) * 0x101010u;
        {
            // The first element of the locked bits is the rectangle's corner (2, 3). The checks
            // wait until the lock has gone out of scope.
            Image::Lock lock(rt.get(), Rect(2, 3, 2, 2), mode);
            ASSERT_NE(lock.mBits, nullptr);
            lock.mBits[0] = value;
        }
        if (mode == 1) {
            EXPECT_EQ(rt->GetBitsVersion(), version);
            EXPECT_EQ(rt->do_get_pixel(2, 3), Color(0, 0, 0, 0)) << "a read lock writes nothing back";
        } else {
            EXPECT_GT(rt->GetBitsVersion(), version) << mode;
            EXPECT_EQ(rt->do_get_pixel(2, 3).ToInt(), value) << mode;
        }
    }
    // Drawn as a source, the target shows what was written.
    auto rt2 = target(8, 8);
    rt2->begin_draw();
    {
        Graphics g(rt2.get());
        g.DrawImage(rt.get(), 0, 0);
    }
    rt2->end_draw();
    // Mode 3 wrote last, and (3 + 1) * 0x101010 is 0x404040.
    EXPECT_EQ(rt2->do_get_pixel(2, 3), Color(0x40, 0x40, 0x40, 255));
}

TEST_F(RenderTarget, WithoutADeviceDrawsInSoftwareKeepingTheLargerAlpha) {
    auto rt = std::make_unique<RTImage>(nullptr);
    rt->Create(8, 8);
    EXPECT_TRUE(rt->is_valid());
    auto white = fwtest::solid(8, 8, 0x80FFFFFF);
    auto faint = fwtest::solid(8, 8, 0x20FF0000);
    rt->begin_draw();
    EXPECT_TRUE(rt->mAlphaMax);
    {
        Graphics g(rt.get());
        g.DrawImage(white.get(), 0, 0);
        g.DrawImage(faint.get(), 0, 0);
    }
    rt->end_draw();
    EXPECT_FALSE(rt->mAlphaMax);
    // Ordinary blending would raise alpha to about 128 + 32 * 127 / 255, or 144. The larger of 128
    // and 32 stays 128.
    EXPECT_EQ(rt->do_get_pixel(2, 2).mAlpha, 128);
    rt->begin_draw();
    EXPECT_EQ(rt->GetBits()[0], 0u) << "a new bracket starts cleared";
    rt->end_draw();
}

// A device lost in the middle of the frames: the target is dropped with the
// device, made again at its next bracket, and the frame after the reset reads
// back as the one before the loss.
TEST_F(RenderTarget, ALossMidFrameGivesTheSameFrameAfterTheReset) {
    appkit::FakeApp app;
    app.mWidth = 64;
    app.mHeight = 64;
    ASSERT_TRUE(start_on(&app, 64, 64));
    auto rt = target(24, 16);
    auto picture = fwtest::pattern(24, 16, [](int x, int y) {
        // Red reaches 23 * 10 = 230 and green 15 * 15 = 225, so neither spills into its neighbour
        // and no two pixels are alike.
        return 0xC0000000u | std::uint32_t(x * 10) << 16 | std::uint32_t(y * 15) << 8 | 0x30u;
    });
    // One whole frame: the target's bracket is nested in the screen's, the target is then drawn to
    // the screen, and its pixels are read only after redraw.
    auto frame = [&] {
        app.mFramesSinceFlush = 1;
        Image* screen = iface().screen_image();
        screen->begin_draw();
        rt->begin_draw();
        {
            Graphics g(rt.get());
            g.DrawImage(picture.get(), 0, 0);
            g.SetColor(Color(255, 255, 255, 128));
            g.FillRect(4, 4, 8, 6);
        }
        rt->end_draw();
        {
            Graphics g(screen);
            g.DrawImage(rt.get(), 0, 0);
        }
        iface().redraw();
        return read(*rt);
    };
    const std::vector<std::uint32_t> before = frame();
    // (5, 5) lies under the half-transparent fill. Without this check two empty frames would
    // compare as equal further down.
    ASSERT_NE(before[5 * 24 + 5], 0u);
    const auto made = d3d9_standin::call_count(d3d9_standin::Method::CreateTexture);
    d3d9_standin::faults().lost_frames = 1;
    frame(); // presented while lost
    frame(); // the device resets
    EXPECT_GE(d3d9_standin::call_count(d3d9_standin::Method::Reset), 1u);
    EXPECT_EQ(frame(), before);
    EXPECT_GT(d3d9_standin::call_count(d3d9_standin::Method::CreateTexture), made) << "the target was made again";
}

} // namespace
