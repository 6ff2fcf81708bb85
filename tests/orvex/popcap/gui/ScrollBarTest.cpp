/*
 * Checks a scroll bar that moves some content through a callback, and the pictures it draws by
 * default. The wheel, held arrows, thumb drags, content drags and direct calls all end in a new
 * offset given to the callback, and the thumb follows in proportion. Offsets run from 0 down to
 * view size minus content size, so they are zero or negative. The picture tests compare single
 * pixels of the generated squares and arrows.
 */
#include "GuiTestSupport.h"

#include "orvex/popcap/ScrollBarControl.h"

#include <RecordingGraphics.h>

#include <gtest/gtest.h>

namespace {

using namespace orvex::popcap;
using orvex::math::Dimensions2;
using orvex::math::Point2;
using guitest::pixel;

// Content of a given height in a view of 100 x 100 at (100, 0), beside the bar.
struct Content : ScrollBarControl::ScrollCallback {
    Point2<int> offset() override { return at; }
    Dimensions2<int> content_size() override { return size; }
    Dimensions2<int> view_size() override { return view; }
    void set_offset(Point2<int> p) override {
        // The call is counted even when the offset is unchanged, so a test can tell a repeated
        // value from no call.
        at = p;
        ++sets;
    }
    // The area is half open, x 100 to 199 and y 0 to 99, and does not overlap the bar.
    bool inside(Point2<int> p) override { return p.x >= 100 && p.x < 200 && p.y >= 0 && p.y < 100; }

    // With 300 px of content in a 100 px view, y can go from 0 to -200.
    Point2<int> at{0, 0};
    Dimensions2<int> size{100, 300};
    Dimensions2<int> view{100, 100};
    int sets = 0;
};

// A vertical bar 16 x 200 at (0, 0) with the default pictures: arrows at 0
// and 184, the track from 16 for 152 pixels.
class ScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        bar.use_default_images();
        bar.resize({16, 200});
        bar.set_callback(&content);
        screen.manager.AddWidget(bar.widget());
    }
    // The bar is destroyed before the screen, so its widget has to leave the manager first.
    void TearDown() override { screen.manager.RemoveWidget(bar.widget()); }
    int thumb_y() { return bar.thumb().position().y; }
    // The default of 0.01 s makes 100 frames one second.
    void frames(int count, float seconds = 0.01f) {
        for (int i = 0; i < count; ++i) bar.on_update(seconds);
    }

    // Members are destroyed in reverse order, so the bar goes before the content it holds a
    // pointer to.
    guitest::Screen screen;
    Content content;
    ScrollBarControl bar{ScrollBarControl::vertical};
};

TEST_F(ScrollBarTest, LayoutAndTheTrack) {
    EXPECT_EQ(bar.first_arrow().position(), Point2<int>(0, 0));
    EXPECT_EQ(bar.second_arrow().position(), Point2<int>(0, 184));
    EXPECT_EQ(bar.thumb().dimensions(), Dimensions2<int>(16, 16));
    EXPECT_EQ(bar.track_start(), 16);
    // The room left for the thumb's top edge: 200 minus two arrows and the thumb at 16 each.
    EXPECT_EQ(bar.track_length(), 152);
    EXPECT_EQ(thumb_y(), 16);
    // The smallest useful length is two arrows and a thumb, 3 * 16 = 48. Without pictures, or with
    // an unknown orientation, the size is 0 x 0.
    EXPECT_EQ(bar.preferred_size(), Dimensions2<int>(16, 48));
    EXPECT_EQ(ScrollBarControl(ScrollBarControl::horizontal).preferred_size(), Dimensions2<int>(0, 0));
    EXPECT_EQ(ScrollBarControl(7).preferred_size(), Dimensions2<int>(0, 0));
}

TEST_F(ScrollBarTest, AWheelNotchScrollsOneStepAndMovesTheThumbAlong) {
    screen.move(150, 50);
    screen.wheel(-1);
    // One step is 20 px, which is 10 % of the 200 px that can be scrolled.
    EXPECT_EQ(content.at, Point2<int>(0, -20));
    EXPECT_EQ(thumb_y(), 16 + 15); // 10 % of 152, rounded
    screen.wheel(1);
    EXPECT_EQ(content.at.y, 0);
    // Away from the bar and the content the wheel does nothing.
    screen.move(500, 500);
    screen.wheel(-1);
    EXPECT_EQ(content.at.y, 0);
    // Over the bar itself it scrolls.
    screen.move(5, 100);
    screen.wheel(-2);
    EXPECT_EQ(content.at.y, -40);
}

