/*
 * Drives a ScreenSystem holding a ChangeScreenEffect one calculate() at a time and checks how a
 * stack change is spread over the effect's phases. A push over an existing screen first plays the
 * cover on the old top, then changes the stack while covered, then uncovers on the new top and
 * returns to phase 0. A first push, a pop-up and a push with the effect disabled change the stack
 * within one calculate().
 */
#include "orvex/popcap/BasicScreen.h"
#include "orvex/popcap/ChangeScreenEffect.h"
#include "orvex/popcap/ScreenSystem.h"
#include "orvex/popcap/a3d/Animation.h"

#include <appkit/AppKit.h>
#include <sexy/WidgetManager.h>

#include <gtest/gtest.h>

namespace {

using namespace orvex::popcap;

// An animation of half a second.
std::shared_ptr<orvex::popcap::a3d::Animation> half_second() {
    auto animation = std::make_shared<orvex::popcap::a3d::Animation>();
    auto object = std::make_shared<a3d::Object>();
    object->name = "cover";
    // The keys and the range both end at 0.5, so this one object gives the animation its half
    // second.
    orvex::Ptr<orvex::g::LinearVectorInterpolator> keys(new orvex::g::LinearVectorInterpolator());
    keys->insert({{0, 0, 0}, 0.0f});
    keys->insert({{10, 0, 0}, 0.5f});
    keys->set_range(0.0f, 0.5f);
    object->transformation.set_loop_mode(0);
    object->transformation.set_position_keys(keys);
    object->transformation.compute_range();
    animation->objects.push_back(object);
    return animation;
}

TEST(ChangeScreenEffect, CoversAPushRunsItInThePauseAndUncovers) {
    appkit::FakeApp app;
    // Steps of 100 ms split the half second into five. The calculate() that starts the cover adds
    // no progress, so four more give 0.4 / 0.5 = 0.8 and the fifth gives 1.0.
    app.mLastUpdateStepMs = 100;
    ScreenSystem system(app.mWidgetManager, nullptr);
    auto effect = std::make_shared<ChangeScreenEffect>(&system, half_second());
    int covered = 0;
    effect->set_change_callback([&] { ++covered; });
    system.set_change_effect(effect);
    auto a = std::make_shared<BasicScreen>(""), b = std::make_shared<BasicScreen>("");
    system.push(a);
    system.calculate();
    ASSERT_EQ(system.top(), a); // an empty stack changes at once
    EXPECT_EQ(effect->phase(), 0);

    system.push(b);
    system.calculate();
    EXPECT_EQ(effect->phase(), 1);
    EXPECT_EQ(system.top(), a);
    // The old screen stays on top during the cover but is already inactive.
    EXPECT_FALSE(a->is_active());
    EXPECT_EQ(effect->control()->parent(), a->control());
    for (int i = 0; i < 4; ++i) system.calculate();
    EXPECT_EQ(effect->phase(), 1);
    EXPECT_NEAR(effect->progress(), 0.8f, 1e-4);
    system.calculate();
    EXPECT_EQ(effect->phase(), 2);
    EXPECT_EQ(covered, 1);
    EXPECT_FLOAT_EQ(effect->progress(), 1.0f);
    EXPECT_EQ(system.top(), a);

    system.calculate(); // the change runs while covered
    EXPECT_EQ(system.top(), b);
    EXPECT_EQ(effect->phase(), 3);
    EXPECT_TRUE(system.is_suspended());
    EXPECT_EQ(effect->control()->parent(), b->control());
    // The bound of 10 turns an effect that never ends into a failed check instead of a hang.
    for (int i = 0; i < 10 && effect->is_running(); ++i) system.calculate();
    EXPECT_EQ(effect->phase(), 0);
    EXPECT_FALSE(system.is_suspended());
    EXPECT_TRUE(b->is_active());
    EXPECT_EQ(effect->control()->parent(), nullptr);
    system.set_change_effect(nullptr);
    system.clear();
}

TEST(ChangeScreenEffect, APopUpNeedsNoCover) {
    appkit::FakeApp app;
    ScreenSystem system(app.mWidgetManager, nullptr);
    auto effect = std::make_shared<ChangeScreenEffect>(&system, half_second());
    system.set_change_effect(effect);
    auto a = std::make_shared<BasicScreen>(""), p = std::make_shared<BasicScreen>("");
    system.push(a);
    system.calculate();
    system.push_popup(p);
    system.calculate();
    EXPECT_EQ(system.top(), p);
    EXPECT_EQ(effect->phase(), 0);
    effect->set_enabled(false);
    // An ordinary push over a filled stack would start the cover if the effect were enabled.
    system.push(std::make_shared<BasicScreen>(""));
    system.calculate();
    EXPECT_EQ(effect->phase(), 0);
    EXPECT_EQ(system.screens().size(), 3u);
    system.set_change_effect(nullptr);
    system.clear();
}

} // namespace
