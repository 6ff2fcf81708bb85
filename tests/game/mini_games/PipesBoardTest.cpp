// The pipes board: its layout keys, presses turning cells, the turning
// animation, the two submit buttons, the hint pictures and a puzzle played
// to its submit.
#include "PipesBoardHostSupport.h"

#include <orvex/popcap/Events.h>
#include <orvex/popcap/Skin.h>
#include <sexy/Graphics.h>

using namespace pipes_test;
using Point = orvex::math::Point2<int>;

namespace {

// Plays a pipes board against a fake host, which supplies the cells, the picture table and the
// images and records sounds and submits. Tests fill the host's board first and then call open(),
// because refresh() builds the cell pictures from it. A press changes the host's cell at once,
// while its picture catches up over 0.125 seconds of update(). Cell codes run up, right, down,
// left; a select press turns them clockwise and a context press the other way.
class PipesBoardFixture : public guitest::SkinTest {
protected:
    void SetUp() override {
        SkinTest::SetUp();
        orvex::popcap::set_content_dimensions(1024, 768);
        // The normal picture's size matters: the submit buttons take their 90 x 30 from it.
        const auto normal = std::make_shared<Sexy::MemoryImage>(90, 30);
        host_.game_images = {{"buttons/pipes_normal", normal},
                             {"buttons/pipes_active", std::make_shared<Sexy::MemoryImage>(90, 30)},
                             {"buttons/pipes_selected", std::make_shared<Sexy::MemoryImage>(90, 30)}};
        // Pictures of 60 x 60 make every cell 60 pixels wide and high, which the press coordinates
        // in the tests rely on.
        fill_table(host_.table, 60);
    }
    void TearDown() override {
        // The board holds a pointer to the host and is built on the skin set up by the base class,
        // so it goes before either is torn down.
        board_.reset();
        orvex::popcap::set_content_dimensions(0, 0);
        SkinTest::TearDown();
    }
    // The board over the level's node body.
    bv::PipesMiniGameControl& open(const std::string& node = "") {
        // The node text is pasted in as attributes of the pipes element, so it must be valid XML
        // attribute text; an empty one leaves the board to its defaults.
        use_property_managers("", "", {{"hall", "<scenes><hall><mini_games><pipes " + node + "/></mini_games></hall></scenes>"}});
        board_ = std::make_unique<bv::PipesMiniGameControl>(&host_);
        board_->refresh();
        // Passes no time, so a test starts with every animation at its beginning.
        board_->update(0);
        return *board_;
    }
    // Takes screen coordinates and returns whether the board took the event, which is also true
    // for a press that turns nothing. The event reads the cursor from input_, so the position is
    // set first.
    bool press(int x, int y, bool select = true) {
        input_.set_cursor_position({x, y});
        if (select) return board_->process_event(orvex::popcap::SelectPressEvent(&input_));
        return board_->process_event(orvex::popcap::ContextPressEvent(&input_));
    }
    // Aims one pixel inside the button's corner and sends press and release straight to the
    // button, past the board's own event handling.
    void click(orvex::popcap::ImagePushButton& button) {
        const Point at = button.absolute_position();
        input_.set_cursor_position({at.x + 1, at.y + 1});
        button.process_event(orvex::popcap::SelectPressEvent(&input_));
        button.process_event(orvex::popcap::SelectReleaseEvent(&input_));
    }
    std::string value(const std::string& name, const std::string& set = "root/scenes/hall/mini_games/pipes") {
        const auto* p = property_of("hall", set, name);
        // The marker tells a property that does not exist from one that is empty.
        return p ? p->value() : "(missing)";
    }
    void set_value(const std::string& name, const std::string& text) {
        // The result is not checked for null here, so the property must already exist.
        property_of("hall", "root/scenes/hall/mini_games/pipes", name)->set_value(text);
    }
    // A board of the rows, each row's cells left to right.
    void layout(const std::vector<std::vector<std::array<int, 4>>>& rows) {
        // The first row sets the width, so there must be at least one row and no later row may be
        // longer.
        host_.board.resize(std::uint32_t(rows[0].size()), std::uint32_t(rows.size()));
        for (std::uint32_t y = 0; y < rows.size(); ++y)
            for (std::uint32_t x = 0; x < rows[y].size(); ++x) host_.board.cell(x, y) = cell_of(rows[y][x]);
    }
    std::array<int, 4> codes(std::uint32_t x, std::uint32_t y) { return host_.board.cell(x, y).codes(); }

