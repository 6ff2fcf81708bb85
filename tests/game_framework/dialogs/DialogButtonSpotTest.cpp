// The button spot: its parts from "button_spots", the live button attached at
// full alpha and drawn from a still picture while fading, its hit test and
// the actions of a click.
#include "DialogTestSupport.h"

#include <orvex/popcap_game/gui/ButtonWithSpots.h>
#include <orvex/popcap_game/gui/DialogControl.h>
#include <orvex/popcap_game/gui/DialogPageButtonSpot.h>
#include <orvex/popcap_game/gui/ImageButtonSpot.h>
#include <orvex/popcap_game/gui/TextButtonSpot.h>

#include <RecordingGraphics.h>
#include <orvex/popcap/ScreenSystem.h>
#include <sexy/Widget.h>
#include <sexy/WidgetManager.h>

#include <algorithm>

using namespace dialog_test;

namespace {

// Follows a button spot between its two states: a live child widget of the dialog control at full
// alpha, and a still picture drawn by the spot while it fades. Some tests build a lone spot beside
// a dialog without pages, by calling button() and then make(). The others open a whole dialog and
// drive it with updates, since a page shows its button only through its own show action. Clicks
// come from set_pressed or from real mouse events, and the dispatcher's record of runs tells which
// action lists they started.
constexpr const char* spot_path = "root/scenes/hall/dialogs/d/page_1/b";

// Fixture for a lone button spot. button() has to come before make(), because the spot reads the
// node and holds on to the control that button() creates.
class DialogButtonSpotTest : public DialogFixture {
protected:
    // The dialog (no pages) with the button node b on page_1.
    void button(const std::string& attributes, const std::string& children = "", const std::string& dialog = "") {
        // With pages_count at 0 the control builds no page, so the spot from make() is the only
        // one on node b.
        level("pages_count=\"0\" " + dialog, "<page_1><b " + attributes + ">" + children + "</b></page_1>");
        control_ = control();
        // The nodes write "pic"; the button's image is found under the "common:" prefix.
        resources_->add("common:pic", 40, 20);
    }
    // Passes dispatcher_ and design_ as they are at the call, so a test that needs other values
    // sets them first.
    std::unique_ptr<gui::DialogPageButtonSpot> make() {
        return std::make_unique<gui::DialogPageButtonSpot>(resources_.get(), dispatcher_.get(), page_reader(),
                                                           control_.get(), spot_path, "hall", design_);
    }
    // Spots get this control as a raw pointer, so it has to outlive them.
    std::shared_ptr<gui::DialogControl> control_;
};

TEST_F(DialogButtonSpotTest, PartsComeFromTheListByKind) {
    // A number at the end does not change the kind but stays in the node path: image_2 is an image
    // part read from spots/image_2. Since frame is no known kind, four names give three parts.
    button("button_spots=\"text; image_2; frame; text3\"");
    auto b = make();
    const auto& parts = b->button().spots();
    ASSERT_EQ(parts.size(), 3u) << "other kinds are skipped";
    auto* text = dynamic_cast<gui::TextButtonSpot*>(parts[0].get());
    auto* image = dynamic_cast<gui::ImageButtonSpot*>(parts[1].get());
    auto* numbered = dynamic_cast<gui::TextButtonSpot*>(parts[2].get());
    ASSERT_TRUE(text && image && numbered);
    EXPECT_EQ(text->holder().properties_name(), std::string(spot_path) + "/spots/text");
    EXPECT_EQ(image->holder().properties_name(), std::string(spot_path) + "/spots/image_2");
    EXPECT_EQ(numbered->holder().properties_name(), std::string(spot_path) + "/spots/text3");
    // The edit makes the list anew, so the part pointers taken above are not used after it.
    edit("hall", spot_path, "button_spots", "image");
    EXPECT_EQ(b->button().spots().size(), 1u);
}

TEST_F(DialogButtonSpotTest, TheButtonIsLiveOnlyAtFullAlpha) {
    button("button_spots=\"image\" position=\"100; 50\" dimensions=\"40; 20\"", "<spots><image normal_image=\"pic\"/></spots>");
    auto b = make();
    EXPECT_EQ(b->button().parent(), nullptr) << "hidden until shown";
    // An update of zero seconds is enough to attach the button, as a new spot already has full
    // alpha.
    b->update(0.0f);
    EXPECT_EQ(b->button().parent(), control_.get()) << "live once shown";
    EXPECT_EQ(b->button().position(), (Point2<int>{100, 50}));
    EXPECT_TRUE(b->hit_test({110, 60}));
    EXPECT_FALSE(b->hit_test({150, 60}));

    // The fade takes 1 s. The first half second leaves it halfway, with the button detached, and
    // the second one ends it.
    b->set_alpha(0);
    b->start_fade(0, 1, 1);
    b->update(0.5f);
    EXPECT_EQ(b->button().parent(), nullptr) << "no click during the fade";
    test_kit::RecordingGraphics g;
    // This draw also makes the picture: the button is attached just for the capture, so its parent
    // is checked again afterwards.
    b->draw(g.graphics());
    ASSERT_TRUE(b->cached_picture());
    EXPECT_EQ(b->cached_picture()->GetWidth(), 40);
    EXPECT_EQ(b->button().parent(), nullptr) << "detached again after the capture";
    const auto drawn = g.calls_starting_with("Blt");
    ASSERT_FALSE(drawn.empty()) << g.log();
    // The last blit must carry the button's own position; the spaces around the numbers keep
    // longer numbers from matching.
    EXPECT_NE(drawn.back().find(" 100 50 "), std::string::npos) << drawn.back();

    b->update(0.5f);
    EXPECT_EQ(b->button().parent(), control_.get());
    // Drops the blits of the fade, so an empty log speaks for the next draw alone.
    g.clear();
    b->draw(g.graphics());
    EXPECT_TRUE(g.calls_starting_with("Blt").empty()) << "the live button draws itself";
}

TEST_F(DialogButtonSpotTest, AClickRunsTheActions) {
    button("", "<actions actions=\"go\"/>");
    auto b = make();
    ASSERT_EQ(b->actions().size(), 1u);
    // Pressing the button stands for the click.
    b->button().set_pressed(true);
    EXPECT_EQ(dispatcher_->runs.size(), 1u);
    // A second spot on the same node has the same actions but no dispatcher, so the count must
    // stay at 1.
    gui::DialogPageButtonSpot without(resources_.get(), nullptr, page_reader(), control_.get(), spot_path, "hall",
                                      false);
    without.button().set_pressed(true);
    EXPECT_EQ(dispatcher_->runs.size(), 1u) << "no dispatcher, no run";
}

TEST_F(DialogButtonSpotTest, TheSoundComesFromTheCommonButtonNode) {
    button("");
    // Design mode and the value selecters have to be in place before the spot is made, or the
    // choices checked below would not be there.
    design_ = true;
    properties::create_property_value_selecters();
    auto b = make();
    // The node has no sound of its own, so the common one applies. The %state% mark is still
    // unreplaced at this point.
    EXPECT_EQ(b->button().sound(), "data/sounds/dialog_button_%state%");
    EXPECT_EQ(choices(spot_path, "button_spots"), (std::vector<std::string>{"text", "image"}));
    // A sound on the button's own node wins over the common one, and the edit reaches the existing
    // button.
    edit("hall", spot_path, "sound", "own_%state%");
    EXPECT_EQ(b->button().sound(), "own_%state%");
}

TEST_F(DialogButtonSpotTest, TheFactoryMakesButtonsThatLeaveTheControlWhenDestroyed) {
    button("");
    {
        auto spot = gui::create_dialog_page_spot("button", spot_path, "hall", control_.get(), resources_.get(), nullptr,
                                                 dispatcher_, page_reader(), false);
        ASSERT_NE(dynamic_cast<gui::DialogPageButtonSpot*>(spot.get()), nullptr);
        // Attaches the button first; without this the check for an empty control after the block
        // would prove nothing.
        spot->update(0.0f);
        EXPECT_EQ(static_cast<gui::DialogPageButtonSpot*>(spot.get())->button().parent(), control_.get());
    }
    EXPECT_TRUE(control_->widget()->mWidgets.empty()) << "the button left the control";
}

// A click whose actions move the dialog on leaves the page the button is on:
// the button and its actions must outlive the click that runs them.
TEST_F(DialogButtonSpotTest, AClickThatMovesTheDialogOnKeepsTheButtonUntilItReturns) {
    // Moves the dialog on from inside the click and looks at once whether the button and its
    // actions are still there.
    struct MovingOn : RecordingDispatcher {
        void run(const gui::ActionRecords& actions) override {
            // Lists without actions are passed over, as is a call before control is set, so the
            // move comes from the click's list alone.
            if (actions.empty() || !control) return;
            control->next_page();
            const auto& children = control->widget()->mWidgets;
            // Compares addresses only, so the search is valid even if the widget were already
            // gone.
            button_kept = std::find(children.begin(), children.end(), watched) != children.end();
            // Read after next_page on purpose: the list is a reference, and it must not go with
            // the page that was left.
            actions_kept = actions.size();
        }
        gui::DialogControl* control = nullptr;
        Sexy::Widget* watched = nullptr;
        bool button_kept = false;
        std::size_t actions_kept = 0;
    };
    auto moving = boost::make_shared<MovingOn>();
    // The dispatcher has to be replaced before control() is called, because the control is built
    // with it.
    dispatcher_ = moving;
    level("pages_count=\"2\"", "<page_1 spots=\"button\"><button actions=\"show\"><show/><actions actions=\"go\"/>"
                                "</button></page_1><page_2/>");
    auto c = control();
    // Set only now, as the control needs the dispatcher first.
    moving->control = c.get();
    ASSERT_EQ(c->pages().size(), 2u);
    // The updates let the page's show action bring the button in before it is clicked.
    c->update(0.01f);
    c->update(0.01f);
    gui::DialogPageButtonSpot* spot = nullptr;
    for (const auto& [name, s] : c->pages().front()->spots())
        if (auto* b = dynamic_cast<gui::DialogPageButtonSpot*>(s.get())) spot = b;
    ASSERT_NE(spot, nullptr);
    moving->watched = spot->button().widget();
    spot->button().set_pressed(true);
    EXPECT_TRUE(moving->button_kept) << "the button was destroyed inside its own click";
    EXPECT_EQ(moving->actions_kept, 1u);
    EXPECT_EQ(page_path(*c), std::string(dialog) + "/page_2");
    // The left page is released here, and spot with it; from now on only the remembered widget
    // address is compared.
    c->update(0.01f);
    const auto& children = c->widget()->mWidgets;
    EXPECT_EQ(std::find(children.begin(), children.end(), moving->watched), children.end())
        << "the left page goes at the next update";
}

// Every page of a dialog is built when it opens, and only the front page
// plays: the buttons of later pages stay out of the control, undrawn and
// unclickable, until their own page shows them.
TEST_F(DialogButtonSpotTest, ButtonsOfLaterPagesWaitForTheirPage) {
    // Page 1's button has no show action and so never appears, while page 2's has one. Both are
    // built when the dialog opens.
    level("pages_count=\"2\" position=\"30; 20\"",
          "<page_1 spots=\"button\"><button button_spots=\"image\" position=\"10; 10\" dimensions=\"40; 20\">"
          "<spots><image normal_image=\"pic\"/></spots><actions actions=\"one\"/></button></page_1>"
          "<page_2 spots=\"button\"><button button_spots=\"image\" position=\"100; 50\" dimensions=\"40; 20\" actions=\"show\">"
          "<show/><spots><image normal_image=\"pic\"/></spots><actions actions=\"two\"/></button></page_2>");
    // A solid red picture makes a drawn button countable by its pixels.
    resources_->add("common:pic", 40, 20, 0xFFFF0000u);
    auto c = control();
    ASSERT_EQ(c->pages().size(), 2u);
    // Gives the first button spot on the page, or null when it has none.
    const auto button_of = [](const gui::DialogPage& page) -> gui::DialogPageButtonSpot* {
        for (const auto& [name, s] : page.spots())
            if (auto* b = dynamic_cast<gui::DialogPageButtonSpot*>(s.get())) return b;
        return nullptr;
    };
    gui::DialogPageButtonSpot* first = button_of(*c->pages().front());
    gui::DialogPageButtonSpot* second = button_of(*c->pages().back());
    ASSERT_TRUE(first && second);
    const auto live = [&](gui::DialogPageButtonSpot* b) {
        const auto& children = c->widget()->mWidgets;
        return std::find(children.begin(), children.end(), b->button().widget()) != children.end();
    };
    // Draws the whole dialog on a cleared canvas and counts pure red pixels. A button drawn at
    // full alpha gives 40 x 20 = 800, a hidden one 0.
    const auto red_pixels = [&] {
        Sexy::MemoryImage canvas(800, 600);
        canvas.Clear();
        Sexy::Graphics g(&canvas);
        c->draw_to(g, 0, 0);
        return std::count(canvas.GetBits(), canvas.GetBits() + 800 * 600, 0xFFFF0000u);
    };
    // Several updates, so that a button that wrongly shows itself has time to do so.
    for (int i = 0; i < 3; ++i) c->update(0.1f);
    EXPECT_FALSE(live(first)) << "page 1's button was never shown";
    EXPECT_FALSE(live(second)) << "page 2's button is not on page 1";
    EXPECT_EQ(red_pixels(), 0);
    // Hidden spots take no input either.
    EXPECT_FALSE(c->pages().front()->hit_spot({15, 15}));

    c->next_page();
    c->update(0.1f);
    c->update(0.1f);
    EXPECT_TRUE(live(second));
    EXPECT_EQ(red_pixels(), 40 * 20);
    second->button().set_pressed(true);
    // The first run is page 1's own list, started by next_page; the second is the click.
    ASSERT_EQ(dispatcher_->runs.size(), 2u);
    EXPECT_EQ(dispatcher_->runs.back(), "page_2/button(idle)") << "the click runs page 2's list";
}

// While the button fades it is out of the control: the hit test is the
// button's own, in the control's coordinates, wherever the dialog stands.
TEST_F(DialogButtonSpotTest, AFadingButtonIsHitWhereItIsDrawn) {
    button("button_spots=\"image\" position=\"100; 50\" dimensions=\"40; 20\"", "<spots><image normal_image=\"pic\"/></spots>",
           "position=\"30; 20\"");
    ASSERT_EQ(control_->absolute_position(), (Point2<int>{30, 20}));
    auto b = make();
    // The points are in the control's coordinates: 110; 60 is 10; 10 inside the button at 100; 50.
    // If the dialog's offset of 30; 20 were added, the button would begin at 130; 70 and the point
    // would miss.
    b->start_fade(0, 1, 1);
    b->update(0.5f);
    ASSERT_EQ(b->button().parent(), nullptr);
    EXPECT_TRUE(b->hit_test({110, 60}));
    EXPECT_FALSE(b->hit_test({150, 60}));
    b->update(0.5f);
    ASSERT_EQ(b->button().parent(), control_.get());
    EXPECT_TRUE(b->hit_test({110, 60}));
    EXPECT_FALSE(b->hit_test({150, 60}));
}

// A page left by its button's click goes at the control's next update, and
// its button with it: a second click in the same frame (a quick double click
// on a slow frame) must not run the left page's list again.
TEST_F(DialogButtonSpotTest, AButtonOfALeftPageTakesNoSecondClick) {
    struct MovingOn : RecordingDispatcher {
        void run(const gui::ActionRecords& actions) override {
            // Records before moving on. next_page then runs the page's own list, which is empty,
            // so it is recorded as the second run but does not move the dialog again.
            RecordingDispatcher::run(actions);
            if (!actions.empty() && control) control->next_page();
        }
        gui::DialogControl* control = nullptr;
    };
    // With three pages the click leads to page 2; with one page it completes the dialog, which
    // keeps its last page.
    for (const int pages : {3, 1}) {
        SCOPED_TRACE(pages);
        auto moving = boost::make_shared<MovingOn>();
        dispatcher_ = moving;
        level("pages_count=\"" + std::to_string(pages) + "\"",
              "<page_1 spots=\"button\"><button actions=\"show\" button_spots=\"image\" position=\"100; 50\" "
              "dimensions=\"40; 20\"><show/><spots><image normal_image=\"pic\" active_image=\"pic\" "
              "selected_image=\"pic\"/></spots><actions actions=\"go\"/>"
              "</button></page_1><page_2/><page_3/>");
        resources_->add("common:pic", 40, 20);
        auto c = control();
        moving->control = c.get();
        // Real mouse events through a widget manager are needed here, because set_pressed would
        // skip the search for the widget under the cursor.
        Sexy::WidgetManager manager;
        manager.mWidth = 1024;
        manager.mHeight = 768;
        orvex::popcap::ScreenSystem screens{&manager, nullptr};
        manager.AddWidget(c->widget());
        c->update(0.01f);
        c->update(0.01f);
        Sexy::MemoryImage frame(800, 600);
        Sexy::Graphics g(&frame);
        c->draw_to(g, 0, 0);
        // No update runs between the two clicks, so the second one meets the page that was just
        // left, with the button still in place.
        for (int click = 0; click < 2; ++click) {
            manager.MouseMove(110, 60);
            manager.MouseDown(110, 60, 1);
            manager.MouseUp(110, 60, 1);
        }
        EXPECT_EQ(moving->runs.size(), 2u) << "the page's own list and the click's, once each";
        if (pages == 3)
            EXPECT_EQ(page_path(*c), std::string(dialog) + "/page_2");
        else
            EXPECT_EQ(completed_, 1);
        c->update(0.01f);
        // The control's widget has to leave the manager before both go out of scope at the end of
        // the pass.
        manager.RemoveWidget(c->widget());
        // The fixture's counter outlives the pass, so it is cleared to keep the passes apart.
        completed_ = 0;
    }
}

} // namespace
