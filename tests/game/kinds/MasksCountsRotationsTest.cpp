// Input masks (a bit per pixel of alpha 1 or more, no pixel memory, the
// picture the design-mode view draws), item-type counts, and timed
// rotations over a save.
#include "KindsTestSupport.h"

#include "orvex/brisvale/BVResourcesLoader.h"
#include "orvex/brisvale/InputMaskImage.h"
#include "orvex/brisvale/ItemsByType.h"
#include "orvex/brisvale/RotationTable.h"

#include "stream_test_support.h"

#include <m/ptr.h>
#include <m/stream.h>
#include <sexy/MemoryImage.h>

#include <cmath>
#include <limits>

namespace {

using namespace kinds_test;

// Builds a mask from a 3 by 2 picture stored row by row, so pixel (x, y) is entry y * 3 + x. Alpha
// alone decides: 0x01000000 has alpha 1 and is inside, while 0x00FFFFFF is white with alpha 0 and
// is outside.
TEST(InputMask, AlphaOneIsInsideAndTheMaskHasNoPixels) {
    Sexy::MemoryImage source(3, 2);
    std::uint32_t* bits = source.GetBits();
    const std::uint32_t pixels[] = {0x01000000u, 0x00FFFFFFu, 0xFF000000u, 0u, 0x80123456u, 0u};
    std::copy(std::begin(pixels), std::end(pixels), bits);
    // The pixels were written straight through the pointer from GetBits, so the image has to be
    // told that they changed.
    source.BitsChanged();
    source.mFilePath = "inputs/lid_input";
    bv::InputMaskImage mask;
    mask.build(source);
    EXPECT_EQ(mask.mFilePath, "inputs/lid_input");
    EXPECT_EQ(mask.mask(), (std::vector<bool>{true, false, true, false, true, false}));
    // Each row is x, y and the expected alpha. (1, 1) is entry 1 * 3 + 1 = 4, which is inside and
    // reads as 255. The last four rows lie just past each edge and read as 0 instead of failing.
    for (const auto& [x, y, alpha] : std::vector<std::tuple<int, int, unsigned>>{
             {0, 0, 255}, {1, 0, 0}, {1, 1, 255}, {3, 0, 0}, {-1, 0, 0}, {0, 2, 0}, {0, -1, 0}}) {
        const Sexy::Color c = mask.do_get_pixel(x, y);
        EXPECT_EQ(unsigned(c.mAlpha), alpha) << x << "," << y;
        EXPECT_EQ(c.mRed | c.mGreen | c.mBlue, 0);
    }
    {
        // Locking a mask gives a null pointer and a pitch of 0, so code that locks images of
        // unknown kind must check for null before reading. The inner block releases the lock
        // before the mask is used again.
        Sexy::Image::Lock lock(&mask, mask.GetRect(), 1);
        EXPECT_EQ(lock.mBits, nullptr);
        EXPECT_EQ(lock.mPitch, 0);
    }
    const auto picture = mask.to_memory_image();
    ASSERT_TRUE(picture);
    // Inside pixels become opaque black whatever their source looked like: entry 0 had alpha 1 and
    // entry 4 was 0x80123456, yet both come out as 0xFF000000.
    EXPECT_EQ(picture->GetBits()[0], 0xFF000000u);
    EXPECT_EQ(picture->GetBits()[1], 0u);
    EXPECT_EQ(picture->GetBits()[4], 0xFF000000u);
    EXPECT_FALSE(bv::InputMaskImage().to_memory_image()) << "no picture without a size";
}

TEST(InputMask, OnlyNamesLongerThanTheEndingAreMasks) {
    EXPECT_TRUE(bv::is_input_mask_name("inputs/lid_input"));
    EXPECT_TRUE(bv::is_input_mask_name("a_input"));
    // The ending by itself has no name in front of it, so it does not count.
    EXPECT_FALSE(bv::is_input_mask_name("_input"));
    EXPECT_FALSE(bv::is_input_mask_name("lid_inputs"));
}

TEST(ItemsByType, NeededFollowsTheLimitAndTakesStopAtZero) {
    // Each row is total, limit and the expected need. The need is the smaller of total and limit,
    // as in 5 and 3 giving 3, except that a limit of 0 means no limit, so 5 and 0 give 5.
    for (const auto& [total, limit, needed] :
         std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>{{5, 3, 3}, {2, 3, 2}, {5, 0, 5}}) {
        bv::ItemsByType record("coin", total, limit);
        EXPECT_EQ(record.needed(), needed);
        EXPECT_EQ(record.left(), needed);
    }
    bv::ItemsByType record("coin", 1, 0);
    record.take_one();
    // One item is needed and two are taken. The count has to stay at 0, since an unsigned value
    // that went below zero would wrap round to a huge number.
    record.take_one();
    EXPECT_EQ(record.left(), 0u);
}

TEST(Rotations, ATimeOfZeroCancelsAndASaveMidTurnLoadsAtTheTarget) {
    bv::register_game_classes();
    auto gate = boost::make_shared<bv::RenderableSceneObject>("gate", 1);
    bv::RotationTable table;
    // The turn goes from 0 to 2 in a time of 1, so an update of 0.5 leaves the gate halfway, at 1.
    table.add(gate, 2.0f, {1.0f, 1.0f}, 1.0f);
    table.update(0.5f);
    EXPECT_FLOAT_EQ(gate->angle(), 1.0f);
    // A second turn for the same object replaces the first. With time 0 the angle is set within
    // add, without waiting for an update.
    table.add(gate, -1.0f, {0.0f, 0.0f}, 0.0f);
    EXPECT_FLOAT_EQ(gate->angle(), -1.0f);
    EXPECT_TRUE(table.entries().empty()) << "time 0 cancels the turn";

    table.add(gate, 3.0f, {0.0f, 0.0f}, 2.0f);
    // Just 0.5 of the 2.0 has passed, so the gate is saved while still short of 3.
    table.update(0.5f);
    const std::string bytes = orvex::test::write_stream([&](orvex::io::OStream& os) {
        orvex::io::write_shared(os, gate);
        table.write(os);
    });
    orvex::test::OpenedInput in(bytes);
    boost::shared_ptr<bv::RenderableSceneObject> copy;
    // The reads follow the order of the writes, gate first and then table. The table's entry has
    // to lead to the same object as copy, because the angle is checked through copy.
    orvex::io::read_shared(in.is, copy);
    bv::RotationTable loaded;
    loaded.read(in.is);
    ASSERT_FALSE(in.is.fail());
    ASSERT_TRUE(copy);
    EXPECT_FLOAT_EQ(copy->angle(), 3.0f) << "at the target";
    EXPECT_TRUE(loaded.entries().empty());

    // A rotation whose object is gone is dropped at the next update.
    table.add(boost::make_shared<bv::RenderableSceneObject>("gone", 1), 1.0f, {0.0f, 0.0f}, 1.0f);
    table.update(0.1f);
    EXPECT_EQ(table.entries().size(), 1u);
}

TEST(Rotations, ATimeThatIsNotAFiniteNumberTurnsAtOnce) {
    bv::register_game_classes();
    auto gate = boost::make_shared<bv::RenderableSceneObject>("gate", 1);
    bv::RotationTable table;
    float angle = 0.5f;
    // NaN compares false with everything, so a plain test for time <= 0 would let it through, and
    // an infinite time would never run out. The angle grows from 0.5 to 1.5 between passes, so the
    // second check cannot succeed on the first pass's result.
    for (const float time : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(time);
        table.add(gate, angle, {0.0f, 0.0f}, time);
        EXPECT_FLOAT_EQ(gate->angle(), angle);
        EXPECT_TRUE(table.entries().empty()) << "no turn that never ends";
        angle += 1.0f;
    }
}

} // namespace
