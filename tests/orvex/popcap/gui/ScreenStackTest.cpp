/*
 * Checks a stack of screens whose pushes and pops are queued and carried out by calculate, which
 * then calculates the screens still shown. Logging screens write their hook calls to one shared
 * journal, and the tests compare its order after a calculate. Optional callbacks let a screen push
 * or close from inside its own hooks, which checks that commands queued during a calculate are
 * handled in that same call.
 */
#include "orvex/screens/ScreenSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using orvex::screens::Screen;
using orvex::screens::ScreenPtr;
using orvex::screens::ScreenSystem;

// One journal serves all screens, so the order of calls between screens is visible too. It
// outlives a test and must be cleared before the next one.
std::vector<std::string> journal;

class LogScreen : public Screen {
public:
    explicit LogScreen(std::string name) : name_(std::move(name)) {}
    void on_start() override { note("start"); }
    void on_stop() override { note("stop"); }
    void on_pushed() override { note("pushed"); }
    void on_popped() override { note("popped"); }
    void on_show() override {
        note("show");
        // The callback runs after the entry is written, so whatever it triggers is logged after
        // "show".
        if (on_show_hook) on_show_hook();
    }
    void on_hide() override { note("hide"); }
    void on_activate() override { note("activate"); }
    void on_deactivate() override { note("deactivate"); }
    void calculate() override {
        note("calc");
        if (on_calculate) on_calculate();
    }
    std::function<void()> on_show_hook;
    std::function<void()> on_calculate;

private:
    void note(const char* what) { journal.push_back(name_ + ":" + what); }
    std::string name_;
};

class StackTest : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    std::shared_ptr<LogScreen> make(const char* name) { return std::make_shared<LogScreen>(name); }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        // The swap leaves the journal empty, so the next take returns just the newer calls.
        out.swap(journal);
        return out;
    }
    ScreenSystem system;
};

using Log = std::vector<std::string>;

TEST_F(StackTest, APushRunsInTheNextCalculateWithTheHooksInOrder) {
    auto a = make("a");
    system.push(a);
    // A push only queues the screen: the stack is still empty, though the screen already knows its
    // system.
    EXPECT_TRUE(system.is_empty());
    EXPECT_EQ(a->screen_system(), &system);
    system.calculate();
    EXPECT_EQ(take(), (Log{"a:pushed", "a:start", "a:show", "a:activate", "a:calc"}));
    EXPECT_TRUE(a->is_top());
}

TEST_F(StackTest, APopUpLeavesTheScreenBelowShownAndANormalPushHidesBoth) {
    auto a = make("a"), p = make("p"), b = make("b");
    system.push(a);
    system.calculate();
    take();
    system.push_popup(p);
    system.calculate();
    // The pop-up takes activity from a but does not hide it, so both are calculated, the lower one
    // first.
    EXPECT_EQ(take(), (Log{"a:deactivate", "p:pushed", "p:start", "p:show", "p:activate", "a:calc", "p:calc"}));
    EXPECT_TRUE(a->is_shown());
    system.push(b);
    system.calculate();
    // Hiding goes from the top down, p before a, and hidden screens are no longer calculated.
    EXPECT_EQ(take(), (Log{"p:deactivate", "p:hide", "a:hide", "b:pushed", "b:start", "b:show", "b:activate",
                           "b:calc"}));
}

TEST_F(StackTest, PushingAStackedScreenMovesItAndPoppingANonTopScreenIsConsumed) {
    auto a = make("a"), b = make("b");
    system.push(a);
    system.push(b);
    system.calculate();
    system.push(a);
    system.calculate();
    ASSERT_EQ(system.screens().size(), 2u);
    EXPECT_EQ(system.top(), a);
    take();
    // b lies below a, so this pop removes nothing. The command still waits in the queue and is
    // used up by the next calculate.
    system.pop(b.get());
    EXPECT_FALSE(system.no_commands_pending());
    system.calculate();
    EXPECT_TRUE(system.no_commands_pending());
    EXPECT_EQ(system.screens().size(), 2u);
    EXPECT_EQ(take(), (Log{"a:calc"}));
}

