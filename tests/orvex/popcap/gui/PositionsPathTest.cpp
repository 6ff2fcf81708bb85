/*
 * Exercises a path of integer points and a walker that moves along it by speed and elapsed time. A
 * path is filled from a picture, by adding points or from a binary record, and can then be
 * transformed in place. The walker is built on a pointer to a path that must outlive it. The
 * moving tests set speed and loop first, call start with a direction, then feed seconds to update
 * and read position, progress and the finished flag.
 */
#include "orvex/popcap/PositionsPath.h"

#include <m/stream.h>
#include <sexy/MemoryImage.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace {

using orvex::math::Point2;
using orvex::popcap::PositionsPath;
using orvex::popcap::PositionsPathWalker;

TEST(PositionsPath, PicturesGiveTheirPointsInValueOrderOrScanOrder) {
    Sexy::MemoryImage picture(4, 2);
    picture.Clear();
    // The index is y * width + x. The values 3, 1 and 2 are written out of order, so the path must
    // start at the pixel holding 1, which is (3, 0).
    picture.GetBits()[0 * 4 + 1] = 0xFF000003u;
    picture.GetBits()[0 * 4 + 3] = 0xFF000001u;
    picture.GetBits()[1 * 4 + 0] = 0xFF000002u;
    picture.BitsChanged();
    PositionsPath path(&picture);
    ASSERT_EQ(path.size(), 3);
    EXPECT_EQ(path.position(0), Point2<int>(3, 0));
    EXPECT_EQ(path.position(1), Point2<int>(0, 1));
    EXPECT_EQ(path.position(2), Point2<int>(1, 0));
    picture.Fill(0);
    // Equal pixels carry no order, so the points come in scan order: x 0, 2, 3 in row 1, however
    // they were written.
    for (int x : {2, 0, 3}) picture.GetBits()[4 + x] = 0xFFFF0000u;
    picture.BitsChanged();
    path.rebuild(&picture);
    ASSERT_EQ(path.size(), 3);
    EXPECT_EQ(path.position(0), Point2<int>(0, 1));
    EXPECT_EQ(path.position(2), Point2<int>(3, 1));
    // A null picture leaves the three points and the width as they were.
    path.rebuild(static_cast<Sexy::Image*>(nullptr));
    EXPECT_EQ(path.size(), 3);
    EXPECT_EQ(path.width(), 4);
    // Mirroring works across the picture's width of 4: x 0 becomes 4 - 1 - 0 = 3 and y stays.
    path.mirror_horizontally();
    EXPECT_EQ(path.position(0), Point2<int>(3, 1));
}

TEST(PositionsPath, TransformsAndBounds) {
    PositionsPath path;
    path.add({10, 0});
    path.rotate(static_cast<float>(M_PI / 2), {0, 0});
    EXPECT_EQ(path.position(0), Point2<int>(0, 10));
    path.scale(2.0f, 0.5f, {0, 0});
    EXPECT_EQ(path.position(0), Point2<int>(0, 5));
    path.translate(3, 4);
    EXPECT_EQ(path.position(0), Point2<int>(3, 9));
    // The far corner counts as inside: x = 3 passes a limit of 3 and fails a limit of 2.
    EXPECT_TRUE(path.inside({0, 0}, {3, 9}));
    EXPECT_FALSE(path.inside({0, 0}, {2, 9}));
    EXPECT_THROW(path.position(1), std::exception);
    PositionsPath empty;
    // With no points, none can lie outside, so the answer is true.
    EXPECT_TRUE(empty.inside({0, 0}, {0, 0}));
}

TEST(PositionsPath, TheRecordRoundTripsAndRefusesACountBomb) {
    PositionsPath path;
    path.add({1, 2});
    path.add({-3, 4});
    std::stringbuf buffer;
    {
        // The inner scope destroys the writer before the same buffer is read.
        orvex::io::OStream out(&buffer);
        path.write(out);
    }
    PositionsPath back;
    orvex::io::IStream in(&buffer);
    ASSERT_TRUE(back.read(in));
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back.position(1), Point2<int>(-3, 4));

    std::stringbuf bomb;
    {
        orvex::io::OStream out(&bomb);
        // These seven values are the whole record, so a huge count among them has no data behind
        // it and read must return false.
        for (std::uint32_t v : {0u, 0u, 0u, 0xFFFFFFFEu, 0x40000000u, 1u, 2u})
            orvex::io::write_value(out, v);
    }
    orvex::io::IStream bad(&bomb);
    EXPECT_FALSE(back.read(bad));
    // The failed read keeps the two points loaded before it.
    EXPECT_EQ(back.size(), 2);
}

