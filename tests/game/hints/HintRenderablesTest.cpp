/*
 * Drives hint markers by hand with update() and checks their timing, place and pixels. The base
 * marker comes first: its fades, its end and the ring it draws, both in software and through the
 * GL device. The scene object's marker and the glide follow on a small scene, where a change to
 * the object shows at the next update; the inventory marker is tested against the panel's slots.
 * Two states must be kept apart throughout: a finished marker may still be fading, a removed one
 * is gone.
 */
#include "GlDrawing.h"
#include "InterfaceTestSupport.h"

#include "orvex/brisvale/BaseMiniGameSceneObject.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/HintRenderables.h"
#include "orvex/brisvale/InventoryControl.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/InventorySlotGameObject.h"
#include "orvex/brisvale/RenderableSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <orvex/popcap/utils.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace interface_test;
using Point = math::Point2<int>;

std::shared_ptr<Sexy::MemoryImage> solid(int width, int height) {
    auto image = std::make_shared<Sexy::MemoryImage>(width, height);
    image->Fill(0xFFFFFFFFu);
    return image;
}

// Steps of 0.5 s (exact in float) until the time.
void run(bv::HintRenderable& marker, float from, float to) {
    // Going from 2 to 15 makes 26 updates. Times should be multiples of 0.5, or the marker runs
    // past the end.
    for (float t = from; t < to; t += 0.5f) marker.update(0.5f);
}

// Alpha rises over the first 2 s (0.5 at 1 s), stays at 1 until 15 s and falls over the last 5 s
// (0.5 at 17.5 s); at 20 s the marker is removed. One marker serves all cases, so each adds time
// from where the last stopped.
TEST(HintRenderable, FadesInStaysAndFadesOutOverItsLife) {
    struct Case {
        float at, alpha;
    };
    bv::HintRenderable marker;
    float now = 0.0f;
    for (const Case c : {Case{1.0f, 0.5f}, Case{2.0f, 1.0f}, Case{15.0f, 1.0f}, Case{17.5f, 0.5f}}) {
        run(marker, now, c.at);
        now = c.at;
        EXPECT_NEAR(marker.alpha(), c.alpha, 1e-4f) << c.at;
        EXPECT_FALSE(marker.is_removed()) << c.at;
    }
    run(marker, now, 20.0f);
    EXPECT_TRUE(marker.is_removed());
}

// The 60 s are three times a normal life. After finish() the fade takes as long as there is
// opacity left: 1 s from 1.0, half a second from 0.5.
TEST(HintRenderable, AnInfiniteMarkerStaysUntilFinishedThenFadesAtOneAlphaASecond) {
    bv::HintRenderable marker;
    marker.set_infinite(true);
    run(marker, 0.0f, 60.0f);
    EXPECT_FALSE(marker.is_removed());
    EXPECT_FLOAT_EQ(marker.alpha(), 1.0f);
    marker.finish();
    marker.update(0.5f);
    EXPECT_NEAR(marker.alpha(), 0.5f, 1e-5f);
    marker.update(0.5f);
    EXPECT_TRUE(marker.is_removed());

    // Finished at half opacity: gone after 0.5 s.
    bv::HintRenderable half;
    run(half, 0.0f, 1.0f);
    ASSERT_NEAR(half.alpha(), 0.5f, 1e-4f);
    half.finish();
    half.update(0.25f);
    EXPECT_FALSE(half.is_removed());
    half.update(0.26f);  // 0.5 s and the rounding of the fade-in
    EXPECT_TRUE(half.is_removed());
}

// The ring at (150, 150) after 2 s (angle 1 rad): 2 x 2 copies.
void draw_ring(Sexy::Graphics& g) {
    bv::HintRenderable marker;
    marker.set_image(solid(8, 8));
    marker.set_position({150, 150});
    run(marker, 0.0f, 2.0f);
    marker.draw(g);
}

