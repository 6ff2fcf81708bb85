/*
 * Checks how mouse, wheel and key input becomes events for controls, and how tooltips are found,
 * placed and closed. A ScreenSystem installs an input processor in the widget manager; input
 * enters through the manager or directly through that processor and is offered to the control
 * tree, children before parents. Recording controls write each delivery to a shared journal, which
 * the tests compare. The system must be destroyed before the manager it is registered with.
 */
#include "orvex/popcap/ScreenSystem.h"
#include "orvex/popcap/Tooltip.h"

#include <sexy/WidgetManager.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using namespace orvex::popcap;
using orvex::math::Point2;

// It is shared by all recorders and outlives each test, so the tests without the fixture clear it
// themselves.
std::vector<std::string> journal;

// A control with fixed answers: wants is what its filter returns, takes is what processing
// returns. An event travels on after being taken, so later controls still log it.
class Recorder : public Control {
public:
    Recorder(std::string name, bool wants = true, bool takes = false)
        : name_(std::move(name)), wants_(wants), takes_(takes) {}
    EventFilterResult filter_event(const events::Event&) override { return wants_; }
    EventProcessResult process_event(const events::Event& event) override {
        // The processing control is null until some control has returned true, so the suffix tells
        // whether the event was already taken.
        journal.push_back(name_ + (event.processing_control() ? ":late" : ":first"));
        if (on_event) on_event(event);
        return takes_;
    }
    std::function<void(const events::Event&)> on_event;

private:
    std::string name_;
    bool wants_;
    bool takes_;
};

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        // The size matters to the tooltip tests, which expect tips to be kept within 1024 pixels.
        manager.mWidth = 1024;
        manager.mHeight = 768;
    }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(journal);
        return out;
    }
    Sexy::WidgetManager manager;
    // Declared after the manager, so it is destroyed first, while the manager still exists.
    ScreenSystem system{&manager, nullptr};
};

using Log = std::vector<std::string>;

TEST_F(DispatchTest, ChildrenBeforeParentsTopmostFirstAndTheFirstProcessorIsRecorded) {
    // The button takes the event and so becomes its recorded processor. The refusing control would
    // take it too, but its filter keeps it from being asked.
    Recorder panel("panel", true, true), button("button", true, true), refusing("refusing", false, true);
    Recorder inner("inner"), above("above");
    panel.resize({500, 500});
    button.resize({50, 50});
    // Later children lie on top, so the button is asked before the refusing control and its child.
    panel.add_child(&refusing);
    panel.add_child(&button);
    refusing.add_child(&inner);
    manager.AddWidget(panel.widget());
    manager.AddWidget(above.widget());
    Control* processor = nullptr;
    panel.on_event = [&](const events::Event& e) { processor = e.processing_control(); };
    // The move and the press each produce the same four entries, which is why the expected log
    // repeats.
    manager.MouseMove(10, 10);
    manager.MouseDown(10, 10, 1);
    // A control whose filter refuses is not offered, but its children are.
    EXPECT_EQ(take(), (Log{"above:first", "button:first", "inner:late", "panel:late", "above:first",
                           "button:first", "inner:late", "panel:late"}));
    EXPECT_EQ(processor, &button);
    // The manager outlives these local controls, so their widgets are taken out before they are
    // destroyed.
    manager.RemoveWidget(above.widget());
    manager.RemoveWidget(panel.widget());
}

TEST_F(DispatchTest, HiddenOrDisabledParentsHideTheirSubtrees) {
    Recorder panel("panel"), child("child");
    panel.add_child(&child);
    manager.AddWidget(panel.widget());
    // The child is itself visible and enabled throughout; its parent's state alone keeps events
    // from it.
    panel.hide();
    manager.MouseWheel(1);
    EXPECT_TRUE(take().empty());
    panel.set_visible(true);
    panel.disable();
    manager.MouseWheel(1);
    EXPECT_TRUE(take().empty());
    panel.set_enabled(true);
    manager.MouseWheel(1);
    EXPECT_EQ(take(), (Log{"child:first", "panel:first"}));
    manager.RemoveWidget(panel.widget());
}

TEST_F(DispatchTest, AControlDeletedByAnEarlierProcessorIsSkipped) {
    Recorder panel("panel");
    // Allocated on the heap because killer deletes it in the middle of a dispatch. Killer was
    // added later and is asked first, so doomed is gone when its turn comes, while the panel must
    // still get the event.
    auto* doomed = new Recorder("doomed");
    Recorder killer("killer");
    panel.add_child(doomed);
    panel.add_child(&killer);
    killer.on_event = [&](const events::Event&) { delete doomed; };
    manager.AddWidget(panel.widget());
    manager.MouseDown(0, 0, 1);
    EXPECT_EQ(take(), (Log{"killer:first", "panel:first"}));
    manager.RemoveWidget(panel.widget());
}

