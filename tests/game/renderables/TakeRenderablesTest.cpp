/*
 * Steps the renderables shown while an object is taken, and the particle effects that follow a
 * picture, through update() in fixed time slices. For the flight, the four corners read back by
 * quad_of() are compared with worked positions from the pulses up to the arrival in the slot. For
 * the sparks, the followed point and the number of lit pixels from painted() show when a picture
 * leads or hides them. Removal and its callback are checked both at the natural end and when it
 * comes early.
 */
#include <gtest/gtest.h>

#include "SolidImage.h"

#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/TakeRenderables.h"

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <boost/make_shared.hpp>

#include <cmath>

namespace {

namespace bv = orvex::brisvale;
namespace popcap_game = orvex::popcap_game;
using Point = orvex::math::Point2<int>;

using renderables_test::solid;

// The corners are filled in by the call, starting at the top left and going clockwise, so q[0] is
// the top left and q[2] the bottom right.
popcap_game::Quad quad_of(const bv::TakeObjectRenderable& take) {
    popcap_game::Quad q{};
    take.picture()->quad(q);
    return q;
}

TEST(TakeObjectRenderable, PulsesThreeTimesThenWhirlsIntoItsSlotAndTellsTheTaker) {
    // A 100 x 60 picture at (200, 100) flies to a 50 x 30 slot whose top left is (600, 40), at
    // depth 3.
    bv::TakeObjectRenderable take(solid(100, 60), {200, 100}, {600, 40}, {50, 30}, 3);
    int removed = 0;
    take.set_on_removed([&] { ++removed; });
    EXPECT_EQ(take.picture()->depth(), 3);
    take.update(0.15f);
    popcap_game::Quad q = quad_of(take);
    // Each corner 10 px further out along its diagonal.
    EXPECT_NEAR(q[0].x, 200 - 8.575f, 0.01f);
    // The diagonal is sqrt(100 * 100 + 60 * 60), about 116.62 long, so 10 px along it are 1000 /
    // 116.62 = 8.575 across and 600 / 116.62 = 5.145 down.
    EXPECT_NEAR(q[0].y, 100 - 5.145f, 0.01f);
    EXPECT_NEAR(q[2].x, 300 + 8.575f, 0.01f);
    EXPECT_NEAR(q[2].y, 160 + 5.145f, 0.01f);
    // One step a frame: out, back, out, back, out, back; the third pulse
    // ends exactly on the rectangle, then the flight starts.
    const popcap_game::Quad rest{popcap_game::FloatPoint{200, 100}, {300, 100}, {300, 160}, {200, 160}};
    // Step 1 was the first move out, so even steps are back at rest. The comparison is exact,
    // which holds only if the end of a pulse is set to the rectangle and carries no rounding left
    // over.
    for (int step = 2; step <= 6; ++step) {
        take.update(0.15f);
        EXPECT_EQ(quad_of(take) == rest, step % 2 == 0) << step;
    }
    take.update(0.05f);
    EXPECT_FALSE(quad_of(take) == rest) << "the whirl has begun";
    // The cap of 20 frames, one second, turns a flight that never ends into a failed check where
    // it would otherwise hang.
    for (int frame = 0; frame < 20 && !take.is_removed(); ++frame) take.update(0.05f);
    EXPECT_TRUE(take.is_finished());
    EXPECT_TRUE(take.is_removed());
    EXPECT_EQ(removed, 1);
    q = quad_of(take);
    // 100 x 60 into 50 x 30: the whole slot, upright after one turn.
    EXPECT_NEAR(q[0].x, 600, 0.01f);
    EXPECT_NEAR(q[0].y, 40, 0.01f);
    EXPECT_NEAR(q[2].x, 650, 0.01f);
    // The far corner is the slot's position plus its size: 600 + 50 and 40 + 30.
    EXPECT_NEAR(q[2].y, 70, 0.01f);
}

TEST(TakeObjectRenderable, AnEmptyPictureKeepsItsCornersAndStillArrives) {
    // A 0 x 0 picture has a diagonal of length 0, and dividing by that to get a direction would
    // give NaN. All four corners must stay on the start point during the pulse.
    bv::TakeObjectRenderable take(solid(0, 0), {20, 30}, {600, 40}, {50, 30}, 0);
    take.update(0.15f);
    const popcap_game::Quad q = quad_of(take);
    for (const popcap_game::FloatPoint& p : q) {
        EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y));
        EXPECT_EQ(p, (popcap_game::FloatPoint{20, 30}));
    }
    for (int frame = 0; frame < 40 && !take.is_removed(); ++frame) take.update(0.1f);
    EXPECT_TRUE(take.is_removed());
}

