/*
 * Checks where the column and rectangle arrangers put their items, and how a simple item moves to
 * its place. The fixture wraps plain boxes in items whose callbacks read and write the box;
 * setup() gives the frame, gaps and alignment, arrange() places the items, and places() reads the
 * result back from the boxes. An item jumps to its place until its first update and glides
 * afterwards, so the arranger tests, which never call update, can rearrange the same boxes and
 * compare exact positions at once.
 */
#include <orvex/popcap_game/gui/Arrangers.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace orvex;
using orvex::popcap_game::gui::ColumnArranger;
using orvex::popcap_game::gui::RectangleArranger;
using orvex::popcap_game::gui::SimpleArrangerItem;

namespace {

// Objects moved by simple items.
struct Box {
    math::Point2<int> at{0, 0};
    math::Dimensions2<int> size{0, 0};
};

class Arrangers : public ::testing::Test {
protected:
    // The callbacks share ownership of the box with boxes, so box and item see one position
    // whichever of them is dropped first. Order in boxes equals order in the arranger, which
    // places() relies on.
    template <class A>
    void add(A& arranger, std::initializer_list<math::Dimensions2<int>> sizes) {
        for (const math::Dimensions2<int>& size : sizes) {
            auto box = std::make_shared<Box>();
            box->size = size;
            boxes.push_back(box);
            arranger.add(std::make_shared<SimpleArrangerItem>([box](math::Point2<int> p) { box->at = p; },
                                                              [box] { return box->at; }, [box] { return box->size; }));
        }
    }
    std::vector<math::Point2<int>> places() const {
        std::vector<math::Point2<int>> out;
        for (const auto& box : boxes) out.push_back(box->at);
        return out;
    }
    std::vector<std::shared_ptr<Box>> boxes;
};

using Points = std::vector<math::Point2<int>>;

TEST_F(Arrangers, ColumnsCentreItemsInTheirCellsAndALoneLastItemInTheRow) {
    ColumnArranger arranger;
    arranger.setup({0, 0, 320, 200}, {10, 5}, 3, true, 0); // cells of (320 - 20) / 3 = 100
    add(arranger, {{40, 20}, {40, 30}, {40, 20}, {40, 10}});
    arranger.arrange();
    // Cells start at 0, 110 and 220, and (100 - 40) / 2 = 30 centres a box in its cell. The second
    // row starts below the tallest box, 30 + 5 = 35, and its lone box is centred in the whole row:
    // (320 - 40) / 2 = 140.
    EXPECT_EQ(places(), (Points{{30, 0}, {140, 0}, {250, 0}, {140, 35}}));
    EXPECT_EQ(arranger.bounds_position(), (math::Point2<int>{30, 0}));
    // From 30 to 250 + 40 = 290 across, and down to 35 + 10 = 45.
    EXPECT_EQ(arranger.bounds_size(), (math::Dimensions2<int>{260, 45}));

    // With the flag off, the lone last box stays in the first cell instead of being centred in the
    // row.
    arranger.setup({0, 0, 320, 200}, {10, 5}, 3, false, 0);
    arranger.arrange();
    EXPECT_EQ(boxes[3]->at, (math::Point2<int>{30, 35})) << "not glided: no update yet";
}

TEST_F(Arrangers, ColumnsOfOddWidthAndTheRowBlockPlacement) {
    ColumnArranger arranger;
    add(arranger, {{41, 10}, {41, 30}});
    struct Case {
        std::int32_t v_align;
        int top;
    };
    // Two rows of one column: 10 + 4 + 30 = 44 high in a frame 100 high at 50.
    for (const Case& c : {Case{0, 50}, Case{1, 78}, Case{2, 106}, Case{7, 50}}) {
        arranger.setup({0, 50, 101, 150}, {0, 4}, 1, true, c.v_align);
        arranger.arrange();
        // The odd widths give 31, one more than (101 - 41) / 2. The free height is 100 - 44 = 56,
        // so the top is 50 for alignment 0, 50 + 28 = 78 for 1 and 50 + 56 = 106 for 2; the
        // unknown value 7 acts like 0.
        EXPECT_EQ(places(), (Points{{31, c.top}, {31, c.top + 14}})) << c.v_align;
    }
}

TEST_F(Arrangers, ColumnsOfZeroPlaceNothingAndWideGapsLeaveEmptyCells) {
    ColumnArranger arranger;
    add(arranger, {{20, 20}, {20, 20}});
    arranger.setup({7, 9, 100, 100}, {0, 0}, 0, true, 0);
    arranger.arrange();
    // The boxes keep their initial position, and the bounds collapse to the frame's corner with no
    // size.
    EXPECT_EQ(places(), (Points{{0, 0}, {0, 0}}));
    EXPECT_EQ(arranger.bounds_position(), (math::Point2<int>{7, 9}));
    EXPECT_EQ(arranger.bounds_size(), (math::Dimensions2<int>{0, 0}));

    // (50 - 60) would wrap around unsigned: the cell is 0 wide instead.
    arranger.setup({0, 0, 50, 100}, {60, 0}, 2, false, 0);
    arranger.arrange();
    // Centring a box 20 wide in a cell 0 wide puts it 10 to the left: 0 - 10 and 60 - 10.
    EXPECT_EQ(places(), (Points{{-10, 0}, {50, 0}}));
}

TEST_F(Arrangers, RectanglesFlowInOneRowOrWrapAndAlignEachRow) {
    RectangleArranger arranger;
    add(arranger, {{40, 10}, {40, 20}, {130, 10}, {30, 10}});
    arranger.setup({0, 0, 100, 100}, {10, 5}, false, 0);
    arranger.arrange();
    // Without wrapping the frame's width is ignored. The row is 20 high and centred vertically,
    // (100 - 20) / 2 = 40, and lower boxes sit at its top edge.
    EXPECT_EQ(places(), (Points{{0, 40}, {50, 40}, {100, 40}, {240, 40}})) << "one row beyond the frame";

    // Rows: 40 + 10 + 40 = 90; the oversized 130 alone; 30. Heights 20 + 5 + 10 + 5 + 10 = 50.
    arranger.setup({0, 0, 100, 100}, {10, 5}, true, 2);
    arranger.arrange();
    // Alignment 2 centres each row, here (100 - 90) / 2 = 5 and (100 - 130) / 2 = -15. Note that 1
    // and 2 mean right and centre here, whereas the columns' vertical alignment uses 1 for centre
    // and 2 for bottom.
    EXPECT_EQ(places(), (Points{{5, 25}, {55, 25}, {-15, 50}, {35, 65}}));
    arranger.setup({0, 0, 100, 100}, {10, 5}, true, 1);
    arranger.arrange();
    EXPECT_EQ(places(), (Points{{10, 25}, {60, 25}, {-30, 50}, {70, 65}}));
    arranger.setup({0, 0, 100, 100}, {10, 5}, true, 3);
    arranger.arrange();
    EXPECT_EQ(places(), (Points{{0, 25}, {50, 25}, {0, 50}, {0, 65}}));
}

TEST_F(Arrangers, ASimpleItemJumpsFirstThenGlidesATenthOfTheWay) {
    Box box;
    SimpleArrangerItem item([&](math::Point2<int> p) { box.at = p; }, [&] { return box.at; }, [&] { return box.size; });
    item.place({50, 50});
    EXPECT_EQ(box.at, (math::Point2<int>{50, 50}));
    // This first update ends the jumping, so the next place() only sets a target.
    item.update(0.01f);
    box.at = {0, 0};
    item.place({100, 0});
    EXPECT_EQ(box.at, (math::Point2<int>{0, 0}));
    std::vector<int> xs;
    // The count bounds the loop should the glide never arrive.
    for (int i = 0; i < 100 && box.at.x != 100; ++i) {
        item.update(0.01f);
        xs.push_back(box.at.x);
        EXPECT_EQ(box.at.y, 0);
    }
    // Asserted because the lines below index the first three and the last two entries.
    ASSERT_GE(xs.size(), 3u);
    // A tenth of the remaining way, cut to whole pixels: 100 gives 10, then 90 gives 9, then 81
    // gives 8.
    EXPECT_EQ((std::vector<int>{xs[0], xs[1], xs[2]}), (std::vector<int>{10, 19, 27}));
    EXPECT_EQ(box.at.x, 100);
    EXPECT_EQ(xs[xs.size() - 1] - xs[xs.size() - 2], 1) << "the last steps are one pixel";
    item.update(0.01f);
    EXPECT_EQ(box.at.x, 100);

    // Empty callbacks are allowed: placing and updating do nothing, and the getters answer zero.
    SimpleArrangerItem empty({}, {}, {});
    empty.place({3, 4});
    empty.update(0);
    EXPECT_EQ(empty.position(), (math::Point2<int>{0, 0}));
    EXPECT_EQ(empty.dimensions(), (math::Dimensions2<int>{0, 0}));
}

TEST_F(Arrangers, AnIndexPastTheItemsIsOutOfRange) {
    ColumnArranger arranger;
    add(arranger, {{1, 1}});
    EXPECT_EQ(arranger.size(), 1);
    EXPECT_NE(arranger.item(0), nullptr);
    // Caught by hand because the message text is compared as well as the type.
    try {
        arranger.item(1);
        FAIL() << "no error";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "invalid vector<T> subscript");
    }
    EXPECT_THROW(arranger.item(-1), std::out_of_range);
    arranger.clear();
    EXPECT_EQ(arranger.size(), 0);
}

} // namespace