    FakePipesHost host_;
    std::unique_ptr<bv::PipesMiniGameControl> board_;
    orvex::popcap::Input input_;
};

// One quarter turn in either sense makes one of these into the other, so a single press is plain
// to see in the codes.
constexpr std::array<int, 4> vertical{1, 0, 1, 0}, horizontal{0, 1, 0, 1};

TEST_F(PipesBoardFixture, BuildsItsRectangleButtonsAndBackgroundFromTheNode) {
    host_.scene_images["sky"] = std::make_shared<Sexy::MemoryImage>(4, 4);
    host_.scene_images["night"] = std::make_shared<Sexy::MemoryImage>(5, 5);
    layout({{vertical, vertical}});
    // Neither cell is open towards the other, so this chain starts out unconnected.
    host_.board.add_chain({0, {0, 0}, {1, 0}});
    auto& board = open("background=\"sky\" board_offset=\"100; 100\"");
    EXPECT_EQ(value("position"), "0; 0");
    EXPECT_EQ(value("dimensions"), "1024; 768");
    EXPECT_EQ(board.dimensions(), (orvex::math::Dimensions2<int>(1024, 768)));
    EXPECT_EQ(board.board_offset(), (Point{100, 100}));
    ASSERT_TRUE(board.background());
    EXPECT_EQ(board.background()->image(), host_.scene_images["sky"]);
    // The new value takes effect at once, without a refresh().
    set_value("background", "night");
    EXPECT_EQ(board.background()->image(), host_.scene_images["night"]);
    set_value("background", "unknown");
    // The background object itself stays when its picture is not found; only the image becomes
    // null.
    EXPECT_EQ(board.background()->image(), nullptr);

    // Both buttons on "/submit", sized to the normal picture; only the
    // failed one while the chain is open.
    EXPECT_EQ(value("dimensions", "root/scenes/hall/mini_games/pipes/submit"), "90; 30");
    // Both buttons share one property set and one set of pictures; they differ in sound and in
    // when they are visible.
    for (auto* button : {&board.submit_button(), &board.failed_submit_button()}) {
        EXPECT_EQ(button->dimensions(), (orvex::math::Dimensions2<int>(90, 30)));
        EXPECT_EQ(button->normal_image(), host_.game_images["buttons/pipes_normal"]);
        EXPECT_EQ(button->disabled_image(), host_.game_images["buttons/pipes_normal"]);
        EXPECT_EQ(button->active_image(), host_.game_images["buttons/pipes_active"]);
        EXPECT_EQ(button->selected_image(), host_.game_images["buttons/pipes_selected"]);
        EXPECT_TRUE(button->has_own_hand_cursor());
        EXPECT_EQ(button->parent(), &board);
    }
    EXPECT_EQ(board.submit_button().sound(), "submit_button/submit_%state%");
    EXPECT_EQ(board.failed_submit_button().sound(), "submit_button/failed_submit_%state%");
    EXPECT_FALSE(board.submit_button().is_visible());
    EXPECT_TRUE(board.failed_submit_button().is_visible());
    click(board.failed_submit_button());
    EXPECT_EQ(host_.submits, 1);
    // The failed button submits as well; the host finds the chain open and so does not count the
    // puzzle as solved.
    EXPECT_FALSE(host_.solved);
}

TEST_F(PipesBoardFixture, PressesHitCellsByTruncatingDivision) {
    struct Case {
        Point press;
        int column; // -1: nothing turns
    };
    // With the offset at 100 and cells of 60, x = 159 gives 59 / 60 = 0 and 160 gives 1. Left of
    // the cells, 50 gives -50 / 60, which truncates to 0 and still turns the first cell, while 30
    // gives -70 / 60 = -1 and turns none.
    for (const Case& c : {Case{{159, 100}, 0}, Case{{160, 100}, 1}, Case{{50, 100}, 0}, Case{{30, 100}, -1}}) {
        // Laid out afresh for each case, since the press before it may have turned a cell.
        layout({{vertical, vertical}});
        open("board_offset=\"100; 100\"");
        ASSERT_EQ(board_->cell_size(), (orvex::math::Dimensions2<int>(60, 60)));
        host_.sounds.clear();
        EXPECT_TRUE(press(c.press.x, c.press.y)) << c.press.x;
        EXPECT_EQ(codes(0, 0), c.column == 0 ? horizontal : vertical) << c.press.x;
        EXPECT_EQ(codes(1, 0), c.column == 1 ? horizontal : vertical) << c.press.x;
        EXPECT_EQ(host_.sounds.size(), c.column < 0 ? 0u : 1u) << c.press.x;
    }
    // Outside the board the press is not taken.
    board_->move({200, 0});
    // The board now begins at x = 200, so 150 lies to its left.
    EXPECT_FALSE(press(150, 100));
}

TEST_F(PipesBoardFixture, PressesOnABoardAwayFromTheOriginHitTheCellDrawnThere) {
    layout({{vertical, vertical}});
    auto& board = open("position=\"200; 50\" board_offset=\"100; 100\"");
    ASSERT_EQ(board.absolute_position(), (Point{200, 50}));
    // Cell (1, 0) is drawn from the board's corner + (160, 100).
    const auto picture = board.cell_picture(1, 0);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->position(), (orvex::popcap_game::FloatPoint{160, 100}));
    // The press at x = 365 is 165 from the board's corner, and (165 - 100) / 60 = 1. Without
    // taking off the board's position it would be (365 - 100) / 60 = 4, outside the two cells.
    EXPECT_TRUE(press(200 + 160 + 5, 50 + 100 + 5));
    EXPECT_EQ(codes(0, 0), vertical);
    EXPECT_EQ(codes(1, 0), horizontal);
}