TEST(TakeObjectRenderable, ALayerRemovedEarlyStillTellsTheTaker) {
    bv::TakeObjectRenderable take(solid(10, 10), {0, 0}, {60, 40}, {5, 5}, 0);
    int removed = 0;
    take.set_on_removed([&] { ++removed; });
    take.update(0.1f);
    // Removal and finishing are separate states: the callback runs on removal, while is_finished()
    // stays false as the flight never reached its slot.
    take.remove();
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(take.is_finished());
}

TEST(TakeItemParticlesRenderable, WithoutTheSparkImageGoesAtOnce) {
    auto followed = boost::make_shared<popcap_game::ImageRenderable>(solid(10, 10), 4);
    // With a null image the trail is already removed when its constructor returns, before any
    // update, and it has started no particle system.
    bv::TakeItemParticlesRenderable trail(nullptr, followed, 0);
    EXPECT_TRUE(trail.is_removed());
    EXPECT_FALSE(trail.systems().has_systems());
}

TEST(ParticlesRenderable, FollowsItsPictureAndIsDrawnOnlyWhileItShows) {
    popcap_game::ParticleEffect effect;
    auto picture = boost::make_shared<bv::SceneObjectRenderable>(solid(10, 10), nullptr,
                                                                 std::weak_ptr<orvex::properties::PropertyHolder>(), 5);
    picture->set_position(Point{40, 50});
    bv::ParticlesRenderable sparks(solid(4, 4), effect, 0);
    // Attaching places the sparks at once, at the picture's position plus the offset: 40 + 2 and
    // 50 + 3.
    sparks.attach_to(picture, {2, 3});
    EXPECT_EQ(sparks.current(), (Point{42, 53}));
    picture->set_position(Point{100, 50});
    // A later move of the picture is picked up by update(), not by the move itself.
    sparks.update(0.01f);
    EXPECT_EQ(sparks.current(), (Point{102, 53}));
    // The sparks were made with depth 0 but now lie one above the picture's depth of 5.
    EXPECT_EQ(sparks.depth(), 6);
    // Gone from its layer, the picture no longer leads the sparks.
    picture->remove();
    picture->set_position(Point{0, 0});
    sparks.update(0.01f);
    // The picture object still exists here, so it is its removal, not its destruction, that lets
    // go of the sparks. They stay at the last point they followed.
    EXPECT_EQ(sparks.current(), (Point{102, 53}));
}

// Lit pixels of the (additive) sparks drawn over a black 200 x 200 picture.
int painted(bv::ParticlesRenderable& sparks) {
    Sexy::MemoryImage target(200, 200);
    target.Fill(0xFF000000u);
    {
        Sexy::Graphics g(&target);
        sparks.draw(g);
    }
    int count = 0;
    // The mask drops the alpha, which the black fill set everywhere, so a pixel counts only when
    // some colour was added to it.
    for (int i = 0; i < 200 * 200; ++i) count += (target.GetBits()[i] & 0xFFFFFFu) != 0;
    return count;
}

TEST(ParticlesRenderable, AHiddenPictureHidesItsSparksWhileTheyLive) {
    popcap_game::ParticleEffect effect;
    effect.emission = 200;
    effect.lifetime = -1;
    // The particles live far longer than the test runs and keep one size and colour, so a change
    // in the lit pixels can only come from the picture's visibility.
    effect.particle_life_min = effect.particle_life_max = 10;
    effect.size_start = effect.size_end = 1;
    effect.color_start = effect.color_end = {1, 1, 1, 1};
    auto picture = boost::make_shared<bv::SceneObjectRenderable>(solid(10, 10), nullptr,
                                                                 std::weak_ptr<orvex::properties::PropertyHolder>(), 0);
    picture->set_position(Point{100, 100});
    bv::ParticlesRenderable sparks(solid(4, 4), effect, 0);
    sparks.attach_to(picture, {0, 0});
    sparks.update(0.1f);
    ASSERT_FALSE(sparks.is_removed());
    EXPECT_GT(painted(sparks), 0);
    picture->hide();
    sparks.update(0.1f);
    EXPECT_FALSE(sparks.is_removed()) << "hidden, the effect keeps running";
    EXPECT_EQ(painted(sparks), 0);
    picture->set_visible(true);
    // No update comes between showing the picture and drawing, so visibility is looked up at the
    // time of the draw.
    EXPECT_GT(painted(sparks), 0);
}

} // namespace
