// Widget rules: activation order, the fader sequence, effective flags, hit
// tests, the finger cursor, ordering and the pop-up widget.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sexy/Graphics.h"
#include "sexy/MemoryImage.h"
#include "sexy/WidgetManager.h"

namespace {

using Sexy::FlagsMod;
using Sexy::Widget;
using Sexy::WidgetManager;
using Log = std::vector<std::string>;

// Activates like a control: its own flag guards, then the widget's activation.
struct ActiveWidget : Widget {
    ActiveWidget(std::string n, Log* l) : name(std::move(n)), log(l) {}
    void on_activate() override {
        // Makes repeated calls harmless. The log entry is written before activate() passes the
        // call on to the children, which puts a parent ahead of its children in the log.
        if (active) return;
        active = true;
        log->push_back("activate " + name);
        activate();
    }
    void on_deactivate() override {
        if (!active) return;
        active = false;
        log->push_back("deactivate " + name);
        deactivate();
    }
    // Logs instead of painting, so the tests can compare the drawing order as text.
    void Draw(Sexy::Graphics*) override { log->push_back("draw " + name); }
    std::string name;
    Log* log;
    bool active = false;
};

TEST(WidgetTest, ActivationRunsEachHookOnceParentsFirst) {
    Log log;
    ActiveWidget root("root", &log), a("a", &log), a1("a1", &log), b("b", &log);
    root.AddWidget(&a);
    a.AddWidget(&a1);
    root.AddWidget(&b);
    root.on_activate();
    EXPECT_EQ(log, (Log{"activate root", "activate a", "activate a1", "activate b"}));
    root.activate();
    EXPECT_EQ(log.size(), 4u) << "a second activation calls nothing";
    log.clear();
    root.on_deactivate();
    EXPECT_EQ(log, (Log{"deactivate root", "deactivate a", "deactivate a1", "deactivate b"}));
    // The parents' lists are emptied while the children, which are locals too, still exist.
    root.RemoveAllWidgets();
    a.RemoveAllWidgets();
}

TEST(WidgetTest, UpdateActivatesPlainWidgetsFirst) {
    WidgetManager wm;
    Widget root, child, grandchild;
    root.AddWidget(&child);
    child.AddWidget(&grandchild);
    wm.AddWidget(&root);
    // Joining the manager does not activate anything by itself; the first UpdateFrame does, down
    // through the whole tree.
    EXPECT_FALSE(grandchild.is_activated());
    wm.UpdateFrame();
    EXPECT_TRUE(root.is_activated());
    EXPECT_TRUE(child.is_activated());
    EXPECT_TRUE(grandchild.is_activated());
    // Called on the root alone, yet it reaches the grandchild through the child.
    root.deactivate();
    EXPECT_FALSE(grandchild.is_activated());
    wm.RemoveWidget(&root);
    child.RemoveAllWidgets();
    root.RemoveAllWidgets();
}

// Records the calls the manager makes. start and finish switch the active flag as a real effect
// would, so is_active answers according to where the sequence stands.
struct Fader : Sexy::WidgetsFaderEffect {
    explicit Fader(Log* l) : log(l) {}
    bool is_active() override { return active; }
    void finish(Sexy::Graphics*) override {
        log->push_back("finish");
        active = false;
    }
    // The cast holds because the manager in the fader test is given ActiveWidget objects only. A
    // plain Widget added there would make it undefined behaviour.
    void draw_widget(Widget* w) override { log->push_back("fade " + static_cast<ActiveWidget*>(w)->name); }
    void start() override {
        log->push_back("start");
        active = true;
    }
    void update(float s) override { seconds.push_back(s); }
    Log* log;
    bool active = false;
    std::vector<float> seconds;
};

TEST(WidgetTest, FaderVeilsWidgetsBeneathTheTarget) {
    Log log;
    WidgetManager wm;
    ActiveWidget w1("w1", &log), w2("w2", &log), target("target", &log), w3("w3", &log), popup("popup", &log);
    // Widgets are added from bottom to top: w1 and w2 lie beneath the target, w3 above it.
    for (ActiveWidget* w : {&w1, &w2, &target, &w3}) {
        w->Resize(0, 0, 10, 10);
        wm.AddWidget(w);
    }
    wm.SetPopupCommandWidget(&popup);
    wm.AddWidget(&w3); // already there: keeps its place below the pop-up
    auto fader = std::make_shared<Fader>(&log);
    wm.SetFaderTarget(&target, fader);
    Sexy::MemoryImage screen(64, 64);
    Sexy::Graphics g(&screen);
    wm.DrawWidgetsTo(&g);
    // The two widgets beneath the target go through the fader's draw_widget instead of their own
    // Draw, and finish comes before the target is drawn. The pop-up is drawn last, above w3.
    EXPECT_EQ(log, (Log{"start", "fade w1", "fade w2", "finish", "draw target", "draw w3", "draw popup"}));

    log.clear();
    // The first pass ended with finish, which cleared the active flag, so start appears again
    // here. No finish follows this time, as the target is not drawn.
    target.SetVisible(false);
    wm.DrawWidgetsTo(&g);
    EXPECT_EQ(log, (Log{"start", "draw w1", "draw w2", "draw w3", "draw popup"})) << "a hidden target veils nothing";

    // The manager counts in milliseconds and the fader in seconds: 40 becomes 0.04.
    wm.mFrameTimeMs = 40;
    wm.UpdateFrame();
    ASSERT_EQ(fader->seconds.size(), 1u);
    EXPECT_FLOAT_EQ(fader->seconds[0], 0.04f);
    wm.RemoveAllWidgets();
}

// One row of the flags table. A FlagsMod is written as {flags to add, flags to remove}, so {0,
// WIDGETFLAGS_DRAW} takes drawing away and {} changes nothing.
struct FlagsCase {
    const char* name;
    FlagsMod parentMod;
    FlagsMod childMod;
    bool parentBelowModal;
    int expected;
};

// googletest finds this by argument lookup and prints the row's name on a failure instead of its
// raw bytes.
void PrintTo(const FlagsCase& c, std::ostream* os) { *os << c.name; }

class EffectiveFlags : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(EffectiveFlags, CombineDefaultsModalAndModifiers) {
    const FlagsCase& c = GetParam();
    WidgetManager wm;
    Widget parent, child, modal;
    parent.mWidgetFlagsMod = c.parentMod;
    child.mWidgetFlagsMod = c.childMod;
    parent.AddWidget(&child);
    wm.AddWidget(&parent);
    wm.AddWidget(&modal);
    // The modal widget was added after the parent and so lies above it; making it modal puts the
    // parent, and with it the child, below the modal level.
    if (c.parentBelowModal) wm.AddBaseModal(&modal);
    EXPECT_EQ(wm.GetWidgetFlags(&child), c.expected);
    wm.RemoveAllWidgets();
    parent.RemoveAllWidgets();
}

using namespace Sexy;
// The flags a widget has with no modifiers and no modal widget. WIDGETFLAGS_MARK_DIRTY is not
// among them, which is why one row can add it.
constexpr int kDefaults = WIDGETFLAGS_UPDATE | WIDGETFLAGS_DRAW | WIDGETFLAGS_CLIP | WIDGETFLAGS_ALLOW_MOUSE |
                          WIDGETFLAGS_ALLOW_FOCUS;

// Modifiers apply from the parent down, so the child has the last word: in "child_adds_back" the
// parent clears UPDATE, the child sets it again and the result equals the defaults. The row names
// become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, EffectiveFlags,
    ::testing::Values(FlagsCase{"defaults", {}, {}, false, kDefaults},
                      FlagsCase{"child_removes_draw", {}, {0, WIDGETFLAGS_DRAW}, false, kDefaults & ~WIDGETFLAGS_DRAW},
                      FlagsCase{"parent_mod_inherited", {0, WIDGETFLAGS_UPDATE}, {}, false, kDefaults & ~WIDGETFLAGS_UPDATE},
                      FlagsCase{"child_adds_back", {0, WIDGETFLAGS_UPDATE}, {WIDGETFLAGS_UPDATE, 0}, false, kDefaults},
                      FlagsCase{"below_modal", {}, {}, true, kDefaults & ~(WIDGETFLAGS_ALLOW_MOUSE | WIDGETFLAGS_ALLOW_FOCUS)},
                      FlagsCase{"mark_dirty_added", {}, {WIDGETFLAGS_MARK_DIRTY, 0}, false, kDefaults | WIDGETFLAGS_MARK_DIRTY}),
    [](const auto& info) { return std::string(info.param.name); });

