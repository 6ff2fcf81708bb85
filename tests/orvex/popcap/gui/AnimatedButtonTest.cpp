/*
 * Drives a button that draws a 3D animation for its current state, first set up by hand and then
 * built from a property set. The direct tests record one draw, or call the clock methods
 * themselves, to see which slot is used and what moves the time. The property tests share a
 * fixture that prepares a small panel document and a loader with known animations, and this must
 * happen before a button is built because the constructor already loads. The fake loaders log the
 * names they are asked for, which shows when a load happens and which loader served it.
 */
#include "GuiTestSupport.h"

#include "orvex/popcap/Animation3dButton.h"
#include "orvex/popcap/PropertyManagerSelecter.h"
#include "orvex/popcap/a3d/Animation.h"

#include <RecordingGraphics.h>

#include <gtest/gtest.h>

namespace {

using namespace orvex::popcap;
using Log = std::vector<std::string>;

// The triangle calls of one draw.
std::size_t triangle_calls(Animation3dButton& button) {
    test_kit::RecordingGraphics g;
    button.on_draw(&g.graphics());
    return g.calls_starting_with("BltTrianglesTex").size();
}

TEST(Animation3dButton, OnlyTheDisabledAnimationDrawsNothingUntilDisabled) {
    Animation3dButton button;
    EXPECT_FALSE(button.widget()->mClip);
    EXPECT_TRUE(button.content_flag());
    // Filling only the disabled slot leaves the others null. Index 9 lies outside the states and
    // also gives null instead of failing.
    button.set_animation(BasicButton::disabled, guitest::square_animation());
    EXPECT_EQ(button.animation(0), nullptr);
    EXPECT_EQ(button.animation(2), nullptr);
    EXPECT_EQ(button.animation(9), nullptr);
    EXPECT_EQ(triangle_calls(button), 0u);
    // A filled disabled slot alone gives no duration while the button is still enabled.
    EXPECT_FLOAT_EQ(button.duration(), 0.0f);
    button.disable();
    EXPECT_EQ(triangle_calls(button), 1u);
    // Declared after its parent, the child is destroyed first, while the parent still exists.
    Animation3dButton child(&button);
    EXPECT_FALSE(child.widget()->mClip);
    EXPECT_EQ(child.parent(), &button);
}

TEST(Animation3dButton, DrawnAtTheOriginOnTheButtonsClock) {
    Animation3dButton button;
    auto normal = guitest::square_animation(0xFFFFFFFFu, 3.0f);
    button.set_animation(BasicButton::normal, normal);
    EXPECT_FLOAT_EQ(button.duration(), normal->play_time());
    EXPECT_GT(button.duration(), 0.0f);
    test_kit::RecordingGraphics g;
    g.graphics().SetTranslation(40, 50);
    button.on_draw(&g.graphics());
    ASSERT_EQ(g.calls().size(), 1u);
    // Opaque white goes in as 0xFFFFFFFF and must show up as 255 in all four channels of the one
    // recorded call.
    EXPECT_NE(g.calls()[0].find("color(255,255,255,255)"), std::string::npos) << g.calls()[0];
    // Not playing: only set_time and advance_time move the clock.
    button.on_update(1.0f);
    EXPECT_FLOAT_EQ(button.time(), 0.0f);
    button.advance_time(0.5f);
    EXPECT_FLOAT_EQ(button.time(), 0.5f);
    // Once playing, on_update adds its step to the time already reached: 0.5 + 0.25 = 0.75.
    button.set_playing(true);
    button.on_update(0.25f);
    EXPECT_FLOAT_EQ(button.time(), 0.75f);
    button.set_time(2.0f);
    EXPECT_FLOAT_EQ(button.time(), 2.0f);
}

TEST(Animation3dButton, TheResetSwitchRestartsTheClockAtEveryStateChange) {
    guitest::Screen screen;
    Animation3dButton button;
    button.resize({20, 20});
    screen.manager.AddWidget(button.widget());
    button.set_time(1.5f);
    screen.move(5, 5);
    EXPECT_FLOAT_EQ(button.time(), 1.5f); // shared by the states without the switch
    button.set_reset_time_on_state_change(true);
    // The clock is set to 1.5 again before each input, so a zero afterwards proves that this very
    // step reset it. With a 20 by 20 button, (50, 50) leaves it and (5, 5) enters it.
    button.set_time(1.5f);
    screen.move(50, 50);
    EXPECT_FLOAT_EQ(button.time(), 0.0f);
    button.set_time(1.5f);
    screen.move(5, 5);
    EXPECT_FLOAT_EQ(button.time(), 0.0f);
    button.set_time(1.5f);
    screen.press(5, 5);
    EXPECT_FLOAT_EQ(button.time(), 0.0f);
    button.set_time(1.5f);
    screen.release(5, 5);
    EXPECT_FLOAT_EQ(button.time(), 0.0f);
    // The button is declared after the screen and so destroyed first; its widget has to leave the
    // manager before that.
    screen.manager.RemoveWidget(button.widget());
}

// Loaders that hand out what they were given and log every name.
struct FakeAnimations : Animation3dLoader {
    std::shared_ptr<a3d::Animation> load(const std::string& name) override {
        names.push_back(name);
        // An unknown name, the empty one included, is logged and answered with null; find() keeps
        // the lookup from adding entries to the map.
        auto found = known.find(name);
        return found == known.end() ? nullptr : found->second;
    }
    std::map<std::string, std::shared_ptr<a3d::Animation>> known;
    Log names;
};

struct FakeImages : ImageLoader {
    std::shared_ptr<Sexy::Image> load(const std::string& name) override {
        names.push_back(name);
        // Only an empty name yields no image; any other gives a new, fully opaque mask.
        if (name.empty()) return nullptr;
        auto mask = std::make_shared<Sexy::MemoryImage>(4, 4);
        mask->Fill(0xFF000000u);
        return mask;
    }
    Log names;
};

class Animation3dButtonPropTest : public guitest::SkinTest {
protected:
    void SetUp() override {
        guitest::SkinTest::SetUp();
        use_property_managers("", "", {{"level_id", "<panel><play position=\"7; 8\" dimensions=\"30; 20\" "
                                                    "animation_normal=\"idle\" animation_active=\"glow\" "
                                                    "reset_time_on_state_change=\"true\"/></panel>"}});
        // Three separate animations let a pointer comparison tell the slots apart. "shine" does
        // not occur in the document and is there for the later edit.
        animations->known = {{"idle", guitest::square_animation()}, {"glow", guitest::square_animation()}, {"shine", guitest::square_animation()}};
    }
    orvex::properties::Property* property(const std::string& name) {
        return property_of("level_id", "root/panel/play", name);
    }
    std::shared_ptr<FakeAnimations> animations = std::make_shared<FakeAnimations>();
};

TEST_F(Animation3dButtonPropTest, ThePropertySetGivesAnimationsSwitchRectangleAndMask) {
    Animation3dButtonProp button("level_id", animations, "root/panel/play");
    // The loader is asked once per state, in state order; the two states without an attribute ask
    // with an empty name and stay null.
    EXPECT_EQ(animations->names, (Log{"idle", "glow", "", ""}));
    EXPECT_EQ(button.animation(0), animations->known["idle"]);
    EXPECT_EQ(button.animation(1), animations->known["glow"]);
    EXPECT_EQ(button.animation(2), nullptr);
    EXPECT_TRUE(button.resets_time_on_state_change());
    EXPECT_EQ(button.position(), orvex::math::Point2<int>(7, 8));
    EXPECT_EQ(button.dimensions(), orvex::math::Dimensions2<int>(30, 20));
    // Without an image loader the mask property is not registered at all.
    EXPECT_EQ(property("input_mask"), nullptr);
    // An edit reaches the button at once.
    property("animation_active")->set_value("shine");
    EXPECT_EQ(button.animation(1), animations->known["shine"]);
    property("reset_time_on_state_change")->set_value("false");
    EXPECT_FALSE(button.resets_time_on_state_change());
    // The first image loader registers the mask; a second one only replaces the loader.
    auto first = std::make_shared<FakeImages>(), second = std::make_shared<FakeImages>();
    button.set_image_loader(first);
    ASSERT_NE(property("input_mask"), nullptr);
    // Registering the property loads at once, here with an empty name, so the mask stays null.
    EXPECT_EQ(first->names, (Log{""}));
    EXPECT_EQ(button.input_mask(), nullptr);
    button.set_image_loader(second);
    // Swapping the loader loads nothing by itself. The next edit goes to the second loader alone,
    // and the first stays at its single logged name.
    EXPECT_TRUE(second->names.empty());
    property("input_mask")->set_value("masks/play");
    EXPECT_EQ(second->names, (Log{"masks/play"}));
    EXPECT_EQ(first->names.size(), 1u);
    ASSERT_NE(button.input_mask(), nullptr);
    EXPECT_TRUE(button.has_own_hand_cursor());
}

TEST_F(Animation3dButtonPropTest, WithoutALoaderTheSlotsStayEmpty) {
    // The document still names two animations, but with a null loader nothing can be fetched for
    // them.
    Animation3dButtonProp button(nullptr, "level_id", nullptr, "root/panel/play");
    EXPECT_EQ(button.animation(0), nullptr);
    EXPECT_EQ(&button.property_holder(), &button.property_holder());
    EXPECT_EQ(button.property_holder().properties_name(), "root/panel/play");
}

} // namespace
