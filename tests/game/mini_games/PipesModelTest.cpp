// The pipes model: turning cells, neighbour connections, the path search
// against an exhaustive reference, the picture table and the saved record.
#include "PipesReference.h"

#include "orvex/brisvale/PipesBoard.h"

#include <m/stream.h>

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <stdexcept>

namespace bv = orvex::brisvale;
using Point = orvex::math::Point2<int>;

namespace {

// Takes the codes in the order up, right, down, left. All four sides are stored, zeros too, so the
// cell has four entries, which matters to the tests that count sides or compare saved bytes.
bv::PipeCell cell_of(std::array<int, 4> codes) {
    bv::PipeCell cell;
    for (std::uint8_t d = 0; d < 4; ++d)
        cell.set_side(bv::PipeDirection(d), codes[d]);
    return cell;
}

// A board from rows of cells, each row given left to right.
bv::PipesBoard board_of(const std::vector<std::vector<std::array<int, 4>>>& rows) {
    bv::PipesBoard board;
    // The width comes from the first row, and no rows give a 0 x 0 board. A later row longer than
    // the first would make cell() throw.
    board.resize(rows.empty() ? 0 : std::uint32_t(rows[0].size()), std::uint32_t(rows.size()));
    for (std::uint32_t y = 0; y < rows.size(); ++y)
        for (std::uint32_t x = 0; x < rows[y].size(); ++x)
            board.cell(x, y) = cell_of(rows[y][x]);
    return board;
}

// Saves the board into memory, so that its record can be compared or altered as a plain string.
std::string bytes_of(const bv::PipesBoard& board) {
    std::stringbuf buf(std::ios_base::out | std::ios_base::binary);
    orvex::io::OStream os(&buf);
    board.write(os);
    return buf.str();
}

// Passes on only the answer of read(). Bytes left over after the record are not looked at.
bool read_bytes(bv::PipesBoard& board, const std::string& bytes) {
    std::stringbuf buf(bytes, std::ios_base::in | std::ios_base::binary);
    orvex::io::IStream is(&buf);
    return board.read(is);
}

// Four bytes in the machine's own order. On a little-endian one u32(1) is 1, 0, 0, 0.
std::string u32(std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// Steps that differ by four give the same result: 5 acts as 1, -1 as 3 and -6 as 2. Negative steps
// matter because % in C++ keeps the sign, so -6 % 4 is -2 and cannot serve as an index.
TEST(PipeCellTest, RotatesByStepsModuloFour) {
    struct Case {
        int steps;
        std::array<int, 4> codes;
    };
    // Up 1, right 2, down 3, left 4; a clockwise step moves up to right.
    for (const Case& c : {Case{1, {4, 1, 2, 3}}, Case{5, {4, 1, 2, 3}}, Case{-1, {2, 3, 4, 1}}, Case{3, {2, 3, 4, 1}},
                          Case{4, {1, 2, 3, 4}}, Case{0, {1, 2, 3, 4}}, Case{-6, {3, 4, 1, 2}}}) {
        // A fresh cell for each case, since rotate() changes the cell in place.
        bv::PipeCell cell = cell_of({1, 2, 3, 4});
        cell.rotate(c.steps);
        EXPECT_EQ(cell.codes(), c.codes) << c.steps;
        EXPECT_EQ(cell.sides().size(), 4u);
    }
    // A T open up, right and down turned back once opens left, up and right.
    bv::PipeCell t = cell_of({1, 1, 1, 0});
    // Each side takes the code of its clockwise neighbour: up from right, right from down, down
    // from the closed left, and left from up.
    t.rotate(-1);
    EXPECT_EQ(t.codes(), (std::array<int, 4>{1, 1, 0, 1}));
    EXPECT_EQ(bv::PipeCell().codes(), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(PipesBoardTest, ConnectsEqualNonZeroFacingCodesOfEdgeNeighbours) {
    struct Case {
        int right_of_a, left_of_b;
        bool connected;
    };
    // Equal codes are not enough, as two zeros stay apart. Negative codes count like any others.
    for (const Case& c : {Case{2, 2, true}, Case{1, 2, false}, Case{0, 0, false}, Case{-3, -3, true}}) {
        const auto board = board_of({{{0, c.right_of_a, 0, 0}, {0, 0, 0, c.left_of_b}}});
        EXPECT_EQ(board.are_connected({0, 0}, {1, 0}), c.connected) << c.right_of_a << " " << c.left_of_b;
        // The same pair asked the other way round, since a connection has no direction.
        EXPECT_EQ(board.are_connected({1, 0}, {0, 0}), c.connected);
    }
    // Vertical neighbours face down and up.
    const auto column = board_of({{{0, 0, 1, 0}}, {{1, 0, 0, 0}}});
    EXPECT_TRUE(column.are_connected({0, 0}, {0, 1}));
    EXPECT_TRUE(column.are_connected({0, 1}, {0, 0}));
    // Open everywhere: only edge neighbours inside the board connect.
    const auto open = board_of({{{1, 1, 1, 1}, {1, 1, 1, 1}}, {{1, 1, 1, 1}, {1, 1, 1, 1}}});
    EXPECT_FALSE(open.are_connected({0, 0}, {1, 1}));
    EXPECT_FALSE(open.are_connected({0, 0}, {0, 0}));
    // The points are signed and may lie outside the board. The answer must then be no, where
    // cell() would throw.
    EXPECT_FALSE(open.are_connected({0, 0}, {-1, 0}));
    EXPECT_FALSE(open.are_connected({0, -1}, {0, 0}));
    EXPECT_FALSE(open.are_connected({1, 0}, {2, 0}));
}

TEST(PipesBoardTest, CellBoundsAndResize) {
    bv::PipesBoard board;
    // A board without rows still remembers its width, but there is no cell to ask for.
    board.resize(3, 0);
    EXPECT_EQ(board.width(), 3u);
    EXPECT_EQ(board.height(), 0u);
    EXPECT_THROW(board.cell(0, 0), std::out_of_range);
    board.resize(3, 2);
    ASSERT_EQ(board.height(), 2u);
    for (std::uint32_t x = 0; x < 3; ++x)
        for (std::uint32_t y = 0; y < 2; ++y)
            EXPECT_EQ(board.cell(x, y).codes(), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_THROW(board.cell(3, 0), std::out_of_range);
    EXPECT_THROW(board.cell(0, 2), std::out_of_range);
    // A mark in the corner shows that shrinking the board keeps the cells that still fit.
    board.cell(0, 0).set_side(bv::pipe_up, 7);
    board.resize(1, 1);
    EXPECT_EQ(board.cell(0, 0).side(bv::pipe_up), 7);
    EXPECT_EQ(bv::PipesBoard().height(), 0u);
}

TEST(PipesBoardTest, ChainsJoinThroughConnectedCells) {
    // A straight run along the top row, closed below.
    auto board = board_of({{{0, 1, 0, 0}, {0, 1, 0, 1}, {0, 0, 0, 1}}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}});
    // With no chains there is nothing left to join, so the answer is yes. Such a board counts as
    // solved.
    EXPECT_TRUE(board.all_chains_connected());
    board.add_chain({0, {0, 0}, {2, 0}});
    EXPECT_TRUE(board.is_chain_end({2, 0}));
    EXPECT_FALSE(board.is_chain_end({1, 0}));
    EXPECT_TRUE(board.all_chains_connected());
    EXPECT_TRUE(board.path_exists({2, 0}, {0, 0}));
    // Start = end: joined only when the cell connects to a neighbour.
    EXPECT_TRUE(board.path_exists({0, 0}, {0, 0}));
    EXPECT_FALSE(board.path_exists({0, 1}, {0, 1}));
    // Outside the board a chain is never joined.
    EXPECT_FALSE(board.path_exists({0, 0}, {3, 0}));
    EXPECT_FALSE(board.path_exists({-1, 0}, {0, 0}));
    // The lower row is closed everywhere. One chain that is not joined must spoil the answer even
    // though the first one is.
    board.add_chain({0, {0, 1}, {2, 1}});
    EXPECT_FALSE(board.all_chains_connected());
    board.clear_chains();
    // The middle cell turns from right and left to up and down, which cuts the row on both sides.
    board.cell(1, 0).rotate(1);
    board.add_chain({0, {0, 0}, {2, 0}});
    EXPECT_FALSE(board.all_chains_connected());
}

using pipes_reference::exhaustive_path;

TEST(PipesBoardTest, SearchAgreesWithExhaustiveSearchOnRandomBoards) {
    // The fixed seed lets a failure be repeated with the same boards.
    std::mt19937 random(36);
    int joined = 0;
    for (int round = 0; round < 5000; ++round) {
        bv::PipesBoard board;
        // Sides of 1 to 4 keep the exhaustive search quick, and three possible codes per side
        // leave enough equal neighbours for paths to form.
        board.resize(1 + random() % 4, 1 + random() % 4);
        for (std::uint32_t x = 0; x < board.width(); ++x)
            for (std::uint32_t y = 0; y < board.height(); ++y)
                for (std::uint8_t d = 0; d < 4; ++d)
                    board.cell(x, y).set_side(bv::PipeDirection(d), int(random() % 3));
        const int chains = int(random() % 4);
        bool expected = true;
        for (int i = 0; i < chains; ++i) {
            // Now and then an end just outside the board.
            const Point start{int(random() % (board.width() + 1)), int(random() % board.height())};
            // The row may equal the height, one past the last, just as the start's column may
            // equal the width.
            const Point end{int(random() % board.width()), int(random() % (board.height() + 1))};
            board.add_chain({i, start, end});
            EXPECT_EQ(board.path_exists(start, end), exhaustive_path(board, start, end));
            expected = expected && exhaustive_path(board, start, end);
        }
        EXPECT_EQ(board.all_chains_connected(), expected);
        // Rounds without chains are joined by definition, so they are left out of this count.
        joined += expected && chains > 0;
    }
    // Guards the test itself: if hardly any board were joined, a search that always said no would
    // agree almost everywhere.
    EXPECT_GT(joined, 100);
}

TEST(PipePictureTableTest, FindsExactlyTheStoredCodes) {
    bv::PipePictureTable table;
    // The two pictures are empty and are told apart by their pointers alone.
    const auto horizontal = std::make_shared<Sexy::Image>();
    const auto negative = std::make_shared<Sexy::Image>();
    table.set(cell_of({0, 1, 0, 1}), horizontal);
    table.set(cell_of({-1, 0, 0, 0}), negative);
    EXPECT_EQ(table.find(cell_of({0, 1, 0, 1})), horizontal);
    EXPECT_EQ(table.find(cell_of({-1, 0, 0, 0})), negative);
    EXPECT_EQ(table.find(cell_of({1, 0, 1, 0})), nullptr);
    // One differing code is enough to miss. The table must not offer the nearest picture.
    EXPECT_EQ(table.find(cell_of({0, 1, 0, 2})), nullptr);
    // Setting codes that are already there replaces the picture, so the size stays at 2.
    table.set(cell_of({0, 1, 0, 1}), negative);
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.find(cell_of({0, 1, 0, 1})), negative);
    table.clear();
    EXPECT_EQ(table.find(cell_of({0, 1, 0, 1})), nullptr);
}

// The 2 x 1 board with one chain: 144 bytes.
bv::PipesBoard two_by_one() {
    // The negative code and the chain end at row -3 check that signs survive the trip, and that a
    // chain end outside the board is stored as it is.
    auto board = board_of({{{0, 1, 0, 0}, {-2, 0, 0, 1}}});
    board.add_chain({9, {0, 0}, {1, -3}});
    return board;
}

// Two leading numbers, the second being the count of sides, then 9 bytes for each side: 8 + 4 * 9
// = 44 bytes.
std::string cell_bytes(std::array<int, 4> codes) {
    std::string s = u32(0) + u32(4);
    for (std::uint8_t d = 0; d < 4; ++d)
        s += std::string(1, char(d)) + u32(0) + u32(std::uint32_t(codes[d]));
    return s;
}

TEST(PipesBoardStreamTest, WritesTheRecordByteForByteAndReadsItBack) {
    const std::string chain = u32(0) + u32(9) + u32(0) + u32(0) + u32(0) + u32(0) + u32(1) + u32(std::uint32_t(-3));
    // Cells go column by column, each column led by its own count. That makes 8 bytes of versions,
    // 4 for the columns, 2 * (4 + 44) for the cells, 4 for the chain count and 32 for the chain,
    // 144 in all.
    const std::string expected = u32(0) + u32(0) + u32(2) + u32(1) + cell_bytes({0, 1, 0, 0}) + u32(1) +
                                 cell_bytes({-2, 0, 0, 1}) + u32(1) + chain;
    ASSERT_EQ(expected.size(), 144u);
    EXPECT_EQ(bytes_of(two_by_one()), expected);

    // Versions are ignored; every count may carry the marker.
    std::string marked = u32(5) + u32(7) + u32(orvex::io::count_marker) + u32(2) + u32(orvex::io::count_marker) +
                         u32(1) + cell_bytes({0, 1, 0, 0}) + u32(1) + cell_bytes({-2, 0, 0, 1}) +
                         u32(orvex::io::count_marker) + u32(1) + chain;
    // Six numbers, 24 bytes, come before the first cell, and its side count follows 4 bytes later
    // at 28. The marker goes in front of that count and shifts all that follows by 4 bytes.
    marked.replace(28, 4, u32(orvex::io::count_marker) + u32(4));
    for (const std::string& bytes : {expected, marked}) {
        bv::PipesBoard read;
        ASSERT_TRUE(read_bytes(read, bytes));
        EXPECT_EQ(read.width(), 2u);
        EXPECT_EQ(read.height(), 1u);
        EXPECT_EQ(read.cell(1, 0).codes(), (std::array<int, 4>{-2, 0, 0, 1}));
        ASSERT_EQ(read.chains().size(), 1u);
        EXPECT_EQ(read.chains()[0].type, 9);
        EXPECT_EQ(read.chains()[0].end, (Point{1, -3}));
        // Whichever form was read, writing gives the plain one again, with zero versions and no
        // markers.
        EXPECT_EQ(bytes_of(read), expected);
    }

    // A cell holds exactly the stored entries.
    const std::string partial = u32(0) + u32(0) + u32(1) + u32(1) + u32(0) + u32(1) + std::string(1, '\2') + u32(0) +
                                u32(5) + u32(0);
    bv::PipesBoard read;
    ASSERT_TRUE(read_bytes(read, partial));
    // The three sides missing from the record are not filled in with zeros.
    EXPECT_EQ(read.cell(0, 0).sides().size(), 1u);
    EXPECT_EQ(read.cell(0, 0).side(bv::pipe_down), 5);
}

// Neither resize(), add_chain() nor write() holds to the limits of a saved board, so records that
// are too large can be made with the board's own code.
bv::PipesBoard sized(std::uint32_t width, std::uint32_t height, std::size_t chains) {
    bv::PipesBoard board;
    board.resize(width, height);
    for (std::size_t i = 0; i < chains; ++i)
        board.add_chain({});
    return board;
}

TEST(PipesBoardStreamTest, RefusedRecordsKeepTheLevelsBoard) {
    const std::string good = bytes_of(two_by_one());
    // The first column has one cell and the second has two, which no rectangular board can hold.
    std::string uneven = u32(0) + u32(0) + u32(2) + u32(1) + cell_bytes({}) + u32(2) + cell_bytes({}) +
                         cell_bytes({}) + u32(0);
    std::string bad_direction = good;
    // In this record the first cell starts at byte 16 and its first direction follows 8 bytes
    // later. Directions run from 0 to 3, so 4 is the first wrong one.
    bad_direction[24] = 4;
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Cutting at byte 100 falls inside the second cell, after the first has been read whole. The
    // last 36 bytes are the chain count, 4, and the one chain, 32.
    for (const Case& c : {Case{"truncated", good.substr(0, 100)}, Case{"no chains", good.substr(0, good.size() - 36)},
                          Case{"uneven", uneven}, Case{"direction 4", bad_direction},
                          Case{"21 columns", bytes_of(sized(21, 1, 0))}, Case{"21 rows", bytes_of(sized(1, 21, 0))},
                          Case{"6 chains", bytes_of(sized(2, 2, 6))},
                          Case{"huge count", u32(0) + u32(0) + u32(0x7FFFFFFF) + u32(1)}}) {
        // Starts from a board with known content, so that even a partly applied record would show
        // in the width, the codes or the chains.
        bv::PipesBoard board = board_of({{{1, 1, 1, 1}}});
        EXPECT_FALSE(read_bytes(board, c.bytes)) << c.name;
        EXPECT_EQ(board.width(), 1u) << c.name;
        EXPECT_EQ(board.cell(0, 0).codes(), (std::array<int, 4>{1, 1, 1, 1})) << c.name;
        EXPECT_TRUE(board.chains().empty()) << c.name;
    }
    // The limits themselves are still accepted: 20 by 20 cells and 5 chains.
    bv::PipesBoard largest;
    EXPECT_TRUE(read_bytes(largest, bytes_of(sized(20, 20, 5))));
    EXPECT_EQ(largest.width(), 20u);
}

} // namespace
