// The demo hall's weights played headless: the balance's click starts the
// puzzle, its board dims the hall behind the game area, a weight on the pan
// shows its value, a weight in another's socket is not placed, and once each
// lies in its own socket the board fades out and the completion runs.
#include "DemoSceneFixture.h"

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include "orvex/brisvale/ShyupMiniGameControl.h"
#include "orvex/brisvale/ShyupMiniGameSceneObject.h"

#include <orvex/popcap/Events.h>

using namespace game_test;

namespace {

class DemoShyup : public DemoSceneFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        start_demo_scene_on_screen(0, "hall");
        close_dialogs(); // the hall's welcome, clicked away first
    }
    boost::shared_ptr<bv::ShyupMiniGameSceneObject> scales() {
        return bv::find_scene_object<bv::ShyupMiniGameSceneObject>(scene());
    }
    // A press at one point, the pointer moved to the other, a release there.
    void drag(bv::ShyupMiniGameControl& board, Point from, Point to) {
        input_.set_cursor_position(from);
        board.process_event(orvex::popcap::SelectPressEvent(&input_));
        input_.set_cursor_position(to);
        board.process_event(orvex::popcap::PositionEvent(&input_, {to.x - from.x, to.y - from.y}));
        board.process_event(orvex::popcap::SelectReleaseEvent(&input_));
        frames(2);
    }
    orvex::popcap::Input input_;
};

TEST_F(DemoShyup, TheWeightsAreToldApartOnTheBalanceAndEachGoesIntoItsSocket) {
    click("scales", true);
    const auto puzzle = scales();
    ASSERT_TRUE(puzzle);
    ASSERT_EQ(puzzle->item_count(), 3u);
    frames(60); // past the opening fade
    bv::ShyupMiniGameControl* board = puzzle->board().get();
    ASSERT_TRUE(board);
    ASSERT_TRUE(board->is_visible());
    {
        // Beside the game area the hall shows through the fader, dimmed.
        Sexy::MemoryImage drawn(1024, 768);
        Sexy::Graphics g(&drawn);
        board->on_draw(&g);
        const std::uint32_t beside = drawn.GetBits()[600 * 1024 + 100];
        EXPECT_GT(beside >> 24, 100u) << std::hex << beside;
        EXPECT_LT(beside >> 24, 255u) << std::hex << beside;
        EXPECT_LT(beside & 0xFFFFFFu, 0x202020u) << std::hex << beside;
    }
    // Places on the screen: the game area lies at 212, 114; a weight's centre is 30 in.
    const auto at = [](int x, int y) { return Point{212 + x + 30, 114 + y + 30}; };
    const Point pan = at(100, 154), socket_1 = at(300, 90), socket_2 = at(400, 90), socket_3 = at(500, 90);
    const Point weight_1 = at(500, 296), weight_2 = at(300, 296), weight_3 = at(400, 296);

    // On the pan the dial tells the weight; off it, nothing.
    drag(*board, weight_1, pan);
    EXPECT_EQ(board->game()->meter(), L"1");
    drag(*board, pan, socket_1);
    EXPECT_EQ(board->game()->meter(), L"");
    EXPECT_TRUE(puzzle->item(0).is_placed());
    // The second weight in the third's socket is not placed; in its own it is.
    drag(*board, weight_2, socket_3);
    EXPECT_FALSE(puzzle->item(1).is_placed());
    drag(*board, socket_3, socket_2);
    EXPECT_TRUE(puzzle->item(1).is_placed());
    EXPECT_FALSE(puzzle->all_placed());
    drag(*board, weight_3, socket_3);
    EXPECT_TRUE(puzzle->all_placed());
    frames(130); // the closing fade
    EXPECT_FALSE(scales());
    EXPECT_TRUE(marked("scales_solved"));
}

} // namespace
