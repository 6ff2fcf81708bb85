// The pipes puzzle in a scene: the grid, connectors and chains read from the
// level with their limits, the tile pictures and their quarter turns, the
// opening fade and start actions, wrong and right submits, the closing fade
// before the actions and the removal, the scene's input and hint button
// while attached, and a saved solved board closing after loading.
#include "HostTestSupport.h"

#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/LibraryMiniGameSceneObjects.h"
#include "orvex/brisvale/PipesMiniGameSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include "stream_test_support.h"

#include "LogCount.h"

#include <d3d/framework/TextureData.h>
#include <orvex/popcap/resources/ImageResources.h>
#include <sexy/ImageLib.h>
#include <sexy/MemoryImage.h>

#include <filesystem>

using namespace host_test;

namespace {

// A row of three cells joining (0, 0) to (2, 0) once the middle one is turned.
const char* const row_level =
    "<mini_games><pipes><board dimensions=\"3; 1\"><y_0>"
    "<x_0 connectors=\"0; 1; 0; 0\"/><x_1 connectors=\"1; 0; 1; 0\"/><x_2 connectors=\"0; 0; 0; 1\"/></y_0></board>"
    "<target_chains count=\"1\"><target_1 start=\"0; 0\" end=\"2; 0\" type=\"1\"/></target_chains>"
    "<on_start_actions actions=\"begin\"><begin/></on_start_actions>"
    "<wrong_submit_actions actions=\"wrong\"><wrong/></wrong_submit_actions>"
    "<actions actions=\"done\"><done/></actions></pipes></mini_games>";

// Holds what a test needs to drive one puzzle by hand. Tests call update() for a scene step and
// push the fades along themselves, so each stage can be looked at before the next one begins.
class PipesHost : public HostFixture {
protected:
    // Makes the world first and then starts the puzzle in it. A failed assertion in start_pipes()
    // returns from that helper only, so the test body still goes on.
    void open(const std::string& level = row_level) {
        world(level);
        start_pipes();
    }
    // In the world made: the puzzle started by the scenario.
    void start_pipes() {
        // The hint object joins the game before the start action, so it is already there when the
        // puzzle attaches and puts its handler on it.
        hints_ = boost::make_shared<bv::HintGameObject>();
        // The opening test expects this same 0.75 back from the puzzle's hint handler.
        hints_->set_direct_hint_price(0.75f);
        game_->add_object(hints_);
        dispatch(action("start_mini_game", {{"type", "pipes"}, {"name", "pipes"}}));
        pipes_ = find();
        ASSERT_TRUE(pipes_);
        // Drops what the start itself logged, so later checks of the log see only what the updates
        // and submits cause.
        log.clear();
    }
    // Searches the scene by type and gives null once the puzzle has been removed, which is how a
    // test checks that it has left.
    boost::shared_ptr<bv::PipesMiniGameSceneObject> find() const {
        for (const auto& object : scene_->objects())
            if (auto pipes = boost::dynamic_pointer_cast<bv::PipesMiniGameSceneObject>(object)) return pipes;
        return nullptr;
    }
    // Walks from manager to set to property and gives null at the first step that is missing, so
    // an absent path can be tested without a crash. Callers that use the result at once rely on
    // the path being there.
    orvex::properties::Property* property_of(const std::string& manager_id, const std::string& set_name,
                                              const std::string& name) {
        orvex::properties::PropertyManager* manager = selecter_->find(manager_id);
        orvex::properties::Properties* set = manager ? manager->find_properties(set_name) : nullptr;
        return set ? set->property(name) : nullptr;
    }
    int count(const std::string& entry) const { return int(std::count(log.begin(), log.end(), entry)); }
    // A record as the version before the set-up flag wrote it.
    static std::string version_0_record(const bv::PipesBoard& board) {
        // The order is part of the format: version, name, board, then one bool. Nothing follows
        // that bool, which is what makes the record an old one.
        return orvex::test::write_stream([&](orvex::io::OStream& os) {
            orvex::io::write_version(os, 0);
            os.write_string("pipes");
            board.write(os);
            orvex::io::write_bool(os, false);
        });
    }

