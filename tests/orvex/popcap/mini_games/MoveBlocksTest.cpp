#include "MiniGameTestSupport.h"

#include <orvex/popcap/mini_games/MoveBlocksMiniGameControl.h>
#include <orvex/popcap/mini_games/BlocksRenderable.h>
#include <orvex/properties/PropertyView.h>

#include <gtest/gtest.h>

namespace {

using namespace minigametest;
using orvex::popcap::mini_games::MoveBlocksMiniGameControl;
using Log = std::vector<std::string>;
using Point = orvex::math::Point2<int>;

constexpr std::uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu, white = 0xFFFFFFFFu;
constexpr std::uint32_t back = 0xFF202020u;

// A 5 x 4 grid of 60-pixel cells at (100, 50): the user block (two cells,
// horizontal) at (0, 1) must reach (3, 1); a vertical car at (3, 0) stands in
// its way; a truck of three cells lies at (0, 3).
const char* grid =
    "<mini_games><mg table_dim=\"5; 4\" user_block=\"user\" target=\"3; 1\" items=\"user; car; truck\" time=\"1.0\">"
    "<board position=\"100; 50\" dimensions=\"300; 240\"/>"
    "<items><user length=\"2\" dir=\"hor\" ix=\"0\" iy=\"1\"/><car length=\"2\" dir=\"ver\" ix=\"3\" iy=\"0\"/>"
    "<truck length=\"3\" dir=\"hor\" ix=\"0\" iy=\"3\"/></items></mg></mini_games>";

// A strip picture: the first cell red, the rest green.
std::shared_ptr<Sexy::MemoryImage> strip(int cells, int side) {
    auto image = picture(cells * side, side, green);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) image->GetBits()[y * image->GetWidth() + x] = red;
    return image;
}

class MoveBlocksTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        resources->images = {{"user_2", picture(120, 60, blue)},
                             {"car_2", picture(120, 60, red)},
                             {"truck_3", picture(180, 60, green)},
                             {"truck_2", picture(120, 60, white)},
                             {"background", picture(800, 600, back)}};
    }
    std::unique_ptr<MoveBlocksMiniGameControl> open(MoveBlocksMiniGameControl::SaveableDataPtr record) {
        return open_board<MoveBlocksMiniGameControl>(std::move(record));
    }
    void drag(Point from, Point to) {
        screen.move(from.x, from.y);
        screen.press(from.x, from.y);
        screen.move(to.x, to.y);
        screen.release(to.x, to.y);
    }
    const MoveBlocksMiniGameControl::Item& item(int i) const { return data->items[i]; }

    std::shared_ptr<MoveBlocksMiniGameControl::SaveableData> data =
        std::make_shared<MoveBlocksMiniGameControl::SaveableData>();
};

TEST_F(MoveBlocksTest, TheConfigurationFillsAnEmptyRecord) {
    configure(grid);
    auto board = open(data);
    ASSERT_EQ(data->items.size(), 3u);
    EXPECT_EQ(item(1).name, "car");
    EXPECT_EQ(item(1).dir, "ver");
    EXPECT_EQ(item(2).length, 3);
    EXPECT_EQ(data->table_dim, (orvex::math::Dimensions2<int>{5, 4}));
    EXPECT_EQ(data->user_block, "user");
    EXPECT_EQ(data->target, (Point{3, 1}));
    EXPECT_EQ(board->board()->cell_side(), 60u);
    EXPECT_EQ(board->board()->exit_offset(), (Point{120, 0}));
    EXPECT_FALSE(board->is_dirty());
    // The defaults of a block set.
    configure("<mini_games><mg items=\"a;  b ;\"/></mini_games>");
    auto other = open(std::make_shared<MoveBlocksMiniGameControl::SaveableData>());
    const auto& items = other->saveable_data()->items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].name, "b");
    EXPECT_EQ(items[1].length, 2);
    EXPECT_EQ(items[1].dir, "hor");
    EXPECT_EQ(value("/items/b", "ix"), "0");
    EXPECT_EQ(other->saveable_data()->table_dim, (orvex::math::Dimensions2<int>{3, 3}));
}