TEST_F(ScrollBarTest, ScrollsAreClampedToTheContent) {
    // Fifty steps would be 1000 px; the offset stops at 100 - 300 = -200 and the thumb at the
    // track's end.
    bar.scroll_by(0, -50, true);
    EXPECT_EQ(content.at.y, -200);
    EXPECT_EQ(thumb_y(), 16 + 152);
    bar.scroll_by(0, 50, true);
    EXPECT_EQ(content.at.y, 0);
    bar.scroll_to(-10);
    EXPECT_EQ(content.at.y, 0);
    // The target is a positive distance from the start of the content, and the offset is its
    // negative.
    bar.scroll_to(50);
    EXPECT_EQ(content.at.y, -50);
    bar.scroll_to(1000);
    EXPECT_EQ(content.at.y, -200);
    // At offset -200 the view shows content rows 200 to 299, so 150 is above it and 300 just
    // below.
    EXPECT_TRUE(bar.is_in_view(250));
    EXPECT_FALSE(bar.is_in_view(150));
    EXPECT_FALSE(bar.is_in_view(300));
    // A scroll of no units still hands the offset over, but leaves the thumb.
    const int sets = content.sets;
    // The thumb is put out of place by hand, so any repositioning by the next call would show.
    bar.thumb().move({0, 50});
    bar.scroll_by(0, 0, true);
    EXPECT_EQ(content.sets, sets + 1);
    EXPECT_EQ(thumb_y(), 50);
}

TEST_F(ScrollBarTest, ContentSmallerThanTheViewNeverScrolls) {
    // View minus content is +40 here. The offset must stay 0 and not push the content down.
    content.size = {100, 60};
    bar.scroll_by(0, -3, true);
    EXPECT_EQ(content.at.y, 0);
    bar.scroll_to(30);
    EXPECT_EQ(content.at.y, 0);
    // The content shrinks under a scrolled view: the next update corrects it.
    content.size = {100, 300};
    bar.scroll_to(150);
    // The lowest offset is now 100 - 200 = -100, so the current -150 is out of range until the
    // update.
    content.size = {100, 200};
    bar.on_update(0.01f);
    EXPECT_EQ(content.at.y, -100);
    content.size = {100, 60};
    bar.on_update(0.01f);
    EXPECT_EQ(content.at.y, 0);
}

TEST(ScrollBarHorizontal, TheWheelScrollsTheContentVertically) {
    Content content;
    content.size = {300, 300};
    ScrollBarControl bar(ScrollBarControl::horizontal);
    bar.use_default_images();
    bar.resize({200, 16});
    bar.set_callback(&content);
    EXPECT_EQ(bar.second_arrow().position(), Point2<int>(184, 0));
    guitest::Screen screen;
    screen.manager.AddWidget(bar.widget());
    screen.move(150, 50);
    screen.wheel(-1);
    // The wheel acts on y although the bar is horizontal. The thumb follows x, as the scroll_by
    // below shows.
    EXPECT_EQ(content.at, Point2<int>(0, -20));
    bar.scroll_by(-1, 0, true);
    EXPECT_EQ(content.at, Point2<int>(-20, -20));
    EXPECT_EQ(bar.thumb().position().x, 16 + 15);
    screen.manager.RemoveWidget(bar.widget());
}

TEST_F(ScrollBarTest, AHeldArrowRepeatsAfterHalfASecondThenEveryTenth) {
    // A long content with the offset in its middle keeps the limits from cutting any step short.
    content.size = {100, 100000};
    content.at = {0, -50000};
    screen.move(8, 190);
    screen.press(8, 190); // the lower arrow
    ASSERT_EQ(bar.second_arrow().state(), BasicButton::selected);
    // The arrow is held for 75 * 0.01 = 0.75 s, and seven steps of 20 px are expected in that
    // time.
    frames(75);
    EXPECT_EQ(content.at.y, -50000 - 7 * 20);
    // Released: the next update clears the repeat; a new press starts over.
    screen.release(8, 190);
    frames(1);
    EXPECT_EQ(content.at.y, -50140);
    screen.press(8, 190);
    // 49 frames stay just short of half a second, so this press has given one step.
    frames(49);
    EXPECT_EQ(content.at.y, -50160);
    // The upper arrow scrolls towards the start.
    screen.release(8, 190);
    frames(1);
    screen.move(8, 5);
    screen.press(8, 5);
    frames(1);
    EXPECT_EQ(content.at.y, -50140);
    screen.release(8, 5);
}