TEST_F(DispatchTest, TheClickCountTableAndTheWheel) {
    Recorder c("c");
    std::vector<std::string> kinds;
    int wheel = 0;
    c.on_event = [&](const events::Event& e) {
        // The checks are independent rather than an else chain, so an event matching several types
        // would be recorded for each.
        if (auto* w = dynamic_cast<const WheelEvent*>(&e)) wheel = w->delta();
        if (dynamic_cast<const SelectPressEvent*>(&e)) kinds.push_back("select");
        if (dynamic_cast<const OpenEventA*>(&e)) kinds.push_back("open");
        if (dynamic_cast<const MiddlePressEvent*>(&e)) kinds.push_back("middle");
        if (dynamic_cast<const ContextPressEvent*>(&e)) kinds.push_back("context");
        if (dynamic_cast<const ContextOpenEvent*>(&e)) kinds.push_back("context open");
        if (dynamic_cast<const SelectReleaseEvent*>(&e)) kinds.push_back("select up");
        if (dynamic_cast<const ContextReleaseEvent*>(&e)) kinds.push_back("context up");
        if (dynamic_cast<const MiddleReleaseEvent*>(&e)) kinds.push_back("middle up");
    };
    manager.AddWidget(c.widget());
    // Calling the processor directly hands it the exact click counts, without the manager in
    // between.
    SexyInputProcessor& hook = dynamic_cast<SexyInputProcessor&>(*system.input_processor());
    // 1 gives select, 2 open, 3 middle, -1 context, and -2 context followed by context open. 7
    // gives nothing.
    for (int count : {1, 2, 3, -1, -2, 7}) hook.mouse_down(0, 0, count);
    // On release 1, -1 and 3 each give one event, while 2 gives none.
    for (int count : {1, -1, 3, 2}) hook.mouse_up(0, 0, count);
    EXPECT_EQ(kinds, (std::vector<std::string>{"select", "open", "middle", "context", "context", "context open",
                                               "select up", "context up", "middle up"}));
    hook.mouse_wheel(-1);
    // One wheel notch is 120 units in the event, with the sign kept.
    EXPECT_EQ(wheel, -120);
    manager.RemoveWidget(c.widget());
}

TEST_F(DispatchTest, KeysAreRecordedAfterTheirDispatchAndMovesBefore) {
    Recorder c("c");
    std::vector<bool> down_during;
    Point2<int> delta, position;
    c.on_event = [&](const events::Event& e) {
        // Asking inside the handler shows the key state as it is during the dispatch.
        if (auto* k = dynamic_cast<const KeyEvent*>(&e)) down_during.push_back(k->is_key_down(k->key_code()));
        if (auto* p = dynamic_cast<const PositionEvent*>(&e)) {
            delta = p->delta();
            position = p->position();
        }
    };
    manager.AddWidget(c.widget());
    SexyInputProcessor& hook = dynamic_cast<SexyInputProcessor&>(*system.input_processor());
    hook.mouse_move(30, 40);
    EXPECT_EQ(delta, Point2<int>(30, 40)); // a fresh input starts at (0, 0)
    hook.mouse_move(35, 38);
    // The delta is measured from the previous move: 35 - 30 = 5 and 38 - 40 = -2.
    EXPECT_EQ(delta, Point2<int>(5, -2));
    EXPECT_EQ(position, Point2<int>(35, 38));
    hook.key_down(16);
    hook.key_down(16); // auto-repeat: already down
    hook.key_up(16);
    // The first press still sees the key up and the release still sees it down, since the state
    // changes after the handlers ran.
    EXPECT_EQ(down_during, (std::vector<bool>{false, true, true}));
    EXPECT_FALSE(hook.input().is_key_down(16));
    manager.RemoveWidget(c.widget());
}

TEST_F(DispatchTest, ModifierQueries) {
    Input input;
    const KeyPressEvent e(&input, 65);
    EXPECT_FALSE(e.any_modifier_down());
    // The event was built before this change and still sees it, because it asks the input it
    // points to.
    input.set_key_down(92, true);
    EXPECT_TRUE(e.any_modifier_down());
    // Default modifiers do not match while one is held, but Any does. Key 92 counts as a modifier
    // without counting as shift.
    EXPECT_FALSE(e.modifiers_down(Modifiers()));
    EXPECT_TRUE(e.modifiers_down(Modifiers(Modifiers::Any{})));
    Modifiers shift;
    shift.shift = true;
    EXPECT_FALSE(e.modifiers_down(shift));
}

