/*
 * Drives the visual editor of property holders through mouse, wheel and key events and checks what
 * becomes of positions, undo records, listeners, cursors and drawing. Events enter at the widget
 * manager, reach the overlay while it is shown, and end as new holder positions and as records in
 * its undo list. The selection is kept by the scripted property window, not by the editor, so
 * tests select there and the overlay reads it back. Shift and Ctrl exist twice, in the keyboard
 * state and in the widget manager's key table, and the two can be set apart.
 */
#include "../orvex/popcap/DataTestSupport.h"

#include "../kit/DeveloperLibraryHook.h"
#include "property_wnd/PropertyWndScript.h"

#include "orvex/popcap/PopCapPropertyHolder.h"
#include "orvex/popcap/PropertyManagerSelecter.h"
#include "orvex/popcap/VisualHoldersOverlay.h"
#include "orvex/properties/Properties.h"

#include <RecordingGraphics.h>
#include <TestFont.h>
#include <appkit/AppKit.h>
#include <sexy/KeyCodes.h>
#include <sexy/WidgetManager.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace orvex;
using namespace orvex::popcap;
using datatest::write_file;
using Point = math::Point2<int>;

namespace {

// Records what the editor tells it, with the modifier states it saw.
struct RecordingListener : PopCapVisualHoldersEventListener {
    // The log is held by reference, so it has to be declared before the listener and outlive it.
    explicit RecordingListener(std::vector<std::string>& log) : log(log) {}
    void on_key_down(PopCapPropertyHolder*, int key) override {
        log.push_back("key " + std::to_string(key) + (modifier() ? " ctrl" : "") + (shift() ? " shift" : ""));
    }
    void on_char(PopCapPropertyHolder*, wchar_t ch) override { log.push_back("char " + std::to_string(int(ch))); }
    void on_select(PopCapPropertyHolder* h) override { log.push_back("select " + h->properties_name()); }
    void on_deselect(PopCapPropertyHolder* h) override { log.push_back("deselect " + h->properties_name()); }
    // Listeners of one test share a log, which shows the order of calls across them.
    std::vector<std::string>& log;
};

class Overlay : public ::testing::Test {
protected:
    void SetUp() override {
        hook_.script("property_wnd", &window_, nullptr);
        PropertyWnd::release_instance();
        write_file("common.xml", "<root/>");
        selecter_ = std::make_shared<PropertyManagerSelecter>();
        PropertyManagerSelecter::set_instance(selecter_);
        selecter_->register_property_manager(common_property_manager_id, "common.xml");
        // Set before any holder is made, because a new holder registers itself with the current
        // editor.
        PopCapVisualHoldersManager::set_instance(&editor);
        // The selection is kept in the window, so without the library the tests that select
        // holders would have nothing to work on.
        ASSERT_TRUE(PropertyWnd::instance().is_available());
    }
    void TearDown() override {
        // Taken down from the outside in: the overlay hides while its holders exist, and the
        // holders go while the editor, the window and the managers are still there.
        editor.hide();
        holders.clear();
        PopCapVisualHoldersManager::set_instance(nullptr);
        PropertyWnd::release_instance();
        PropertyManagerSelecter::set_instance(nullptr);
        selecter_.reset();
        // The keyboard state belongs to the process, so a key left down by a test that stopped at
        // an ASSERT would reach the next one.
        win::release_all_async_keys();
    }

    RectanglePropertyHolder& add(const std::string& path, Point at, math::Dimensions2<int> size) {
        holders.push_back(std::make_unique<RectanglePropertyHolder>(path, at, size, true));
        // The reference stays valid when more holders are added, since a growing vector moves the
        // pointers and not the holders.
        return *holders.back();
    }
    // The first holder replaces the selection and the others extend it, so the order of the list
    // becomes the window's order. An empty list leaves the selection as it was.
    static void select(std::initializer_list<RectanglePropertyHolder*> list) {
        bool first = true;
        for (RectanglePropertyHolder* h : list) {
            if (first)
                PropertyWnd::instance().select_sets(h->properties());
            else
                PropertyWnd::instance().extend_selection(h->properties());
            first = false;
        }
    }
    Sexy::WidgetManager& wm() { return *app.mWidgetManager; }
    // The release point is separate from the last move, so a test can let go somewhere the overlay
    // has had no move report for. Button 1 is the left one, -1 the right one.
    void drag(Point from, Point to, Point release) {
        wm().MouseMove(from.x, from.y);
        wm().MouseDown(from.x, from.y, 1);
        wm().MouseMove(to.x, to.y);
        wm().MouseUp(release.x, release.y, 1);
    }
    void hold(int key, bool down) {
        // Sets both records of the key, the keyboard state first, so that a handler run by the key
        // event already finds the new state there.
        win::set_async_key_state(key, down);
        if (down)
            wm().KeyDown(static_cast<Sexy::KeyCode>(key));
        else
            wm().KeyUp(static_cast<Sexy::KeyCode>(key));
    }
    // Goes through the widget manager alone and leaves the keyboard state untouched. The release
    // matters as well: it is a key coming up that commits a waiting Shift drag.
    void press(int key) {
        wm().KeyDown(static_cast<Sexy::KeyCode>(key));
        wm().KeyUp(static_cast<Sexy::KeyCode>(key));
    }
    std::size_t undo() { return editor.impl().undo.size(); }
    std::size_t redo() { return editor.impl().redo.size(); }

