/*
 * Drives a block-swapping board through scripted mouse events, timed frames and live edits of its
 * XML settings, then checks the saved record, the drawn pixels and the calls logged by the host
 * callback. A test sets the configuration, opens a board on a record, and sends a move followed by
 * a press, since the move creates the offer that a press carries out. The record changes at the
 * press, while the slide and the solved check need later frames. Record cells are indexed by
 * column first, then row.
 */
#include "MiniGameTestSupport.h"

#include <orvex/popcap/mini_games/SwapBlocksMiniGameControl.h>

#include <gtest/gtest.h>

namespace {

using namespace minigametest;
using orvex::popcap::mini_games::SwapBlocksMiniGameControl;
using Log = std::vector<std::string>;

// Pixels are 0xAARRGGBB. One colour fills a block's whole picture, so a single sampled pixel tells
// which block lies there: a is red, b green, c blue and d white.
constexpr std::uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu, white = 0xFFFFFFFFu;

// A 2 x 2 table of 40-pixel blocks at (100, 50); solved when row 1 holds a, b
// and row 2 c, d. It starts with each row's two blocks exchanged.
std::string table(const std::string& extra_cell_attributes = "") {
    // The extra attributes land on the cell in row 2, column 2, which is cells[1][1] in the record
    // and covers x 140 to 179, y 90 to 129.
    return "<mini_games><mg table_dim=\"2; 2\"><board position=\"100; 50\" dimensions=\"80; 80\" time=\"1.0\"/>"
           "<table><y_1><x_1 type=\"b\" need_type=\"a\"/><x_2 type=\"a\" need_type=\"b\"/></y_1>"
           "<y_2><x_1 type=\"d\" need_type=\"c\"/><x_2 type=\"c\" need_type=\"d\" " +
           extra_cell_attributes + "/></y_2></table></mg></mini_games>";
}

class SwapBlocksTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        // The keys are the type texts used by the cells. The board takes its cell size from these
        // pictures, so another size than 40 x 40 would shift the coordinates the tests rely on.
        resources->images = {{"a", picture(40, 40, red)},
                             {"b", picture(40, 40, green)},
                             {"c", picture(40, 40, blue)},
                             {"d", picture(40, 40, white)},
                             {"background", picture(800, 600, 0xFF202020u)}};
    }
    // A test that passes the fixture's data keeps its own shared handle, so the record can still
    // be read, saved or reopened after the board is reset.
    std::unique_ptr<SwapBlocksMiniGameControl> open(SwapBlocksMiniGameControl::SaveableDataPtr data) {
        return open_board<SwapBlocksMiniGameControl>(std::move(data));
    }
    // Hovers near the right edge of the row's first cell, presses, and lets
    // the movers run out.
    void swap_row(int row) {
        // Row 0 gives y 70 and row 1 gives y 110, the middle of a 40-pixel row. With x 135, five
        // pixels left of the edge at 140, the pointer gets an offer to swap with the right-hand
        // neighbour.
        const int y = 50 + 40 * row + 20;
        screen.move(135, y);
        screen.press(135, y);
        screen.release(135, y);
        // Two frames of 500 ms make up the table's time of 1.0 second, so the slide has just ended
        // on return. With a longer time the board would still be moving and would ignore the next
        // press.
        frames(2, 500);
    }
    std::shared_ptr<SwapBlocksMiniGameControl::SaveableData> data =
        std::make_shared<SwapBlocksMiniGameControl::SaveableData>();
};

TEST_F(SwapBlocksTest, TableDimensionsAreClampedToOneToTwenty) {
    // Zero is raised to 1, but a negative dimension ends at the upper limit of 20, not at 1.
    struct Case {
        const char* table_dim;
        std::size_t columns, rows;
    } cases[] = {{"0; 0", 1, 1}, {"25; 3", 20, 3}, {"-1; 4", 20, 4}, {"3; 2", 3, 2}};
    configure("<mini_games><mg table_dim=\"0; 0\"/></mini_games>");
    auto board = open(std::make_shared<SwapBlocksMiniGameControl::SaveableData>());
    // The first value is read at opening, the others through the updater.
    for (const Case& c : cases) {
        edit("", "table_dim", c.table_dim);
        SCOPED_TRACE(c.table_dim);
        const auto& cells = board->saveable_data()->cells;
        // The check must stop the test on failure, because back() on an empty list of columns is
        // undefined.
        ASSERT_EQ(cells.size(), c.columns) << c.table_dim;
        EXPECT_EQ(cells.back().size(), c.rows) << c.table_dim;
        // Every cell got its set, with the defaults.
        EXPECT_EQ(value("/table/y_" + std::to_string(c.rows) + "/x_" + std::to_string(c.columns), "type"), "block_1");
        EXPECT_EQ(cells.back().back().type, "block_1");
        EXPECT_TRUE(cells.back().back().placed);
        EXPECT_EQ(cells.back().back().need_type, "");
    }
}

