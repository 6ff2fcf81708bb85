// The task list panel over its task object: lines from the language texts
// (a missing text shows the name, stored and saved only in design mode),
// placed by the line offsets, the hovered line's colour, a press asking the
// task's hint, and the text clipped to the window rather than 1024 x 768.
#include "PanelTestSupport.h"

#include "orvex/brisvale/TasksControl.h"
#include "orvex/brisvale/TasksGameObject.h"

#include <appkit/AppKit.h>
#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap_game/GameResources.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

using namespace tasks_test;

namespace {

namespace cv = orvex::popcap::config_values;
using Point = orvex::math::Point2<int>;

// A test sets its texts, opens the panel, activates tasks through the game's dispatcher and then
// runs on_update. That update lays the lines out, so lines, hover and drawing are checked after
// it.
class TasksPanel : public TasksFixture {
protected:
    void SetUp() override {
        TasksFixture::SetUp();
        // The font has to be on disk before open, because the resources scan data/fonts there and
        // the default properties name "label".
        write_test_font("data/fonts", "label");
    }
    void TearDown() override {
        // The design mode setting lives outside the fixture, so it is switched off here to keep it
        // from reaching the next test. The panel's object and the session's resources are released
        // before the base fixture goes.
        design(false);
        tasks_.reset();
        session_.set_resources({});
        TasksFixture::TearDown();
    }
    // The argument is pasted as attributes into the language file's tasks node, while position and
    // size come from the common file. An empty string therefore gives a panel without a font.
    void open(const std::string& lang = "font=\"label\"") {
        fonts_ = panel_test::use_panel_data(session_,
                                            "<root><gui><tasks position=\"0; 0\" dimensions=\"1280; 100\"/></gui></root>",
                                            "<root><gui><tasks " + lang + "/></gui></root>");
        tasks_ = boost::shared_ptr<bv::TasksGameObject>(new bv::TasksGameObject());
        game_->add_object(tasks_);
        ASSERT_TRUE(tasks_->control());
    }
    void activate(const std::string& name) {
        orvex::popcap_game::NamedProperties action("activate_task");
        action.set_param("name", name);
        game_->action_dispatcher()->dispatch(logic::CustomActionEvent(action));
    }
    void design(bool on) {
        // Setting the configuration comes first, since load then takes the value from it.
        orvex::popcap::app_config().set(cv::debug_design_mode.path(), on);
        cv::debug_design_mode.load();
    }
    bv::TasksControl& panel() { return *tasks_->control(); }
    std::vector<int> ys() {
        std::vector<int> out;
        for (const auto& line : panel().lines()) out.push_back(line.y);
        return out;
    }
    // The result tells whether the panel processed the move, which the tests expect only over a
    // line.
    bool move(Point at) {
        input_.set_cursor_position(at);
        orvex::popcap::PositionEvent event(&input_, {0, 0});
        return panel().process_event(event);
    }

    boost::shared_ptr<orvex::popcap_game::GameResources> fonts_;
    boost::shared_ptr<bv::TasksGameObject> tasks_;
    orvex::popcap::Input input_;
};

TEST_F(TasksPanel, LinesFollowTheTasksAtTheLineOffsets) {
    use_texts("<tasks A=\"Open the door\" B=\"Find it\" C=\"Go\"/>");
    open();
    for (const char* name : {"A", "B", "C"}) activate(name);
    // Activating a task only marks the layout as outdated; the next on_update builds the lines.
    EXPECT_TRUE(panel().needs_layout());
    panel().on_update(0.02f);
    EXPECT_FALSE(panel().needs_layout());
    EXPECT_EQ(ys(), (std::vector<int>{0, 20, 40}));
    ASSERT_EQ(panel().lines().size(), 3u);
    EXPECT_EQ(panel().lines()[0].text, L"Open the door");
    // The text has 13 characters and the test font advances 5 pixels for each, which makes 65.
    EXPECT_EQ(panel().lines()[0].width, 13 * 5);
    EXPECT_EQ(panel().lines()[0].height, 10);
    EXPECT_EQ(panel().lines()[2].x, 0);
    // The third line covers y 40 to 50, so 42 hits it. Below, y 12 falls in the gap after the
    // first line ends at 10 and before the second starts at 20.
    EXPECT_TRUE(panel().find({2, 42}).has_value());
    EXPECT_EQ(panel().find({2, 42})->name, "C");
    EXPECT_FALSE(panel().find({2, 12})) << "between lines";
}

TEST_F(TasksPanel, WithoutAFontNothingIsLaidOut) {
    use_texts("<tasks A=\"Open\"/>");
    open("");
    activate("A");
    panel().on_update(0.02f);
    EXPECT_TRUE(panel().lines().empty());
}

TEST_F(TasksPanel, AMissingTextShowsTheNameAndIsSavedOnlyInDesignMode) {
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        // Both passes run inside one test, so the fixture is set up and torn down by hand to give
        // each a fresh start. The framework's own SetUp and TearDown still run around the loop, so
        // both must bear being called twice in a row. Design mode is set after SetUp because
        // TearDown clears it.
        SetUp();
        design(on);
        use_texts("<tasks A=\"Open\"/>");
        // The text file is read before the panel opens, so that the pass without design mode can
        // show it was left unchanged.
        const std::string before = read_file("xml_en/en.xml");
        open();
        activate("A");
        activate("lost_key");
        panel().on_update(0.02f);
        ASSERT_EQ(panel().lines().size(), 2u);
        EXPECT_EQ(panel().lines()[1].text, L"lost_key");
        const std::string after = read_file("xml_en/en.xml");
        EXPECT_EQ(after.find("lost_key") != std::string::npos, on) << after;
        if (!on) {
            EXPECT_EQ(after, before);
        }
        TearDown();
    }
}

