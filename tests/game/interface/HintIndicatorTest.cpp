// The hint indicator: its bars by charge, and the balloon a press on its
// area shows and the next press hides; no press is ever processed.
#include "InterfaceTestSupport.h"

#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/HintGameObjectControl.h"

#include <RecordingGraphics.h>

#include <orvex/popcap/Events.h>

#include <limits>

using namespace interface_test;

namespace {

// The common settings of the test's working folder.
class HintIndicator : public AppFixture {};

// Stands in for the real balloon. A request is only counted, and the balloon turns visible in the
// next update(), so a test has to run an update between the press and the check.
class FakeBalloon : public bv::HintGameObjectControl::Balloon {
public:
    void request_show() override { ++requests; }
    void hide() override {
        ++hides;
        shown = false;
    }
    bool is_shown() const override { return shown; }
    void update(float) override {
        // Only a request made since the last update shows the balloon. After one request and a
        // hide both counts are 1, so the next update leaves it hidden.
        if (requests > shows) shown = true;
        shows = requests;
    }
    bool shown = false;
    int requests = 0;
    int shows = 0;
    int hides = 0;
};

TEST_F(HintIndicator, TheChargeDrawsUpToThreeBarsFromTheRight) {
    // The cases fit the charge times three, rounded down: 0.66 gives 1.98 and one bar, 0.67 gives
    // 2.01 and two, 0.999 still two, and only a full charge gives three.
    const struct {
        float charge;
        std::vector<std::string> bars;
    } cases[] = {
        {0.0f, {}},
        {0.66f, {"(70,1,9,10)"}},
        {0.67f, {"(70,1,9,10)", "(60,1,9,10)"}},
        {0.999f, {"(70,1,9,10)", "(60,1,9,10)"}},
        {1.0f, {"(70,1,9,10)", "(60,1,9,10)", "(50,1,9,10)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.charge);
        bv::HintGameObject hint;
        // Adding the difference brings the charge to the wanted value whatever a new object starts
        // with.
        hint.add_charge(c.charge - hint.charge());
        bv::HintGameObjectControl indicator(&hint);
        // In 80 by 12 the first bar ends at 79, one pixel from the right edge, and each further
        // bar starts 10 px to the left.
        indicator.resize({80, 12});
        test_kit::RecordingGraphics graphics;
        // An unusual colour, so that the check after drawing shows the indicator put the caller's
        // colour back.
        graphics.graphics().SetColor(Sexy::Color(1, 2, 3, 4));
        indicator.on_draw(&graphics.graphics());
        const auto fills = graphics.calls_starting_with("FillRect");
        // One fill more than there are bars, for the background, which is drawn first. The fatal
        // check also guards the indexing below.
        ASSERT_EQ(fills.size(), c.bars.size() + 1) << graphics.log();
        EXPECT_NE(fills[0].find("(0,0,80,12) color(135,136,121,255)"), std::string::npos) << fills[0];
        for (std::size_t i = 0; i < c.bars.size(); ++i) {
            EXPECT_NE(fills[i + 1].find(c.bars[i] + " color(45,46,37,255)"), std::string::npos) << fills[i + 1];
        }
        EXPECT_EQ(graphics.graphics().GetColor(), Sexy::Color(1, 2, 3, 4));
    }
}

TEST(HintBars, AChargeOutsideTheRangeDrawsNoMoreThanThreeBars) {
    EXPECT_EQ(bv::HintGameObjectControl::bars_of(-0.5f), 0);
    EXPECT_EQ(bv::HintGameObjectControl::bars_of(1.5f), 3);
    // Infinity and NaN have to be caught before any conversion to int, which C++ leaves undefined
    // for them.
    EXPECT_EQ(bv::HintGameObjectControl::bars_of(std::numeric_limits<float>::infinity()), 3);
    EXPECT_EQ(bv::HintGameObjectControl::bars_of(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST_F(HintIndicator, APressOnTheAreaShowsTheBalloonAndAnyOtherPressHidesIt) {
    bv::HintGameObject hint;
    bv::HintGameObjectControl indicator(&hint);
    auto balloon = std::make_shared<FakeBalloon>();
    indicator.set_balloon(balloon);
    popcap::Input input;
    // Takes a press through filter, process and update in that order. The filter accepts each
    // press, even one taken by another control, but processing returns false, so the balloon can
    // react without using up the press.
    const auto press = [&](orvex::math::Point2<int> at, popcap::Control* taken_by) {
        input.set_cursor_position(at);
        popcap::SelectPressEvent event(&input);
        if (taken_by) event.set_processing_control(taken_by);
        EXPECT_TRUE(indicator.filter_event(event));
        EXPECT_FALSE(indicator.process_event(event)) << "the press goes on to the scene";
        indicator.on_update(0.01f);
    };
    press({10, 10}, nullptr);
    EXPECT_TRUE(balloon->shown);
    press({10, 10}, nullptr);
    EXPECT_FALSE(balloon->shown) << "a press on the area while shown hides it";
    press({10, 10}, nullptr);
    EXPECT_TRUE(balloon->shown);
    press({300, 300}, nullptr);
    EXPECT_FALSE(balloon->shown);
    press({10, 10}, nullptr);
    popcap::Control button;
    // The same place as the press before. What hides the balloon is that the event already has a
    // processing control.
    press({10, 10}, &button);
    EXPECT_FALSE(balloon->shown) << "a press taken above the indicator hides it";
    // Six presses alternate between showing and hiding, so only the first, third and fifth ask for
    // the balloon.
    EXPECT_EQ(balloon->requests, 3);
    // Position events are not the indicator's.
    EXPECT_FALSE(indicator.filter_event(popcap::PositionEvent(&input, {0, 0})));
}

TEST_F(HintIndicator, TheGamesHintObjectMakesTheIndicatorWithItsBalloon) {
    ASSERT_NE(attach_game(), nullptr);
    const auto hint = bv::find_game_object<bv::HintGameObject>(*game_);
    ASSERT_NE(hint, nullptr);
    auto* indicator = dynamic_cast<bv::HintGameObjectControl*>(hint->indicator().get());
    ASSERT_NE(indicator, nullptr);
    ASSERT_NE(indicator->balloon(), nullptr);
    EXPECT_FALSE(indicator->balloon()->is_shown());
    // A request followed by an update is the path that would make the balloon appear; without
    // settings it must pass quietly.
    indicator->balloon()->request_show();
    EXPECT_NO_THROW(indicator->on_update(0.1f)) << "a balloon without settings shows nothing";
}

} // namespace