TEST(PositionsPathWalker, WalksAtItsSpeedBothWays) {
    PositionsPath path;
    path.add({0, 0});
    path.add({100, 0});
    PositionsPathWalker walker(&path);
    EXPECT_TRUE(walker.is_finished());
    walker.set_speed(500);
    walker.start(false);
    walker.update(0.1f);
    EXPECT_NEAR(walker.position().x, 50.0f, 1e-3);
    EXPECT_FALSE(walker.is_finished());
    // 0.3 s at 500 px/s would be 150 px, so the walker stops at the last point, 100.
    walker.update(0.2f);
    EXPECT_FLOAT_EQ(walker.position().x, 100.0f);
    EXPECT_TRUE(walker.is_finished());
    EXPECT_FLOAT_EQ(walker.progress(), 1.0f);
    // A backwards start puts the walker on the last point before any update.
    walker.start(true);
    EXPECT_FLOAT_EQ(walker.position().x, 100.0f);
    walker.update(0.3f);
    EXPECT_FLOAT_EQ(walker.position().x, 0.0f);
    EXPECT_TRUE(walker.is_finished());
}

TEST(PositionsPathWalker, EmptyAndSinglePointPathsFinishAtOnce) {
    PositionsPath empty;
    PositionsPathWalker walker(&empty);
    // There is no point to stand on and no length to divide by, yet start must not throw and
    // progress reads 1.
    EXPECT_NO_THROW(walker.start(false));
    EXPECT_TRUE(walker.is_finished());
    EXPECT_FLOAT_EQ(walker.progress(), 1.0f);
    PositionsPath one;
    one.add({5, 5});
    PositionsPathWalker single(&one);
    single.start(false);
    single.update(0.1f);
    EXPECT_TRUE(single.is_finished());
    EXPECT_FLOAT_EQ(single.progress(), 1.0f);
}

TEST(PositionsPathWalker, ALoopNeverFinishes) {
    PositionsPath path;
    path.add({0, 0});
    path.add({10, 0});
    PositionsPathWalker walker(&path);
    walker.set_speed(100);
    walker.set_loop(true);
    walker.start(false);
    for (int i = 0; i < 5; ++i) walker.update(0.1f);
    EXPECT_FALSE(walker.is_finished());
    // Progress keeps counting past 1 in a loop instead of wrapping.
    EXPECT_GT(walker.progress(), 1.0f);
}

// A 10 x 10 square walked at 100 px/s as a loop: 40 px, 0.4 s a pass.
PositionsPath square() {
    PositionsPath path;
    for (const Point2<int> p : {Point2<int>{0, 0}, Point2<int>{10, 0}, Point2<int>{10, 10}, Point2<int>{0, 10}})
        path.add(p);
    return path;
}

TEST(PositionsPathWalker, ALoopWrapsToTheOtherEndAndGoesOnFromThere) {
    struct Case {
        bool backwards;
        float seconds;
        float x, y;
    };
    // Forwards for 0.45 s is 45 px: one pass of 40, then 5 px along the first side, (5, 0).
    // Backwards starts at (0, 10), so 35 px runs through (10, 10), (10, 0) and (0, 0) and ends at
    // (0, 5) on the closing side.
    const Case cases[] = {
        {false, 0.05f, 5, 0},  {false, 0.35f, 0, 5},  {false, 0.45f, 5, 0},   {false, 0.55f, 10, 5},
        {false, 4.05f, 5, 0},  {true, 0.05f, 5, 10},  {true, 0.35f, 0, 5},    {true, 0.45f, 5, 10},
        {true, 0.55f, 10, 5},
    };
    const PositionsPath path = square();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.backwards ? "backwards " : "forwards ") << c.seconds << " s");
        // In one step and in many small ones.
        for (const int steps : {1, 10}) {
            PositionsPathWalker walker(&path);
            walker.set_speed(100);
            walker.set_loop(true);
            walker.start(c.backwards);
            for (int i = 0; i < steps; ++i) walker.update(c.seconds / static_cast<float>(steps));
            EXPECT_NEAR(walker.position().x, c.x, 1e-2) << steps << " steps";
            EXPECT_NEAR(walker.position().y, c.y, 1e-2) << steps << " steps";
            EXPECT_FALSE(walker.is_finished());
        }
    }
}

TEST(PositionsPathWalker, ALoopThatCoversNoGroundOrGetsNoEndOfTimeStillReturns) {
    // The points coincide, so a pass takes no time. Wrapping pass by pass would never use up the
    // update's seconds.
    for (const int points : {2, 3}) {
        PositionsPath spot;
        for (int i = 0; i < points; ++i) spot.add({7, 3});
        PositionsPathWalker walker(&spot);
        walker.set_speed(100);
        walker.set_loop(true);
        walker.start(false);
        walker.update(0.1f);
        EXPECT_FLOAT_EQ(walker.position().x, 7.0f);
        EXPECT_FLOAT_EQ(walker.position().y, 3.0f);
        EXPECT_FALSE(walker.is_finished()) << "a loop never finishes";
    }
    const PositionsPath path = square();
    // Taking 0.4 s passes off 1e30 or infinity one at a time never reduces the float, so update
    // has to end another way. The final position is left unchecked.
    for (const float seconds : {1e30f, std::numeric_limits<float>::infinity()}) {
        PositionsPathWalker walker(&path);
        walker.set_speed(100);
        walker.set_loop(true);
        walker.start(false);
        walker.update(seconds);
        EXPECT_FALSE(walker.is_finished());
    }
}

} // namespace