    // Kept here so that a test can still ask for the hint handler after the puzzle has gone.
    boost::shared_ptr<bv::HintGameObject> hints_;
    // Keeps the puzzle alive after the scene drops it, so its control, fades and board can still
    // be examined or saved.
    boost::shared_ptr<bv::PipesMiniGameSceneObject> pipes_;
};

// Asks for more than the limits on purpose: 25 columns come out as 20 and 7 chains as 5, while the
// 3 rows fit and stay.
TEST_F(PipesHost, ReadsTheLevelWithinItsLimits) {
    std::string cells;
    // Each cell of the top row gets three numbers, one too few for its four sides.
    for (int x = 0; x < 25; ++x) cells += "<x_" + std::to_string(x) + " connectors=\"1; 2; 3\"/>";
    std::string chains;
    // The start column equals the number of the chain, so the last chain kept can be told from its
    // start alone.
    for (int k = 1; k <= 7; ++k)
        chains += "<target_" + std::to_string(k) + " start=\"" + std::to_string(k) + "; 0\" end=\"0; 2\"/>";
    // Row 1 names a single cell and row 2 is not in the text at all, to show what happens to cells
    // the level leaves out.
    open("<mini_games><pipes><board dimensions=\"25; 3\"><y_0>" + cells + "</y_0><y_1><x_4 connectors=\"1; 0; 1; 0\"/>"
         "</y_1></board><target_chains count=\"7\">" + chains + "</target_chains></pipes></mini_games>");
    update();
    ASSERT_TRUE(pipes_->control());
    const bv::PipesBoard& board = pipes_->pipes_board();
    EXPECT_EQ(board.width(), 20u);
    EXPECT_EQ(board.height(), 3u);
    // One holder for each cell of the cut board, 20 x 3 = 60, including cells the level does not
    // mention.
    EXPECT_EQ(pipes_->cell_holder_count(), 60u);
    // Column 19 of row 2 has a property although the level has no such row. Column 20 has none,
    // being the first one past the limit.
    EXPECT_TRUE(property_of("hall", "root/scenes/hall/mini_games/pipes/board/y_2/x_19", "connectors"));
    EXPECT_FALSE(property_of("hall", "root/scenes/hall/mini_games/pipes/board/y_1/x_20", "connectors"));
    // Three numbers change nothing; four set the sides in order.
    EXPECT_EQ(board.cell(0, 0).codes(), (std::array<std::int32_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(board.cell(4, 1).codes(), (std::array<std::int32_t, 4>{1, 0, 1, 0}));
    // The property is changed after loading and the board is checked with no update between, so
    // the change must reach the cell directly.
    property_of("hall", "root/scenes/hall/mini_games/pipes/board/y_0/x_3", "connectors")->set_value("0; 4; 0; 4");
    EXPECT_EQ(board.cell(3, 0).codes(), (std::array<std::int32_t, 4>{0, 4, 0, 4}));
    ASSERT_EQ(board.chains().size(), 5u);
    EXPECT_EQ(board.chains().back().start, (Point{5, 0}));
    // Lowering the count must also take away chains that were already read.
    property_of("hall", "root/scenes/hall/mini_games/pipes/target_chains", "count")->set_value("0");
    EXPECT_TRUE(board.chains().empty());
}

TEST_F(PipesHost, TurnsTilePicturesAQuarterClockwise) {
    Sexy::MemoryImage square(2, 2);
    std::uint32_t* bits = square.GetBits();
    bits[0] = 1, bits[1] = 2, bits[2] = 3, bits[3] = 4; // rows (1 2) (3 4)
    // The lower left pixel 3 comes to the upper left and pixel 1 moves to the upper right, giving
    // rows (3 1) (4 2).
    const auto turned = bv::turn_picture_clockwise(square);
    const std::uint32_t* t = turned->GetBits();
    EXPECT_EQ((std::vector<std::uint32_t>{t[0], t[1], t[2], t[3]}), (std::vector<std::uint32_t>{3, 1, 4, 2}));
    Sexy::MemoryImage wide(3, 2);
    // Filled with ones so that zeros in the result prove nothing was copied. A picture that is not
    // square gives a blank one of the same size, here 3 x 2.
    std::fill(wide.GetBits(), wide.GetBits() + 6, 0xFFFFFFFFu);
    const auto empty = bv::turn_picture_clockwise(wide);
    EXPECT_EQ(empty->GetWidth(), 3);
    EXPECT_EQ(empty->GetHeight(), 2);
    EXPECT_EQ(std::count(empty->GetBits(), empty->GetBits() + 6, 0u), 6);

    // "rb" serves its four turns, "lr" two; a missing "lrb" serves none.
    std::map<std::string, orvex::popcap_game::ImagePtr> found{{"/lr", std::make_shared<Sexy::MemoryImage>(4, 4)},
                                              {"/rb", std::make_shared<Sexy::MemoryImage>(4, 4)},
                                              {"/ltrb", std::make_shared<Sexy::MemoryImage>(4, 4)}};
    bv::PipePictureTable table;
    // The count check comes first because operator[] would add an empty entry for each name that
    // is asked for and not there.
    bv::fill_pipe_pictures(table, [&](const std::string& name) { return found.count(name) ? found[name] : nullptr; });
    // Four turns of "/rb", two of "/lr" and one of "/ltrb", which looks the same however it is
    // turned: 4 + 2 + 1 = 7.
    EXPECT_EQ(table.size(), 7u);
    bv::PipeCell left_top;
    // Left and up is right and down turned twice. No picture of that name is in the map, so only a
    // turned copy can be found here.
    left_top.set_side(bv::pipe_left, 1), left_top.set_side(bv::pipe_up, 1);
    EXPECT_TRUE(table.find(left_top));
    bv::PipeCell three;
    // Left, up and right would be a turn of the missing three-sided picture, and the four-sided
    // one must not stand in for it.
    three.set_side(bv::pipe_left, 1), three.set_side(bv::pipe_up, 1), three.set_side(bv::pipe_right, 1);
    EXPECT_FALSE(table.find(three));
}

// Tiles come as plain pictures, image-link views of a shared texture and
// purged pictures: each turns to the same pixels, and a purged one is left
// purged.
TEST_F(PipesHost, TurnsTilePicturesOfEveryForm) {
    // Gives each pixel its own opaque value, with the row in the green byte and the column in the
    // blue one, so a single misplaced pixel shows.
    const auto pattern = [](int x, int y) { return 0xFF000000u | std::uint32_t(y) << 8 | std::uint32_t(x); };
    const auto expect_turned = [&](const std::shared_ptr<Sexy::MemoryImage>& turned, const char* form) {
        SCOPED_TRACE(form);
        ASSERT_EQ(turned->GetWidth(), 4);
        ASSERT_EQ(turned->GetHeight(), 4);
        const std::uint32_t* t = turned->GetBits();
        // The pixel at column x, row y must land in row x, column 3 - y. The lower left one, (0,
        // 3), goes to index 0, and the upper left one, (0, 0), to index 3.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(t[x * 4 + (3 - y)], pattern(x, y)) << x << ", " << y;
    };
    // A 12 x 6 texture holding the tile at (5, 2), other pixels red.
    std::vector<std::uint32_t> texture(12 * 6, 0xFFFF0000u);
    // The first tile pixel lies at index 2 * 12 + 5 = 29. Rows are 12 apart in the texture but 4
    // apart in the tile, so a turn that used the wrong row length would pick up red.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) texture[std::size_t((y + 2) * 12 + x + 5)] = pattern(x, y);
    std::filesystem::create_directories("tiles");
    ASSERT_TRUE(ImageLib::WritePNGImage("tiles/atlas.png", texture.data(), 12, 6));
    write_file("tiles/lr.ilnk", "texture=atlas.png\r\nrect=5 2 4 4\r\n");
    // No lr.png is written, only the link file beside the texture, so the registry has to go from
    // the picture's name to the link.
    const std::shared_ptr<Sexy::MemoryImage> view = Sexy::image_link_registry().resolve("tiles/lr.png");
    ASSERT_TRUE(view);
    // Without this check a plain copy of the tile would pass too, and the view form would go
    // untested.
    ASSERT_TRUE(view->is_sub_image());
    expect_turned(bv::turn_picture_clockwise(*view), "image-link view");
    // The registry is shared, so what was resolved here is dropped before anything else can find
    // it.
    Sexy::image_link_registry().clear();

    Sexy::MemoryImage plain(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) plain.GetBits()[y * 4 + x] = pattern(x, y);
    // The pixels were written straight through the pointer, so the picture has to be told that
    // they changed.
    plain.BitsChanged();
    expect_turned(bv::turn_picture_clockwise(plain), "plain");

    // The hooks must be in place before the purge, since the turn below needs the pixels of a
    // picture that no longer holds them.
    Sexy::install_memory_image_hooks();
    plain.PurgeBits();
    ASSERT_FALSE(plain.HasBits());
    expect_turned(bv::turn_picture_clockwise(plain), "purged");
    EXPECT_FALSE(plain.HasBits());
    // The hooks apply to all memory images, so they are emptied again and later tests start
    // without them.
    Sexy::set_memory_image_hooks({});

    // A picture with no size and no pixels must turn into another such picture, without its
    // missing pixels being read.
    Sexy::MemoryImage none;
    const auto turned_none = bv::turn_picture_clockwise(none);
    EXPECT_EQ(turned_none->GetWidth(), 0);
    EXPECT_FALSE(turned_none->GetBits());
}

TEST_F(PipesHost, OpensWithAFadeThenCompletesOnceAfterTheClosingFade) {
    open();
    // The start action takes the scene's input at once, but the control comes only with the first
    // update. Clicks in between reach neither.
    EXPECT_FALSE(handler().input_enabled());
    EXPECT_FALSE(pipes_->control());
    update();
    ASSERT_TRUE(pipes_->control());
    EXPECT_EQ(attaches(), (std::vector<std::string>{"attach_control 1 -1"}));
    ASSERT_TRUE(pipes_->opening_fade());
    EXPECT_FLOAT_EQ(pipes_->opening_fade()->total_time(), 2.0f);
    EXPECT_FALSE(pipes_->control()->is_visible());
    EXPECT_EQ(recorder_->only("renderable"), (std::vector<std::string>{"renderable 0 2"}));
    // The start actions wait for the second update, one after the control and the opening fade
    // appear.
    EXPECT_TRUE(log.empty());
    update();
    EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
    // Running the fade through its full 2 seconds shows the board from within the fade. The puzzle
    // lets go of the fade object only at its next update.
    pipes_->opening_fade()->update(2.0f);
    EXPECT_TRUE(pipes_->control()->is_visible());
    update();
    EXPECT_FALSE(pipes_->opening_fade());

    // The hint goes to the board and costs the direct price.
    ASSERT_TRUE(hints_->custom_hint_handler());
    EXPECT_FLOAT_EQ(hints_->custom_hint_handler()(logic::BaseAction(logic::events::custom_action)), 0.75f);

    // Two submits before one update must give two runs of the wrong actions, not one, and must not
    // begin the closing.
    pipes_->submit();
    pipes_->submit();
    update();
    EXPECT_EQ(count("wrong"), 2);
    EXPECT_FALSE(pipes_->closing_fade());
    // The middle cell goes from up and down, 1; 0; 1; 0, to right and left, 0; 1; 0; 1. It then
    // meets the open sides of both neighbours.
    pipes_->control()->turn({1, 0}, 1);
    pipes_->submit();
    // The puzzle counts as complete as soon as submit() returns, while the closing fade waits for
    // the next update.
    EXPECT_TRUE(pipes_->is_complete());
    EXPECT_EQ(count("wrong"), 2);
    update();
    ASSERT_TRUE(pipes_->closing_fade());
    EXPECT_FLOAT_EQ(pipes_->closing_fade()->total_time(), 2.0f);
    EXPECT_FALSE(pipes_->control()->is_visible());
    // Held here so the test can go on driving the fade whatever the puzzle does with its own
    // pointer.
    const auto fade = pipes_->closing_fade();
    const std::string complete = "Mini-game complete: pipes";
    // Earlier tests may have logged the same text, so only the difference from this count is
    // compared.
    const std::size_t logged = test_kit::LogCount::count(complete);
    // At 1.9 of 2 seconds nothing may be done yet. The 0.2 added below brings it to 2.1, past the
    // end, and the next update runs the actions.
    fade->update(1.9f);
    update();
    EXPECT_EQ(count("done"), 0);
    EXPECT_EQ(test_kit::LogCount::count(complete), logged);
    fade->update(0.2f);
    update();
    EXPECT_EQ(count("done"), 1);
    EXPECT_EQ(test_kit::LogCount::count(complete), logged + 1) << "logged for a player driving the game";
    EXPECT_FALSE(find());
    EXPECT_TRUE(handler().input_enabled());
    EXPECT_FALSE(hints_->custom_hint_handler());
    // One more update after the removal, to show that neither list of actions runs a second time.
    update();
    EXPECT_EQ(count("done"), 1);
    EXPECT_EQ(count("begin"), 1);
}

// The board handles no moves: the cursor of the object clicked to start it
// would stay over the board.
TEST_F(PipesHost, TakingTheScenesInputEndsItsHover) {
    // The world is made without open(), because the box must be under the pointer before the
    // puzzle takes the input.
    world(row_level);
    auto box = add("box", 1, {0, 0}, {10, 10});
    box->set_cursor("text(default, pipes)");
    handler().set_position({2, 2}, false);
    ASSERT_EQ(handler().current_cursor(), "text(default, pipes)");
    // Forgets what the hover itself logged, so that the leave event caused by the start is the
    // only entry expected.
    log_.clear();
    start_pipes();
    EXPECT_FALSE(handler().hovered_object());
    EXPECT_EQ(log_, (Log{"leave box"}));
    EXPECT_EQ(recorder_->only("cursor ").back(), "cursor normal");
    // Given back, the box shows its cursor again when the pointer comes.
    scene_->remove_object(pipes_.get());
    handler().set_position({3, 3}, false);
    EXPECT_EQ(recorder_->only("cursor ").back(), "cursor text(default, pipes)");
}

TEST_F(PipesHost, LeavingTheSceneGivesItsInputAndHintsBack) {
    open();
    // The control and the hint handler are set in the first update. Without it there would be
    // nothing for the removal to give back.
    update();
    ASSERT_TRUE(hints_->custom_hint_handler());
    scene_->remove_object(pipes_.get());
    EXPECT_TRUE(handler().input_enabled());
    EXPECT_FALSE(hints_->custom_hint_handler());
    EXPECT_FALSE(pipes_->control());
    EXPECT_TRUE(pipes_->opening_fade() == nullptr);
}

TEST_F(PipesHost, TheSceneLeftAndEnteredAgainKeepsThePlayersTurns) {
    open();
    // Two updates: the first attaches the control and the second runs the start actions, so a
    // second "begin" after coming back would be seen.
    update();
    update();
    pipes_->control()->turn({1, 0}, 1);
    // The whole scene leaves with the puzzle still in it. The control is dropped, but the board
    // stays with the puzzle.
    game_->remove_object(scene_.get());
    EXPECT_FALSE(pipes_->control());
    game_->add_object(scene_);
    update();
    ASSERT_TRUE(pipes_->control());
    // The level has 1; 0; 1; 0 here, so reading the grid again on the way in would undo the turn
    // and fail this check.
    EXPECT_EQ(pipes_->pipes_board().cell(1, 0).codes(), (std::array<std::int32_t, 4>{0, 1, 0, 1}));
    // Still one chain: coming back must not add the level's chain a second time.
    ASSERT_EQ(pipes_->pipes_board().chains().size(), 1u);
    update();
    EXPECT_EQ(count("begin"), 1) << "the start actions ran on the first entry only";
    pipes_->submit();
    EXPECT_TRUE(pipes_->is_complete());
}

TEST_F(PipesHost, ASavedSolvedBoardClosesAfterLoadingWithoutStarting) {
    open();
    update();
    update();
    pipes_->control()->turn({1, 0}, 1);
    pipes_->submit();
    // Saved after the right submit but before the next update, so the board is solved while the
    // closing fade and its actions are still to come.
    const std::string bytes = orvex::test::write_stream([&](orvex::io::OStream& os) { pipes_->write(os); });
    // The original goes so that the copy is the only puzzle in the scene. Clearing the log then
    // removes the "begin" of the first run.
    scene_->remove_object(pipes_.get());
    log.clear();

    auto copy = boost::make_shared<bv::PipesMiniGameSceneObject>();
    orvex::test::OpenedInput in(bytes);
    copy->read(in.is);
    EXPECT_TRUE(copy->is_restored());
    EXPECT_EQ(copy->name(), "pipes");
    EXPECT_TRUE(copy->is_complete());
    EXPECT_EQ(copy->pipes_board().cell(1, 0).codes(), (std::array<std::int32_t, 4>{0, 1, 0, 1}));
    scene_->add_object(copy);
    update();
    ASSERT_TRUE(copy->control());
    EXPECT_FALSE(copy->opening_fade());
    ASSERT_TRUE(copy->closing_fade());
    // The saved board stands: the level's grid is not read again.
    EXPECT_EQ(copy->cell_holder_count(), 0u);
    copy->closing_fade()->update(2.0f);
    update();
    // Only the closing actions ran. A "begin" here would mean that the loaded puzzle had started
    // afresh.
    EXPECT_EQ(log, (std::vector<std::string>{"done"}));
    EXPECT_NE(copy->scene(), scene_.get());
}

TEST_F(PipesHost, ARefusedSavedBoardGivesWayToTheLevelsBoard) {
    open();
    scene_->remove_object(pipes_.get());
    bv::PipesBoard too_wide;
    // One column more than a record may have. The board can be resized and written like this, and
    // only reading refuses it.
    too_wide.resize(bv::PipesBoard::max_side + 1, 1);
    const std::string bytes = version_0_record(too_wide);
    auto copy = boost::make_shared<bv::PipesMiniGameSceneObject>();
    orvex::test::OpenedInput in(bytes);
    copy->read(in.is);
    // Refusing the board does not put the stream in a failed state, so the rest of a save could
    // still be read.
    ASSERT_FALSE(in.is.fail());
    scene_->add_object(copy);
    update();
    ASSERT_TRUE(copy->control());
    EXPECT_EQ(copy->pipes_board().width(), 3u);
    ASSERT_EQ(copy->pipes_board().chains().size(), 1u);
    copy->submit(); // unsolved, not an empty board that any submit solves
    EXPECT_FALSE(copy->is_complete());
}

// A save taken while the scene still loads holds a board never set up: it
// loads as the new puzzle would start, in this version's records and in the
// older ones (no flag; a 0 x 0 board with no chains).
TEST_F(PipesHost, ABoardSavedBeforeItsSetUpLoadsAsANewPuzzle) {
    open();
    // No update has run since the start, so the record written next is of a board that has not
    // been set up.
    ASSERT_FALSE(pipes_->control());
    const std::string now = orvex::test::write_stream([&](orvex::io::OStream& os) { pipes_->write(os); });
    scene_->remove_object(pipes_.get());
    const std::string older = version_0_record(bv::PipesBoard());
    for (const auto& [form, bytes] : {std::pair{"this version", now}, std::pair{"version 0", older}}) {
        SCOPED_TRACE(form);
        // Cleared in each pass, so that the count of one "begin" below belongs to this copy alone.
        log.clear();
        auto copy = boost::make_shared<bv::PipesMiniGameSceneObject>();
        orvex::test::OpenedInput in(bytes);
        copy->read(in.is);
        ASSERT_FALSE(in.is.fail());
        EXPECT_FALSE(copy->is_restored());
        scene_->add_object(copy);
        update();
        ASSERT_TRUE(copy->control());
        EXPECT_TRUE(copy->opening_fade());
        EXPECT_EQ(copy->pipes_board().width(), 3u);
        ASSERT_EQ(copy->pipes_board().chains().size(), 1u);
        update();
        EXPECT_EQ(count("begin"), 1);
        // A board left at 0 x 0 with no chains would be solved by this submit. The level's row is
        // not, as its middle cell still needs a turn.
        copy->submit();
        EXPECT_FALSE(copy->is_complete());
        // Removed so that the next pass begins with no puzzle in the scene.
        scene_->remove_object(copy.get());
    }
}

// A board saved by the older version after its set-up still stands.
TEST_F(PipesHost, AnOlderSaveOfASetUpBoardStands) {
    open();
    scene_->remove_object(pipes_.get());
    bv::PipesBoard saved;
    // Two columns where the level has three, so the width tells which board is in use. The facing
    // codes are both 1, so the chain is joined and the submit at the end completes it.
    saved.resize(2, 1);
    saved.cell(0, 0).set_side(bv::pipe_right, 1);
    saved.cell(1, 0).set_side(bv::pipe_left, 1);
    saved.add_chain({1, {0, 0}, {1, 0}});
    const std::string bytes = version_0_record(saved);
    auto copy = boost::make_shared<bv::PipesMiniGameSceneObject>();
    orvex::test::OpenedInput in(bytes);
    copy->read(in.is);
    EXPECT_TRUE(copy->is_restored());
    scene_->add_object(copy);
    update();
    ASSERT_TRUE(copy->control());
    EXPECT_FALSE(copy->opening_fade());
    EXPECT_EQ(copy->pipes_board().width(), 2u);
    EXPECT_EQ(copy->cell_holder_count(), 0u);
    copy->submit();
    EXPECT_TRUE(copy->is_complete());
}

TEST_F(PipesHost, StartsOnceAsTheFollowUpOfACompletedBoard) {
    // Puts a second mini-game in front of "<pipes>" and names the puzzle as its follow-up. The 7
    // is the length of the tag, which is replaced and then written again.
    world(std::string(row_level).replace(std::string(row_level).find("<pipes>"), 7,
                                         "<first attached_mini_game_type=\"pipes\" attached_mini_game_name=\"pipes\"/>"
                                         "<pipes>"));
    auto first = start(boost::make_shared<bv::DefaultMiniGameSceneObject>("first"));
    play(*first, 0.5f);
    first->set_complete(true);
    // Four steps of 0.3 give the first mini-game 1.2 seconds to end and start its follow-up, with
    // both the scene and the object moved on in each step.
    for (int i = 0; i < 4; ++i) {
        update(0.3f);
        play(*first, 0.3f);
    }
    EXPECT_FALSE(in_scene(first));
    const auto pipes = find();
    ASSERT_TRUE(pipes);
    EXPECT_EQ(pipes->name(), "pipes");
    int found = 0;
    // Counts all the puzzles in the scene, since find() stops at the first and would hide a second
    // one.
    for (const auto& object : scene_->objects()) found += boost::dynamic_pointer_cast<bv::PipesMiniGameSceneObject>(object) != nullptr;
    EXPECT_EQ(found, 1);
}

} // namespace