    appkit::FakeApp app;
    datatest::Scratch scratch_;
    devlib_test::Hook hook_;
    devlib_test::PropertyWndScript window_;
    std::shared_ptr<PropertyManagerSelecter> selecter_;
    PopCapVisualHoldersManager editor;
    // Declared last and so destroyed first, before the editor and the managers.
    std::vector<std::unique_ptr<RectanglePropertyHolder>> holders;
};

} // namespace

TEST_F(Overlay, RegistrationKeepsOrderAndARemovedHolderLeavesItsRecords) {
    RectanglePropertyHolder& a = add("root/a", {10, 10}, {50, 50});
    RectanglePropertyHolder& b = add("root/b", {100, 10}, {50, 50});
    // The holder registered itself when it was made; adding it again neither doubles it nor moves
    // it. New holders go to the front of the list.
    editor.add_holder(&a);
    EXPECT_EQ(editor.holders(), (std::list<RectanglePropertyHolderBase*>{&b, &a}));
    editor.show();
    // Moves a alone by (5, 10), from (10, 10) to (15, 20). The Shift drag below then moves a and b
    // by (3, 0).
    drag({20, 20}, {25, 30}, {25, 30});
    select({&a, &b});
    hold(Sexy::KEYCODE_SHIFT, true);
    drag({300, 300}, {303, 300}, {303, 300});
    hold(Sexy::KEYCODE_SHIFT, false);
    ASSERT_EQ(undo(), 2u);
    EXPECT_EQ(a.position(), (Point{18, 20}));
    EXPECT_EQ(b.position(), (Point{103, 10}));
    // Puts the pointer over a, now at (18, 20), so that its removal has a hovered holder to clear.
    wm().MouseMove(20, 30);
    editor.remove_holder(&a);
    // A second removal of the same holder does nothing.
    editor.remove_holder(&a);
    // The record of a alone went; the shared one keeps b.
    ASSERT_EQ(undo(), 1u);
    EXPECT_EQ(editor.impl().undo.front().holders, (std::set<RectanglePropertyHolderBase*>{&b}));
    EXPECT_EQ(editor.impl().hovered, nullptr);
    EXPECT_EQ(editor.holders(), (std::list<RectanglePropertyHolderBase*>{&b}));
    // A holder removed in the middle of its drag leaves no move behind: the
    // next click grabs again.
    wm().MouseDown(110, 20, 1);
    // Two pixels of the drag arrive, 103 to 105, before b is removed; the later move to 120 must
    // not count.
    wm().MouseMove(112, 20);
    editor.remove_holder(&b);
    wm().MouseMove(120, 20);
    EXPECT_EQ(b.position(), (Point{105, 10})) << "a removed holder is no longer dragged";
    wm().MouseUp(120, 20, 1);
    EXPECT_FALSE(editor.impl().current_move);
    editor.add_holder(&b);
    wm().MouseDown(110, 20, 1);
    EXPECT_EQ(editor.impl().grabbed, &b);
    wm().MouseUp(110, 20, 1);
}

TEST_F(Overlay, AListenerOfTwoHoldersLeavesTheOtherWhenDestroyedAfterOneIsRemoved) {
    RectanglePropertyHolder& a = add("root/a", {10, 10}, {50, 50});
    RectanglePropertyHolder& b = add("root/b", {100, 10}, {50, 50});
    std::vector<std::string> log;
    auto listener = std::make_unique<RecordingListener>(log);
    editor.add_listener(&a, listener.get());
    editor.add_listener(&b, listener.get());
    // Cuts the listener's tie to a alone. If the listener forgot the whole editor here, b would be
    // left with a pointer to a destroyed listener.
    editor.remove_holder(&a);
    EXPECT_TRUE(editor.listeners(&a).empty());
    EXPECT_EQ(editor.listeners(&b).size(), 1u);
    listener.reset();
    EXPECT_TRUE(editor.listeners(&b).empty());
}