TEST_F(SwapBlocksTest, TheFieldTakesItsCellSizeFromTheFirstPictureAndIsReadyWhenAllArePlaced) {
    configure(table());
    auto board = open(data);
    EXPECT_EQ(board->board()->cell_width(), 40u);
    EXPECT_EQ(board->board()->cell_height(), 40u);
    EXPECT_EQ(board->board()->position(), (orvex::math::Point2<int>{100, 50}));
    EXPECT_EQ(board->dimensions(), (orvex::math::Dimensions2<int>{800, 600}));
    // Ready is reported during the build, before any update.
    EXPECT_EQ(callback->take(), (Log{"ready true"}));
}

TEST_F(SwapBlocksTest, InDesignModeTheFieldTakesTheTableSize) {
    // The picture of a makes cells of 40 x 40, so 3 columns by 2 rows give 120 x 80. There is no
    // board element here, yet its dimensions can be read back afterwards: design mode stores the
    // computed size in the settings.
    configure("<mini_games><mg table_dim=\"3; 2\"><table><y_1><x_1 type=\"a\"/></y_1></table></mg></mini_games>");
    callback->design_mode = true;
    auto board = open(data);
    EXPECT_EQ(board->board()->dimensions(), (orvex::math::Dimensions2<int>{120, 80}));
    EXPECT_EQ(value("/board", "dimensions"), "120; 80");
}

TEST_F(SwapBlocksTest, HoverOffersNeedElevenPixelsFromTheCrossingEdges) {
    configure(table());
    auto board = open(data);
    // A candidate holds the column and row of the hovered cell, then those of the neighbour to
    // swap with; four times -1 means no offer. At (145, 70) the pointer is in column 1, row 0,
    // near the left edge, which gives {1, 0, 0, 0}. Near a corner both directions would be
    // possible, and the distance from the crossing edges rules both out.
    struct Case {
        int x, y;
        std::array<int, 4> candidate;
        const char* cursor;
    } cases[] = {
        {135, 70, {0, 0, 1, 0}, "swap_blocks_hor"}, // near the right edge, mid height
        {135, 61, {0, 0, 1, 0}, "swap_blocks_hor"}, // 11 from the top
        {135, 60, {-1, -1, -1, -1}, "normal"},      // 10 from the top: neither offer
        {145, 70, {1, 0, 0, 0}, "swap_blocks_hor"}, // second cell, near its left edge
        {120, 85, {0, 0, 0, 1}, "swap_blocks_ver"}, // near the bottom edge
        {111, 85, {0, 0, 0, 1}, "swap_blocks_ver"}, // 11 from the left
        {110, 85, {-1, -1, -1, -1}, "normal"},      // 10 from the left
        {120, 70, {-1, -1, -1, -1}, "normal"},      // the middle
        {105, 70, {-1, -1, -1, -1}, "normal"},      // left edge of the first column: no neighbour
        {300, 70, {-1, -1, -1, -1}, "normal"},      // outside the table
    };
    for (const Case& c : cases) {
        // Clearing the log leaves just this case's cursor calls. A case without an offer logs
        // "normal" if the case before it had one, and nothing otherwise, so both outcomes are
        // accepted below.
        callback->cursors.clear();
        screen.move(c.x, c.y);
        EXPECT_EQ(board->board()->candidate(), c.candidate) << c.x << ", " << c.y;
        // The host saw the move marked processed exactly when a swap was offered.
        EXPECT_EQ(callback->events.back(), c.candidate[0] != -1) << c.x << ", " << c.y;
        if (std::string(c.cursor) == "normal")
            EXPECT_TRUE(callback->cursors.empty() || callback->cursors == Log{"normal"}) << c.x << ", " << c.y;
        else
            EXPECT_EQ(callback->cursors, Log{c.cursor}) << c.x << ", " << c.y;
    }
}