struct AlphaWidget : Widget {
    // Only the five left columns count as solid: x = 3 hits, x = 7 falls through to what lies
    // beneath.
    bool IsPointVisible(int x, int) override { return x < 5; }
};

TEST(WidgetTest, HitTestTakesTheTopmostVisibleEnabledMouseWidget) {
    WidgetManager wm;
    Widget bottom, top, hidden, disabled, noMouse, child;
    AlphaWidget alpha;
    alpha.mHasAlpha = true;
    for (Widget* w : {&bottom, &top, &hidden, &disabled, &noMouse}) w->Resize(0, 0, 100, 100);
    alpha.Resize(0, 0, 10, 10);
    child.Resize(10, 10, 20, 20);
    top.AddWidget(&child);
    hidden.SetVisible(false);
    disabled.SetDisabled(true);
    noMouse.mWidgetFlagsMod.mRemoveFlags = WIDGETFLAGS_ALLOW_MOUSE;
    // The hidden, disabled and mouse-less widgets are added above "top" and cover the same area,
    // so a hit on "top" shows that all three were passed over.
    for (Widget* w : {&bottom, &top, &hidden, &disabled, &noMouse}) wm.AddWidget(w);
    wm.AddWidget(&alpha);
    int x = 0, y = 0;
    // The child starts at (10, 10) inside "top", which sits at the origin, so the point (15, 15)
    // comes back as (5, 5) in the child's own coordinates.
    EXPECT_EQ(wm.GetWidgetAt(15, 15, &x, &y), &child);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 5);
    EXPECT_EQ(wm.GetWidgetAt(50, 50), &top);
    EXPECT_EQ(wm.GetWidgetAt(3, 3), &alpha);
    EXPECT_EQ(wm.GetWidgetAt(7, 3), &top) << "a transparent pixel lets the press through";
    // The modal widget itself refuses the mouse and everything beneath it is now barred. The alpha
    // widget lies above but covers only 10 by 10 pixels, so nothing is left at (50, 50).
    wm.AddBaseModal(&noMouse);
    EXPECT_EQ(wm.GetWidgetAt(50, 50), nullptr) << "beneath the modal widget nothing takes the mouse";
    wm.RemoveBaseModal(&noMouse);
    wm.RemoveAllWidgets();
    top.RemoveAllWidgets();
}