TEST_F(MoveBlocksTest, EveryPressPlaysTheClickAndAPressOnEmptySpaceDragsNothing) {
    configure(grid);
    auto board = open(data);
    screen.move(350, 260);
    screen.press(350, 260);
    EXPECT_EQ(board->board()->dragged(), -1);
    screen.move(380, 260);
    screen.release(380, 260);
    screen.move(130, 140);
    screen.press(130, 140);
    EXPECT_EQ(board->board()->dragged(), 0);
    EXPECT_EQ(callback->sounds, (Log{"move_blocks_click", "move_blocks_click"}));
}

TEST_F(MoveBlocksTest, AReleaseSnapsAtHalfACell) {
    configure(grid);
    auto board = open(data);
    drag({130, 260}, {159, 260});
    EXPECT_EQ(item(2).x, 0);
    EXPECT_EQ(board->board()->blocks()[2].offset, 0);
    drag({130, 260}, {160, 260});
    EXPECT_EQ(item(2).x, 1);
    // Backwards likewise.
    drag({200, 260}, {171, 260});
    EXPECT_EQ(item(2).x, 1);
    drag({200, 260}, {170, 260});
    EXPECT_EQ(item(2).x, 0);
}

TEST_F(MoveBlocksTest, AFastMoveStepsCellByCellAndStopsAtTheFirstOccupiedCell) {
    configure(grid);
    auto board = open(data);
    screen.move(130, 140);
    screen.press(130, 140);
    screen.move(310, 140); // three cells at once; the car stands in column 3
    EXPECT_EQ(item(0).x, 1);
    EXPECT_EQ(board->board()->blocks()[0].offset, 0);
    // The block follows no further while the way is shut.
    screen.move(330, 140);
    EXPECT_EQ(item(0).x, 1);
    EXPECT_EQ(board->board()->blocks()[0].offset, 0);
    screen.release(330, 140);
    EXPECT_EQ(item(0).x, 1);
}

TEST_F(MoveBlocksTest, ABlockThatCannotMoveThatWayKeepsItsOffsetAtZero) {
    configure(grid);
    auto board = open(data);
    screen.move(130, 140);
    screen.press(130, 140);
    screen.move(110, 140); // left of column 0
    EXPECT_EQ(board->board()->blocks()[0].offset, 0);
    screen.move(150, 140); // forwards it follows
    EXPECT_EQ(board->board()->blocks()[0].offset, 20);
    auto image = draw(*board);
    EXPECT_EQ(pixel(*image, 121, 115), blue);
    EXPECT_EQ(pixel(*image, 119, 115), back);
    screen.move(130, 100); // a horizontal block ignores vertical movement
    EXPECT_EQ(board->board()->blocks()[0].offset, 0);
    EXPECT_EQ(item(0).y, 1);
}

TEST_F(MoveBlocksTest, TheHandCursorShowsOverBlocksAndWhileDragging) {
    configure(grid);
    auto board = open(data);
    screen.move(130, 140);
    EXPECT_TRUE(callback->events.back());
    screen.move(350, 260);
    EXPECT_FALSE(callback->events.back());
    screen.move(130, 140);
    screen.press(130, 140);
    screen.move(350, 160); // off the block, still dragging
    screen.release(350, 160);
    screen.move(390, 260);
    EXPECT_EQ(callback->cursor_changes(), (Log{"hand", "normal", "hand", "normal"}));
}

TEST_F(MoveBlocksTest, ScriptedDragsSolveThePuzzleAndTheExitStartsBeforeTheRelease) {
    configure(grid);
    auto board = open(data);
    drag({300, 80}, {300, 200}); // the car two cells down
    EXPECT_EQ(item(1).y, 2);
    screen.move(130, 140);
    screen.press(130, 140);
    screen.move(310, 140);
    EXPECT_EQ(item(0).x, 3);
    ASSERT_TRUE(board->board()->exit_mover()); // before the release
    EXPECT_EQ(board->board()->dragged(), -1);
    screen.release(310, 140);
    frame(500);
    EXPECT_FALSE(callback->complete);
    // Halfway out the user block is drawn by the board beneath the field.
    auto image = draw(*board);
    EXPECT_EQ(pixel(*image, 280 + 60 + 5, 140), blue);
    frame(500);
    EXPECT_TRUE(callback->complete);
    // The mover's last step reported the half-way point; its end is never
    // reported, so the block stays where that step put it.
    EXPECT_EQ(board->board()->exit_mover()->position, (Point{340, 110}));
    // Every later press and drag is ignored.
    callback->sounds.clear();
    drag({130, 260}, {200, 260});
    EXPECT_EQ(item(2).x, 0);
    EXPECT_TRUE(callback->sounds.empty());
}