TEST_F(SwapBlocksTest, AnEventAnotherControlProcessedIsLeftToItButStillReachesTheHost) {
    configure(table());
    auto board = open(data);
    // Without the cover these same events would swap row 1. The unchanged candidate, cursor, sound
    // and record show that the board ignores events that arrive already processed.
    Cover cover(*board);
    screen.move(135, 70);
    screen.press(135, 70);
    screen.release(135, 70);
    frames(2, 500);
    EXPECT_EQ(board->board()->candidate(), (std::array<int, 4>{-1, -1, -1, -1}));
    EXPECT_TRUE(callback->cursors.empty());
    EXPECT_TRUE(callback->sounds.empty());
    EXPECT_EQ(data->cells[0][0].type, "b");
    ASSERT_EQ(callback->events.size(), 3u);
    for (bool processed : callback->events) EXPECT_TRUE(processed);
}

TEST_F(SwapBlocksTest, TheNormalCursorIsRestoredOnceWhenTheOfferEnds) {
    configure(table());
    auto board = open(data);
    // A move inside the offering zone sets the swap cursor again, hence two entries. The normal
    // cursor is set at x 120, where the offer ends, and not again at 121 or 300.
    screen.move(135, 70);
    screen.move(136, 70);
    screen.move(120, 70);
    screen.move(121, 70);
    screen.move(300, 70);
    EXPECT_EQ(callback->cursors, (Log{"swap_blocks_hor", "swap_blocks_hor", "normal"}));
}

TEST_F(SwapBlocksTest, APressWithoutAnOfferDoesNothing) {
    configure(table());
    auto board = open(data);
    callback->take();
    // The point lies in an offering zone, but no move came first, so there is no candidate. A
    // press does not work one out from its own coordinates.
    screen.press(135, 70);
    frames(3, 500);
    EXPECT_FALSE(board->board()->is_moving());
    EXPECT_EQ(data->cells[0][0].type, "b");
    EXPECT_EQ(callback->take(), Log{});
}

TEST_F(SwapBlocksTest, APressSwapsTheBlocksWhichSlideForTheBoardTime) {
    configure(table());
    auto board = open(data);
    callback->take();
    screen.move(135, 70);
    screen.press(135, 70);
    EXPECT_TRUE(board->board()->is_moving());
    // The types are exchanged at the press, before any frame has run. The slide affects the
    // drawing, not the order held in the record.
    EXPECT_EQ(data->cells[0][0].type, "a");
    EXPECT_EQ(data->cells[1][0].type, "b");
    EXPECT_EQ(data->cells[0][0].need_type, "a"); // the wanted type stays with its position
    // A quarter of the way the red block comes from the right, the green one
    // (drawn later) from the left.
    frame(250);
    // After 250 of 1000 ms a block has covered 10 of its 40 pixels: green spans x 110 to 149 and
    // red 130 to 169. At x 105 green has already left and red has not arrived, so the background
    // shows.
    auto image = draw(*board);
    EXPECT_EQ(pixel(*image, 105, 70), 0xFF202020u);
    EXPECT_EQ(pixel(*image, 115, 70), green);
    EXPECT_EQ(pixel(*image, 165, 70), red);
    // A second press while they move is ignored.
    screen.move(135, 110);
    screen.press(135, 110);
    EXPECT_EQ(data->cells[0][1].type, "d");
    frames(3, 250);
    EXPECT_FALSE(board->board()->is_moving());
    image = draw(*board);
    EXPECT_EQ(pixel(*image, 101, 51), red);
    EXPECT_EQ(pixel(*image, 141, 51), green);
    EXPECT_EQ(pixel(*image, 50, 50), 0xFF202020u); // the background
    // The move to (135, 110) during the slide ended the old offer without making a new one, which
    // gives the "cursor normal" entry. No completion is logged, because row 2 is still exchanged.
    EXPECT_EQ(callback->take(), (Log{"cursor swap_blocks_hor", "sound swap_blocks", "cursor normal"}));
}