TEST(HintRenderable, DrawsTwentyCopiesEighteenDegreesApartTurningClockwise) {
    Sexy::MemoryImage memory(300, 300);
    const std::vector<std::uint32_t> soft = gl_drawing::Device::pixels(memory, draw_ring);
    gl_drawing::Device device(300, 300);
    ASSERT_TRUE(device.ok());
    const std::vector<std::uint32_t> hard = device.draw(300, 300, draw_ring);
    auto alpha = [&](const std::vector<std::uint32_t>& bits, int x, int y) { return bits[y * 300 + x] >> 24; };
    for (int i = 0; i < 20; ++i) {
        // Copy i at 1 rad + 18 degrees x i, y downwards: clockwise on screen.
        const double a = 1.0 + i * M_PI / 10.0;
        // A 2 x 2 copy centred on 150 has its top left pixel at 149, hence the base of 149. Copy
        // 0, at 1 rad and radius 125, gives (217, 254).
        const int x = int(149.0f + std::cos(a) * 125.0 + 0.5), y = int(149.0f + std::sin(a) * 125.0 + 0.5);
        EXPECT_GT(alpha(soft, x, y), 0u) << i;
        EXPECT_GT(alpha(hard, x, y), 0u) << i;
    }
    // A copy at angle 0 would sit here, at 149 + 125. The nearest one, copy 17, is about 0.06 rad
    // further on, some 7 pixels lower.
    EXPECT_EQ(alpha(soft, 274, 149), 0u) << "the ring has turned away from the right";
    int painted = 0;
    for (const std::uint32_t p : soft) painted += (p >> 24) != 0;
    // Exactly 80 pixels means that no copies overlap and nothing else is painted.
    EXPECT_EQ(painted, 20 * 4);
    EXPECT_LE(gl_drawing::largest_difference(soft, hard), 1);
}

// A picture-bearing object in a scene without a game.
struct Placed {
    boost::shared_ptr<bv::BrisvaleScene> scene = boost::make_shared<bv::BrisvaleScene>("cellar");
    boost::shared_ptr<bv::RenderableSceneObject> object = boost::make_shared<bv::RenderableSceneObject>("vase", 0);
    Placed() {
        object->set_renderable(boost::make_shared<bv::SceneObjectRenderable>(
            solid(40, 30), nullptr, std::weak_ptr<orvex::properties::PropertyHolder>(), 0));
        object->set_position(Point{101, 50});
        object->set_dimensions({41, 31});
        scene->add_object(object);
    }
};

// Each change is made after the marker is built, so the next update has to notice it. A mini-game
// fades the marker of an ordinary object, but not that of an object in render layer 2.
TEST(SceneObjectHint, StandsAtThePictureCentreAndFadesWhenTheObjectCannotBeSeen) {
    struct Case {
        const char* what;
        std::function<void(Placed&)> change;
    };
    const std::vector<Case> cases = {
        {"nothing", [](Placed&) {}},
        {"hidden", [](Placed& p) { p.object->hide(); }},
        {"left the scene", [](Placed& p) { p.scene->remove_object(p.object.get()); }},
        {"a mini-game over it", [](Placed& p) {
             p.scene->set_active_mini_game(boost::make_shared<bv::BaseMiniGameSceneObject>("pipes"), "pipes");
         }},
        {"a mini-game, above the interface", [](Placed& p) {
             p.object->set_render_layer(2);
             p.scene->set_active_mini_game(boost::make_shared<bv::BaseMiniGameSceneObject>("pipes"), "pipes");
         }},
    };
    for (const Case& c : cases) {
        Placed placed;
        bv::RenderableSceneObjectHintRenderable marker(placed.object);
        // 101 + 41 / 2 = 121 and 50 + 31 / 2 = 65.
        EXPECT_EQ(marker.position(), (Point{121, 65})) << c.what;  // integer halves
        EXPECT_EQ(marker.radius(), 125);
        c.change(placed);
        marker.update(0.1f);
        const bool fades = std::string(c.what) != "nothing" && std::string(c.what) != "a mini-game, above the interface";
        EXPECT_EQ(marker.is_finished(), fades) << c.what;
    }
    bv::RenderableSceneObjectHintRenderable orphan(boost::weak_ptr<bv::RenderableSceneObject>{});
    orphan.update(0.1f);
    EXPECT_TRUE(orphan.is_finished());
}