TEST(WidgetTest, FingerSetsTheHandCursorOnEnterAndArrowOnLeave) {
    WidgetManager wm;
    std::vector<int> cursors;
    // Collects the cursor numbers in the order they are set: 1 is the hand, 0 the arrow.
    wm.mSetCursor = [&](int n) { cursors.push_back(n); };
    Widget button;
    button.Resize(10, 10, 10, 10);
    button.mDoFinger = true;
    wm.AddWidget(&button);
    wm.MouseMove(15, 15);
    wm.MouseMove(50, 50);
    EXPECT_EQ(cursors, (std::vector<int>{1, 0}));
    wm.RemoveAllWidgets();
}

TEST(WidgetTest, OrderingOperations) {
    WidgetManager wm;
    Widget a, b, c;
    wm.AddWidget(&a);
    wm.AddWidget(&b);
    wm.AddWidget(&c);
    // The list runs from back to front, so placing a in front of b puts it directly after b and
    // still before c.
    wm.PutInfront(&a, &b);
    EXPECT_EQ(wm.GetWidgets(), (Sexy::WidgetList{&b, &a, &c}));
    wm.BringToFront(&b);
    EXPECT_EQ(wm.GetWidgets(), (Sexy::WidgetList{&a, &c, &b}));
    wm.PutBehind(&b, &a);
    EXPECT_EQ(wm.GetWidgets(), (Sexy::WidgetList{&b, &a, &c}));
    wm.RemoveWidget(&a);
    EXPECT_EQ(a.GetWidgetManager(), nullptr);
    wm.RemoveAllWidgets();
}