TEST_F(PipesBoardFixture, TurnsOnceAtATimeAndNeverTurnsChainEnds) {
    // A T open up, right and down in the middle; chain ends on both sides.
    layout({{{0, 1, 0, 0}, {1, 1, 1, 0}, {0, 0, 0, 1}}});
    host_.board.add_chain({0, {0, 0}, {2, 0}});
    auto& board = open();
    // The table has no picture for a cell with a single open side, so the chain ends have none.
    EXPECT_FALSE(board.cell_picture(0, 0));
    ASSERT_TRUE(board.cell_picture(1, 0));
    // With no offset, 70 / 60 = 1 hits the middle cell. The context press turns up, right, down
    // into left, up, right.
    EXPECT_TRUE(press(70, 10, false));
    EXPECT_EQ(codes(1, 0), (std::array<int, 4>{1, 1, 0, 1}));
    EXPECT_EQ(host_.sounds, std::vector<std::string>{"pipe_rotate"});
    EXPECT_TRUE(board.is_turning({1, 0}));
    // A second press while turning is taken and ignored.
    EXPECT_TRUE(press(70, 10));
    EXPECT_EQ(codes(1, 0), (std::array<int, 4>{1, 1, 0, 1}));
    board.update(0.1f);
    // After 0.1 of 0.125 s the turn is 0.8 done; the angle is negative for a context press.
    EXPECT_NEAR(board.cell_picture(1, 0)->rotation(), -0.8f * bv::PipesMiniGameControl::quarter_turn, 1e-4f);
    board.update(0.03f);
    // The total of 0.13 s overshoots the turn, so the angle must stop at exactly a quarter.
    EXPECT_FLOAT_EQ(board.cell_picture(1, 0)->rotation(), -bv::PipesMiniGameControl::quarter_turn);
    EXPECT_FALSE(board.is_turning({1, 0}));
    // Chain ends are taken and stay as they are, in both senses.
    for (bool select : {true, false}) {
        EXPECT_TRUE(press(10, 10, select));
        EXPECT_EQ(codes(0, 0), (std::array<int, 4>{0, 1, 0, 0}));
    }
    // Neither the press during the turn nor those on the chain ends made a sound.
    EXPECT_EQ(host_.sounds.size(), 1u);
}

TEST_F(PipesBoardFixture, ATurnShowsTheTablesPictureOfTheTurnedCell) {
    struct Case {
        std::array<int, 4> before;
        bool select;
        std::array<int, 4> after;
    };
    for (const Case& c : {Case{vertical, true, horizontal}, Case{{0, 1, 1, 0}, true, {0, 0, 1, 1}},
                          Case{{0, 1, 1, 0}, false, {1, 1, 0, 0}}}) {
        layout({{c.before}});
        auto& board = open("board_offset=\"20; 10\"");
        press(30, 20, c.select);
        EXPECT_EQ(codes(0, 0), c.after);
        // One full turn, so the picture is drawn at an exact quarter and can be compared pixel by
        // pixel.
        board.update(0.125f);
        board.update(0);
        Sexy::MemoryImage drawn(100, 80);
        drawn.Fill(0);
        Sexy::Graphics g(&drawn);
        board.on_draw(&g);
        // fill_table() puts only MemoryImage objects in the table, which is what makes the cast
        // valid.
        auto expected = std::static_pointer_cast<Sexy::MemoryImage>(host_.table.find(cell_of(c.after)));
        int differing = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                differing += drawn.GetBits()[(y + 10) * 100 + x + 20] != expected->GetBits()[y * 60 + x];
        EXPECT_EQ(differing, 0) << c.select;
    }
}