TEST_F(ScrollBarTest, DraggingTheThumbStopsAtTheTrackEnds) {
    screen.move(8, 20);
    screen.press(8, 20); // 4 pixels into the thumb
    EXPECT_TRUE(bar.is_dragging_thumb());
    screen.move(8, 96); // thumb top at 92: (92 - 16) / 152 = half way
    // The grip 4 px into the thumb is kept during the drag: 96 - 4 = 92. Half of the 200 px range
    // gives the offset -100.
    EXPECT_EQ(thumb_y(), 92);
    EXPECT_EQ(content.at.y, -100);
    screen.move(8, 1000);
    // The top edge stops at 16 + 152 = 168, however far the cursor goes.
    EXPECT_EQ(thumb_y(), 168);
    EXPECT_EQ(content.at.y, -200);
    screen.move(8, -1000);
    EXPECT_EQ(thumb_y(), 16);
    EXPECT_EQ(content.at.y, 0);
    screen.release(8, -1000);
    EXPECT_FALSE(bar.is_dragging_thumb());
    screen.move(8, 100);
    EXPECT_EQ(thumb_y(), 16);
}

TEST_F(ScrollBarTest, DraggingTheContentScrollsWholeStepsOfFivePixels) {
    // Starting at -100 leaves room to scroll both ways.
    bar.scroll_to(100);
    screen.move(150, 50);
    screen.press(150, 50);
    EXPECT_TRUE(bar.is_dragging_content());
    screen.move(150, 62); // 12 pixels: 2 steps towards the start
    // Two steps of 20 px from -100 give -60; the 2 px left over from 12 do not scroll.
    EXPECT_EQ(content.at.y, -60);
    // Each move is measured from the one before. Twelve moves of 1 px are each less than a step
    // and do not add up.
    for (int i = 1; i <= 12; ++i) screen.move(150, 62 + i);
    EXPECT_EQ(content.at.y, -60);
    // The cursor goes from 74 to 64, so the distance is 10 px, not the 2 px from the earlier 62.
    screen.move(150, 64);
    EXPECT_EQ(content.at.y, -100); // 10 pixels up: 2 steps towards the end
    screen.release(150, 64);
    screen.move(150, 90);
    EXPECT_EQ(content.at.y, -100);
}

TEST(ScrollBarTrack, ATrackWithoutLengthLeavesTheOffsetAlone) {
    Content content;
    content.at = {0, -30};
    ScrollBarControl bar(ScrollBarControl::vertical);
    bar.use_default_images();
    // 48 px holds just the two arrows and the thumb, so the track length is 0 and a thumb position
    // cannot be turned into a share of it.
    bar.resize({16, 48});
    bar.set_callback(&content);
    ASSERT_EQ(bar.track_length(), 0);
    EXPECT_EQ(bar.thumb().position().y, 16);
    bar.move_thumb_to(30);
    EXPECT_EQ(content.at.y, -30);
    EXPECT_EQ(bar.thumb().position().y, 16);
}

TEST_F(ScrollBarTest, EnablingReachesTheButtonsAndNothingScrollsWithoutACallback) {
    bar.disable();
    EXPECT_FALSE(bar.thumb().is_enabled());
    EXPECT_FALSE(bar.first_arrow().is_enabled());
    EXPECT_FALSE(bar.second_arrow().is_enabled());
    bar.set_enabled(true);
    EXPECT_TRUE(bar.second_arrow().is_enabled());
    ScrollBarControl loose(ScrollBarControl::vertical);
    // Without a callback there is no content to ask or move, so these calls must simply return,
    // and nothing counts as in view.
    loose.scroll_by(0, 1, true);
    loose.scroll_to(10);
    loose.on_update(0.1f);
    EXPECT_FALSE(loose.is_in_view(0));
    auto background = test_kit::make_named_image("track", 16, 200);
    bar.set_background(background);
    test_kit::RecordingGraphics g;
    bar.on_draw(&g.graphics());
    // The bar's own drawing consists of the background picture alone.
    EXPECT_EQ(g.drawn_images(), (std::vector<std::string>{"track"}));
}

// ---- Default pictures --------------------------------------------------------------

constexpr std::uint32_t face = 0xFFD4D0C8u, white = 0xFFFFFFFFu, shade = 0xFF808080u, dark = 0xFF404040u,
                        black = 0xFF000000u;