TEST(WidgetTest, DestroyedWidgetLeavesNoStalePointers) {
    WidgetManager wm;
    // Held by pointer so that it can be destroyed while the manager is still alive.
    auto w = std::make_unique<Widget>();
    w->Resize(0, 0, 10, 10);
    w->mWantsFocus = true;
    wm.AddWidget(w.get());
    // The move makes it the widget under the mouse. The press then makes it the last pressed
    // widget and, through mWantsFocus, the focused one, so the manager refers to it in three roles
    // as well as in its list.
    wm.MouseMove(5, 5);
    wm.MouseDown(5, 5, 1);
    EXPECT_EQ(wm.GetFocusWidget(), w.get());
    w.reset();
    EXPECT_EQ(wm.GetFocusWidget(), nullptr);
    EXPECT_EQ(wm.GetOverWidget(), nullptr);
    EXPECT_EQ(wm.GetLastDownWidget(), nullptr);
    // The release arrives after the pressed widget is gone and must not be sent to it.
    wm.MouseUp(5, 5, 1);
    EXPECT_TRUE(wm.GetWidgets().empty());
}

TEST(WidgetTest, TabMovesFocusAndNeverReachesTheHookAsCharacter) {
    WidgetManager wm;
    struct Hook : Sexy::InputProcessorBase {
        void mouse_move(int, int) override {}
        void mouse_down(int, int, int) override {}
        void mouse_up(int, int, int) override {}
        void mouse_wheel(int) override {}
        void mouse_hover(int, int) override {}
        void mouse_leave() override {}
        void key_up(int) override {}
        void key_down(int) override {}
        void key_char(wchar_t c) override { chars.push_back(c); }
        std::vector<wchar_t> chars;
    };
    auto hook = std::make_shared<Hook>();
    wm.SetInputProcessor(hook);
    Widget a, b;
    a.mTabNext = &b;
    wm.AddWidget(&a);
    wm.AddWidget(&b);
    wm.SetFocus(&a);
    // With this set, the key-down follows mTabNext from a to b and the tab character is swallowed.
    // With it cleared further down, the tab character reaches the hook like any other.
    wm.mHandleTab = true;
    wm.KeyDown(Sexy::KEYCODE_TAB);
    wm.KeyChar(L'\t');
    wm.KeyChar(L'x');
    EXPECT_EQ(wm.GetFocusWidget(), &b);
    EXPECT_EQ(hook->chars, (std::vector<wchar_t>{L'x'}));
    wm.mHandleTab = false;
    wm.KeyChar(L'\t');
    EXPECT_EQ(hook->chars, (std::vector<wchar_t>{L'x', L'\t'}));
    wm.RemoveAllWidgets();
}

TEST(WidgetTest, ClipAndTranslationPerWidget) {
    WidgetManager wm;
    struct Painter : Widget {
        void Draw(Sexy::Graphics* g) override {
            g->SetColor(Sexy::Color(255, 0, 0));
            g->FillRect(-5, -5, 100, 100); // beyond its own rectangle
        }
    };
    Painter clipped, unclipped;
    clipped.Resize(10, 10, 4, 4);
    unclipped.Resize(40, 40, 4, 4);
    // Drawing is still moved to the widget's origin, only the clip is dropped: the fill from -5
    // starts at 40 - 5 = 35, so the pixel at (36, 36) is painted.
    unclipped.mClip = false;
    wm.AddWidget(&clipped);
    wm.AddWidget(&unclipped);
    Sexy::MemoryImage screen(64, 64);
    Sexy::Graphics g(&screen);
    wm.DrawWidgetsTo(&g);
    const uint32_t* bits = screen.GetBits();
    auto px = [&](int x, int y) { return bits[y * 64 + x] & 0x00FFFFFF; };
    EXPECT_EQ(px(10, 10), 0xFF0000u);
    EXPECT_EQ(px(13, 13), 0xFF0000u);
    // The clipped widget covers 10 to 13 in both directions, so 14 and 9 are the first pixels
    // outside it.
    EXPECT_EQ(px(14, 14), 0u) << "clipped at the widget's edge";
    EXPECT_EQ(px(9, 9), 0u);
    EXPECT_EQ(px(36, 36), 0xFF0000u) << "an unclipped widget draws beyond its rectangle";
    wm.RemoveAllWidgets();
}

} // namespace