TEST_F(Overlay, AListenerOutlivingAnEditorItJoinedLeavesTheOtherWhenDestroyed) {
    RectanglePropertyHolder& a = add("root/a", {10, 10}, {50, 50});
    std::vector<std::string> log;
    auto listener = std::make_unique<RecordingListener>(log);
    // An optional lets the test end this editor's life by hand, before the listener's.
    std::optional<PopCapVisualHoldersManager> gone(std::in_place);
    gone->add_listener(&a, listener.get());
    editor.add_listener(&a, listener.get());
    gone.reset();
    // The listener must not touch the editor that is gone, yet still has to leave the living one.
    listener.reset();
    EXPECT_TRUE(editor.listeners(&a).empty());
}

TEST_F(Overlay, DragsUndoAndRedo) {
    RectanglePropertyHolder& a = add("root/a", {10, 10}, {50, 50});
    editor.show();
    // A drag that ends where it began, and a click on empty space.
    drag({20, 20}, {40, 40}, {20, 20});
    drag({500, 500}, {520, 520}, {520, 520});
    EXPECT_EQ(a.position(), (Point{10, 10}));
    EXPECT_EQ(undo(), 0u);
    // Character 26 is what Ctrl+Z produces. With no record to undo it changes nothing.
    wm().KeyChar(26);
    EXPECT_EQ(a.position(), (Point{10, 10}));
    // The release point counts even past the last drag report.
    drag({20, 20}, {30, 25}, {35, 27});
    EXPECT_EQ(a.position(), (Point{25, 17}));
    EXPECT_EQ(a.properties()->own_property("position")->value(), "25; 17");
    ASSERT_EQ(undo(), 1u);
    wm().KeyChar(26);
    EXPECT_EQ(a.position(), (Point{10, 10}));
    EXPECT_EQ(redo(), 1u);
    // With Shift down on the keyboard the same character means redo.
    win::set_async_key_state(Sexy::KEYCODE_SHIFT, true);
    wm().KeyChar(26);
    win::set_async_key_state(Sexy::KEYCODE_SHIFT, false);
    EXPECT_EQ(a.position(), (Point{25, 17}));
    // Undone once more, so that a redo record is there for the next drag to discard.
    wm().KeyChar(26);
    EXPECT_EQ(redo(), 1u);
    drag({30, 30}, {31, 30}, {31, 30});
    EXPECT_EQ(redo(), 0u);
    EXPECT_EQ(undo(), 1u);
    // Undo and redo last until the overlay hides.
    editor.hide();
    EXPECT_EQ(undo(), 0u);
}

TEST_F(Overlay, AShiftDragMovesTheSelectionAndIsCommittedAtTheKeyRelease) {
    RectanglePropertyHolder& a = add("root/a", {10, 10}, {50, 50});
    RectanglePropertyHolder& b = add("root/b", {100, 10}, {50, 50});
    add("root/c", {200, 10}, {50, 50});
    editor.show();
    select({&a, &b});
    hold(Sexy::KEYCODE_SHIFT, true);
    // The press is on c, which is not selected: under Shift the selection moves, whatever lies
    // below the pointer.
    wm().MouseDown(220, 20, 1);
    wm().MouseMove(225, 22);
    wm().MouseMove(230, 30);
    wm().MouseUp(230, 30, 1);
    EXPECT_EQ(a.position(), (Point{20, 20}));
    EXPECT_EQ(b.position(), (Point{110, 20}));
    EXPECT_EQ(holders[2]->position(), (Point{200, 10}));
    // The button is up, but the move stays open until the key comes up and only then becomes a
    // record.
    EXPECT_EQ(undo(), 0u);
    hold(Sexy::KEYCODE_SHIFT, false);
    ASSERT_EQ(undo(), 1u);
    // The two steps of (5, 2) and (5, 8) are one record of (10, 10), so a single undo brings both
    // holders back.
    EXPECT_EQ(editor.impl().undo.back().dx, 10);
    EXPECT_EQ(editor.impl().undo.back().dy, 10);
    wm().KeyChar(26);
    EXPECT_EQ(a.position(), (Point{10, 10}));
    EXPECT_EQ(b.position(), (Point{100, 10}));
}

