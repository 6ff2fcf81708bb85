#include "MiniGameTestSupport.h"

#include <orvex/popcap/mini_games/DefaultMiniGameControl.h>

#include <gtest/gtest.h>

namespace {

using namespace minigametest;
using orvex::popcap::mini_games::DefaultMiniGameControl;
using Log = std::vector<std::string>;

constexpr std::uint32_t panel = 0xFF6464FFu, black = 0xFF000000u;

class DefaultMiniGameTest : public BoardTest {
protected:
    std::unique_ptr<DefaultMiniGameControl> open() {
        auto board = std::make_unique<DefaultMiniGameControl>("mg");
        board->set_callback(callback);
        attach(*board);
        return board;
    }
    void click(int x, int y) {
        screen.move(x, y);
        screen.press(x, y);
        screen.release(x, y);
    }
};

TEST_F(DefaultMiniGameTest, TheButtonsStandCentredAboveTheBottomAndSetTheFlags) {
    configure("");
    auto board = open();
    EXPECT_EQ(board->dimensions(), (orvex::math::Dimensions2<int>{800, 600}));
    EXPECT_EQ(board->complete_button().position(), (orvex::math::Point2<int>{350, 300}));
    EXPECT_EQ(board->leave_button().position(), (orvex::math::Point2<int>{350, 335}));
    EXPECT_EQ(board->complete_button().dimensions(), (orvex::math::Dimensions2<int>{100, 30}));
    click(400, 350);
    EXPECT_EQ(callback->take(), (Log{"leave true"}));
    click(400, 315);
    EXPECT_EQ(callback->take(), (Log{"complete true"}));
    // Every press also reached the host.
    EXPECT_FALSE(callback->events.empty());
}

TEST_F(DefaultMiniGameTest, ThePanelAndNameAreCentredAlsoInANarrowWindow) {
    orvex::popcap::set_content_dimensions(400, 600);
    configure("");
    auto board = open();
    auto image = draw(*board, 400, 600);
    // The panel at x -50 .. 449, y 50 .. 549; darkened black around it.
    EXPECT_EQ(pixel(*image, 0, 50), panel);
    EXPECT_EQ(pixel(*image, 399, 549), panel);
    EXPECT_EQ(pixel(*image, 200, 49), black);
    EXPECT_EQ(pixel(*image, 200, 550), black);
    // "MiniGame: mg" in black on the panel's middle rows.
    int dark = 0;
    for (int y = 280; y < 320; ++y)
        for (int x = 100; x < 300; ++x) dark += pixel(*image, x, y) == black;
    EXPECT_GT(dark, 20);
    EXPECT_EQ(pixel(*image, 20, 300), panel); // the text stays in the middle
}

} // namespace