TEST_F(StackTest, AScreenClosingItselfInOnShowGoesInTheSameCalculate) {
    auto a = make("a"), b = make("b");
    system.push(a);
    system.calculate();
    // The close is queued while the push is being carried out. It must be handled before the
    // screens are calculated, so b is popped once and never logs "calc".
    b->on_show_hook = [&] { b->close(); };
    system.push(b);
    system.calculate();
    EXPECT_EQ(system.top(), a);
    const Log log = take();
    EXPECT_EQ(log.back(), "a:calc");
    EXPECT_EQ(std::count(log.begin(), log.end(), "b:popped"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "b:calc"), 0);
}

TEST_F(StackTest, AScreenPushedFromCalculateIsCalculatedOnceInTheSameFrame) {
    auto a = make("a"), p = make("p");
    bool pushed = false;
    // The flag limits this to one push; without it, every calculate of a would queue p again.
    a->on_calculate = [&] {
        if (!pushed) system.push_popup(p);
        pushed = true;
    };
    system.push(a);
    system.calculate();
    const Log log = take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "a:calc"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "p:calc"), 1);
}

// A system whose gate the test can shut to hold back queued commands.
class GatedSystem : public ScreenSystem {
public:
    bool open = true;
    bool can_execute_commands() override { return open; }
};

TEST(StackGate, CommandsWaitWhileTheyCannotRunAndNothingRunsWhileSuspended) {
    // This test has no fixture, so it clears the journal itself.
    journal.clear();
    GatedSystem system;
    auto a = std::make_shared<LogScreen>("a"), b = std::make_shared<LogScreen>("b");
    system.push(a);
    system.calculate();
    system.open = false;
    system.push(b);
    EXPECT_TRUE(system.will_change_screen());
    // The answer is worked out from the queue: two screens are foreseen while top() is still a.
    EXPECT_EQ(system.stack_after_commands().size(), 2u);
    journal.clear();
    system.calculate();
    EXPECT_EQ(journal, (Log{"a:calc"}));
    EXPECT_EQ(system.top(), a);
    // Suspension stops screen calculation as well as commands, even with the gate open. The
    // waiting push of b survives until resume.
    system.suspend();
    journal.clear();
    system.open = true;
    system.calculate();
    EXPECT_TRUE(journal.empty());
    system.resume();
    system.calculate();
    EXPECT_EQ(system.top(), b);
}

TEST_F(StackTest, WillChangeScreenSimulatesTheQueue) {
    auto a = make("a"), p = make("p");
    system.push(a);
    system.calculate();
    system.push_popup(p);
    // A pop-up leaves a as the screen in use, so neither pushing nor popping it counts as a
    // change. The second pop is simulated after the first and so reaches a, which does count.
    EXPECT_FALSE(system.will_change_screen());
    system.calculate();
    system.pop_top();
    EXPECT_FALSE(system.will_change_screen());
    system.pop_top();
    EXPECT_TRUE(system.will_change_screen());
    system.calculate();
    EXPECT_TRUE(system.is_empty());
}

TEST_F(StackTest, ReleaseOnHideStopsAHiddenScreen) {
    auto a = make("a"), b = make("b");
    a->set_release_on_hide(true);
    system.push(a);
    system.calculate();
    take();
    system.push(b);
    system.calculate();
    const Log log = take();
    EXPECT_EQ(log[0], "a:deactivate");
    // The stop comes between deactivate and hide.
    EXPECT_EQ(log[1], "a:stop");
    EXPECT_EQ(log[2], "a:hide");
}

TEST_F(StackTest, ClearCallsNoScreenHook) {
    auto a = make("a");
    system.push(a);
    system.calculate();
    take();
    system.push(make("b"));
    // Both the stacked a and the still queued b are dropped without a hook call.
    system.clear();
    EXPECT_TRUE(system.is_empty());
    EXPECT_TRUE(system.no_commands_pending());
    EXPECT_TRUE(take().empty());
}

} // namespace