TEST_F(Overlay, AMoveBeingBuiltKeepsItsRecordThroughKeysAndClicks) {
    RectanglePropertyHolder& a = add("root/a", {10, 10}, {50, 50});
    RectanglePropertyHolder& b = add("root/b", {100, 10}, {50, 50});
    editor.show();
    // A key pressed and released in the middle of a drag commits nothing:
    // the whole drag is one record.
    wm().MouseDown(20, 20, 1);
    wm().MouseMove(25, 20);
    // This key release comes while the button is still down, so it must not split the drag in two.
    press(Sexy::KEYCODE_CONTROL);
    wm().MouseMove(30, 24);
    wm().MouseUp(30, 24, 1);
    ASSERT_EQ(undo(), 1u);
    EXPECT_EQ(editor.impl().undo.back().dx, 10);
    EXPECT_EQ(editor.impl().undo.back().dy, 4);
    // A Shift drag waiting for its key release (Shift let go outside the
    // window): a plain click on a holder grabs nothing until a key comes up.
    select({&a});
    hold(Sexy::KEYCODE_SHIFT, true);
    drag({300, 300}, {305, 300}, {305, 300});
    // Changes the keyboard state without a key event, so the overlay is not told and the move of a
    // by 5 stays open.
    win::set_async_key_state(Sexy::KEYCODE_SHIFT, false);
    drag({110, 20}, {130, 20}, {130, 20});
    EXPECT_EQ(b.position(), (Point{100, 10}));
    EXPECT_EQ(a.position(), (Point{25, 14}));
    // Any key coming up commits the waiting move, here A instead of Shift.
    press('A');
    ASSERT_EQ(undo(), 2u);
    EXPECT_EQ(editor.impl().undo.back().dx, 5);
    wm().KeyChar(26);
    EXPECT_EQ(a.position(), (Point{20, 14}));
}

TEST_F(Overlay, AShiftDragStartsAtItsOwnPressAndOnlyTheLeftButtonDrags) {
    RectanglePropertyHolder& a = add("root/a", {10, 10}, {50, 50});
    editor.show();
    select({&a});
    hold(Sexy::KEYCODE_SHIFT, true);
    // A second Shift drag before the key comes up goes on from its own press.
    drag({300, 300}, {310, 300}, {310, 300});
    // Adds 2 to the 10 of the first drag, giving 12 in one record. Measured from the first drag's
    // end at 310 it would have added 92.
    drag({400, 400}, {402, 400}, {402, 400});
    EXPECT_EQ(a.position(), (Point{22, 10}));
    // A right-button drag moves nothing.
    wm().MouseDown(500, 500, -1);
    wm().MouseMove(530, 520);
    wm().MouseUp(530, 520, -1);
    EXPECT_EQ(a.position(), (Point{22, 10}));
    hold(Sexy::KEYCODE_SHIFT, false);
    ASSERT_EQ(undo(), 1u);
    EXPECT_EQ(editor.impl().undo.back().dx, 12);
    wm().KeyChar(26);
    EXPECT_EQ(a.position(), (Point{10, 10}));
}

TEST_F(Overlay, TheContextMenuOpensAtTheScreenPointAndAHideCutsADragShort) {
    app.InitAndFlush();
    app.ProcessMessages();
    // The screen point needs a real window, so the test is skipped where none can be made.
    if (!app.mHWnd || !app.mHWnd->sdl) GTEST_SKIP() << "no video driver";
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(app.mHWnd, &rect));
    // Moved away from the corner of the screen, so that screen and client coordinates differ and a
    // missing conversion would show.
    MoveWindow(app.mHWnd, 40, 30, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    POINT origin{0, 0};
    ASSERT_TRUE(ClientToScreen(app.mHWnd, &origin));
    RectanglePropertyHolder& a = add("root/a", {10, 10}, {50, 50});
    editor.show();
    wm().MouseDown(20, 25, -1);
    wm().MouseUp(20, 25, -1);
    // The expected point is the click at (20, 25) plus the screen position of the client area's
    // corner.
    const std::string menu = "show_context_menu 1 " + std::to_string(20 + origin.x) + " " +
                             std::to_string(25 + origin.y);
    EXPECT_NE(std::find(window_.log.begin(), window_.log.end(), menu), window_.log.end()) << menu;
    // Hidden in the middle of a drag, the overlay gets no release: shown
    // again, the next click still grabs.
    wm().MouseDown(20, 20, 1);
    wm().MouseMove(30, 20);
    editor.hide();
    wm().MouseUp(30, 20, 1);
    editor.show();
    EXPECT_FALSE(editor.impl().current_move);
    // x = 40 is inside a whether it stands at 10 or at 20, so the check does not depend on what
    // became of the cut drag.
    wm().MouseDown(40, 20, 1);
    EXPECT_EQ(editor.impl().grabbed, &a);
    wm().MouseUp(40, 20, 1);
}

