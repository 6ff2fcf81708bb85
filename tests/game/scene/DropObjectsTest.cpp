// Drops: flights along Hermite curves stepped by the scene's updates, the
// landing on the target, breaking off, two flights of one object, clearing
// and the save block that lands every flight.
#include "SceneTestSupport.h"

#include "orvex/brisvale/DropObjectsManager.h"

#include "stream_test_support.h"

#include <m/ptr.h>
#include <m/stream_file.h>

#include <cmath>
#include <limits>

using namespace scene_test;
namespace io = orvex::io;

namespace {

// Flights belong to the scene's manager and move when the game is updated, so the tests place the
// plate, start a drop and then step game_.
class Drops : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        make_world();
        plate_ = add("plate", 1);
    }
    bv::DropObjectsManager& drops() { return scene_->drop_objects_manager(); }
    // One value serves as all four tangents, which keeps the curves symmetrical. An empty optional
    // means no tangents at all, not tangents of 0.
    void drop(Point target, float time, std::optional<float> tangent = 0.0f, bool click = false) {
        drops().drop(plate_, target, time, tangent, tangent, tangent, tangent, click);
    }
    boost::shared_ptr<TestObject> plate_;
};

TEST_F(Drops, FlightsFollowTheirCurvesFromTheNextUpdate) {
    struct Row {
        const char* what;
        std::optional<float> tangent;
        std::vector<int> xs; // after each quarter second
    };
    // Tangents 0 start and stop smoothly (15.625 at a quarter is set as 16);
    // without tangents the object moves at constant speed.
    for (const Row& row : {Row{"tangents 0", 0.0f, {16, 50, 84, 100}}, Row{"no tangents", std::nullopt, {25, 50, 75, 100}}}) {
        // With tangents 0 the covered part is 3t² - 2t³: 0.15625 at a quarter, 0.5 at half and
        // 0.84375 at three quarters. Over 100 px and rounded, that makes 16, 50 and 84.
        SCOPED_TRACE(row.what);
        plate_->set_position({0, 0});
        drop({100, 0}, 1.0f, row.tangent);
        // Starting a flight reports a changed position at once, although the plate does not move
        // until the next update.
        EXPECT_TRUE(plate_->position_changed());
        EXPECT_EQ(plate_->position().x, 0);
        EXPECT_TRUE(drops().is_dropping(plate_.get()));
        for (int x : row.xs) {
            game_->update(0.25f);
            EXPECT_EQ(plate_->position().x, x);
        }
        // The update that reaches the target also ends the flight, so no extra one is needed.
        EXPECT_FALSE(drops().is_dropping(plate_.get()));
    }
}

TEST_F(Drops, ATimeOfZeroLandsAtTheNextUpdate) {
    plate_->set_position({5, 5});
    drop({40, 30}, 0.0f);
    // Even with no flight time the drop call itself does not move the object. The landing is left
    // to the update.
    EXPECT_EQ(plate_->position(), (Point{5, 5}));
    game_->update(0.01f);
    EXPECT_EQ(plate_->position(), (Point{40, 30}));
    EXPECT_FALSE(drops().is_dropping(plate_.get()));
}

TEST_F(Drops, ATimeThatIsNotAFiniteNumberLandsAtTheNextUpdate) {
    // Elapsed time never reaches an infinite length, and comparisons with NaN are false, so such a
    // flight would have no end if it were timed like the others.
    for (const float time : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(time);
        plate_->set_position({5, 5});
        drop({40, 30}, time);
        game_->update(0.01f);
        EXPECT_EQ(plate_->position(), (Point{40, 30}));
        EXPECT_FALSE(drops().is_dropping(plate_.get()));
    }
}

TEST_F(Drops, BreakDropKeepsTheLastStepAndClickFlagsAreTold) {
    // Breaking a drop that does not exist is allowed and does nothing.
    drops().break_drop(plate_.get());
    drop({100, 0}, 1.0f, std::nullopt, true);
    bool click = false;
    // The click flag comes back through the optional pointer, while the return value only tells
    // whether the object is in flight.
    EXPECT_TRUE(drops().is_dropping(plate_.get(), &click));
    EXPECT_TRUE(click);
    game_->update(0.25f);
    drops().break_drop(plate_.get());
    EXPECT_FALSE(drops().is_dropping(plate_.get()));
    game_->update(1.0f);
    // The broken flight had covered a quarter of 100 px, and the full second afterwards adds
    // nothing.
    EXPECT_EQ(plate_->position().x, 25);

    drop({100, 0}, 1.0f, std::nullopt, false);
    EXPECT_TRUE(drops().is_dropping(plate_.get(), &click));
    EXPECT_FALSE(click);
    game_->update(0.25f);
    drops().clear();
    EXPECT_FALSE(drops().is_dropping(plate_.get()));
    game_->update(1.0f);
    // The second flight starts where the first broke off: 25 + 75 / 4 = 43.75, set as 44. clear()
    // leaves the object there too, without landing it.
    EXPECT_EQ(plate_->position().x, 44);
}