TEST_F(SwapBlocksTest, ScriptedSwapsSolveThePuzzleOnceTheMoversEnd) {
    configure(table());
    auto board = open(data);
    swap_row(0);
    EXPECT_FALSE(callback->complete);
    screen.move(135, 110);
    screen.press(135, 110);
    // The record already matches the wanted types here, but at 500 of 1000 ms the blocks still
    // slide, and completion waits for them.
    frame(500);
    EXPECT_FALSE(callback->complete);
    frame(500);
    EXPECT_TRUE(callback->complete);
}

TEST_F(SwapBlocksTest, ASolvedTableCompletesOnTheFirstUpdate) {
    configure("<mini_games><mg table_dim=\"1; 1\"><table><y_1><x_1 type=\"a\" need_type=\"a\"/></y_1></table>"
              "</mg></mini_games>");
    auto board = open(data);
    EXPECT_FALSE(callback->complete);
    // Drops what opening logged, so that the log compared below holds just what the two frames
    // caused. The second frame shows that completion is not reported again.
    callback->take();
    frame(10);
    frame(10);
    EXPECT_EQ(callback->take(), Log{"complete true"}); // once
}

TEST_F(SwapBlocksTest, PlacingBlocksIsRefusedOutsideTheFieldOnPlacedCellsAndForOtherTypes) {
    // The unplaced cell has type c and need_type d. Placing compares with type, so c fits and d is
    // refused. The point (150, 100) falls in column (150 - 100) / 40 = 1 and row (100 - 50) / 40 =
    // 1.
    configure(table("placed=\"false\""));
    auto board = open(data);
    EXPECT_EQ(callback->take(), Log{});
    EXPECT_FALSE(board->board()->is_ready());
    // Not ready: hover offers nothing; the press reaches the host unmarked.
    screen.move(135, 70);
    EXPECT_EQ(board->board()->candidate()[0], -1);
    EXPECT_FALSE(board->place_block("c", {300, 300}));  // outside the field
    EXPECT_FALSE(board->place_block("c", {110, 60}));   // a placed cell
    EXPECT_FALSE(board->place_block("d", {150, 100}));  // the empty cell wants c
    EXPECT_FALSE(board->place_block("C", {150, 100}));  // exact text
    // This fills the last unplaced cell, so the board becomes ready and reports it now instead of
    // during the build.
    EXPECT_TRUE(board->place_block("c", {150, 100}));
    EXPECT_EQ(callback->take(), (Log{"ready true"}));
    EXPECT_TRUE(data->cells[1][1].placed);
    // Ready now: a second placing is refused.
    EXPECT_FALSE(board->place_block("c", {150, 100}));
}

TEST_F(SwapBlocksTest, AnUnplacedCellIsNotDrawn) {
    configure(table("placed=\"false\""));
    auto board = open(data);
    auto image = draw(*board);
    // Five pixels inside the unplaced cell the background shows through, while its placed
    // neighbour d is drawn.
    EXPECT_EQ(pixel(*image, 145, 95), 0xFF202020u);
    EXPECT_EQ(pixel(*image, 105, 95), white);
}