TEST_F(MoveBlocksTest, ALengthEditRebuildsTheFieldAtTheNextUpdate) {
    configure(grid);
    auto board = open(data);
    edit("/items/truck", "length", "2");
    EXPECT_EQ(item(2).length, 2);
    EXPECT_TRUE(board->is_dirty());
    EXPECT_EQ(board->board()->blocks()[2].picture, resources->images["truck_3"]);
    frame(10);
    EXPECT_FALSE(board->is_dirty());
    EXPECT_EQ(board->board()->blocks()[2].picture, resources->images["truck_2"]);
    // A position edit changes the record without a rebuild.
    edit("/items/truck", "ix", "2");
    EXPECT_EQ(item(2).x, 2);
    EXPECT_FALSE(board->is_dirty());
    edit("", "table_dim", "6; 4");
    EXPECT_TRUE(board->is_dirty());
    frame(10);
    EXPECT_EQ(board->board()->columns(), 6);
}

TEST_F(MoveBlocksTest, AVerticalFirstBlockIsDrawnTurnedDownwardsAndAVerticalUserBlockExitsByItsLength) {
    configure("<mini_games><mg table_dim=\"3; 4\" user_block=\"user\" target=\"1; 2\" items=\"user\">"
              "<board position=\"100; 50\" dimensions=\"180; 240\"/>"
              "<items><user length=\"2\" dir=\"ver\" ix=\"1\" iy=\"0\"/></items></mg></mini_games>");
    resources->images["user_2"] = strip(2, 60);
    auto board = open(data);
    EXPECT_EQ(board->board()->cell_side(), 60u);
    EXPECT_EQ(board->board()->exit_offset(), (Point{0, 120}));
    auto image = draw(*board);
    EXPECT_EQ(pixel(*image, 161, 51), red);
    EXPECT_EQ(pixel(*image, 218, 108), red);
    EXPECT_EQ(pixel(*image, 161, 111), green);
    EXPECT_EQ(pixel(*image, 218, 168), green);
    EXPECT_EQ(pixel(*image, 158, 60), back);
    EXPECT_EQ(pixel(*image, 222, 60), back);
    EXPECT_EQ(pixel(*image, 190, 172), back);
    // Its hit area is turned too.
    screen.move(190, 160);
    screen.press(190, 160);
    EXPECT_EQ(board->board()->dragged(), 0);
    screen.move(190, 280);
    EXPECT_EQ(data->items[0].y, 2);
    ASSERT_TRUE(board->board()->exit_mover());
    screen.release(190, 280);
    frames(2, 500);
    EXPECT_TRUE(callback->complete);
    // Stopped at the last reported step, half of its length down (the turned
    // picture, not the unturned strip).
    EXPECT_EQ(board->board()->exit_mover()->position, (Point{160, 230}));
    image = draw(*board);
    EXPECT_EQ(pixel(*image, 161, 231), red);
    EXPECT_EQ(pixel(*image, 218, 288), red);
    EXPECT_EQ(pixel(*image, 161, 291), green);
    EXPECT_EQ(pixel(*image, 218, 348), green);
    EXPECT_EQ(pixel(*image, 190, 225), back);
    EXPECT_EQ(pixel(*image, 190, 352), back);
    EXPECT_EQ(pixel(*image, 225, 240), back);
}

TEST_F(MoveBlocksTest, AZeroCellSideNeverSteps) {
    configure(grid);
    resources->images["user_2"] = picture(120, 0, blue);
    auto board = open(data);
    EXPECT_EQ(board->board()->cell_side(), 0u);
    // Every block now stands at the field's corner; the vertical car (60
    // across, 120 down) is hit, dragged far down and released: the step
    // loop ends and neither the drag nor the release moves it.
    screen.move(130, 60);
    screen.press(130, 60);
    EXPECT_EQ(board->board()->dragged(), 1);
    screen.move(130, 400);
    EXPECT_EQ(board->board()->blocks()[1].offset, 340);
    screen.release(130, 400);
    EXPECT_EQ(item(1).y, 0);
}

