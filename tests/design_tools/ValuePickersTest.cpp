// The mouse pickers over a scripted current scene and synthetic input, and
// the skin-text selecter.
#include "actions/ActionsTestSupport.h"

#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/ValuePickers.h"
#include "orvex/brisvale/ValueSelecters.h"

#include <RecordingGraphics.h>
#include <m/text.h>
#include <appkit/AppKit.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/ScreenSystem.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/utils.h>
#include <orvex/properties/Properties.h>
#include <sexy/SysFont.h>
#include <sexy/WidgetManager.h>

#include "SkinTexts.h"

#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>

using namespace actions_test;

namespace {

using Point = orvex::math::Point2<int>;
using Picker = bv::SelectMaterialObjectPropertyValueSelecter;
using PositionPicker = orvex::popcap::PositionOnWindowPropertyValueSelecter;

// Picks over the hall with an application whose widget manager and cursor
// settings the pickers use.
class Pickers : public PlayFixture {
protected:
    // The scene is taken after start, which makes the hall current. Custom cursors are switched on
    // and the hand cursor is set so that a pick visibly changes both, and the tests can see what
    // comes back afterwards.
    void SetUp() override {
        PlayFixture::SetUp();
        start(level_xml("hall"));
        scene_ = boost::static_pointer_cast<bv::BrisvaleScene>(game_->current_scene());
        // The source reads scene_ anew at each call, so a test can reset the member to play an
        // application without a current scene and assign it again later.
        bv::set_current_scene_source([this] { return scene_; });
        app_.EnableCustomCursors(true);
        app_.SetCursor(Sexy::CURSOR_HAND);
    }
    void TearDown() override {
        // The source refers to this fixture, so it is taken away before the scene and the fixture
        // go.
        bv::set_current_scene_source({});
        scene_.reset();
        PlayFixture::TearDown();
    }
    // The cursor is placed before the event is made, and the event carries the step from the old
    // place: from (15, 15) to (2, 2) it is (-13, -13). The picker must accept the event in both
    // calls, even when its pick is already over.
    template <class Control>
    void move(Control& picker, Point at) {
        const Point before = input_.cursor_position();
        input_.set_cursor_position(at);
        orvex::popcap::PositionEvent event(&input_, {at.x - before.x, at.y - before.y});
        EXPECT_TRUE(picker.filter_event(event));
        EXPECT_TRUE(picker.process_event(event));
    }
    // Moves first, because the press carries no place of its own: what is picked depends on the
    // hover or the point that the move has set.
    template <class Control>
    void click(Control& picker, Point at) {
        move(picker, at);
        orvex::popcap::SelectPressEvent press(&input_);
        EXPECT_TRUE(picker.process_event(press));
    }
    // The tests send 13 for Enter and 27 for Escape.
    template <class Control>
    void key(Control& picker, int code) {
        orvex::popcap::KeyPressEvent press(&input_, code);
        EXPECT_TRUE(picker.process_event(press));
    }
    // Looks the set up again on each call, so a check sees its present state. The test must have
    // registered a manager whose XML holds p before calling this.
    static orvex::properties::Properties* properties_of_p() {
        return orvex::popcap::PopCapPropertyHolder("root/p", true).properties();
    }
    bool in_widget_manager(Sexy::Widget* widget) const {
        const auto& widgets = app_.mWidgetManager->GetWidgets();
        return std::find(widgets.begin(), widgets.end(), widget) != widgets.end();
    }
    // A 20 x 20 object at (x, y) of that deep level.
    boost::shared_ptr<bv::MaterialSceneObject> object(const std::string& name, int x, int y, int deep) {
        // The deep level becomes the depth of the renderable, which decides who is on top where
        // objects overlap. The tests rely on the 20 x 20 size: an object at (50, 50) is hit at
        // (55, 55) and missed at (5, 5).
        auto made = add_drawn<bv::MaterialSceneObject>(hall(), name, x, y, 20, 20);
        made->set_deep_level(deep);
        made->set_dimensions({20, 20});
        return made;
    }