TEST_F(Overlay, ArrowsAlignToTheFirstSelectedHolderOrMoveOnePixel) {
    struct Case {
        int key;
        Point second;
    };
    // The first is at (100, 100) sized 40 x 30, the second at (10, 20) sized 20 x 10.
    const Case cases[] = {{Sexy::KEYCODE_LEFT, {100, 20}},
                          {Sexy::KEYCODE_RIGHT, {120, 20}},
                          {Sexy::KEYCODE_UP, {10, 100}},
                          {Sexy::KEYCODE_DOWN, {10, 120}}};
    RectanglePropertyHolder& first = add("root/first", {100, 100}, {40, 30});
    RectanglePropertyHolder& second = add("root/second", {10, 20}, {20, 10});
    editor.show();
    for (const Case& c : cases) {
        // Both holders are put back for each case, since an alignment leaves no undo record to
        // return by.
        first.set_position({100, 100});
        second.set_position({10, 20});
        select({&first, &second});
        hold(Sexy::KEYCODE_CONTROL, true);
        press(c.key);
        hold(Sexy::KEYCODE_CONTROL, false);
        EXPECT_EQ(first.position(), (Point{100, 100})) << c.key;
        EXPECT_EQ(second.position(), c.second) << c.key;
        EXPECT_EQ(undo(), 0u) << c.key;
    }
    second.set_position({10, 20});
    // A single selected holder is itself the first one and has nothing to align to, so it stays.
    select({&second});
    hold(Sexy::KEYCODE_CONTROL, true);
    press(Sexy::KEYCODE_LEFT);
    hold(Sexy::KEYCODE_CONTROL, false);
    EXPECT_EQ(second.position(), (Point{10, 20}));
    select({&first, &second});
    hold(Sexy::KEYCODE_SHIFT, true);
    // Each Shift press moves the whole selection by one pixel and makes its own record, hence two
    // in the undo list.
    press(Sexy::KEYCODE_LEFT);
    press(Sexy::KEYCODE_DOWN);
    hold(Sexy::KEYCODE_SHIFT, false);
    EXPECT_EQ(first.position(), (Point{99, 101}));
    EXPECT_EQ(second.position(), (Point{9, 21}));
    EXPECT_EQ(undo(), 2u);
    // While a holder is grabbed the arrows move nothing.
    wm().MouseDown(100, 105, 1);
    ASSERT_EQ(editor.impl().grabbed, &first);
    hold(Sexy::KEYCODE_SHIFT, true);
    press(Sexy::KEYCODE_RIGHT);
    hold(Sexy::KEYCODE_SHIFT, false);
    // A press and release at the same point moves nothing and adds no record.
    wm().MouseUp(100, 105, 1);
    EXPECT_EQ(first.position(), (Point{99, 101}));
    EXPECT_EQ(second.position(), (Point{9, 21}));
    EXPECT_EQ(undo(), 2u);
}

TEST_F(Overlay, TheWheelBringsOverlappingHoldersForwardInTurn) {
    RectanglePropertyHolder& a = add("root/a", {0, 0}, {100, 100});
    RectanglePropertyHolder& b = add("root/b", {50, 50}, {100, 100});
    RectanglePropertyHolder& c = add("root/c", {60, 60}, {100, 100});
    add("root/far", {500, 500}, {10, 10});
    editor.show();
    // The point lies in a, b and c but not in far. The one registered first is found first, and
    // the wheel then goes to c, to b and, turned back, to c again.
    wm().MouseMove(70, 70);
    EXPECT_EQ(editor.impl().hovered, &a);
    wm().MouseWheel(1);
    EXPECT_EQ(editor.impl().hovered, &c);
    wm().MouseWheel(1);
    EXPECT_EQ(editor.impl().hovered, &b);
    wm().MouseWheel(-1);
    EXPECT_EQ(editor.impl().hovered, &c);
    EXPECT_EQ(editor.holders().back(), &b);
    // Right and bottom edges lie outside.
    wm().MouseMove(100, 40);
    // a covers x from 0 to 99, and y = 40 is above both b and c, so no other holder can be hit.
    EXPECT_EQ(editor.impl().hovered, nullptr);
}

