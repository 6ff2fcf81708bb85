// The demo hall's pipes puzzle played headless: the box's click starts it,
// the opening fade ends, a save made mid-way reads back to the same bytes,
// a wrong submit leaves it playable, one turn of the middle cell joins the
// chain, and the submit fades the board out before the completion actions
// run once and the puzzle leaves the hall.
#include "DemoSceneFixture.h"

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include "orvex/brisvale/PipesMiniGameSceneObject.h"

#include <orvex/popcap/Events.h>

using namespace game_test;

namespace {

class DemoPipes : public DemoSceneFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        start_demo_scene_on_screen(0, "hall");
        close_dialogs(); // the hall's welcome, clicked away first
    }
    boost::shared_ptr<bv::PipesMiniGameSceneObject> pipes() {
        return bv::find_scene_object<bv::PipesMiniGameSceneObject>(scene());
    }
    void press(bv::PipesMiniGameControl& board, Point at) {
        input_.set_cursor_position(at);
        board.process_event(orvex::popcap::SelectPressEvent(&input_));
    }
    void click(orvex::popcap::ImagePushButton& button) {
        const Point at = button.absolute_position();
        input_.set_cursor_position({at.x + 1, at.y + 1});
        button.process_event(orvex::popcap::SelectPressEvent(&input_));
        button.process_event(orvex::popcap::SelectReleaseEvent(&input_));
    }

    orvex::popcap::Input input_;
};

TEST_F(DemoPipes, OneTurnJoinsTheChainAndTheSubmitCompletesOnce) {
    DemoSceneFixture::click("pipes_box", true);
    const auto puzzle = pipes();
    ASSERT_TRUE(puzzle);
    ASSERT_TRUE(puzzle->control());
    EXPECT_FALSE(mouse().input_enabled());
    auto& board = *puzzle->control();
    EXPECT_EQ(puzzle->pipes_board().width(), 3u);
    EXPECT_EQ(board.cell_size(), (orvex::math::Dimensions2<int>(60, 60)));
    EXPECT_TRUE(board.cell_picture(1, 1));
    frames(110);
    EXPECT_FALSE(puzzle->opening_fade());
    EXPECT_TRUE(board.is_visible());
    // The chain's two ends have no tiles: the background's pipe ends show, as its picture draws them.
    {
        const auto background = board.background();
        ASSERT_TRUE(background);
        auto* picture = dynamic_cast<Sexy::MemoryImage*>(background->image().get());
        ASSERT_TRUE(picture && picture->GetBits());
        Sexy::MemoryImage drawn(1024, 768);
        Sexy::Graphics g(&drawn);
        board.on_draw(&g);
        const auto at = [](Sexy::MemoryImage& image, Point p) { return image.GetBits()[p.y * image.mWidth + p.x]; };
        const Point empty{422 + 30, 294 + 30};
        for (const Point end : {Point{422 + 45, 294 + 60 + 30}, Point{422 + 120 + 15, 294 + 60 + 30}}) {
            EXPECT_EQ(at(drawn, end), at(*picture, end)) << end.x;
            EXPECT_NE(at(drawn, end) & 0xFFFFFFu, at(drawn, empty) & 0xFFFFFFu) << "no pipe in an empty cell";
        }
    }

    expect_save_reads_back();

    // Not joined yet: the failed button's submit changes nothing.
    ASSERT_TRUE(board.failed_submit_button().is_visible());
    click(board.failed_submit_button());
    frames(3);
    EXPECT_FALSE(puzzle->is_complete());
    // The middle cell a quarter turn: the row joins.
    press(board, {422 + 90, 294 + 90});
    frames(10);
    EXPECT_EQ(puzzle->pipes_board().cell(1, 1).codes(), (std::array<std::int32_t, 4>{0, 1, 0, 1}));
    ASSERT_TRUE(board.submit_button().is_visible());
    click(board.submit_button());
    EXPECT_TRUE(puzzle->is_complete());
    frames(2);
    ASSERT_TRUE(puzzle->closing_fade());
    EXPECT_FALSE(marked("pipes_solved"));
    frames(110);
    EXPECT_TRUE(marked("pipes_solved"));
    EXPECT_FALSE(pipes());
    EXPECT_TRUE(mouse().input_enabled());
}

} // namespace
