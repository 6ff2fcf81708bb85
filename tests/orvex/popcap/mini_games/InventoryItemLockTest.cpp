#include "MiniGameTestSupport.h"

#include <orvex/popcap/mini_games/InventoryItemLockMiniGameControl.h>

#include <orvex/g/Controllers.h>

#include <gtest/gtest.h>

namespace {

using namespace minigametest;
using orvex::popcap::mini_games::InventoryItemLockMiniGameControl;
using Log = std::vector<std::string>;
using Names = std::set<std::string>;
using Point = orvex::math::Point2<int>;
namespace a3d = orvex::popcap::a3d;

constexpr std::uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, back = 0xFF000000u;

// A named transformation whose point lands on (x, y) of the screen.
orvex::g::TransformationController socket_at(float x, float y) {
    orvex::g::TransformationController t;
    t.set_position({x, -y, 0});
    t.compute_range();
    return t;
}

// A lock with sockets "key" at (200, 150) and "gem" at (400, 300).
a3d::AnimationPtr lock(std::initializer_list<std::pair<const char*, Point>> sockets = {
                           {"key", {200, 150}}, {"gem", {400, 300}}}) {
    auto animation = std::make_shared<a3d::Animation>();
    for (const auto& [name, p] : sockets)
        animation->named_transformations[name] = socket_at(float(p.x), float(p.y));
    return animation;
}

class InventoryItemLockTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        resources->images = {{"key", picture(40, 20, red)}, {"gem", picture(30, 30, green)},
                             {"coin", picture(10, 10, red)}};
        resources->animations["open_lock"] = lock();
        configure("");
    }
    std::unique_ptr<InventoryItemLockMiniGameControl> open(InventoryItemLockMiniGameControl::SaveableDataPtr record) {
        return open_board<InventoryItemLockMiniGameControl>(std::move(record));
    }
    std::shared_ptr<InventoryItemLockMiniGameControl::SaveableData> data =
        std::make_shared<InventoryItemLockMiniGameControl::SaveableData>();
};

TEST_F(InventoryItemLockTest, ADropFitsInsideThePictureRectangleAroundItsSocket) {
    auto board = open(data);
    ASSERT_TRUE(board->render());
    EXPECT_EQ(data->needed, (Names{"gem", "key"}));
    const a3d::FloatPoint p = board->render()->animation()->get_named_point("key", 0);
    ASSERT_FLOAT_EQ(p.x, 200.0f);
    ASSERT_FLOAT_EQ(p.y, 150.0f);
    // Key 40 x 20 on (200, 150): points 181..220 across, 141..160 down.
    struct Case {
        Point point;
        bool fits;
    } cases[] = {{{180, 150}, false}, {{221, 150}, false}, {{200, 140}, false}, {{200, 161}, false},
                 {{181, 141}, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(board->place_item("key", c.point), c.fits) << c.point.x << ", " << c.point.y;
        data->placed.clear();
    }
    EXPECT_TRUE(board->place_item("key", {220, 160}));
    EXPECT_FALSE(board->place_item("key", {200, 150})); // twice
    EXPECT_FALSE(board->place_item("coin", {0, 0}));    // a picture, but no socket
    EXPECT_FALSE(callback->complete);
    EXPECT_TRUE(board->place_item("gem", {400, 300}));
    EXPECT_EQ(callback->take(), (Log{"complete true"}));
    EXPECT_EQ(data->placed, (Names{"gem", "key"}));
}

TEST_F(InventoryItemLockTest, OneSocketCompletesAtTheFirstItemAndAnItemWithoutPictureNeverFits) {
    resources->animations["open_lock"] = lock({{"key", {200, 150}}, {"gem", {400, 300}}});
    resources->images.erase("gem");
    auto board = open(data);
    EXPECT_FALSE(board->place_item("gem", {400, 300}));
    resources->images["gem"] = picture(30, 30, green);
    resources->animations["open_lock"] = lock({{"key", {200, 150}}});
    auto single = open(std::make_shared<InventoryItemLockMiniGameControl::SaveableData>());
    EXPECT_TRUE(single->place_item("key", {200, 150}));
    EXPECT_TRUE(callback->complete);
}

TEST_F(InventoryItemLockTest, WithoutTheAnimationNothingIsDrawnAndEveryItemIsRefused) {
    resources->animations.clear();
    auto board = open(data);
    EXPECT_FALSE(board->render());
    EXPECT_FALSE(board->place_item("key", {200, 150}));
    auto image = draw(*board);
    EXPECT_EQ(pixel(*image, 200, 150), back);
}

TEST_F(InventoryItemLockTest, NeededIsTakenOnceAndKeptWhenTheAnimationChanges) {
    auto board = open(data);
    board.reset();
    resources->animations["open_lock"] = lock({{"key", {200, 150}}, {"ring", {10, 10}}});
    board = open(data);
    EXPECT_EQ(data->needed, (Names{"gem", "key"}));
    // The gem's socket is gone: it can never be placed now.
    EXPECT_FALSE(board->place_item("gem", {400, 300}));
    EXPECT_FALSE(board->place_item("ring", {10, 10}));
}

TEST_F(InventoryItemLockTest, PlacedItemsAreDrawnCentredOnTheirSocketsInNameOrder) {
    // Both sockets on one point: "key" comes after "gem", so it is on top.
    resources->animations["open_lock"] = lock({{"key", {200, 150}}, {"gem", {200, 150}}});
    auto board = open(data);
    EXPECT_TRUE(board->place_item("key", {200, 150}));
    EXPECT_TRUE(board->place_item("gem", {200, 150}));
    auto image = draw(*board);
    EXPECT_EQ(pixel(*image, 180, 140), red);   // the key's top-left
    EXPECT_EQ(pixel(*image, 179, 140), back);
    EXPECT_EQ(pixel(*image, 219, 159), red);   // its bottom-right
    EXPECT_EQ(pixel(*image, 200, 136), green); // the gem above and below it
    EXPECT_EQ(pixel(*image, 200, 164), green);
    EXPECT_EQ(pixel(*image, 200, 165), back);
}

TEST_F(InventoryItemLockTest, TheRecordWritesSortedSetsAndAHalfDoneLockContinues) {
    auto board = open(data);
    EXPECT_TRUE(board->place_item("key", {200, 150}));
    const std::string bytes = record_bytes(*data);
    EXPECT_EQ(bytes, u32(0) + u32(1) + text("key") + u32(2) + text("gem") + text("key"));
    auto image = draw(*board);
    board.reset();
    auto restored = std::make_shared<InventoryItemLockMiniGameControl::SaveableData>();
    restored->placed = {"stale"};
    ASSERT_TRUE(read_record(bytes, *restored));
    EXPECT_EQ(restored->placed, (Names{"key"}));
    auto again = open(restored);
    auto redrawn = draw(*again);
    EXPECT_EQ(pixel(*redrawn, 200, 150), pixel(*image, 200, 150));
    EXPECT_EQ(pixel(*redrawn, 200, 150), red);
    EXPECT_TRUE(again->place_item("gem", {400, 300}));
    EXPECT_EQ(callback->take(), (Log{"complete true"}));
    // A short record fails and leaves both sets empty.
    EXPECT_FALSE(read_record(bytes.substr(0, bytes.size() - 2), *restored));
    EXPECT_TRUE(restored->placed.empty() && restored->needed.empty());
}

} // namespace