TEST_F(Overlay, RightClicksSelectExtendOrReachTheEmptySpace) {
    RectanglePropertyHolder& a = add("root/a", {10, 10}, {50, 50});
    RectanglePropertyHolder& b = add("root/b", {100, 10}, {50, 50});
    std::vector<std::string> log;
    RecordingListener la(log), lb(log);
    editor.add_listener(&a, &la);
    editor.add_listener(&b, &lb);
    editor.show();
    wm().MouseDown(20, 20, -1);
    wm().MouseUp(20, 20, -1);
    // With Ctrl down a right click extends the selection and opens no context menu.
    win::set_async_key_state(Sexy::KEYCODE_CONTROL, true);
    wm().MouseDown(110, 20, -1);
    wm().MouseUp(110, 20, -1);
    win::set_async_key_state(Sexy::KEYCODE_CONTROL, false);
    wm().MouseDown(500, 500, -1);
    wm().MouseUp(500, 500, -1);
    std::vector<std::string> window;
    // Leaves out the calls that merely ask the window something, because how often the overlay
    // asks is not what is tested.
    std::copy_if(window_.log.begin(), window_.log.end(), std::back_inserter(window),
                 [](const std::string& call) { return call != "selected_sets" && call != "property_wnd_interface"; });
    // The window is not initialised in this test, so the menu's point stays at the click's own
    // (20, 20).
    EXPECT_EQ(window, (std::vector<std::string>{"set_callback", "select_sets 1",
                                                "show_context_menu 1 20 20", "extend_selection 1",
                                                "on_empty_right_click"}));
    // At each change the whole old selection is deselected and the new one selected: extending by
    // b reports a again. The click on empty space keeps both selected but reports them once more.
    EXPECT_EQ(log, (std::vector<std::string>{"select root/a", "deselect root/a", "select root/a", "select root/b",
                                             "deselect root/a", "deselect root/b", "select root/a",
                                             "select root/b"}));
}

TEST_F(Overlay, KeysReachTheSelectedHoldersListenersUntilTheyAreDestroyed) {
    RectanglePropertyHolder& a = add("root/a", {10, 10}, {50, 50});
    RectanglePropertyHolder& b = add("root/b", {100, 10}, {50, 50});
    std::vector<std::string> log;
    RecordingListener kept(log);
    auto gone = std::make_unique<RecordingListener>(log);
    editor.add_listener(&a, &kept);
    editor.add_listener(&a, gone.get());
    RecordingListener other(log);
    editor.add_listener(&b, &other);
    editor.show();
    select({&a});
    // Drops what the selection itself reported, so that only keys and characters remain.
    log.clear();
    hold(Sexy::KEYCODE_CONTROL, true);
    press('Z');
    // A listener joining while Ctrl is held starts with it.
    RecordingListener late(log);
    editor.add_listener(&b, &late);
    EXPECT_TRUE(late.modifier());
    hold(Sexy::KEYCODE_CONTROL, false);
    EXPECT_FALSE(kept.modifier());
    gone.reset();
    // The destroyed listener took itself off the list; a dangling pointer would be called by the
    // next key.
    EXPECT_EQ(editor.listeners(&a), (std::vector<PopCapVisualHoldersEventListener*>{&kept}));
    hold(Sexy::KEYCODE_SHIFT, true);
    wm().KeyChar(L'x');
    // Ctrl (17) and Z (90) each reach both listeners of a, Shift (16) and the x (120) just the one
    // that is left. The listeners of b get no lines because b is not selected.
    EXPECT_EQ(log, (std::vector<std::string>{"key 17 ctrl", "key 17 ctrl", "key 90 ctrl", "key 90 ctrl",
                                             "key 16 shift", "char 120"}));
    // The flags do reach listeners of holders that are not selected, although the keys themselves
    // do not.
    EXPECT_TRUE(other.shift());
}