    appkit::FakeApp app_;
    orvex::popcap::Input input_;
    boost::shared_ptr<bv::BrisvaleScene> scene_;
};

TEST_F(Pickers, ASingleClickOnTheHoveredObjectFinishesThePick) {
    const auto lamp = object("lamp", 0, 0, 5);
    const auto vase = object("vase", 10, 10, 7);
    const auto selecter = Picker::create(false);
    EXPECT_TRUE(selecter->focus_game_window()) << "no pick yet";
    // The argument is the value the property has now. It stays the reported value until a click
    // replaces it, so merely hovering another object changes nothing.
    selecter->begin_select("vase");
    const auto picker = selecter->picker();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(in_widget_manager(picker->widget()));
    EXPECT_EQ(app_.mWidgetManager->GetFocusWidget(), picker->widget());
    EXPECT_EQ(picker->dimensions(), (orvex::math::Dimensions2<int>{app_.mWidth, app_.mHeight}));
    EXPECT_EQ(app_.GetCursor(), 0);
    EXPECT_FALSE(app_.mCustomCursorsEnabled);
    ASSERT_EQ(picker->candidates().size(), 2u);
    // The candidates are weak pointers ordered from the top down, so the vase with level 7 comes
    // before the lamp with 5.
    EXPECT_EQ(picker->candidates()[0].lock(), vase) << "the deeper level is on top";

    // Where both lie, the top one grows by 6 pixels, moves by -3, -3 and comes to the front.
    move(*picker, {15, 15});
    EXPECT_EQ(picker->hovered(), vase);
    // Growing by 6 pixels while moving by 3 keeps the centre in place: the vase covers 10 to 30
    // before and 7 to 33 after, both around 20. The scale is 26 / 20, or 1.3.
    EXPECT_FLOAT_EQ(vase->renderable()->scale(), 26.0f / 20.0f);
    EXPECT_EQ(vase->renderable()->position(), (Point{7, 7}));
    EXPECT_EQ(vase->renderable()->depth(), INT_MAX);
    // Over the other one, the first gets its own look back.
    move(*picker, {2, 2});
    EXPECT_EQ(picker->hovered(), lamp);
    EXPECT_FLOAT_EQ(vase->renderable()->scale(), 1.0f);
    EXPECT_EQ(vase->renderable()->position(), (Point{10, 10}));
    EXPECT_EQ(vase->renderable()->depth(), 7);
    EXPECT_FALSE(selecter->is_selected());
    EXPECT_EQ(selecter->selected_value(), "vase") << "the current value";
    click(*picker, {2, 2});
    EXPECT_TRUE(selecter->is_selected());
    EXPECT_EQ(selecter->selected_value(), "lamp") << "the click replaces it";
    // The click also ends the hover, so the lamp has its own depth back before end_select is
    // called.
    EXPECT_FALSE(picker->hovered());
    EXPECT_EQ(lamp->renderable()->depth(), 5);
    // focus_game_window is true as long as no pick has been finished, whether none was begun or it
    // was cancelled, and false after a finished one.
    EXPECT_FALSE(selecter->focus_game_window()) << "finished, not cancelled";

    // Ending clears the value and the selected state, so a caller has to read the result first.
    // The local pointer keeps the picker alive, which is why its widget can still be looked for in
    // the manager afterwards.
    selecter->end_select();
    EXPECT_FALSE(selecter->picker());
    EXPECT_FALSE(in_widget_manager(picker->widget()));
    EXPECT_TRUE(app_.mCustomCursorsEnabled) << "the saved setting comes back";
    EXPECT_EQ(selecter->selected_value(), "");
    EXPECT_FALSE(selecter->is_selected());
}

TEST_F(Pickers, ThePickTakesTheWindowsInputThroughTheScreenSystem) {
    object("lamp", 0, 0, 5);
    const auto vase = object("vase", 50, 50, 5);
    orvex::popcap::ScreenSystem screens(app_.mWidgetManager, nullptr);
    // The cast to a reference throws if the screen system has another kind of processor, so the
    // test stops there instead of sending its input nowhere.
    auto& input = dynamic_cast<orvex::popcap::SexyInputProcessor&>(*screens.input_processor());
    const auto selecter = Picker::create(true);
    selecter->begin_select("");
    input.mouse_move(55, 55);
    EXPECT_EQ(selecter->picker()->hovered()->name(), "vase");
    input.mouse_down(55, 55, 1);
    // The picker is in multiple mode, so the mouse press only chooses the vase and Enter is needed
    // to finish.
    input.key_down(13);
    EXPECT_TRUE(selecter->is_selected());
    EXPECT_EQ(selecter->selected_value(), "vase");
    selecter->end_select();
    // (56, 56) still lies on the vase. Its depth would jump to INT_MAX if the ended picker went on
    // receiving the mouse.
    input.mouse_move(56, 56);
    EXPECT_EQ(vase->renderable()->depth(), 5) << "nothing picks after the end";
    // Escape from the keyboard gives a pick up.
    const auto position = PositionPicker::create(Point{0, 0}, "", false);
    position->begin_select("");
    input.mouse_move(20, 30);
    EXPECT_EQ(position->picker()->point(), (Point{20, 30}));
    input.key_down(27);
    EXPECT_TRUE(position->picker()->cancelled());
    EXPECT_TRUE(position->focus_game_window());
    position->end_select();
}

TEST_F(Pickers, MultipleModeTogglesUntilEnterAndEscapeCancelsBoth) {
    const auto lamp = object("lamp", 0, 0, 5);
    const auto vase = object("vase", 50, 50, 5);
    const auto selecter = Picker::create(true);
    // The space before the semicolon is not part of the name: "vase " still finds the vase.
    selecter->begin_select("vase ; ghost");
    auto picker = selecter->picker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(selecter->selected_value(), "vase") << "names not in the scene are dropped";
    // The choice starts as the vase alone. The click on the lamp adds it, the click on the vase
    // takes the vase out, and the click on empty ground changes nothing, which leaves the lamp.
    // Clicking the vase once more puts it back.
    click(*picker, {5, 5});
    click(*picker, {55, 55});
    click(*picker, {200, 200}) /* nothing there */;
    EXPECT_FALSE(selecter->is_selected()) << "only Enter finishes";
    EXPECT_EQ(selecter->selected_value(), "lamp");
    click(*picker, {55, 55});
    const std::string both = selecter->selected_value();
    // The order of the names is not fixed, so both are accepted.
    EXPECT_TRUE(both == "lamp; vase" || both == "vase; lamp") << both;
    key(*picker, 13);
    EXPECT_TRUE(selecter->is_selected());
    EXPECT_FALSE(selecter->focus_game_window());
    // The object still hovered at the end gets its own look back.
    ASSERT_EQ(picker->hovered(), vase);
    // The test lets go of its own pointer first, so that it does not keep the picker alive beyond
    // end_select. The vase is still hovered and enlarged at this point, and its look has to be
    // back once the pick has ended.
    picker.reset();
    selecter->end_select();
    EXPECT_FLOAT_EQ(vase->renderable()->scale(), 1.0f);
    EXPECT_EQ(vase->renderable()->position(), (Point{50, 50}));
    EXPECT_EQ(vase->renderable()->depth(), 5);

    for (const bool multiple : {true, false}) {
        SCOPED_TRACE(multiple);
        const auto other = Picker::create(multiple);
        other->begin_select("");
        key(*other->picker(), 27);
        EXPECT_TRUE(other->picker()->cancelled());
        EXPECT_FALSE(other->is_selected());
        EXPECT_TRUE(other->focus_game_window());
        // Escape is final: a later Enter must neither finish the pick nor clear the cancelled
        // state.
        key(*other->picker(), 13);
        EXPECT_FALSE(other->is_selected()) << "Enter after Escape picks nothing";
        EXPECT_TRUE(other->picker()->cancelled());
    }
}

TEST_F(Pickers, NoPickWithoutACurrentSceneAndTheVisualEditorIsHiddenFirst) {
    object("lamp", 0, 0, 5);
    const auto selecter = Picker::create(false);
    const auto kept = scene_;
    // The copy in kept holds the scene alive while the source returns null. Without a scene
    // begin_select makes no picker and must leave the cursor setting as it is, since there would
    // be no pick to restore it.
    scene_.reset();
    selecter->begin_select("lamp");
    EXPECT_FALSE(selecter->picker());
    EXPECT_TRUE(app_.mCustomCursorsEnabled);
    EXPECT_FALSE(selecter->is_selected());
    EXPECT_EQ(selecter->selected_value(), "");
    EXPECT_TRUE(selecter->focus_game_window());

    scene_ = kept;
    orvex::popcap::PopCapVisualHoldersManager editor;
    orvex::popcap::PopCapVisualHoldersManager::set_instance(&editor);
    editor.show();
    selecter->begin_select("lamp");
    EXPECT_TRUE(selecter->picker());
    EXPECT_FALSE(orvex::popcap::PopCapVisualHoldersManager::is_shown());
    // The editor is a local object, so the global instance is cleared before it goes out of scope.
    orvex::popcap::PopCapVisualHoldersManager::set_instance(nullptr);
}

TEST_F(Pickers, AnObjectDestroyedDuringThePickIsDroppedAndNeverTouched) {
    auto lamp = object("lamp", 0, 0, 5);
    const auto vase = object("vase", 50, 50, 5);
    const auto selecter = Picker::create(true);
    selecter->begin_select("lamp; vase");
    const auto picker = selecter->picker();
    move(*picker, {5, 5});
    ASSERT_EQ(picker->hovered(), lamp);
    // Both owners known to the test let go, the scene here and the local pointer on the next line,
    // so the lamp is destroyed while it is hovered and chosen. The picker holds its candidates
    // weakly and must report neither a hover nor the name from then on.
    hall().remove_object(lamp.get());
    lamp.reset();
    EXPECT_FALSE(picker->hovered());
    EXPECT_EQ(selecter->selected_value(), "vase");
    move(*picker, {6, 6});
    EXPECT_EQ(picker->candidates().size(), 1u);
    test_kit::RecordingGraphics g(app_.mWidth, app_.mHeight);
    // Drawing goes through the chosen and the hovered objects, so it is tried once with the lamp
    // gone.
    picker->on_draw(&g.graphics());
    key(*picker, 13);
    EXPECT_EQ(selecter->selected_value(), "vase");
    selecter->end_select();
}

TEST_F(Pickers, HiddenObjectsAndObjectsThatLeftTheSceneAreNotHovered) {
    const auto lamp = object("lamp", 0, 0, 5);
    const auto vase = object("vase", 50, 50, 5);
    const auto selecter = Picker::create(true);
    selecter->begin_select("");
    const auto picker = selecter->picker();
    lamp->hide();
    move(*picker, {5, 5});
    EXPECT_FALSE(picker->hovered()) << "a hidden object";
    move(*picker, {55, 55});
    ASSERT_EQ(picker->hovered(), vase);
    // Still alive, but no longer in a scene: dropped at the next move.
    hall().remove_object(vase.get());
    // The local pointer still keeps the vase alive, so an expired weak pointer cannot be the sign
    // here: the picker has to notice that the object has left its scene. The one candidate that
    // remains is the lamp, because hiding an object does not drop it.
    move(*picker, {56, 56});
    EXPECT_FALSE(picker->hovered());
    EXPECT_EQ(picker->candidates().size(), 1u);
    selecter->end_select();
}

TEST_F(Pickers, APickThatIsOverKeepsItsValueUntilItIsEnded) {
    register_manager(orvex::popcap::common_property_manager_id, "<p position=\"7; 8\"/>");
    const auto position = PositionPicker::create(Point{0, 0}, "root/p", true);
    position->begin_select("7; 8");
    // With the origin at (0, 0) the value equals the clicked point, "30; 40".
    click(*position->picker(), {30, 40});
    ASSERT_TRUE(position->is_selected());
    // The window polls later: the mouse has moved on meanwhile.
    click(*position->picker(), {300, 200});
    // The click before this one came after the pick was finished, and so does this Escape. Neither
    // may change the value, the point or the preview, because the caller reads them only later.
    key(*position->picker(), 27);
    EXPECT_FALSE(position->picker()->cancelled()) << "Escape after the click gives nothing up";
    EXPECT_FALSE(position->focus_game_window());
    EXPECT_EQ(position->selected_value(), "30; 40");
    EXPECT_EQ(position->picker()->point(), (Point{30, 40}));
    EXPECT_EQ(properties_of_p()->property("position")->value(), "30; 40") << "the preview shows the picked point";
    position->end_select();
    EXPECT_EQ(properties_of_p()->property("position")->value(), "30; 40");

    position->begin_select("30; 40");
    // The other order: Escape comes first, so the click at (60, 70) must neither select nor write
    // to the preview, and the property keeps the 30; 40 of the finished pick.
    key(*position->picker(), 27);
    click(*position->picker(), {60, 70});
    EXPECT_FALSE(position->is_selected()) << "a click after Escape picks nothing";
    position->end_select();
    EXPECT_EQ(properties_of_p()->property("position")->value(), "30; 40");

    object("lamp", 0, 0, 5);
    object("vase", 50, 50, 5);
    const auto objects = Picker::create(true);
    objects->begin_select("");
    click(*objects->picker(), {5, 5});
    key(*objects->picker(), 13);
    ASSERT_TRUE(objects->is_selected());
    click(*objects->picker(), {5, 5});
    EXPECT_EQ(objects->selected_value(), "lamp") << "a click after Enter changes nothing";
    objects->end_select();

    const auto single = Picker::create(false);
    single->begin_select("");
    move(*single->picker(), {5, 5});
    // A single pick is finished by a click alone, so Enter is ignored even while the lamp is
    // hovered. The pick is still open afterwards, which lets the Escape below cancel it.
    key(*single->picker(), 13);
    EXPECT_FALSE(single->is_selected()) << "Enter does not finish a single pick";
    key(*single->picker(), 27);
    click(*single->picker(), {5, 5});
    EXPECT_FALSE(single->is_selected()) << "a click after Escape picks nothing";
    EXPECT_TRUE(single->focus_game_window());
    single->end_select();
}

TEST_F(Pickers, APositionPickGivenUpTakesBackAPositionThePreviewAdded) {
    register_manager(orvex::popcap::common_property_manager_id, "<q size=\"1\"/>");
    orvex::properties::Properties* q = orvex::popcap::PopCapPropertyHolder("root/q", true).properties();
    ASSERT_TRUE(q);
    // The cancelled round comes first because it removes the position again, so the finishing
    // round also starts with a set that has none. In the other order the property would already
    // exist and nothing would be added.
    for (const bool finish : {false, true}) {
        SCOPED_TRACE(finish);
        const auto position = PositionPicker::create(Point{0, 0}, "root/q", true);
        position->begin_select("");
        move(*position->picker(), {30, 40});
        ASSERT_TRUE(q->property("position")) << "previewed";
        if (finish) click(*position->picker(), {30, 40});
        else key(*position->picker(), 27);
        position->end_select();
        // Giving up removes the added property altogether instead of leaving it empty, while a
        // finished pick keeps it. The size that was there before survives both.
        EXPECT_EQ(q->property("position") != nullptr, finish);
        EXPECT_TRUE(q->property("size"));
    }
}

TEST_F(Pickers, EndingWithoutAPickLeavesTheCursorSettingAlone) {
    // The setting starts off here, unlike in SetUp, so a selecter that restored a value it never
    // saved could be noticed by switching it on.
    app_.EnableCustomCursors(false);
    {
        // The inner block makes the selecters go out of scope, so that their destruction is
        // checked as well as the call of end_select.
        const auto objects = Picker::create(true);
        const auto position = PositionPicker::create(Point{0, 0}, "", false);
        objects->end_select();
        position->end_select();
        EXPECT_FALSE(app_.mCustomCursorsEnabled);
    }
    EXPECT_FALSE(app_.mCustomCursorsEnabled) << "nor when the selecters go";
    const auto position = PositionPicker::create(Point{0, 0}, "", false);
    position->begin_select("");
    EXPECT_EQ(app_.GetCursor(), 0);
    position->end_select();
    EXPECT_FALSE(app_.mCustomCursorsEnabled) << "the saved setting, off";
}

TEST_F(Pickers, TheMaterialPickerOutlinesItsChoiceAndTitlesTheWindowWhenNothingIsHovered) {
    object("lamp", 0, 0, 5);
    object("vase", 50, 50, 5);
    const auto selecter = Picker::create(true);
    selecter->begin_select("lamp");
    const auto picker = selecter->picker();
    test_kit::RecordingGraphics g(app_.mWidth, app_.mHeight);
    // The graphics object records each drawing call as text, and the checks search that text. Its
    // log grows until it is cleared, so it is emptied before each new drawing.
    picker->on_draw(&g.graphics());
    const std::string idle = g.log();
    EXPECT_NE(idle.find("FillRect (0,0," + std::to_string(app_.mWidth) + "," + std::to_string(app_.mHeight) +
                        ") color(255,255,255,100)"),
              std::string::npos)
        << idle;
    EXPECT_NE(idle.find("color(255,255,255,255)"), std::string::npos) << "the chosen lamp's outline";
    EXPECT_EQ(idle.find("color(0,255,0,255)"), std::string::npos);
    g.clear();
    move(*picker, {55, 55});
    picker->on_draw(&g.graphics());
    const std::string hovering = g.log();
    EXPECT_NE(hovering.find("color(0,255,0,255)"), std::string::npos) << hovering;
    EXPECT_EQ(hovering.find("color(255,255,255,100)"), std::string::npos) << "no title while hovering";
    // The hovered name's white box ends just above the object's top-left corner.
    bool label = false;
    // The vase lies at (50, 50), so its label is a box that starts at x 50 and whose y plus height
    // is 50. The four numbers are read from the recorded call because the size of the box depends
    // on the font.
    for (const std::string& call : g.calls_starting_with("FillRect (50,"))
        if (call.find("color(255,255,255,255)") != std::string::npos) {
            int x = 0, y = 0, w = 0, h = 0;
            label = std::sscanf(call.c_str(), "FillRect (%d,%d,%d,%d)", &x, &y, &w, &h) == 4 && y + h == 50 && w > 0;
        }
    EXPECT_TRUE(label) << hovering;
    // The chosen lamp hovered gets the green outline only.
    g.clear();
    move(*picker, {5, 5});
    picker->on_draw(&g.graphics());
    // The outline follows the object's own box and not its enlarged look: the top edge starts at
    // (0, 0), not (-3, -3), and is 21 pixels wide for an object of 20.
    EXPECT_NE(g.log().find("FillRect (0,0,21,1) color(0,255,0,255)"), std::string::npos) << g.log();
    EXPECT_EQ(g.log().find("color(255,255,255,255)"), std::string::npos) << g.log();
}

TEST_F(Pickers, APositionIsReportedFromTheOriginAndPreviewedLive) {
    register_manager(orvex::popcap::common_property_manager_id, "<p position=\"1; 1\"/>");
    // A fixed origin and a function that returns the same point must behave alike, so both forms
    // run through the same checks.
    for (const bool by_function : {false, true}) {
        SCOPED_TRACE(by_function);
        const auto selecter = by_function ? PositionPicker::create([] { return Point{100, 50}; }, "root/p", true)
                                          : PositionPicker::create(Point{100, 50}, "root/p", true);
        selecter->begin_select("5; 6");
        const auto picker = selecter->picker();
        ASSERT_TRUE(picker);
        EXPECT_TRUE(in_widget_manager(picker->widget()));
        EXPECT_FALSE(app_.mCustomCursorsEnabled);
        EXPECT_EQ(picker->start(), (Point{5, 6}));
        // Before the first move the point is the start value as given, without the origin added.
        // After a move it is the cursor in the window.
        EXPECT_EQ(picker->point(), (Point{5, 6}));
        ASSERT_TRUE(picker->preview() && picker->preview()->properties());
        EXPECT_EQ(picker->preview()->property_manager_id(), orvex::popcap::common_property_manager_id);
        move(*picker, {130, 70});
        EXPECT_EQ(picker->point(), (Point{130, 70}));
        // The value is the cursor minus the origin: 130 - 100 is 30 and 70 - 50 is 20.
        EXPECT_EQ(picker->preview()->properties()->property("position")->value(), "30; 20");
        EXPECT_FALSE(selecter->is_selected());
        click(*picker, {100, 50});
        EXPECT_TRUE(selecter->is_selected());
        // "0; 0" is an ordinary result, so a finished pick has to be told by is_selected and not
        // by the value.
        EXPECT_EQ(selecter->selected_value(), "0; 0") << "a click on the origin";
        EXPECT_FALSE(selecter->focus_game_window());
        selecter->end_select();
        EXPECT_TRUE(app_.mCustomCursorsEnabled);
        EXPECT_FALSE(in_widget_manager(picker->widget()));
    }
    // A pick given up leaves the previewed position as it was.
    const auto cancelled = PositionPicker::create(Point{0, 0}, "root/p", true);
    // Sets a known position directly, because the rounds above have left their own result in p.
    // The cancelled pick has to bring back exactly this one.
    properties_of_p()->property("position")->set_value("7; 8");
    cancelled->begin_select("7; 8");
    move(*cancelled->picker(), {300, 200});
    EXPECT_EQ(properties_of_p()->property("position")->value(), "300; 200");
    key(*cancelled->picker(), 27);
    cancelled->end_select();
    EXPECT_EQ(properties_of_p()->property("position")->value(), "7; 8");

    const auto unnamed = PositionPicker::create(Point{0, 0}, "", false);
    unnamed->begin_select("");
    ASSERT_TRUE(unnamed->picker());
    EXPECT_FALSE(unnamed->picker()->preview()) << "no set path, no preview";
    key(*unnamed->picker(), 27);
    EXPECT_TRUE(unnamed->focus_game_window());
    EXPECT_FALSE(unnamed->is_selected());
}

TEST_F(Pickers, ThePositionLabelStaysInsideTheWindow) {
    const auto selecter = PositionPicker::create(Point{10, 10}, "", false);
    selecter->begin_select("20; 30");
    const auto picker = selecter->picker();
    // Moves the cursor, draws into a fresh log and returns the first opaque white box, or an empty
    // string if there is none.
    const auto label_box = [&](Point cursor) {
        move(*picker, cursor);
        test_kit::RecordingGraphics g(app_.mWidth, app_.mHeight);
        picker->on_draw(&g.graphics());
        // The white box drawn after the window's veil.
        for (const std::string& call : g.calls_starting_with("FillRect"))
            if (call.find("color(255,255,255,255)") != std::string::npos) return call;
        return std::string();
    };
    const std::string middle = label_box({400, 300});
    const std::string top = label_box({400, 2});
    const std::string left = label_box({0, 300});
    // The parsing below needs a real call: std::stoi throws on text without a number.
    ASSERT_FALSE(middle.empty());
    // Above the cursor in the middle, below it at the top edge.
    const auto box_top = [](const std::string& call) { return std::stoi(call.substr(call.find(',') + 1)); };
    EXPECT_LT(box_top(middle), 300);
    EXPECT_EQ(box_top(top), 2 + 10) << "ten pixels below the cursor";
    EXPECT_EQ(left.find("FillRect (0,"), 0u) << left;
    int x = 0, y = 0, w = 0, h = 0;
    const std::string right = label_box({app_.mWidth - 1, 300});
    ASSERT_EQ(std::sscanf(right.c_str(), "FillRect (%d,%d,%d,%d)", &x, &y, &w, &h), 4) << right;
    const auto font = orvex::popcap::sys_font_cache().font("Courier New", 12);
    ASSERT_TRUE(font);
    // The label shows the value and not the cursor. With the origin at (10, 10), the last column,
    // width - 1, gives width - 11, and 300 gives 290. The text must match exactly, since its width
    // decides where the box starts.
    const std::wstring text = orvex::widen(std::to_string(app_.mWidth - 11) + "; 290");
    EXPECT_EQ(x, app_.mWidth - font->StringWidth(text)) << "at the right edge the box ends at the window's edge";
    move(*picker, {400, 300});
    test_kit::RecordingGraphics g(app_.mWidth, app_.mHeight);
    picker->on_draw(&g.graphics());
    // The red cross at the cursor, the black one where the start value lies
    // from the origin.
    EXPECT_NE(g.log().find("DrawLine 395,295 405,305 color(255,0,0,255)"), std::string::npos) << g.log();
    EXPECT_NE(g.log().find("DrawLine 25,35 35,45 color(0,0,0,255)"), std::string::npos) << g.log();
}

TEST_F(Pickers, SkinTextsAreReadNarrowAndStoredUnlessKept) {
    const auto skin = game_test_folders::open_text_skin("<hints a=\"Hello\"/>");
    std::vector<std::wstring> told;
    const auto selecter = orvex::popcap::SkinTextPropertyValueSelecter::create(
        [&](const std::wstring& text) { told.push_back(text); });
    EXPECT_EQ(selecter->text("root/hints/@a"), "Hello");
    // Each CR LF pair becomes a backslash followed by the letter n, so the text stays on one line.
    // The last argument decides about storing: with true only the callback gets the new text, with
    // false it is also stored and written to the file.
    selecter->set_text("root/hints/@a", "one\r\ntwo\r\n", true);
    EXPECT_EQ(told, std::vector<std::wstring>{L"one\\ntwo\\n"});
    EXPECT_EQ(selecter->text("root/hints/@a"), "Hello") << "kept out of the store";
    selecter->set_text("root/hints/@a", "three\r\nfour", false);
    EXPECT_EQ(told.back(), L"three\\nfour");
    EXPECT_EQ(selecter->text("root/hints/@a"), "three\\nfour");
    std::ifstream in("xml_en/en.xml", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(file.find("three\\nfour"), std::string::npos) << "the texts are written";
    // Without a skin, reading gives an empty string instead of failing, and set_text still tells
    // the callback.
    game_test_folders::close_text_skin();
    EXPECT_EQ(selecter->text("root/hints/@a"), "") << "no skin";
    selecter->set_text("k", "x", false);
    EXPECT_EQ(told.back(), L"x");
}

} // namespace