TEST_F(DispatchTest, EventsArriveOnlyWhileNoCommandIsPending) {
    Recorder c("c");
    manager.AddWidget(c.widget());
    // The queued push alone holds back the wheel event; the calculate below empties the queue and
    // delivery resumes.
    system.push(std::make_shared<orvex::screens::Screen>());
    manager.MouseWheel(1);
    EXPECT_TRUE(take().empty());
    system.calculate();
    manager.MouseWheel(1);
    EXPECT_EQ(take(), (Log{"c:first"}));
    manager.RemoveWidget(c.widget());
}

TEST(DestroyedSystem, NoInputReachesIt) {
    Sexy::WidgetManager manager;
    Recorder c("c");
    manager.AddWidget(c.widget());
    {
        ScreenSystem system(&manager, nullptr);
        EXPECT_NE(manager.GetInputProcessor(), nullptr);
    }
    // The destructor takes the processor out of the manager, so later input has no way to a dead
    // system.
    EXPECT_EQ(manager.GetInputProcessor(), nullptr);
    journal.clear();
    manager.MouseDown(0, 0, 1);
    EXPECT_TRUE(journal.empty());
    manager.RemoveWidget(c.widget());
}

TEST(DestroyedSystem, ADestroyDuringDeliveryStopsTheHook) {
    Sexy::WidgetManager manager;
    // On the heap, so that the handler can delete it while one of its own events is being
    // delivered.
    auto* system = new ScreenSystem(&manager, nullptr);
    Recorder c("c");
    c.on_event = [&](const events::Event&) {
        delete system;
        system = nullptr;
    };
    manager.AddWidget(c.widget());
    journal.clear();
    manager.MouseDown(0, 0, -2); // press, then open: the second never comes
    EXPECT_EQ(journal, (Log{"c:first"}));
    manager.RemoveWidget(c.widget());
}

// Counts its hides, so a test can tell that a tip was closed exactly once.
class BoxTip : public Tooltip {
public:
    BoxTip() : Tooltip("", lang_property_manager_id) {}
    int hides = 0;
    void on_hide() override { ++hides; }
};

TEST_F(DispatchTest, TooltipPlacement) {
    BoxTip tip;
    tip.resize({300, 20});
    // The tip is centred on the cursor and its bottom lies 2 px below it: x is 10 - 150, held at
    // 0, and y is 100 - 20 + 2 = 82.
    place_tooltip(&tip, 10, 100);
    EXPECT_EQ(tip.position(), Point2<int>(0, 82));
    place_tooltip(&tip, 1024 - 10, 100);
    EXPECT_EQ(tip.position().x + 300, 1024);
    // Here y would be 5 - 18 = -13 and is held at 0.
    place_tooltip(&tip, 500, 5);
    EXPECT_EQ(tip.position(), Point2<int>(350, 0));
    // The offset is subtracted: 350 - 4 = 346 and 82 - 6 = 76.
    tip.set_offset({4, 6});
    place_tooltip(&tip, 500, 100);
    EXPECT_EQ(tip.position(), Point2<int>(346, 76));
}

TEST_F(DispatchTest, TooltipsShowOnHoverAndGoWhenTheCursorLeavesThem) {
    Control panel, button;
    panel.resize({400, 400});
    button.move({100, 100});
    button.resize({50, 50});
    panel.add_child(&button);
    auto tip = std::make_shared<BoxTip>();
    tip->resize({60, 20});
    button.set_tooltip(tip);
    auto panel_tip = std::make_shared<BoxTip>();
    panel_tip->resize({60, 20});
    panel.set_tooltip(panel_tip);
    manager.AddWidget(panel.widget());
    // (120, 120) lies on both controls, and the child's tip wins over its parent's.
    EXPECT_EQ(system.find_tooltip_at(120, 120), tip);
    EXPECT_EQ(system.find_tooltip_at(10, 10), panel_tip);
    system.update_tooltip(120, 120);
    EXPECT_EQ(system.current_tooltip(), tip);
    EXPECT_EQ(manager.GetPopupCommandWidget(), tip->widget());
    SexyInputProcessor& hook = dynamic_cast<SexyInputProcessor&>(*system.input_processor());
    // Placed for (120, 120), a 60 x 20 tip covers y 102 to 121. So 121 keeps it open and 123
    // closes it, although the cursor is still over the button.
    hook.mouse_move(120, 121);
    EXPECT_EQ(system.current_tooltip(), tip);
    hook.mouse_move(120, 123);
    EXPECT_EQ(system.current_tooltip(), nullptr);
    EXPECT_EQ(tip->hides, 1);
    EXPECT_EQ(manager.GetPopupCommandWidget(), nullptr);
    // A hidden parent hides its children's tooltips.
    panel.hide();
    EXPECT_EQ(system.find_tooltip_at(120, 120), nullptr);
    manager.RemoveWidget(panel.widget());
}

} // namespace