TEST_F(Drops, TwoFlightsOfOneObjectEachLandOnTheirTarget) {
    drops().drop(plate_, {100, 0}, 1.0f, {}, {}, {}, {}, false);
    drops().drop(plate_, {0, 100}, 0.5f, {}, {}, {}, {}, false);
    // A second drop does not replace the first. Both stay in the list and both set the position at
    // each update.
    EXPECT_EQ(drops().drops().size(), 2u);
    game_->update(0.25f);
    game_->update(0.25f);
    // The first flight is only half way, at (50, 0), but the later one lands on its target and
    // decides the position. Once it is gone, the first flight leads again and lands after its full
    // second.
    EXPECT_EQ(plate_->position(), (Point{0, 100}));
    EXPECT_TRUE(drops().is_dropping(plate_.get()));
    game_->update(0.25f);
    game_->update(0.25f);
    EXPECT_EQ(plate_->position(), (Point{100, 0}));
    EXPECT_FALSE(drops().is_dropping(plate_.get()));
}

TEST_F(Drops, AnObjectRemovedInFlightStillLands) {
    drop({60, 0}, 0.5f);
    // Taken out of the scene and with the test's own pointer given up, the object must still be
    // alive half way, so a flight may not rely on the scene to keep it.
    scene_->remove_object(plate_.get());
    const boost::weak_ptr<TestObject> alive = plate_;
    plate_.reset();
    game_->update(0.25f);
    ASSERT_FALSE(alive.expired());
    game_->update(0.25f);
    const auto landed = alive.lock();
    ASSERT_TRUE(landed);
    EXPECT_EQ(landed->position(), (Point{60, 0}));
    EXPECT_TRUE(drops().drops().empty());
}

TEST_F(Drops, ASaveInFlightReadsBackOnTheTarget) {
    auto cup = boost::make_shared<bv::MaterialSceneObject>("cup", 1);
    scene_->add_object(cup);
    drops().drop(cup, {70, 20}, 1.0f, {}, {}, {}, {}, true);
    game_->update(0.25f);
    const std::string bytes = orvex::test::write_stream([&](io::OStream& os) {
        // The cup is written ahead of the drops block and read back in the same order, so that the
        // entry in the block resolves to the same object as copy.
        io::write_shared(os, cup);
        drops().write(os);
    });
    orvex::test::OpenedInput in(bytes);
    boost::shared_ptr<bv::MaterialSceneObject> copy;
    bv::DropObjectsManager read;
    io::read_shared(in.is, copy);
    read.read(in.is);
    ASSERT_FALSE(in.is.fail());
    ASSERT_TRUE(copy);
    // The cup was saved a quarter of the way, but reading puts it on the target and starts no
    // flight.
    EXPECT_EQ(copy->position(), (Point{70, 20}));
    EXPECT_FALSE(read.is_dropping(copy.get()));
    // An entry of version 0 has no click flag.
    const std::string old = orvex::test::write_stream([&](io::OStream& os) {
        io::write_shared(os, cup);
        io::write_value(os, std::uint32_t(0));
        io::write_value(os, std::uint32_t(1));
        io::write_value(os, std::uint32_t(0));
        io::write_shared(os, cup);
        // The entry ends with the target's x and y as signed 32-bit values. Reading a flag after
        // them would run past the end of the stream, which the fail() check would show.
        io::write_value(os, std::int32_t(-3));
        io::write_value(os, std::int32_t(9));
    });
    orvex::test::OpenedInput old_in(old);
    io::read_shared(old_in.is, copy);
    read.read(old_in.is);
    ASSERT_FALSE(old_in.is.fail());
    EXPECT_EQ(copy->position(), (Point{-3, 9}));
}

TEST(DropPoints, RoundHalfAwayFromZero) {
    const std::vector<std::pair<float, int>> rows{{15.625f, 16}, {15.5f, 16}, {15.49f, 15}, {-15.5f, -16},
                                                  {-15.49f, -15}, {0.0f, 0}, {-0.5f, -1}};
    // Each value is also tried with its sign turned, as y. Adding a half and taking the floor
    // would not pass, since it makes -15.5 into -15 and -0.5 into 0.
    for (const auto& [value, rounded] : rows) EXPECT_EQ(bv::round_point({value, -value}), (Point{rounded, -rounded}));
}

} // namespace
