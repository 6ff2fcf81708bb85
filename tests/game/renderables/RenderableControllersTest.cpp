/*
 * Drives the fade and whirl controllers with fixed time steps and checks the values they reach,
 * along with the line crossing that a quad's centre relies on. A fade is set up, started and then
 * updated, while the whirl runs from its first update. Both report their end through a callback
 * that must come exactly once, even when the end is reached at start or overshot.
 */
#include <gtest/gtest.h>

#include "orvex/brisvale/RenderableControllers.h"

#include <sexy/MemoryImage.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>

namespace {

namespace bv = orvex::brisvale;
namespace popcap_game = orvex::popcap_game;

TEST(FadeController, FromEqualToOrNoTimeFinishesAtStartCallingBackOnce) {
    struct Case {
        float from, to, seconds;
    };
    // A start of 1.5 counts as 1 and so already equals its end. The other cases are equal values
    // or a duration that is zero, negative, not a number or infinite; none of them can give a
    // usable speed.
    for (const Case c : {Case{0.5f, 0.5f, 1.0f}, Case{0.0f, 1.0f, 0.0f}, Case{1.5f, 1.0f, 2.0f}, Case{0.0f, 1.0f, -1.0f},
                         Case{0.0f, 1.0f, std::nanf("")}, Case{1.0f, 0.0f, INFINITY}}) {
        bv::RenderableSceneObjectFadeController fade(c.from, c.to, c.seconds);
        int calls = 0;
        // The callback has to be in place before start(), because in these cases start() itself
        // calls it.
        fade.set_on_finish([&] { ++calls; });
        fade.start();
        EXPECT_TRUE(fade.is_finished()) << c.from << " " << c.to;
        EXPECT_EQ(calls, 1);
        EXPECT_FLOAT_EQ(fade.current(), std::clamp(c.to, 0.0f, 1.0f));
    }
}

TEST(FadeController, MovesByTheTimeFractionWhateverTheDistance) {
    bv::RenderableSceneObjectFadeController down(1.0f, 0.0f, 0.5f);
    down.start();
    down.update(0.1f);
    // 0.1 s of 0.5 s is a fifth, so 1 falls to 0.8.
    EXPECT_NEAR(down.current(), 0.8f, 1e-5f);
    EXPECT_FALSE(down.is_finished());

    bv::RenderableSceneObjectFadeController up(0.5f, 1.0f, 2.0f);
    int calls = 0;
    up.set_on_finish([&] { ++calls; });
    up.start();
    // The time is for a full fade from 0 to 1, not for this distance. 0.5 s of 2 s adds 0.25, so
    // going from 0.5 to 1 ends after 1 s and not 2.
    up.update(0.5f);
    EXPECT_NEAR(up.current(), 0.75f, 1e-5f);
    up.update(0.5f);
    EXPECT_FLOAT_EQ(up.current(), 1.0f);
    EXPECT_TRUE(up.is_finished());
    EXPECT_EQ(calls, 1);
}

TEST(IntersectLines, CrossingAndParallelLines) {
    popcap_game::FloatPoint out{7.0f, 9.0f};
    // A line is a point followed by a direction. (1, 2) and (2, 4) are parallel, so there is no
    // crossing and the output keeps its old value.
    EXPECT_FALSE(bv::intersect_lines({0, 0, 1, 2}, {5, 0, 2, 4}, out));
    EXPECT_EQ(out, (popcap_game::FloatPoint{7.0f, 9.0f}));
    // Half of each direction leads from (0, 0) and from (10, 0) to the same point, (5, 5).
    ASSERT_TRUE(bv::intersect_lines({0, 0, 10, 10}, {10, 0, -10, 10}, out));
    EXPECT_NEAR(out.x, 5.0f, 1e-5f);
    EXPECT_NEAR(out.y, 5.0f, 1e-5f);
    // The centre of a quad is where its diagonals cross.
    popcap_game::ImageRenderable picture(std::make_shared<Sexy::MemoryImage>(4, 4));
    picture.set_quad({popcap_game::FloatPoint{0, 0}, {8, 0}, {8, 6}, {0, 6}});
    EXPECT_EQ(picture.centre(), (popcap_game::FloatPoint{4.0f, 3.0f}));
}

struct WhirlCase {
    int width, height;
    float end_scale;
    float end_width, end_height;
};

TEST(Whirl, FitsTheLargerSideCentredAndKeepsTheSizeOfAFlatPicture) {
    // The larger side decides: 40 / 100 = 0.4 turns 100 x 50 into 40 x 20. A picture with no width
    // keeps scale 1, and its height of 50 may exceed the target.
    for (const WhirlCase c : {WhirlCase{100, 50, 0.4f, 40, 20}, WhirlCase{0, 50, 1.0f, 0, 50}}) {
        auto picture = boost::make_shared<popcap_game::ImageRenderable>(
            std::make_shared<Sexy::MemoryImage>(c.width, c.height));
        picture->set_position(orvex::math::Point2<int>{30, 40});
        // The target's centre is (200, 100) plus half of 40 x 40, or (220, 120). The whirl makes
        // one turn in 0.5 s.
        bv::WhirlMoveImageRenderableController whirl(picture, {200, 100}, {40, 40}, 1, 0.5f);
        int calls = 0;
        whirl.set_on_finish([&] { ++calls; });
        whirl.update(0.3f);
        // The two steps make 0.6 s, past the end. The surplus must not turn or move the quad any
        // further.
        whirl.update(0.3f);
        EXPECT_EQ(calls, 1);
        EXPECT_FLOAT_EQ(whirl.end_scale(), c.end_scale);
        popcap_game::Quad q;
        ASSERT_TRUE(picture->quad(q));
        // A full turn: the quad is upright again, centred in the target.
        EXPECT_NEAR(q[2].x - q[0].x, c.end_width, 1e-3f);
        EXPECT_NEAR(q[2].y - q[0].y, c.end_height, 1e-3f);
        EXPECT_NEAR((q[0].x + q[2].x) / 2, 220.0f, 1e-3f);
        EXPECT_NEAR((q[0].y + q[2].y) / 2, 120.0f, 1e-3f);
    }
}

} // namespace