TEST(ScrollBarPictures, TheRaisedPressedAndFlatSquares) {
    // The last argument is the state: 0 draws a raised square, 2 a pressed one and 3 a flat one.
    auto raised = make_scroll_arrow_image(ScrollBarControl::vertical, 0, 0);
    ASSERT_EQ(raised->GetWidth(), 16);
    ASSERT_EQ(raised->GetHeight(), 16);
    EXPECT_EQ(pixel(*raised, 0, 0), face);
    EXPECT_EQ(pixel(*raised, 1, 1), white);
    EXPECT_EQ(pixel(*raised, 13, 1), white);
    EXPECT_EQ(pixel(*raised, 14, 1), shade); // the shadow line is drawn after the light one
    EXPECT_EQ(pixel(*raised, 1, 14), shade);
    EXPECT_EQ(pixel(*raised, 14, 14), shade);
    EXPECT_EQ(pixel(*raised, 15, 15), dark);
    EXPECT_EQ(pixel(*raised, 0, 15), dark);
    EXPECT_EQ(pixel(*raised, 15, 0), dark);
    auto pressed = make_scroll_arrow_image(ScrollBarControl::vertical, 0, 2);
    // Pressed, a single shade line runs round the square and the face begins right inside it.
    EXPECT_EQ(pixel(*pressed, 0, 0), shade);
    EXPECT_EQ(pixel(*pressed, 15, 15), shade);
    EXPECT_EQ(pixel(*pressed, 15, 0), shade);
    EXPECT_EQ(pixel(*pressed, 1, 1), face);
    auto flat = make_scroll_arrow_image(ScrollBarControl::vertical, 0, 3);
    EXPECT_EQ(pixel(*flat, 0, 0), face);
    EXPECT_EQ(pixel(*flat, 15, 15), face);
    auto thumb = make_scroll_thumb_image();
    // The thumb is the raised square without its arrow, so black arrow pixels are expected as face
    // colour.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(pixel(*thumb, x, y), pixel(*raised, x, y) == black ? face : pixel(*raised, x, y));
}

TEST(ScrollBarPictures, TheFourArrowsAsGoldenRows) {
    // The black pixels of each arrow, row by row (x from 3 to 11 / y from 3 to 11).
    struct Case {
        int orientation, arrow;
        std::vector<std::string> rows; // y 4 to 10, x 3 to 11
    };
    const Case cases[] = {
        {ScrollBarControl::vertical, 0, {".........", ".........", "....#....", "...###...", "..#####..", ".#######.", "........."}},
        {ScrollBarControl::vertical, 1, {".........", ".........", ".#######.", "..#####..", "...###...", "....#....", "........."}},
        {ScrollBarControl::horizontal, 0, {".....#...", "....##...", "...###...", "..####...", "...###...", "....##...", ".....#..."}},
        {ScrollBarControl::horizontal, 1, {"...#.....", "...##....", "...###...", "...####..", "...###...", "...##....", "...#....."}},
    };
    for (const Case& c : cases) {
        // Raised and flat squares carry the arrow at the same place.
        for (int state : {0, 3}) {
            auto image = make_scroll_arrow_image(c.orientation, c.arrow, state);
            // Pixel (x, y) is checked against rows[y - 4][x - 3]. The tip of the first arrow, row
            // 2 and column 4, is pixel (7, 6).
            for (int y = 4; y <= 10; ++y)
                for (int x = 3; x <= 11; ++x)
                    EXPECT_EQ(pixel(*image, x, y) == black, c.rows[y - 4][x - 3] == '#')
                        << c.orientation << "/" << c.arrow << " state " << state << " at " << x << "," << y;
        }
        // Pressed, the arrow moves by one pixel down and right.
        auto pressed = make_scroll_arrow_image(c.orientation, c.arrow, 2);
        // The same rows are compared one pixel further on, so that tip is now expected at (8, 7).
        for (int y = 4; y <= 10; ++y)
            for (int x = 3; x <= 11; ++x)
                EXPECT_EQ(pixel(*pressed, x + 1, y + 1) == black, c.rows[y - 4][x - 3] == '#')
                    << c.orientation << "/" << c.arrow << " pressed at " << x << "," << y;
    }
    // Another orientation draws no arrow.
    auto none = make_scroll_arrow_image(5, 0, 0);
    // Pixel (7, 7) is black in all four arrows above, so the face colour here shows that none was
    // drawn.
    EXPECT_EQ(pixel(*none, 7, 7), face);
}

} // namespace
