// The find-the-differences board: its two picture rectangles, the mirrored
// second cursor, presses tested from the highest object down, and a board
// played until every difference is found.
#include "popcap/gui/GuiTestSupport.h"

#include "orvex/brisvale/FindDifferenciesMiniGameControl.h"

#include <orvex/popcap/Events.h>
#include <orvex/popcap/Skin.h>
#include <sexy/Graphics.h>

namespace bv = orvex::brisvale;
using Point = orvex::math::Point2<int>;

namespace {

// Stands in for the scene behind the board. It serves the objects from a plain vector and records
// what the board reports, so a test reads the outcome from found and sounds.
class FakeDifferencesHost : public bv::FindDifferenciesBoardHost {
public:
    // This path and the manager id below must match the XML that open() registers, and the first
    // test uses both again to change a property.
    std::string board_properties_name() const override { return "root/scenes/hall/mini_games/spot"; }
    std::string board_property_manager_id() const override { return "hall"; }
    orvex::popcap_game::ImagePtr scene_image(const std::string&) override { return nullptr; }
    // One name is answered. With cursor set to null before open(), the board gets no second cursor
    // at all.
    orvex::popcap_game::ImagePtr game_image(const std::string& name) override {
        return name == "cursors/find_differencies_second_cursor" ? cursor : nullptr;
    }
    void play_sound(const std::string& name) override { sounds.push_back(name); }
    std::vector<Object> board_objects() const override { return objects; }
    // The found object leaves the list, so a later press at the same point can reach what lay
    // beneath it.
    void on_found(const std::string& name) override {
        found.push_back(name);
        std::erase_if(objects, [&](const Object& o) { return o.name == name; });
    }
    // An object picture at the corner, opaque except for its left
    // transparent_columns.
    void add(const std::string& name, bool difference, Point corner, int w, int h, int transparent_columns = 0) {
        auto image = std::make_shared<Sexy::MemoryImage>(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image->GetBits()[y * w + x] = x < transparent_columns ? 0u : 0xFF102030u;
        // The pixels were written directly through GetBits(), so the image has to be told that
        // they changed.
        image->BitsChanged();
        auto picture = boost::make_shared<orvex::popcap_game::ImageRenderable>(image, 0);
        picture->set_position(corner);
        // The order of adding is the stacking order: a later object lies above an earlier one.
        objects.push_back({name, difference, picture});
    }

    orvex::popcap_game::ImagePtr cursor = std::make_shared<Sexy::MemoryImage>(8, 8);
    std::vector<Object> objects;
    std::vector<std::string> found, sounds;
};

class DifferencesFixture : public guitest::SkinTest {
protected:
    void SetUp() override {
        SkinTest::SetUp();
        orvex::popcap::set_content_dimensions(1024, 768);
    }
    void TearDown() override {
        // The board goes first, while the content size and the skin it was built under are still
        // in place.
        board_.reset();
        orvex::popcap::set_content_dimensions(0, 0);
        SkinTest::TearDown();
    }
    // Boards at (100, 50) and (600, 50), 400 x 300; d0 under d1 under a
    // plain object under d2, whose left half is transparent.
    bv::FindDifferenciesMiniGameControl& open(const std::string& extra = "second_cursor_offset=\"3; 4\"") {
        // The old board is dropped before the objects and property managers it was opened with are
        // replaced.
        board_.reset();
        // Corners are screen points on the first board, not offsets into it: d0 covers x 120 to
        // 129 and y 70 to 79.
        host_.add("d0", true, {120, 70}, 10, 10);
        host_.add("d1", true, {100, 60}, 40, 40);
        host_.add("plain", false, {130, 60}, 20, 20);
        host_.add("d2", true, {110, 70}, 20, 20, 10);
        use_property_managers("", "", {{"hall", "<scenes><hall><mini_games><spot " + extra +
                                                    "><first_board position=\"100; 50\" dimensions=\"400; 300\"/>"
                                                    "<second_board position=\"600; 50\" dimensions=\"400; 300\"/>"
                                                    "</spot></mini_games></hall></scenes>"}});
        board_ = std::make_unique<bv::FindDifferenciesMiniGameControl>(&host_);
        board_->update(0);
        return *board_;
    }
    bool move(int x, int y, orvex::popcap::Control* taken_by = nullptr) {
        input_.set_cursor_position({x, y});
        orvex::popcap::PositionEvent event(&input_, {0, 0});
        // Marks the event as already handled by another control before the board sees it.
        if (taken_by) event.set_processing_control(taken_by);
        return board_->process_event(event);
    }
    bool press(int x, int y) {
        input_.set_cursor_position({x, y});
        return board_->process_event(orvex::popcap::SelectPressEvent(&input_));
    }
    // Where the second cursor is drawn, or (-1, -1) when hidden.
    Point second_cursor() {
        Sexy::MemoryImage image(1, 1);
        Sexy::Graphics g(&image);
        // Drawn before the cursor is read, so the answer reflects the state after a draw; the 1 x
        // 1 image is merely a target.
        board_->on_draw(&g);
        const auto& cursor = board_->second_cursor();
        return cursor->is_visible() ? cursor->rounded_position() : Point{-1, -1};
    }