TEST_F(PipesBoardFixture, TheLastTurnSwapsTheButtonsAndTheSubmitSolves) {
    // The 3 x 3 demo puzzle: one chain across the middle row.
    const std::array<int, 4> closed{0, 0, 0, 0};
    layout({{closed, {0, 1, 1, 0}, closed},
            {{0, 1, 0, 0}, vertical, {0, 0, 0, 1}},
            {closed, {1, 1, 1, 1}, closed}});
    host_.board.add_chain({0, {0, 1}, {2, 1}});
    auto& board = open("board_offset=\"0; 0\"");
    EXPECT_TRUE(board.failed_submit_button().is_visible());
    // 90 / 60 = 1 both ways, the centre cell. Turned to horizontal, it joins the two ends of the
    // chain.
    press(90, 90);
    // The buttons swap on the press itself, before any update() has moved the picture.
    EXPECT_TRUE(board.submit_button().is_visible());
    EXPECT_FALSE(board.failed_submit_button().is_visible());
    // Finishes the turn; otherwise the second press on the same cell would be ignored.
    board.update(0.2f);
    click(board.submit_button());
    EXPECT_EQ(host_.submits, 1);
    EXPECT_TRUE(host_.solved);
    // A turn away opens the chain again.
    press(90, 90, false);
    EXPECT_FALSE(board.submit_button().is_visible());
    board.stop_animations();
    // The last press has just started a turn. Controllers not yet active are counted too, so one
    // still waiting to start cannot be missed.
    EXPECT_EQ(board.controllers().active_count() + board.controllers().added_count(), 0u);
}

TEST_F(PipesBoardFixture, OffsetMovesPicturesAndRefreshRebuildsThem) {
    layout({{vertical, horizontal}});
    auto& board = open();
    EXPECT_EQ(board.cell_picture(1, 0)->position(), (orvex::popcap_game::FloatPoint{60, 0}));
    set_value("board_offset", "5; 7");
    EXPECT_EQ(board.cell_picture(1, 0)->position(), (orvex::popcap_game::FloatPoint{65, 7}));
    // Without pictures every press addresses cell (0, 0).
    host_.table.clear();
    // The pictures are rebuilt from the table, now empty, which leaves the cell size at 0 by 0.
    board.refresh();
    EXPECT_FALSE(board.cell_picture(0, 0));
    EXPECT_EQ(board.cell_size(), (orvex::math::Dimensions2<int>(0, 0)));
    press(500, 300);
    // The cell turns even without a picture, but there is nothing to animate, so it does not count
    // as turning.
    EXPECT_EQ(codes(0, 0), horizontal);
    EXPECT_FALSE(board.is_turning({0, 0}));
}

TEST_F(PipesBoardFixture, EachHintFadesInWaitsAndFadesOutOnItsOwn) {
    layout({{vertical}});
    auto& board = open("hint_image_offset=\"3; 4\" hint_time=\"2\"");
    board.show_hint();
    board.update(0);
    // No hint picture is set yet, so show_hint() adds no layer.
    EXPECT_EQ(board.layers().layer_count(), 2u);
    host_.scene_images["hint"] = std::make_shared<Sexy::MemoryImage>(4, 4);
    set_value("hint_image_id", "hint");
    auto alphas = [&] {
        std::vector<float> a;
        // The hint layer appears only with the first hint, so its index is checked before use.
        if (board.layers().layer_count() > 2)
            for (const auto& r : board.layers().layer(2).renderables)
                a.push_back(static_cast<orvex::popcap_game::ImageRenderable&>(*r).alpha());
        return a;
    };
    board.show_hint();
    board.update(0);
    board.update(0.5f);
    ASSERT_EQ(alphas().size(), 1u);
    // Half shown after 0.5 s, so fading in takes one second. With hint_time at 2 a hint waits
    // until 3 s and is gone at 4 s.
    EXPECT_NEAR(alphas()[0], 0.5f, 0.01f);
    EXPECT_EQ(static_cast<orvex::popcap_game::ImageRenderable&>(*board.layers().layer(2).renderables.front()).position(),
              (orvex::popcap_game::FloatPoint{3, 4}));
    board.update(0.5f);
    board.show_hint();
    // First: 1 s in, fully shown; the second starts at 0.
    for (int i = 0; i < 10; ++i) board.update(0.1f);
    ASSERT_EQ(alphas().size(), 2u);
    EXPECT_NEAR(alphas()[0], 1.0f, 0.01f);
    // The second hint is just finishing its fade here, so the tolerance allows for about one step
    // of 0.1 s.
    EXPECT_NEAR(alphas()[1], 1.0f, 0.11f);
    // First at 3.5 s: half faded out; the second still waiting.
    for (int i = 0; i < 15; ++i) board.update(0.1f);
    ASSERT_EQ(alphas().size(), 2u);
    EXPECT_NEAR(alphas()[0], 0.5f, 0.12f);
    EXPECT_NEAR(alphas()[1], 1.0f, 0.01f);
    // Three more seconds bring the first hint to 6.5 s and the second to 5.5 s, both past their
    // end at 4 s.
    for (int i = 0; i < 30; ++i) board.update(0.1f);
    EXPECT_TRUE(alphas().empty());
}

} // namespace
