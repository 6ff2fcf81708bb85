/*
 * Checks images, their pixel locks and the drawing done on them, mostly by acting on a small image
 * and reading single pixels back. Pixel data moves between three forms here: a plain buffer, a
 * palette with indices, and a packed copy held through a coder; reads must give the same colours
 * from each. Writes, whether through a Graphics or a lock, must raise the bits version that tells
 * users of the pixels about a change. The removal and release hooks are shared by the whole
 * process, so a test that sets one clears it before it ends.
 */
#include "PixelHelpers.h"

#include "RecordingImage.h"
#include <CopyingImageCoder.h>
#include "sexy/Graphics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <vector>

using namespace Sexy;
using pix::at;

namespace {

// The buffer holds one word more than the picture needs. With 5 x 3 pixels the indices 0 to 14 are
// pixels and index 15 is the marker, which neither Fill nor Clear may overwrite.
TEST(MemoryImage, CreateMakesZeroedPixelsWithMarker) {
    MemoryImage img(5, 3);
    uint32_t* bits = img.GetBits();
    ASSERT_NE(bits, nullptr);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(bits[i], 0u);
    EXPECT_EQ(bits[15], kMemoryImageBitsMarker);
    img.Fill(0xFF00FF00);
    img.Clear();
    EXPECT_EQ(at(img, 4, 2), 0u);
    EXPECT_EQ(bits[15], kMemoryImageBitsMarker);
}

// The two flags mean different things: a pixel with alpha 0 sets HasTrans, while one between 0 and
// 255, such as 0x80, sets HasAlpha. Each SetBits works them out afresh from the new pixels.
TEST(MemoryImage, SetBitsCopiesAndRecomputesFlags) {
    const uint32_t opaque[4] = {0xFF000000, 0xFF112233, 0xFFFFFFFF, 0xFF445566};
    MemoryImage img;
    img.SetBits(opaque, 2, 2, true);
    EXPECT_EQ(at(img, 1, 0), 0xFF112233u);
    EXPECT_FALSE(img.HasTrans());
    EXPECT_FALSE(img.HasAlpha());
    const uint32_t keyed[2] = {0x00000000, 0xFFFFFFFF};
    img.SetBits(keyed, 2, 1, true);
    EXPECT_TRUE(img.HasTrans());
    EXPECT_FALSE(img.HasAlpha());
    const uint32_t soft[2] = {0x80000000, 0xFFFFFFFF};
    img.SetBits(soft, 2, 1, true);
    EXPECT_TRUE(img.HasAlpha());
    // Fixed flags stay whatever the pixels say.
    img.SetImageMode(false, false);
    // The same half-transparent pixels set HasAlpha a moment ago; now the mode given to
    // SetImageMode wins.
    img.SetBits(soft, 2, 1, true);
    EXPECT_FALSE(img.HasAlpha());
    EXPECT_FALSE(img.HasTrans());
}

// A buffer taken over gives the image a copy of it gives, without the copy.
TEST(MemoryImage, TakeBitsGivesWhatSetBitsGives) {
    struct Case {
        const char* name;
        int width, height;
        std::vector<uint32_t> pixels;
    };
    const Case cases[] = {
        {"opaque", 2, 2, {0xFF000000, 0xFF112233, 0xFFFFFFFF, 0xFF445566}},
        {"keyed", 2, 1, {0x00000000, 0xFFFFFFFF}},
        {"soft", 2, 1, {0x80000000, 0xFFFFFFFF}},
        {"no_size", 0, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both start at 3 x 3, so the new size must replace an old one.
        MemoryImage copied(3, 3), taken(3, 3);
        copied.SetBits(c.pixels.data(), c.width, c.height, true);
        // The buffer needs one element beyond the pixels, because the image writes its marker
        // there. It must come from new[], and the test never frees it: TakeBits hands it to the
        // image.
        auto* bits = new uint32_t[c.pixels.size() + 1];
        std::copy(c.pixels.begin(), c.pixels.end(), bits);
        const uint32_t version = taken.GetBitsVersion();
        taken.TakeBits(bits, c.width, c.height, true);
        EXPECT_GT(taken.GetBitsVersion(), version);
        ASSERT_EQ(taken.mWidth, copied.mWidth);
        ASSERT_EQ(taken.mHeight, copied.mHeight);
        EXPECT_EQ(taken.HasAlpha(), copied.HasAlpha());
        EXPECT_EQ(taken.HasTrans(), copied.HasTrans());
        // A width of 0 leaves no pixels to compare; the image must end up without bits.
        if (c.pixels.empty()) {
            EXPECT_FALSE(taken.HasBits());
            continue;
        }
        EXPECT_EQ(taken.mBits, bits) << "taken over, not copied";
        EXPECT_EQ(bits[c.pixels.size()], kMemoryImageBitsMarker);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) EXPECT_EQ(at(taken, x, y), at(copied, x, y));
    }
}

TEST(MemoryImage, BitsVersionRisesOnChanges) {
    MemoryImage img(2, 2);
    uint32_t v = img.GetBitsVersion();
    img.BitsChanged();
    EXPECT_GT(img.GetBitsVersion(), v);
    // Read again so that the next check sees the rise caused by FillRect itself, not the earlier
    // one.
    v = img.GetBitsVersion();
    Graphics g(&img);
    g.FillRect(0, 0, 1, 1);
    EXPECT_GT(img.GetBitsVersion(), v);
}

// Three pixels hold two colours, so the first and last must share a palette index.
TEST(MemoryImage, PaletteFormRebuildsThePixels) {
    MemoryImage img(3, 1);
    pix::put(img, 0, 0, 0xFF0000FF);
    pix::put(img, 1, 0, 0x80FFFFFF);
    pix::put(img, 2, 0, 0xFF0000FF);
    ASSERT_TRUE(img.Palletize());
    EXPECT_EQ(img.mColorIndices[0], img.mColorIndices[2]);
    // Drops the plain pixels by hand, so the reads below can only be answered from the palette and
    // indices. The pointer must be nulled too, or the image would go on using freed memory.
    delete[] img.mBits;
    img.mBits = nullptr;
    EXPECT_EQ(at(img, 1, 0), 0x80FFFFFFu);
    EXPECT_EQ(at(img, 2, 0), 0xFF0000FFu);
}

// With no coder to pack them, the pixels can't be dropped without loss: the purge is noted in
// mPurgeBits and the buffer stays.
TEST(MemoryImage, PurgeWithoutCoderKeepsThePixels) {
    MemoryImage img(2, 2);
    img.Fill(0xFF123456);
    img.PurgeBits();
    EXPECT_TRUE(img.mPurgeBits);
    EXPECT_TRUE(img.HasBits());
    EXPECT_EQ(at(img, 1, 1), 0xFF123456u);
}

TEST(MemoryImage, MemorySize) {
    MemoryImage img(10, 4);
    // The pixels add 10 * 4 * 4 = 160 bytes to the fixed part. The view further down has a parent
    // that owns the pixels, so it reports the fixed part alone.
    EXPECT_EQ(img.GetMemorySize(), 172u + 160u);
    auto parent = std::make_shared<MemoryImage>(8, 8);
    MemoryImage view;
    view.SetParent(parent, 0, 0);
    EXPECT_EQ(view.GetMemorySize(), 172u);
    Image plain;
    plain.mFilePath = "abc";
    plain.mWidth = 2;
    plain.mHeight = 3;
    // The path adds its 3 characters and the 2 x 3 pixels add 24 bytes. Once a parent is set,
    // neither is counted.
    EXPECT_EQ(plain.GetMemorySize(), 89u + 3u + 24u);
    plain.SetParent(parent, 0, 0);
    EXPECT_EQ(plain.GetMemorySize(), 88u);
}

// The view begins at (10, 20) in its parent, so its pixel (1, 1) is the parent's (11, 21). The
// test picture keeps x in green and y in blue, which makes the source of a pixel readable from its
// colour.
TEST(Lock, SubImageLockMovesToTheParent) {
    auto parent = std::shared_ptr<MemoryImage>(pix::coords(64, 64).release());
    MemoryImage view;
    view.mWidth = 20;
    view.mHeight = 20;
    view.SetParent(parent, 10, 20);
    Image::Lock lock(&view, Rect(1, 1, 4, 4), 1);
    EXPECT_EQ(lock.mRect, Rect(11, 21, 4, 4));
    ASSERT_NE(lock.mBits, nullptr);
    // The pitch is in bytes and belongs to the parent's row, not to the 20 pixels of the view.
    // Stepping by the view's width would land in the wrong row.
    EXPECT_EQ(lock.mPitch, 64 * 4);
    EXPECT_EQ(lock.mBits[0], 0xFF000000u | (11u << 8) | 21u);
    EXPECT_EQ(view.do_get_pixel(1, 1), Color(0, 11, 21, 255));
}

TEST(Lock, ReadOnlyLockLeavesTheBitsVersion) {
    MemoryImage img(4, 4);
    uint32_t v = img.GetBitsVersion();
    { Image::Lock lock(&img, Rect(0, 0, 4, 4), 1); }
    EXPECT_EQ(img.GetBitsVersion(), v);
    // Mode 1 only reads; each of the others counts as a write.
    for (int mode : {0, 2, 3}) {
        v = img.GetBitsVersion();
        {
            Image::Lock lock(&img, Rect(0, 0, 4, 4), mode);
            // Half-transparent on purpose, so the alpha flag has to change when the lock ends.
            // Both checks therefore stand after the inner scope.
            lock.mBits[0] = 0x80FFFFFF;
        }
        EXPECT_GT(img.GetBitsVersion(), v) << mode;
        EXPECT_TRUE(img.HasAlpha()) << "flags recomputed at unlock";
    }
}

// A plain Image with a size but no pixels must be harmless to lock and read.
TEST(Lock, ImageWithoutPixelsGivesNullAndZeroPixel) {
    Image img;
    img.mWidth = 4;
    img.mHeight = 4;
    Image::Lock lock(&img, Rect(0, 0, 1, 1), 1);
    EXPECT_EQ(lock.mBits, nullptr);
    EXPECT_EQ(lock.mPitch, 0);
    EXPECT_EQ(img.do_get_pixel(0, 0), Color(0, 0, 0, 0));
}

TEST(Hooks, RemovalHookSeesEveryDestroyedMemoryImage) {
    // Static because the hook's lambda captures nothing and still has to reach the counter.
    static std::atomic<int> removed{0};
    set_image_removal_hook([](MemoryImage*) { ++removed; });
    { MemoryImage a(1, 1), b; }
    // Counts `b` as well, though it was never given a size.
    EXPECT_EQ(removed.load(), 2);
    // Without this the hook would go on counting images destroyed by later tests.
    set_image_removal_hook(nullptr);
    { MemoryImage c(1, 1); }
    EXPECT_EQ(removed.load(), 2);
}

TEST(Hooks, RegistryViewReleasesItsTexture) {
    static Image* released = nullptr;
    set_registry_view_release_hook([](Image* texture) { released = texture; });
    auto texture = std::make_shared<MemoryImage>(4, 4);
    {
        MemoryImage view;
        view.SetParent(texture, 1, 1);
        view.mRegistryView = true;
    }
    // The hook receives the parent's texture, not the view. `texture` still holds a reference
    // here, so the pointer is valid when compared.
    EXPECT_EQ(released, texture.get());
    set_registry_view_release_hook(nullptr);
}

// A picture whose pixels are gone from memory and can be brought back through the coder. The coder
// is declared first, so it exists before the picture and outlives it.
class PurgedPicture : public ::testing::Test {
protected:
    void SetUp() override {
        picture->PurgeBits();
        ASSERT_FALSE(picture->HasBits());
    }
    const test_kit::CopyingImageCoder coder;
    std::shared_ptr<MemoryImage> picture = std::shared_ptr<MemoryImage>(pix::coords(16, 8).release());
};

// A read unpacks the pixels for as long as a lock needs them, and the last lock to end drops them
// again. A write keeps them unpacked, since the packed copy no longer matches.
TEST_F(PurgedPicture, ReadsLeaveItPurgedAndWritesUnpackIt) {
    {
        Image::Lock lock(picture.get(), Rect(3, 2, 4, 4), 1);
        ASSERT_NE(lock.mBits, nullptr);
        EXPECT_EQ(lock.mBits[0], 0xFF000000u | (3u << 8) | 2u);
        {
            Image::Lock inner(picture.get(), Rect(0, 0, 16, 8), 1);
            // Index 16 * 7 + 15 is the last pixel, (15, 7), so the inner lock sees the whole
            // picture.
            EXPECT_EQ(inner.mBits[16 * 7 + 15], 0xFF000000u | (15u << 8) | 7u);
        }
        EXPECT_TRUE(picture->HasBits()) << "the outer read still holds the pixels";
    }
    EXPECT_FALSE(picture->HasBits());
    { Image::Lock outside(picture.get(), Rect(10, 0, 8, 8), 1); }
    // The rectangle ran to x = 18 in a picture 16 wide; even such a lock must not leave the pixels
    // unpacked.
    EXPECT_FALSE(picture->HasBits());
    EXPECT_EQ(picture->do_get_pixel(5, 6), Color(0, 5, 6, 255));
    EXPECT_FALSE(picture->HasBits());
    MemoryImage view;
    view.mWidth = 4;
    view.mHeight = 4;
    view.SetParent(picture, 8, 2);
    {
        Image::Lock lock(&view, Rect(1, 1, 2, 2), 1);
        ASSERT_NE(lock.mBits, nullptr);
        // The view's (1, 1) lies at (8 + 1, 2 + 1) = (9, 3) in the purged parent.
        EXPECT_EQ(lock.mBits[0], 0xFF000000u | (9u << 8) | 3u);
    }
    EXPECT_EQ(view.do_get_pixel(3, 3), Color(0, 11, 5, 255));
    // x = 4 would be (12, 2) in the parent, which exists, but the view is only 4 wide and must not
    // show its neighbour.
    EXPECT_EQ(view.do_get_pixel(4, 0), Color(0, 0, 0, 0)) << "outside the view";
    EXPECT_FALSE(picture->HasBits());
    for (int mode : {0, 2, 3}) {
        // The write of the previous round left the picture unpacked, so each mode starts from a
        // fresh purge.
        picture->PurgeBits();
        {
            Image::Lock lock(picture.get(), Rect(0, 0, 2, 2), mode);
            lock.mBits[0] = 0xFF123456u;
        }
        EXPECT_TRUE(picture->HasBits()) << mode;
        EXPECT_EQ(picture->do_get_pixel(0, 0), Color(0xFF123456u)) << mode;
    }
}

TEST(AnimInfo, FrameMapsAndTimes) {
    AnimInfo loop;
    loop.mAnimType = AnimType_Loop;
    loop.mFrameDelay = 100;
    loop.Compute(3);
    EXPECT_EQ(loop.mTotalAnimTime, 300);
    EXPECT_EQ(loop.GetCel(0), 0);
    // 250 falls in the third 100 of the loop; 310 wraps to 10 and is back in the first.
    EXPECT_EQ(loop.GetCel(250), 2);
    EXPECT_EQ(loop.GetCel(310), 0);

    AnimInfo ping;
    ping.mAnimType = AnimType_PingPong;
    ping.mFrameDelay = 10;
    ping.Compute(3);
    // The way back leaves out both end frames, so none is shown twice in a row. Four entries of 10
    // make 40, and time 35 falls in the last, which is frame 1.
    EXPECT_EQ(ping.mFrameMap, (std::vector<int>{0, 1, 2, 1}));
    EXPECT_EQ(ping.GetCel(35), 1);

    AnimInfo once;
    once.mAnimType = AnimType_Once;
    once.mFrameDelay = 10;
    once.Compute(4, 50, 0);
    EXPECT_EQ(once.GetCel(40), 0); // the first frame lasts 60
    // Past its end the animation stays on the last frame instead of starting over.
    EXPECT_EQ(once.GetCel(1000), 3);
}

// Sums that pass INT_MAX must stop there instead of wrapping to negative times. In the loop the
// first frame alone, INT_MAX + INT_MAX, reaches the limit. In the second animation three delays of
// 2^30 do, while the first frame still ends at 2^30.
TEST(AnimInfo, DelaysAsLargeAsAnIntHoldAddUpToTheLargestTime) {
    AnimInfo loop;
    loop.mAnimType = AnimType_Loop;
    loop.mFrameDelay = INT_MAX;
    loop.Compute(3, INT_MAX, 0);
    EXPECT_EQ(loop.mTotalAnimTime, INT_MAX);
    EXPECT_EQ(loop.mPerFrameDelay.front(), INT_MAX);
    EXPECT_EQ(loop.GetCel(INT_MAX - 1), 0);
    AnimInfo once;
    once.mAnimType = AnimType_Once;
    once.mFrameDelay = 1 << 30;
    once.Compute(3);
    EXPECT_EQ(once.mTotalAnimTime, INT_MAX);
    EXPECT_EQ(once.GetCel(1 << 30), 1) << "the second frame";
}

TEST(Image, CelRectangles) {
    MemoryImage img(40, 20);
    img.mNumCols = 4;
    img.mNumRows = 2;
    // Cels are 40 / 4 by 20 / 2, so 10 x 10. Index 5 counts along the rows: column 5 % 4 = 1, row
    // 5 / 4 = 1.
    EXPECT_EQ(img.GetCelRect(5), Rect(10, 10, 10, 10));
    EXPECT_EQ(img.GetCelRect(3, 0), Rect(30, 0, 10, 10));
}

TEST(Shapes, PolyFillIsEvenOdd) {
    MemoryImage img(10, 10);
    Graphics g(&img);
    g.SetColor(Color::Black);
    // An L shape (non-convex).
    Point l[6] = {{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}};
    g.PolyFill(l, 6);
    EXPECT_EQ(at(img, 0, 0), 0xFF000000u);
    EXPECT_EQ(at(img, 3, 1), 0xFF000000u);
    EXPECT_EQ(at(img, 1, 3), 0xFF000000u);
    // (3, 3) lies in the notch of the L, and (4, 0) just past its right edge, which is not filled.
    EXPECT_EQ(at(img, 3, 3), 0u);
    EXPECT_EQ(at(img, 4, 0), 0u);
    // Overlapping loops: the doubly covered part stays empty.
    MemoryImage two(10, 10);
    Graphics g2(&two);
    g2.SetColor(Color::Black);
    // One path makes a 6 x 6 square and a bar across rows 2 and 3. Row 3 meets edges at x = 0, 0,
    // 6 and 8, so pairing them fills only x 6 and 7.
    Point p[8] = {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {0, 2}, {8, 2}, {8, 4}, {0, 4}};
    g2.PolyFill(p, 8);
    EXPECT_EQ(at(two, 1, 1), 0xFF000000u);
    EXPECT_EQ(at(two, 3, 3), 0u);
    EXPECT_EQ(at(two, 7, 3), 0xFF000000u);
}

TEST(Shapes, PolyFillKeepsToTheClip) {
    MemoryImage img(10, 10);
    Graphics g(&img);
    g.SetClipRect(0, 0, 3, 3);
    // The polygon reaches outside the image on every side, so nothing but the clip bounds the
    // fill.
    Point sq[4] = {{-5, -5}, {20, -5}, {20, 20}, {-5, 20}};
    g.PolyFill(sq, 4);
    EXPECT_EQ(at(img, 2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(at(img, 3, 2), 0u);
}

TEST(Shapes, RectOutlineAndLines) {
    MemoryImage img(10, 10);
    Graphics g(&img);
    g.DrawRect(1, 1, 3, 2); // covers (1,1) to (4,3) inclusive
    EXPECT_EQ(at(img, 4, 3), 0xFFFFFFFFu);
    EXPECT_EQ(at(img, 2, 2), 0u);
    EXPECT_EQ(at(img, 1, 3), 0xFFFFFFFFu);
    MemoryImage l(10, 10);
    Graphics gl(&l);
    gl.DrawLine(0, 0, 9, 9);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(at(l, i, i), 0xFFFFFFFFu);
    // The diagonal takes one pixel per step and leaves its neighbours alone.
    EXPECT_EQ(at(l, 1, 0), 0u);
    MemoryImage c(10, 10);
    Graphics gc(&c);
    gc.SetClipRect(0, 0, 5, 10);
    gc.DrawLine(0, 5, 1000000, 5); // clipped first, so a far end costs nothing
    EXPECT_EQ(at(c, 4, 5), 0xFFFFFFFFu);
    EXPECT_EQ(at(c, 5, 5), 0u);
}

TEST(GraphicsState, PushPopAndCopy) {
    MemoryImage img(10, 10);
    Graphics g(&img);
    g.SetColor(Color(1, 2, 3));
    g.Translate(2, 3);
    // The saved state covers colour, translation, clip and draw mode; all four are changed below
    // to prove that PopState restores them.
    g.PushState();
    g.SetColor(Color(9, 9, 9));
    g.Translate(5, 5);
    g.SetClipRect(0, 0, 1, 1);
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    g.PopState();
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3));
    EXPECT_EQ(g.mTransX, 2);
    EXPECT_EQ(g.GetClipRect(), Rect(0, 0, 10, 10));
    EXPECT_EQ(g.GetDrawMode(), DRAWMODE_NORMAL);
    Graphics copy(g);
    EXPECT_EQ(copy.mTransY, 3);
    EXPECT_EQ(copy.mDestImage, &img);
    // Defaults carry Direct3D's values.
    EXPECT_EQ(g.mSrcBlend, 5);
    EXPECT_EQ(g.mDestBlend, 6);
    EXPECT_EQ(g.mColorOp, 4);
    EXPECT_EQ(g.mAlphaOp, 4);
    EXPECT_TRUE(g.mCullNone);
    EXPECT_FALSE(g.mWrapU0);
}

// The image remembers the Graphics that drew last, not the one created last.
TEST(GraphicsState, EveryCallSetsTheCurrentGraphics) {
    MemoryImage img(4, 4);
    Graphics a(&img), b(&img);
    a.FillRect(0, 0, 1, 1);
    EXPECT_EQ(img.GetGraphics(), &a);
    b.DrawLine(0, 0, 1, 1);
    EXPECT_EQ(img.GetGraphics(), &b);
}

TEST(Recording, GraphicsCallsAreLogged) {
    test_kit::RecordingImage screen(800, 600);
    MemoryImage hero(32, 16);
    hero.mFilePath = "hero.png";
    Graphics g(&screen);
    g.Translate(10, 0);
    g.DrawImage(&hero, 5, 6);
    g.SetColor(Color(1, 2, 3, 4));
    g.FillRect(0, 0, 2, 2);
    g.DrawImageRotatedF(&hero, 0, 0, 0.5, 1, 2);
    ASSERT_EQ(screen.calls().size(), 3u);
    // The x of 15 is 5 plus the translation of 10, so the log holds target coordinates.
    EXPECT_EQ(screen.calls()[0], "Blt hero.png 15 6 src(0,0,32,16) color(255,255,255,255) mode 0");
    EXPECT_EQ(screen.calls()[1], "FillRect (10,0,2,2) color(1,2,3,4) mode 0");
    // The colour stays white although SetColor came before, because colourising is off; only the
    // fill used it.
    EXPECT_EQ(screen.calls()[2],
              "BltRotated hero.png 10 0 src(0,0,32,16) clip(0,0,800,600) color(255,255,255,255) mode 0 angle 0.5 "
              "centre 1,2");
}

} // namespace

#include <thread>

namespace {

TEST(MemoryImage, LoaderThreadsBuildAndDrawImages) {
    static std::atomic<int> removed{0};
    // The counter is static and keeps its value if the test runs again in one process.
    removed = 0;
    set_image_removal_hook([](MemoryImage*) { ++removed; });
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&good, t] {
            for (int i = 0; i < 50; ++i) {
                // The blue byte carries the thread's number, so pixels mixed up between threads
                // would show.
                std::vector<uint32_t> px(64, 0xFF000000u | uint32_t(t));
                MemoryImage img;
                img.SetBits(px.data(), 8, 8, true);
                MemoryImage copy(8, 8);
                Graphics g(&copy);
                g.DrawImage(&img, 0, 0);
                if (at(copy, 7, 7) == (0xFF000000u | uint32_t(t)))
                    ++good;
            }
        });
    // All threads must finish before the hook is cleared, or their last images would go uncounted.
    // Four threads of 50 rounds give 200 good copies and, with two images a round, 400 removals.
    for (auto& th : threads)
        th.join();
    set_image_removal_hook(nullptr);
    EXPECT_EQ(good.load(), 200);
    EXPECT_EQ(removed.load(), 400);
}

} // namespace