TEST_F(MoveBlocksTest, TheRecordHasItsGoldenBytes) {
    MoveBlocksMiniGameControl::SaveableData record;
    record.items = {{"user", 2, "hor", 1, 2}};
    record.table_dim = {5, 4};
    record.user_block = "user";
    record.target = {3, 2};
    const std::string golden = u32(0) + u32(1) + u32(0) + text("user") + u32(2) + text("hor") + u32(1) + u32(2) +
                               u32(5) + u32(4) + text("user") + u32(3) + u32(2);
    EXPECT_EQ(record_bytes(record), golden);
    MoveBlocksMiniGameControl::SaveableData back_record;
    back_record.items = {{"old"}};
    ASSERT_TRUE(read_record(golden, back_record));
    ASSERT_EQ(back_record.items.size(), 1u);
    EXPECT_EQ(back_record.items[0].y, 2);
    EXPECT_EQ(back_record.target, (Point{3, 2}));
    // The marker, and a count beyond the data.
    ASSERT_TRUE(read_record(u32(0) + u32(0xFFFFFFFEu) + golden.substr(4), back_record));
    EXPECT_EQ(back_record.items.size(), 1u);
    EXPECT_FALSE(read_record(u32(0) + u32(5000000), back_record));
    EXPECT_TRUE(back_record.items.empty());
}

TEST_F(MoveBlocksTest, AHalfPlayedPuzzleRestoredFromItsBytesDrawsAndPlaysTheSame) {
    configure(grid);
    auto first = open(data);
    drag({300, 80}, {300, 200});
    drag({130, 140}, {190, 140});
    EXPECT_EQ(item(0).x, 1);
    const std::string bytes = record_bytes(*data);
    auto before = draw(*first);
    first.reset();
    // A changed configuration is not read again.
    edit("", "target", "0; 0");
    edit("/items/user", "ix", "4");

    auto restored = std::make_shared<MoveBlocksMiniGameControl::SaveableData>();
    ASSERT_TRUE(read_record(bytes, *restored));
    EXPECT_EQ(record_bytes(*restored), bytes);
    callback->take();
    auto second = open(restored);
    auto after = draw(*second);
    ASSERT_EQ(std::vector<std::uint32_t>(before->GetBits(), before->GetBits() + 800 * 600),
              std::vector<std::uint32_t>(after->GetBits(), after->GetBits() + 800 * 600));
    drag({190, 140}, {310, 140});
    frames(2, 500);
    EXPECT_TRUE(callback->complete);
}

TEST_F(MoveBlocksTest, ARecordSavedDuringTheExitSlidesOutOnOpening) {
    configure(grid);
    data->items = {{"user", 2, "hor", 3, 1}};
    data->table_dim = {5, 4};
    data->user_block = "user";
    data->target = {3, 1};
    auto board = open(data);
    ASSERT_TRUE(board->board()->exit_mover());
    // On the target the way out is over the nearer edge of its row.
    EXPECT_EQ(board->board()->exit_offset(), (Point{120, 0}));
    frame(500);
    EXPECT_EQ(board->board()->exit_mover()->position, (Point{340, 110}));
    frame(500);
    EXPECT_TRUE(callback->complete);
    auto left = std::make_shared<MoveBlocksMiniGameControl::SaveableData>(*data);
    left->items = {{"user", 2, "hor", 0, 1}};
    left->target = {0, 1};
    auto other = open(left);
    ASSERT_TRUE(other->board()->exit_mover());
    EXPECT_EQ(other->board()->exit_offset(), (Point{-120, 0}));
}

} // namespace

namespace {

TEST_F(MoveBlocksTest, InDesignModeTheFieldTakesTheGridSizeAndDirOffersItsTwoValues) {
    configure(grid);
    callback->design_mode = true;
    orvex::properties::create_property_value_selecters();
    struct Selecters {
        ~Selecters() { orvex::properties::destroy_property_value_selecters(); }
    } selecters;
    auto board = open(data);
    EXPECT_EQ(value("/board", "dimensions"), "300; 240");
    edit("", "table_dim", "6; 2");
    frame(10);
    EXPECT_EQ(value("/board", "dimensions"), "360; 120");
    auto dir = std::dynamic_pointer_cast<orvex::properties::StringsContainerPropertyValueSelecter>(
        orvex::properties::property_value_selecters()->get(std::string(set) + "/items/car", "dir"));
    ASSERT_TRUE(dir);
    ASSERT_EQ(dir->size(), 2u);
    EXPECT_EQ(dir->value(0), "hor");
    EXPECT_EQ(dir->value(1), "ver");
}

} // namespace