TEST_F(Overlay, ListenersTakeShiftFromTheWidgetManagerMovesFromTheKeyboard) {
    // The keyboard state and the widget manager's key table disagree (Shift
    // pressed before the window had the focus, or released outside it): the
    // listeners' flag follows the widget manager, the arrow's one-pixel move
    // and the selection drag follow the keyboard state.
    struct Case {
        bool keyboard, widget_manager;
    };
    const Case cases[] = {{true, false}, {false, true}};
    RectanglePropertyHolder& a = add("root/a", {10, 10}, {50, 50});
    std::vector<std::string> log;
    RecordingListener listener(log);
    editor.add_listener(&a, &listener);
    editor.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyboard ? "keyboard" : "widget manager");
        a.set_position({10, 10});
        select({&a});
        // The two records are set one by one here, because hold() would change both together.
        win::set_async_key_state(Sexy::KEYCODE_SHIFT, c.keyboard);
        if (c.widget_manager) wm().KeyDown(Sexy::KEYCODE_SHIFT);
        ASSERT_EQ(wm().IsKeyDown(Sexy::KEYCODE_SHIFT), c.widget_manager);
        press(Sexy::KEYCODE_RIGHT);
        EXPECT_EQ(listener.shift(), c.widget_manager);
        // The arrow adds 1 when the keyboard has Shift, and the drag then adds (5, 2), giving (16,
        // 12). With Shift known to the widget manager alone, the drag starts on empty space and
        // moves nothing.
        EXPECT_EQ(a.position(), (Point{c.keyboard ? 11 : 10, 10}));
        drag({300, 300}, {305, 302}, {305, 302});
        EXPECT_EQ(a.position(), (c.keyboard ? Point{16, 12} : Point{10, 10}));
        win::set_async_key_state(Sexy::KEYCODE_SHIFT, false);
        if (c.widget_manager) wm().KeyUp(Sexy::KEYCODE_SHIFT);
    }
}

TEST_F(Overlay, ShowAndHideSaveAndRestoreTheCursors) {
    RectanglePropertyHolder& a = add("root/a", {10, 10}, {50, 50});
    std::vector<std::string> log;
    RecordingListener listener(log);
    editor.add_listener(&a, &listener);
    select({&a});
    app.SetCursor(3);
    app.EnableCustomCursors(true);
    // Lowers the system's cursor counter and keeps the new value, to be compared after the hide.
    const int hidden = ShowCursor(FALSE);
    editor.show();
    EXPECT_TRUE(PopCapVisualHoldersManager::is_shown());
    EXPECT_EQ(wm().GetFocusWidget(), &editor.impl());
    EXPECT_EQ(editor.impl().mWidth, wm().mWidth);
    EXPECT_EQ(app.GetCursor(), 0);
    EXPECT_FALSE(app.mCustomCursorsEnabled);
    CURSORINFO info{sizeof(CURSORINFO), 0, nullptr, {}};
    ASSERT_TRUE(GetCursorInfo(&info));
    EXPECT_TRUE(info.flags & CURSOR_SHOWING);
    // A second show must not save again: it would take the editor's own cursor for the one to
    // restore.
    editor.show();
    editor.hide();
    EXPECT_FALSE(PopCapVisualHoldersManager::is_shown());
    EXPECT_EQ(app.GetCursor(), 3);
    EXPECT_TRUE(app.mCustomCursorsEnabled);
    // ShowCursor returns the counter after its step, so hidden + 1 proves that hide() put it back
    // to hidden. The call also undoes the one made at the start.
    EXPECT_EQ(ShowCursor(TRUE), hidden + 1);
    // One select and one deselect: the repeated show() reported nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"select root/a", "deselect root/a"}));
}

TEST_F(Overlay, ASelectedSetThatRedirectsCountsAsItsTarget) {
    RectanglePropertyHolder& a = add("root/a", {10, 10}, {50, 50});
    RectanglePropertyHolder& b = add("root/b", {100, 10}, {50, 50});
    properties::Properties* stand_in = common_property_manager()->find_properties("root/a");
    // From here on the set of root/a points to that of root/b, so selecting both yields b once and
    // not twice.
    stand_in->set_redirect(true, b.properties());
    // The window's order, not the registration's.
    select({&b, &a});
    EXPECT_EQ(editor.impl().selected_holders(), (std::vector<RectanglePropertyHolderBase*>{&b}));
    stand_in->set_redirect(false, nullptr);
    EXPECT_EQ(editor.impl().selected_holders(), (std::vector<RectanglePropertyHolderBase*>{&b, &a}));
    stand_in->set_redirect(true, b.properties());
    select({&a});
    EXPECT_EQ(editor.impl().selected_holders(), (std::vector<RectanglePropertyHolderBase*>{&b}));
    // A redirect that is on but has no target leaves the set without a holder, so it drops out of
    // the selection.
    stand_in->set_redirect(true, nullptr);
    EXPECT_TRUE(editor.impl().selected_holders().empty());
}

