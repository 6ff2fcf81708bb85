/*
 * Checks on real pixels how the scene's renderables draw, hit-test, fade and play. Small pictures
 * of known colours are built by picture(), drawn through a Graphics onto a MemoryImage, and read
 * back with pixel(), while the animation cases get a textured rectangle from quad_animation().
 * Most tests drive one object through its setters and update() and read its state after each step,
 * so the order of the calls inside a test matters. Where a test both draws and hit-tests, the two
 * answers are compared at the same screen points.
 */
#include <gtest/gtest.h>

#include "orvex/brisvale/SceneObjectRenderables.h"

#include "../QuadAnimation.h"

#include <orvex/properties/Properties.h>
#include <orvex/properties/PropertyHolder.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <orvex/g/Controllers.h>

#include <cmath>
#include <memory>

namespace {

namespace bv = orvex::brisvale;
namespace props = orvex::properties;
using orvex::math::Point2;

// Colours are 0xAARRGGBB, so the tests below get the alpha with a shift by 24 bits.
constexpr std::uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu, clear = 0x00000000u;

// A w x h picture of the colour; the left half only when half is set.
std::shared_ptr<Sexy::MemoryImage> picture(int w, int h, std::uint32_t argb, bool left_half = false) {
    auto image = std::make_shared<Sexy::MemoryImage>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image->GetBits()[y * w + x] = (!left_half || x < w / 2) ? argb : clear;
    // The pixels were written straight through GetBits(), so the image has to be told before
    // anything it derived from them is used again.
    image->BitsChanged();
    return image;
}

// Rows lie one after another, so the index is y * width + x. There is no range check: x and y must
// lie inside the image.
std::uint32_t pixel(Sexy::MemoryImage& image, int x, int y) { return image.GetBits()[y * image.GetWidth() + x]; }

TEST(SceneObjectRenderable, ShadowFollowsTheBoundOffsetWhileThePictureLives) {
    props::PropertyManager manager;
    auto holder = std::make_shared<props::PropertyHolder>(&manager, "cup");
    // The property is there before the renderable is built, so its text "3, 2" is the offset the
    // renderable starts with.
    holder->properties()->add_property(std::make_shared<props::Property>("shadow_offset", "3, 2"));
    auto shown = boost::make_shared<bv::SceneObjectRenderable>(picture(2, 2, red), picture(2, 2, blue), holder, 5);
    EXPECT_EQ(shown->depth(), 5);
    EXPECT_EQ(shown->shadow_offset(), (orvex::math::Vector2<int>{3, 2}));
    shown->set_position(Point2<int>{1, 1});

    Sexy::MemoryImage target(8, 8);
    // 64 is the 8 x 8 target. Opaque black differs from both test colours, so an undrawn pixel
    // cannot pass for either.
    std::fill_n(target.GetBits(), 64, 0xFF000000u);
    {
        // The Graphics lives in its own block and is gone before the target's pixels are read.
        Sexy::Graphics g(&target);
        shown->draw(g);
    }
    // At (1, 1) the 2 x 2 picture fills columns and rows 1 to 2. Its shadow, moved by (3, 2),
    // fills columns 4 to 5 and rows 3 to 4.
    EXPECT_EQ(pixel(target, 1, 1), red);
    EXPECT_EQ(pixel(target, 4, 3), blue);  // the shadow at position + offset
    EXPECT_EQ(pixel(target, 2, 2), red);   // the picture over its shadow

    // The new value shows up in shadow_offset() with no update or draw in between, so the edit
    // itself carries it over.
    holder->properties()->property("shadow_offset")->set_value("0, 4");
    EXPECT_EQ(shown->shadow_offset(), (orvex::math::Vector2<int>{0, 4}));
    shown.reset();
    // The holder outlives the picture: editing must not reach it.
    holder->properties()->property("shadow_offset")->set_value("1, 1");
}

TEST(SceneObjectRenderable, WithoutShadowNothingIsBound) {
    props::PropertyManager manager;
    auto holder = std::make_shared<props::PropertyHolder>(&manager, "cup");
    bv::SceneObjectRenderable shown(picture(2, 2, red), {}, holder, 0);
    // A renderable without a shadow picture leaves the holder as it was: looking the property up
    // still gives null, so none was created on the way.
    EXPECT_EQ(holder->properties()->property("shadow_offset"), nullptr);
    EXPECT_EQ(shown.dimensions(), (orvex::math::Dimensions2<int>{2, 2}));
    // With no picture the size is 0 x 0, so even the point at the object's own position is
    // outside.
    bv::SceneObjectRenderable none({}, {}, {}, 0);
    EXPECT_FALSE(none.has_picture());
    EXPECT_EQ(none.dimensions(), (orvex::math::Dimensions2<int>{0, 0}));
    EXPECT_FALSE(none.inside({0, 0}));
}

TEST(SceneObjectRenderable, HitTestsThroughTheOpaquePixelsTurnedBackByTheAngle) {
    // 10 x 4, only the left half opaque, at (100, 50).
    bv::SceneObjectRenderable shown(picture(10, 4, red, true), {}, {}, 0);
    shown.set_position_f({100.0f, 50.0f});
    EXPECT_TRUE(shown.inside({100, 50}));
    EXPECT_TRUE(shown.inside({104, 53}));
    EXPECT_FALSE(shown.inside({105, 50}));   // alpha 0
    // Local x is 110 - 100 = 10, equal to the width, so the last column that can be hit is 9.
    EXPECT_FALSE(shown.inside({110, 50}));   // the column at origin + width
    EXPECT_FALSE(shown.inside({99, 50}));

    // A quarter turn about the top-left corner: the picture's x axis points
    // down the screen, its opaque half below the origin, left of it.
    shown.set_rotation(float(M_PI / 2), 0.0f, 0.0f);
    // Turned back, the screen point (98, 52) is 2 left of and 2 below the origin, which is picture
    // pixel (2, 2) in the opaque half. Likewise (98, 57) becomes pixel (7, 2) in the clear half,
    // and (104, 51) gets a local y of -4 and misses the picture.
    EXPECT_TRUE(shown.inside({98, 52}));
    EXPECT_FALSE(shown.inside({104, 51}));
    EXPECT_FALSE(shown.inside({98, 57}));    // the transparent half

    // The same turn as drawn: what inside reports is what shows.
    Sexy::MemoryImage target(120, 70);
    // The target starts with alpha 0, so the alpha alone tells whether the turned picture reached
    // a pixel.
    std::fill_n(target.GetBits(), 120 * 70, 0u);
    {
        Sexy::Graphics g(&target);
        shown.draw(g);
    }
    EXPECT_EQ(pixel(target, 98, 52) >> 24, 0xFFu);
    EXPECT_EQ(pixel(target, 104, 51) >> 24, 0u);
}

TEST(SceneObjectRenderable, SettersReachPictureAndShadow) {
    bv::SceneObjectRenderable shown(picture(4, 4, red), picture(4, 4, blue), {}, 0);
    shown.set_shadow_offset({2, 2});
    // Values out of range are clamped and not refused: alpha 1.5 becomes 1 and a scale of -1
    // becomes 0.
    shown.set_alpha(1.5f);
    EXPECT_FLOAT_EQ(shown.alpha(), 1.0f);
    shown.set_scale(-1.0f);
    EXPECT_FLOAT_EQ(shown.scale(), 0.0f);
    shown.set_draw_mode(1);
    EXPECT_EQ(shown.draw_mode(), 1);
    shown.set_position_f({-2.5f, 2.5f});
    // Halves round away from zero on both sides, so -2.5 gives -3 and 2.5 gives 3.
    EXPECT_EQ(shown.position(), (Point2<int>{-3, 3}));
    shown.set_rotation(0.5f, 1.0f, 2.0f);
    EXPECT_FLOAT_EQ(shown.rotation(), 0.5f);
    EXPECT_EQ(shown.rotation_centre(), (orvex::popcap_game::FloatPoint{1.0f, 2.0f}));
}

TEST(EmptySceneObjectRenderable, IsOneByOneAndNeverHit) {
    bv::EmptySceneObjectRenderable empty;
    EXPECT_EQ(empty.dimensions(), (orvex::math::Dimensions2<int>{1, 1}));
    EXPECT_FALSE(empty.inside({0, 0}));
    // There is no image to test pixels against, and the 1 x 1 size does not make the origin a hit.
    EXPECT_EQ(empty.hit_image(), nullptr);
}

TEST(Animation3dSceneObjectRenderable, WithoutAnimationHasNoPictureAndNoHits) {
    // A null animation is accepted: the object keeps its depth, alpha and position, while play
    // time is 0 and rendering gives null.
    bv::Animation3dSceneObjectRenderable shown(nullptr, 4);
    EXPECT_EQ(shown.depth(), 4);
    EXPECT_FALSE(shown.has_picture());
    EXPECT_FALSE(shown.inside({0, 0}));
    EXPECT_EQ(shown.render_to_image(), nullptr);
    EXPECT_FLOAT_EQ(shown.play_time(), 0.0f);
    shown.set_alpha(0.5f);
    // The tolerance is needed because alpha is kept in steps of 1/255: 0.5 reads back as 128/255,
    // about 0.502.
    EXPECT_NEAR(shown.alpha(), 0.5f, 0.01f);
    shown.set_position_f({1.5f, -1.5f});
    EXPECT_EQ(shown.position(), (Point2<int>{2, -2}));
}

TEST(AlphaFaderImageRenderable, FadesLinearlyThenFinishesOnce) {
    int finished = 0;
    // The fade runs from alpha 0 to 2.0, clamped to 1, in one second, and the last argument asks
    // for removal at the end.
    auto fader = boost::make_shared<bv::AlphaFaderImageRenderable>(picture(1, 1, red), 0, 0.0f, 2.0f, 1.0f, true);
    fader->set_finish_callback([&] { ++finished; });
    EXPECT_FLOAT_EQ(fader->end_alpha(), 1.0f);  // clamped
    EXPECT_FLOAT_EQ(fader->alpha(), 1.0f);      // untouched before the first update
    fader->update(0.5f);
    EXPECT_NEAR(fader->alpha(), 0.5f, 0.01f);
    EXPECT_FALSE(fader->is_removed());
    // The total is now 1.1 seconds, past the end. Alpha stops at 1, the fader is removed, and the
    // update after this one must not call the callback again.
    fader->update(0.6f);
    EXPECT_FLOAT_EQ(fader->alpha(), 1.0f);
    EXPECT_TRUE(fader->is_removed());
    fader->update(0.1f);
    EXPECT_EQ(finished, 1);
}

TEST(AlphaFaderImageRenderable, WithoutRemovalStaysAtTheEnd) {
    int finished = 0;
    // A duration of 0 reaches the end alpha at the first update. With removal off the fader stays
    // in place and the finish callback is not called, however many updates follow.
    bv::AlphaFaderImageRenderable fader(picture(1, 1, red), 0, 1.0f, 0.0f, 0.0f, false);
    fader.set_finish_callback([&] { ++finished; });
    fader.update(0.01f);
    fader.update(0.01f);
    EXPECT_FLOAT_EQ(fader.alpha(), 0.0f);
    EXPECT_FALSE(fader.is_removed());
    EXPECT_EQ(finished, 0);
}

namespace a3d = orvex::popcap::a3d;

// One textured w x h rectangle on screen, playing `length` seconds.
a3d::AnimationPtr quad_animation(float w, float h, float length = 1.0f) {
    return game_test_animations::quad_animation(w, h, picture(4, 4, red), length);
}

TEST(Animation3dSceneObjectRenderable, HiddenRestartsFromZeroPausedKeepsItsTime) {
    bv::Animation3dSceneObjectRenderable shown(quad_animation(8, 8, 2.0f), 0);
    // Speed multiplies the step: 0.25 seconds at speed 2 move the animation by 0.5.
    shown.set_speed(2.0f);
    shown.update(0.25f);
    EXPECT_NEAR(shown.time(), 0.5f, 1e-4f);
    shown.set_paused(true);
    shown.update(0.25f);
    EXPECT_NEAR(shown.time(), 0.5f, 1e-4f);
    shown.set_paused(false);
    // Hiding sets the time to 0 at once, unlike pausing, which only holds it.
    shown.set_visible(false);
    EXPECT_NEAR(shown.time(), 0.0f, 1e-4f);
    // A time set while hidden does not last, as the next hidden update puts it back to 0. Shown
    // again, the animation goes on from there: 0.1 * 2 = 0.2.
    shown.set_time(0.75f);
    shown.update(0.25f);  // hidden: back to the start
    EXPECT_NEAR(shown.time(), 0.0f, 1e-4f);
    shown.set_visible(true);
    shown.update(0.1f);
    EXPECT_NEAR(shown.time(), 0.2f, 1e-4f);
}

TEST(Animation3dSceneObjectRenderable, AlphaScaleAndTheBoxBeforeTheHitTest) {
    bv::Animation3dSceneObjectRenderable shown(quad_animation(10, 10), 0);
    shown.set_alpha(0.5f);
    EXPECT_FLOAT_EQ(shown.alpha(), 128.0f / 255.0f);  // round(127.5)
    shown.set_alpha(2.0f);
    EXPECT_FLOAT_EQ(shown.alpha(), 1.0f);
    shown.set_scale(-1.0f);
    EXPECT_FLOAT_EQ(shown.scale(), 0.0f);
    shown.set_scale(1.0f);
    shown.set_position_f({100.0f, 50.0f});
    // Size and hit test are checked against the box the object itself reports, so the test does
    // not depend on how far that box reaches beyond the quad.
    const a3d::Box box = shown.out_box();
    EXPECT_EQ(shown.dimensions(), (orvex::math::Dimensions2<int>{int(std::lround(box.right - box.left)),
                                                                 int(std::lround(box.bottom - box.top))}));
    EXPECT_TRUE(shown.inside({104, 54}));
    // The cast drops the fraction, so adding 1 gives the first whole column past the right edge.
    // The row above the top edge is found in the same way.
    EXPECT_FALSE(shown.inside({int(box.right) + 1, 54}));
    EXPECT_FALSE(shown.inside({104, int(box.top) - 1}));
}

TEST(Animation3dSceneObjectRenderable, RendersItsFrameIntoPowerOfTwoSidesWithTheBoxAtTheCorner) {
    struct Case {
        float w, h;
    };
    // Both quads are much wider than high, so a width and height mixed up, or one side used for
    // both, would fail.
    for (const Case c : {Case{60, 20}, Case{120, 3}}) {
        bv::Animation3dSceneObjectRenderable shown(quad_animation(c.w, c.h), 0);
        shown.set_position_f({300.0f, 200.0f});
        const a3d::Box box = shown.out_box();
        auto side = [](float size) {
            // Finds the smallest power of two that holds the size rounded up: 60 gives 64, 20
            // gives 32, 3 gives 4.
            int p = 1;
            while (float(p) < std::ceil(size)) p <<= 1;
            return p;
        };
        // The cast gives null both for a missing image and for one that is no MemoryImage, and the
        // assertion stops the test before the pixels are read.
        const auto image = std::dynamic_pointer_cast<Sexy::MemoryImage>(shown.render_to_image());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), side(box.right - box.left)) << c.w;
        EXPECT_EQ(image->GetHeight(), side(box.bottom - box.top)) << c.h;
        // The frame at the image's corner; the instance stays where it was.
        EXPECT_EQ(pixel(*image, int(300 - box.left) + 1, int(200 - box.top) + 1) >> 24, 0xFFu);
        // The quad does not reach the last pixel of the larger power-of-two image, so that pixel
        // must have stayed transparent.
        EXPECT_EQ(pixel(*image, image->GetWidth() - 1, image->GetHeight() - 1) >> 24, 0u);
        EXPECT_EQ(shown.position(), (Point2<int>{300, 200}));
    }
}

} // namespace
