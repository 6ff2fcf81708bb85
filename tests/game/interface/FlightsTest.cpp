// Flights into inventory slots: the slot's fitted size and place asked at
// every update, the dialog flight's settings and particle fading.
#include "InterfaceTestSupport.h"
#include "../../animation3d/A3dTestSupport.h"

#include "orvex/brisvale/FlyRenderables.h"
#include "orvex/brisvale/InventoryControl.h"

#include <orvex/popcap/utils.h>
#include <sexy/MemoryImage.h>

using namespace interface_test;

namespace {

using Point = math::Point2<int>;
namespace popcap_game = orvex::popcap_game;

// Each test builds a flight towards a real panel control, drives it by hand with update() and
// compares sizes and positions with numbers worked out from one layout: slots at (10, 20) and (70,
// 20) inside the panel, each 50 by 40, and the panel at (200, 300). Landing shows in two ways, the
// finish callback and is_removed(), and the tests count the former to catch a second call.
class Flights : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        inventory_slots_test::write_inventory_slots({{10, 20}, {70, 20}}, {50, 40});
        panel_ = std::make_unique<bv::InventoryControl>();
        panel_->move({200, 300});
        content_ = popcap::content_offset();
    }
    // The panel goes while the application set up by the base still exists.
    void TearDown() override {
        panel_.reset();
        AppFixture::TearDown();
    }
    // The pictures are left blank, since the tests depend on their dimensions alone.
    static popcap_game::ImagePtr image(int width, int height) {
        return std::make_shared<Sexy::MemoryImage>(width, height);
    }
    // Targets are measured on the screen, so the content offset is added to positions computed
    // from the panel; starting points are passed without it.
    Point at(int x, int y) const { return {x + content_.x, y + content_.y}; }

    std::unique_ptr<bv::InventoryControl> panel_;
    Point content_;
};

TEST_F(Flights, AnItemIsFittedIntoItsSlotAndCentred) {
    // The 100 by 100 picture is limited by the slot's height: the smaller of 50/100 and 40/100 is
    // 0.4, giving 40 by 40. The 10 pixels left over in width are split, hence the 5 in the target;
    // the height fits exactly.
    bv::FlyToInventorySlotRenderable flight(image(100, 100), {0, 0}, panel_.get(), 1);
    int finished = 0;
    flight.set_finish_callback([&] { ++finished; });
    EXPECT_EQ(flight.target_size(), math::Dimensions2<int>(40, 40));
    EXPECT_EQ(flight.target_point(), at(200 + 70 + 5, 300 + 20));
    flight.update(0.2f);
    // Half of the 0.4 s flight has passed, so the scale is midway between 1 and 0.4.
    EXPECT_FLOAT_EQ(flight.scale(), 0.7f);
    // With a zero offset the midpoint is 137.5 by 160. The added 1 before the integer division
    // rounds the half up, to 138.
    EXPECT_EQ(flight.rounded_position(), (Point{(275 + content_.x + 1) / 2, (320 + content_.y) / 2}));
    EXPECT_EQ(finished, 0);
    flight.update(0.2f);
    EXPECT_FLOAT_EQ(flight.scale(), 0.4f);
    EXPECT_EQ(flight.rounded_position(), at(275, 320));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(flight.is_removed());
}

TEST_F(Flights, ASlidingPanelIsFollowed) {
    // This picture has exactly the slot's size, so neither scale nor centring enters the result
    // and the movement is seen alone.
    bv::FlyToInventorySlotRenderable flight(image(50, 40), {0, 0}, panel_.get(), 0);
    flight.update(0.2f);
    // The panel moves 200 down halfway through. Landing at y = 500 + 20 proves that the target is
    // read again during the flight; one fixed at the start would give 320.
    panel_->move({200, 500});
    flight.update(0.2f);
    EXPECT_EQ(flight.rounded_position(), at(210, 520));
}

TEST_F(Flights, AnImageWithoutWidthLandsAtItsFirstUpdate) {
    // A width of zero has no ratio that would fit it to the slot. The flight then ends after 0.01
    // s instead of 0.4, keeps the scale of 1 and still reports its finish once.
    bv::FlyToInventorySlotRenderable flight(image(0, 10), {0, 0}, panel_.get(), 0);
    int finished = 0;
    flight.set_finish_callback([&] { ++finished; });
    flight.update(0.01f);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(flight.is_removed());
    EXPECT_FLOAT_EQ(flight.scale(), 1.0f);
}