TEST_F(SwapBlocksTest, TheRecordHasItsGoldenBytesAndRefusesRaggedOrLargeTables) {
    SwapBlocksMiniGameControl::SaveableData record;
    record.cells = {{{"a", "b", true}}, {{"c", "", false}}};
    // A cell is written as a zero word, its two texts, and one byte for the placed flag.
    const std::string cell_a = u32(0) + text("a") + text("b") + std::string(1, '\1');
    const std::string cell_c = u32(0) + text("c") + text("") + std::string(1, '\0');
    // After a zero word comes the number of columns, and each column then carries its own row
    // count. The format can therefore describe columns of unequal length, which the reader has to
    // refuse.
    const std::string golden = u32(0) + u32(2) + u32(1) + cell_a + u32(1) + cell_c;
    EXPECT_EQ(record_bytes(record), golden);

    SwapBlocksMiniGameControl::SaveableData back;
    ASSERT_TRUE(read_record(golden, back));
    ASSERT_EQ(back.cells.size(), 2u);
    EXPECT_EQ(back.cells[1][0].type, "c");
    EXPECT_FALSE(back.cells[1][0].placed);
    // The count marker is accepted for the columns and for each column.
    ASSERT_TRUE(read_record(u32(0) + u32(0xFFFFFFFEu) + u32(1) + u32(0xFFFFFFFEu) + u32(1) + cell_a, back));
    // The marker is followed by the real count, 1 here. The column read now also stays in the
    // record, so the empty check after the ragged read shows that a refused read clears old
    // contents.
    EXPECT_EQ(back.cells.size(), 1u);

    // Columns of unequal length: refused, read as empty.
    const std::string ragged = u32(0) + u32(2) + u32(1) + cell_a + u32(2) + cell_c + cell_c;
    EXPECT_FALSE(read_record(ragged, back));
    EXPECT_TRUE(back.cells.empty());
    // 21 columns.
    std::string wide = u32(0) + u32(21);
    // The columns are well formed and equally long, so the limit of 20 is what refuses them.
    for (int i = 0; i < 21; ++i) wide += u32(1) + cell_a;
    EXPECT_FALSE(read_record(wide, back));
    EXPECT_TRUE(back.cells.empty());
    // A count beyond the data.
    EXPECT_FALSE(read_record(u32(0) + u32(1000000), back));
    EXPECT_TRUE(back.cells.empty());
}

TEST_F(SwapBlocksTest, ARestoreKeepsTheRecordAgainstAChangedTableButReadsTheTime) {
    configure(table());
    auto board = open(data);
    swap_row(0);
    // With the board closed, the edits below change the settings but not the record, which sets up
    // the conflict that reopening has to settle.
    board.reset();
    edit("", "table_dim", "3; 3");
    edit("/table/y_1/x_1", "type", "d");
    edit("/board", "time", "2.0");
    callback->take();
    board = open(data);
    ASSERT_EQ(data->cells.size(), 2u);
    EXPECT_EQ(data->cells[0][0].type, "a");
    EXPECT_EQ(callback->take(), (Log{"ready true"}));
    screen.move(135, 110);
    screen.press(135, 110);
    frames(2, 500);
    // Only 1000 of 2000 ms have passed. The new time is used because it comes from the settings,
    // while the cells come from the record.
    EXPECT_TRUE(board->board()->is_moving()); // two seconds now
    frames(2, 500);
    EXPECT_FALSE(board->board()->is_moving());
    EXPECT_TRUE(callback->complete);
}

TEST_F(SwapBlocksTest, AHalfPlayedPuzzleRestoredFromItsBytesDrawsAndPlaysTheSame) {
    configure(table());
    auto first = open(data);
    swap_row(0);
    const std::string bytes = record_bytes(*data);
    auto before = draw(*first);
    first.reset();

    auto restored = std::make_shared<SwapBlocksMiniGameControl::SaveableData>();
    ASSERT_TRUE(read_record(bytes, *restored));
    EXPECT_EQ(record_bytes(*restored), bytes);
    callback->take();
    auto second = open(restored);
    auto after = draw(*second);
    ASSERT_EQ(std::vector<std::uint32_t>(before->GetBits(), before->GetBits() + 800 * 600),
              std::vector<std::uint32_t>(after->GetBits(), after->GetBits() + 800 * 600));
    swap_row(1);
    // The pointer stays where it pressed, so no normal cursor is logged. Completion also depends
    // on row 1, which was solved before the bytes were taken.
    EXPECT_EQ(callback->take(), (Log{"ready true", "cursor swap_blocks_hor", "sound swap_blocks", "complete true"}));
}

TEST_F(SwapBlocksTest, DesignEditsOfTheTableRebuildIt) {
    configure(table());
    auto board = open(data);
    // While a board is open, edits of the table go through to the record, unlike at a restore,
    // where the record wins.
    edit("", "table_dim", "1; 1");
    EXPECT_EQ(data->cells.size(), 1u);
    EXPECT_EQ(board->board()->columns(), 1u);
    edit("/table/y_1/x_1", "type", "c");
    EXPECT_EQ(data->cells[0][0].type, "c");
    // A board gone leaves the host's set without effect on the record.
    board.reset();
    edit("", "table_dim", "2; 2");
    EXPECT_EQ(data->cells.size(), 1u);
}

} // namespace