TEST_F(TasksPanel, TheHoveredLineIsActiveAndAPressAsksItsHint) {
    use_texts("<tasks A=\"Open\" B=\"Find\"/>");
    open("font=\"label\" color=\"0; 0; 255\" active_color=\"0; 255; 0\"");
    activate("A");
    activate("B");
    panel().on_update(0.02f);
    // y 22 lies on the second line, and x 2 is within its four characters. At x 200 the same
    // height is past the end of the text.
    EXPECT_TRUE(move({2, 22}));
    EXPECT_EQ(panel().hovered_name(), "B");
    EXPECT_FALSE(move({200, 22}));
    EXPECT_EQ(panel().hovered_name(), "");
    move({2, 22});
    // An event another control took clears the hover.
    input_.set_cursor_position({2, 22});
    orvex::popcap::PositionEvent taken(&input_, {0, 0});
    // An event with a processing control counts as taken, even though that control is the panel
    // itself here.
    taken.set_processing_control(&panel());
    EXPECT_FALSE(panel().process_event(taken));
    EXPECT_EQ(panel().hovered_name(), "");

    // The hovered line in the active colour, the other in the colour.
    move({2, 22});
    Sexy::MemoryImage screen(200, 60);
    Sexy::Graphics g(&screen);
    panel().on_draw(&g);
    // Pixels are indexed as y times width plus x. Point (1, 1) is on "Open" in the plain blue, and
    // (1, 21) is on the hovered "Find" in the active green.
    EXPECT_EQ(screen.GetBits()[1 * 200 + 1], 0xFF0000FFu);
    EXPECT_EQ(screen.GetBits()[21 * 200 + 1], 0xFF00FF00u);

    input_.set_cursor_position({2, 2});
    orvex::popcap::SelectPressEvent press(&input_);
    EXPECT_TRUE(panel().process_event(press)) << "a press on a line is processed";
    input_.set_cursor_position({2, 12});
    orvex::popcap::SelectPressEvent miss(&input_);
    EXPECT_FALSE(panel().process_event(miss));
}

TEST_F(TasksPanel, ALineRightOf1024InAWideWindowIsDrawn) {
    // The fake application supplies the window size of 1280 x 720 and has to live until the
    // drawing is done.
    appkit::FakeApp app;
    app.mWidth = 1280;
    app.mHeight = 720;
    use_texts("<tasks A=\"Open\"/>");
    open("font=\"label\" first_line_offset=\"1100; 0\"");
    activate("A");
    panel().on_update(0.02f);
    Sexy::MemoryImage screen(1280, 20);
    Sexy::Graphics g(&screen);
    panel().on_draw(&g);
    // The line starts at x 1100, so a clip at 1024 would leave this pixel unpainted. No colour is
    // set, and the text comes out white.
    EXPECT_EQ(screen.GetBits()[1 * 1280 + 1101], 0xFFFFFFFFu);
}

} // namespace