TEST_F(Overlay, DrawingOutlinesTheSelectionAndLabelsTheHoveredHolderInsideTheWindow) {
    // The first number is the width of a character. The label boxes below are 8 pixels per
    // character plus 4 wide: 6 characters give 52, 3 give 28 and 8 give 68.
    test_kit::TestFont font(8, 10, 12, 2);
    PopCapVisualHoldersManager::set_font_source([&font] { return &font; });
    add("root/panel/top", {100, 0}, {200, 40});
    // Its lower edge is at 748 + 20 = 768, which leaves no room for a label below it.
    RectanglePropertyHolder& low = add("root/low", {10, 748}, {60, 20});
    editor.show();
    select({&low});
    wm().MouseMove(150, 10);
    test_kit::RecordingGraphics g;
    editor.impl().Draw(&g.graphics());
    const auto has = [&g](const std::string& line) {
        return std::find(g.calls().begin(), g.calls().end(), line) != g.calls().end();
    };
    // The selected holder is filled in blue and the hovered one in white with a red outline. A
    // fill is one pixel smaller each way than the holder.
    EXPECT_TRUE(has("FillRect (10,748,59,19) color(155,155,255,25) mode 0"));
    EXPECT_TRUE(has("FillRect (10,748,60,1) color(0,0,255,255) mode 0"));
    EXPECT_TRUE(has("FillRect (100,0,199,39) color(255,255,255,25) mode 0"));
    EXPECT_TRUE(has("FillRect (100,0,200,1) color(255,0,0,255) mode 0"));
    // "100; 0" is 6 characters: above the window it moves inside; the name
    // "top" is centred; the size "200 x 40" sits under the bottom right corner.
    EXPECT_TRUE(has("FillRect (101,1,52,14) color(0,0,0,180) mode 0"));
    // Centred on the holder's middle at x = 200: 200 - 28 / 2 = 186. The size label ends at the
    // right edge: 300 - 68 = 232.
    EXPECT_TRUE(has("FillRect (186,1,28,14) color(0,0,0,180) mode 0"));
    EXPECT_TRUE(has("FillRect (232,40,68,14) color(0,0,0,180) mode 0"));
    ASSERT_EQ(font.mDrawn.size(), 3u);
    EXPECT_EQ(font.mDrawn[0].text, L"100; 0");
    EXPECT_EQ(font.mDrawn[1].text, L"top");
    EXPECT_EQ(font.mDrawn[2].text, L"200 x 40");

    // At the bottom edge the size label moves up inside the holder; a name
    // that would overlap the position label moves right of it.
    g.clear();
    font.mDrawn.clear();
    // The pressed button grabs low, which changes its fill to yellow and gives it the labels.
    wm().MouseDown(20, 750, 1);
    editor.impl().Draw(&g.graphics());
    EXPECT_TRUE(has("FillRect (10,748,59,19) color(255,255,155,25) mode 0"));
    EXPECT_TRUE(has("FillRect (10,734,60,14) color(0,0,0,180) mode 0"));
    // Centred, the name would start at 10 + 30 - 14 = 26, inside the position label that runs from
    // 10 to 70, so it starts at 70.
    EXPECT_TRUE(has("FillRect (70,734,28,14) color(0,0,0,180) mode 0"));
    EXPECT_TRUE(has("FillRect (9,753,60,14) color(0,0,0,180) mode 0"));
    wm().MouseUp(20, 750, 1);
    // The source refers to the font on this test's stack, so it is taken out before the font goes.
    PopCapVisualHoldersManager::set_font_source({});
}

TEST_F(Overlay, AHolderDraggedAndUndoneThroughTheWindowsEventsReturnsToItsPlace) {
    app.InitAndFlush();
    app.ProcessMessages();
    RectanglePropertyHolder& a = add("root/a", {100, 100}, {80, 60});
    editor.show();
    // The pushes go into the event queue, and nothing reaches the overlay until ProcessMessages
    // runs. The drag is (30, 20), from (100, 100) to (130, 120).
    appkit::PushMouseMotion(app, 120, 120);
    appkit::PushMouseButton(app, 120, 120, SDL_BUTTON_LEFT, true);
    appkit::PushMouseMotion(app, 150, 140);
    appkit::PushMouseButton(app, 150, 140, SDL_BUTTON_LEFT, false);
    app.ProcessMessages();
    EXPECT_EQ(a.position(), (Point{130, 120}));
    appkit::PushKey(app, SDLK_LCTRL, true, KMOD_LCTRL);
    // No character is sent by hand here: the Ctrl+Z key events alone have to arrive at the overlay
    // as an undo.
    appkit::PushKey(app, SDLK_z, true, KMOD_LCTRL);
    appkit::PushKey(app, SDLK_z, false, KMOD_LCTRL);
    appkit::PushKey(app, SDLK_LCTRL, false);
    app.ProcessMessages();
    EXPECT_EQ(a.position(), (Point{100, 100}));
    EXPECT_EQ(redo(), 1u);
}