TEST(SceneObjectHint, GlidesToTheObjectCentreInHalfASecond) {
    Placed placed;
    auto marker = boost::make_shared<bv::RenderableSceneObjectHintRenderable>(placed.object);
    marker->set_position({1, 5});
    auto glide = boost::make_shared<bv::MoveHintRenderableToObject>(marker, placed.object);
    // The object moves after the glide is made, so the glide must aim at its present centre, not a
    // stored one. The second update brings the time to 0.625 s, past the half second, and must
    // stop on the target without overshooting.
    placed.object->set_position(Point{201, 150});
    glide->update(0.125f);
    EXPECT_EQ(marker->position(), (Point{56, 45}));  // a quarter of the way from (1, 5) to (221, 165)
    EXPECT_FALSE(glide->is_finished());
    glide->update(0.5f);
    EXPECT_EQ(marker->position(), (Point{221, 165}));
    EXPECT_TRUE(glide->is_finished());

    bv::MoveHintRenderableToObject cut(marker, placed.object);
    // Hiding the target ends the glide and leaves the marker where it was.
    placed.object->hide();
    cut.update(0.1f);
    EXPECT_TRUE(cut.is_finished());
    EXPECT_EQ(marker->position(), (Point{221, 165}));
}

TEST(TakeItemByNameRenderable, TellsItsUserOnceWhenRemoved) {
    struct Shown : bv::TakeItemByNameRenderable {
        void on_draw(Sexy::Graphics&) override {}
    } shown;
    int calls = 0;
    shown.set_on_removed([&] { ++calls; });
    shown.remove();
    shown.remove();
    EXPECT_EQ(calls, 1);
}

class InventoryHint : public InventoryFixture {
protected:
    std::vector<std::string> items() const override { return {"cup", "key"}; }
    // Slots are 50 x 40, start at (10, 20) in the panel and repeat every 60 pixels; slot 1 is
    // centred at (95, 40) from the panel's origin.
    Point slot_centre(int slot) const {
        const Point origin = inventory_->control()->absolute_position();
        return {origin.x + 10 + 60 * slot + 25, origin.y + 20 + 20};
    }
};

TEST_F(InventoryHint, FollowsItsSlotAndStaysOnceTheItemIsGone) {
    const int index = inventory_->find_item("key");
    ASSERT_GE(index, 0);
    boost::shared_ptr<bv::InventorySlotGameObject> entry = inventory_->slot_item(index);
    ASSERT_NE(entry, nullptr);
    bv::InventoryItemSceneObjectHintRenderable marker(entry);
    EXPECT_EQ(marker.radius(), 50);
    EXPECT_EQ(marker.position(), slot_centre(index));
    // The panel scrolls: the marker follows at its next update.
    inventory_slots_test::write_inventory_slots({{110, 20}, {170, 20}}, {50, 40});
    marker.update(0.1f);
    EXPECT_EQ(marker.position(), (Point{slot_centre(index).x + 100, slot_centre(index).y}));
    const Point last = marker.position();
    // The test still holds the entry, so the marker must notice that the item has left the
    // inventory, not that the object has died.
    inventory_->remove_item("key");
    marker.update(0.1f);
    EXPECT_EQ(marker.position(), last);
    EXPECT_FALSE(marker.is_finished());

    bv::InventoryItemSceneObjectHintRenderable orphan(boost::weak_ptr<bv::InventorySlotGameObject>{});
    EXPECT_TRUE(orphan.is_finished());
}

} // namespace