    // Declared before board_, which keeps a pointer to it, so the host is destroyed after the
    // board.
    FakeDifferencesHost host_;
    std::unique_ptr<bv::FindDifferenciesMiniGameControl> board_;
    orvex::popcap::Input input_;
};

TEST_F(DifferencesFixture, TheSecondCursorMirrorsTheCursorOntoTheOtherBoard) {
    auto& board = open();
    EXPECT_EQ(board.dimensions(), (orvex::math::Dimensions2<int>(1024, 768)));
    EXPECT_EQ(board.second_board().position(), (Point{600, 50}));
    ASSERT_TRUE(board.second_cursor());
    EXPECT_EQ(board.layers().layer(0).renderables.size(), 4u);
    EXPECT_EQ(board.layers().layer(1).renderables.front(), board.second_cursor());
    EXPECT_TRUE(move(120, 80));
    // 120 is 20 into the first board, so 600 + 20 + 3 = 623; the height gives 80 + 4 = 84.
    EXPECT_EQ(second_cursor(), (Point{623, 84}));
    move(620, 80);
    // The other way round: 620 - 600 + 100 + 3 = 123.
    EXPECT_EQ(second_cursor(), (Point{123, 84}));
    // 550 lies in the gap, as the first board ends at 500 and the second starts at 600.
    move(550, 80);
    EXPECT_EQ(second_cursor(), (Point{-1, -1}));
    orvex::popcap::Control other;
    move(120, 80, &other);
    EXPECT_EQ(second_cursor(), (Point{-1, -1}));
    // Relative to the board, live offset.
    move(120, 80);
    board.move({10, 0});
    property_of("hall", "root/scenes/hall/mini_games/spot", "second_cursor_offset")->set_value("0; 0");
    move(130, 80);
    // The moved first board starts at 110, so 130 is again 20 in. The result is 620 and not 630
    // because the cursor's place is counted from the board's own corner.
    EXPECT_EQ(second_cursor(), (Point{620, 80}));
}

TEST_F(DifferencesFixture, PressesStopAtTheHighestOpaqueObject) {
    struct Case {
        Point press;
        std::vector<std::string> found;
    };
    // At (115, 75) the press is 5 columns into d2, whose first 10 are transparent, so it falls to
    // d1. (625, 75) maps to (125, 75) on the first board. The last point is outside both.
    for (const Case& c : {Case{{135, 65}, {}},          // the plain object covers d1
                          Case{{115, 75}, {"d1"}},      // through d2's transparent half
                          Case{{125, 75}, {"d2"}},      //
                          Case{{625, 75}, {"d2"}},      // the same place on the second board
                          Case{{135, 95}, {"d1"}},      //
                          Case{{1000, 700}, {}}}) {
        // A new host empties the objects and records; otherwise open() would add a second set on
        // top of the first.
        host_ = FakeDifferencesHost();
        open();
        EXPECT_TRUE(press(c.press.x, c.press.y));
        EXPECT_EQ(host_.found, c.found) << c.press.x << "," << c.press.y;
        // One sound for each find, so a press on the plain object or outside the boards must stay
        // silent.
        EXPECT_EQ(host_.sounds, std::vector<std::string>(c.found.size(), "find_differencies"));
    }
}

TEST_F(DifferencesFixture, FoundDifferencesLeaveAndEveryDifferenceIsFound) {
    host_.cursor = nullptr;
    open();
    EXPECT_FALSE(board_->second_cursor());
    // Each press maps to (125, 75), where d2, d1 and d0 overlap. Three presses take them from the
    // top down and the fourth finds nothing.
    for (int i = 0; i < 4; ++i) press(625, 75);
    EXPECT_EQ(host_.found, (std::vector<std::string>{"d2", "d1", "d0"}));
    // The plain object remains.
    EXPECT_EQ(host_.objects.size(), 1u);
    // Every event reaching the board is taken, also when another took it.
    orvex::popcap::Control other;
    orvex::popcap::SelectPressEvent taken(&input_);
    taken.set_processing_control(&other);
    // Covers the point (625, 75) that input_ still holds, so a missing find cannot be put down to
    // an empty spot.
    host_.add("d3", true, {0, 0}, 1024, 768);
    EXPECT_TRUE(board_->process_event(taken));
    EXPECT_TRUE(board_->process_event(orvex::popcap::KeyPressEvent(&input_, 13)));
    // Still three: the press was taken by the board but did not count as a find.
    EXPECT_EQ(host_.found.size(), 3u);
}

} // namespace