TEST_F(Flights, TheDialogFlightReadsItsSettingsAndFadesItsLateParticles) {
    bv::FlyFromInventoryItemDialogRenderable defaults(image(100, 100), {0, 0}, panel_.get(), 0);
    EXPECT_FLOAT_EQ(defaults.fly_time(), 0.4f);
    EXPECT_FLOAT_EQ(defaults.fade_out_begin_progress(), 0.8f);
    EXPECT_EQ(defaults.particle_alpha(0.5f), 255);
    // Alpha falls in a line from 255 at the fade's start to 0 on arrival. 0.9 is halfway between
    // 0.8 and 1, so 127.5 is cut to 127.
    EXPECT_EQ(defaults.particle_alpha(0.9f), 127);
    // Measured against the panel's place plus its parent's.
    EXPECT_EQ(defaults.target(), at(200 + 10 + 5, 300 + 20));
    EXPECT_EQ(defaults.target_size(), math::Dimensions2<int>(40, 40));

    // The flight above was made before these settings exist and shows the defaults; the one below
    // is made after them.
    common_properties("<root><gui><dialog><inventory_item_dialog fly_time=\"0\" fade_out_begin_progress=\"0.5\"/>"
                      "</dialog></gui></root>");
    bv::FlyFromInventoryItemDialogRenderable instant(image(100, 100), {0, 0}, panel_.get(), 0);
    EXPECT_FLOAT_EQ(instant.fly_time(), 0.0f);
    // The fade now spans 0.5 to 1, so its midpoint is 0.75 and gives the same 127 as 0.9 did with
    // the defaults.
    EXPECT_EQ(instant.particle_alpha(0.75f), 127);
    int finished = 0;
    instant.set_finish_callback([&] { ++finished; });
    // With a fly time of zero, any step brings progress to exactly 1, with no division by zero
    // showing through in progress or position.
    instant.update(0.01f);
    EXPECT_FLOAT_EQ(instant.progress(), 1.0f);
    EXPECT_EQ(instant.picture().rounded_position(), at(215, 320));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(instant.is_removed());
}

TEST_F(Flights, ADialogFlightOfNoLengthOfTimeLandsAtItsFirstUpdate) {
    // Infinity, not a number, and a value beyond the largest float (about 3.4e38). None can serve
    // as a duration, and each must behave like zero: the picture arrives, at a proper position, on
    // the first step.
    for (const char* time : {"inf", "nan", "1e40"}) {
        SCOPED_TRACE(time);
        common_properties(std::string("<root><gui><dialog><inventory_item_dialog fly_time=\"") + time +
                          "\"/></dialog></gui></root>");
        bv::FlyFromInventoryItemDialogRenderable flight(image(100, 100), {0, 0}, panel_.get(), 0);
        int finished = 0;
        flight.set_finish_callback([&] { ++finished; });
        flight.update(0.01f);
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(flight.picture().rounded_position(), at(215, 320));
    }
}

// An animation without pictures playing `length` seconds.
orvex::popcap::a3d::AnimationPtr timed_animation(float length) {
    auto animation = std::make_shared<orvex::popcap::a3d::Animation>();
    auto object = std::make_shared<orvex::popcap::a3d::Object>();
    // Both keys hold the object at the same place; the time of the second is what gives the
    // animation its length.
    a3dtest::move_keys(*object, {{0, 0, 0}, {length, 0, 0}});
    animation->objects.push_back(object);
    return animation;
}

TEST_F(Flights, TheDialogFlightTrailsParticlesAroundItsCentreAndEndsWhenTheLastHasPlayed) {
    // Equal limits of 20 pin the otherwise varying green value, so it can be compared exactly. The
    // fly time is not set and stays at 0.4 s, which makes each step of 0.1 s a quarter of the way.
    common_properties("<root><gui><dialog><inventory_item_dialog time_to_particle=\"0.1\" particles_range=\"10\" "
                      "fade_out_begin_progress=\"0.6\" min_r_value=\"300\" max_r_value=\"-1\" min_g_value=\"20\" max_g_value=\"20\"/>"
                      "</dialog></gui></root>");
    bv::FlyFromInventoryItemDialogRenderable flight(image(100, 100), {0, 0}, panel_.get(), 0);
    flight.set_particle_animation(timed_animation(0.25f));
    int finished = 0;
    flight.set_finish_callback([&] { ++finished; });
    std::vector<int> alphas;
    for (int i = 0; i < 3; ++i) {
        flight.update(0.1f);
        // A particle's clock includes the step it is born in. After the third step the first has
        // played 0.3 s, more than its 0.25, and is gone, while the second and third remain.
        ASSERT_EQ(flight.particles().size(), i < 2 ? std::size_t(i + 1) : 2u) << "one every 0.1 s, each for 0.25 s";
        const auto& born = *flight.particles().back();
        alphas.push_back(born.color().mAlpha);
        EXPECT_EQ(born.color().mRed, 255) << "colour values above 255 become 255";
        EXPECT_EQ(born.color().mGreen, 20);
        // Around the picture's centre, within half the range.
        const auto at = flight.picture().position();
        // The picture is 100 wide and shrinks on its way, so half its current size is the scale
        // times 50.
        const float half = flight.picture().scale() * 50.0f;
        EXPECT_LE(std::abs(born.position().x - (at.x + half)), 5.0f);
        EXPECT_LE(std::abs(born.position().y - (at.y + half)), 5.0f);
    }
    // Births fall at progress 0.25, 0.5 and 0.75. The last one gets 255 * (1 - 0.75) / (1 - 0.6) =
    // 159.4, cut to 159.
    EXPECT_EQ(alphas, (std::vector<int>{255, 255, 159})) << "born at 0.75, past the fade's start at 0.6";
    flight.update(0.1f);
    EXPECT_EQ(flight.particles().size(), 1u) << "none born on arrival";
    EXPECT_FLOAT_EQ(flight.progress(), 1.0f);
    // Arrival alone does not finish this flight. The callback waits for the last particle, so
    // whoever relies on it is called after the effect is over.
    EXPECT_EQ(finished, 0) << "arrived, but particles still play";
    EXPECT_FALSE(flight.is_removed());
    // The remaining particle needs one more step; the bound of five merely keeps a stuck flight
    // from looping for ever.
    for (int i = 0; i < 5 && !flight.is_removed(); ++i) flight.update(0.1f);
    EXPECT_TRUE(flight.particles().empty());
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(flight.is_removed());
}

} // namespace
