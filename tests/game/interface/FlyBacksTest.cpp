// Whirls back from the hand: the whirl's path, an inventory item back into
// its slot and a carried object back home.
#include "InterfaceTestSupport.h"

#include "orvex/brisvale/FlyBackRenderables.h"
#include "orvex/brisvale/InventoryControl.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/InventoryShowController.h"
#include "orvex/brisvale/InventorySlotGameObject.h"
#include "orvex/brisvale/RenderableControllers.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <orvex/popcap/utils.h>
#include <sexy/MemoryImage.h>

using namespace interface_test;

namespace {

using Point = math::Point2<int>;
namespace popcap_game = orvex::popcap_game;

popcap_game::ImagePtr image(int width, int height) { return std::make_shared<Sexy::MemoryImage>(width, height); }

// The corners come out of a rotation in floating point, so they are compared within a hundredth of
// a pixel.
void expect_near(popcap_game::FloatPoint p, float x, float y) {
    EXPECT_NEAR(p.x, x, 0.01f);
    EXPECT_NEAR(p.y, y, 0.01f);
}

TEST(Whirl, CarriesThePictureIntoTheTargetTurningAndFittingIt) {
    auto picture = boost::make_shared<popcap_game::ImageRenderable>(image(100, 100));
    picture->set_position(Point{0, 0});
    int finished = 0;
    // One turn in half a second, from a centre at (50, 50). The picture is fitted at 0.4 to 40 by
    // 40 and centred in the 50 by 40 target, which puts it at x 205 to 245 and y 100 to 140, with
    // its centre at (225, 120).
    bv::WhirlMoveImageRenderableController whirl(picture, {200, 100}, {50, 40}, 1, 0.5f);
    whirl.set_on_finish([&] { ++finished; });
    whirl.update(0.25f);
    EXPECT_FLOAT_EQ(whirl.end_scale(), 0.4f);
    popcap_game::Quad q;
    ASSERT_TRUE(picture->quad(q));
    // Halfway: centre midway, half a turn, scale 0.7.
    expect_near(q[0], (50 + 225) / 2.0f + 35, (50 + 120) / 2.0f + 35);
    EXPECT_EQ(finished, 0);
    whirl.update(0.25f);
    ASSERT_TRUE(picture->quad(q));
    // A full turn brings each corner back to its own side: corner 0 is the top left again and
    // corner 2 the one opposite.
    expect_near(q[0], 205, 100);
    expect_near(q[2], 245, 140);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(whirl.is_finished());
}

TEST(Whirl, APictureRemovedBeforeItStartsEndsItUnmoved) {
    auto picture = boost::make_shared<popcap_game::ImageRenderable>(image(10, 10));
    // Removal comes before the first update, so the whirl finds nothing to carry. It ends at 0.1 s
    // of its 0.5, yet still calls its finish callback, so a caller waiting for it is not left
    // hanging.
    picture->remove();
    int finished = 0;
    bv::WhirlMoveImageRenderableController whirl(picture, {200, 100}, {50, 40}, 1, 0.5f);
    whirl.set_on_finish([&] { ++finished; });
    whirl.update(0.1f);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(whirl.is_finished());
    popcap_game::Quad q;
    EXPECT_FALSE(picture->quad(q));
}

class FlyBacks : public InventoryFixture {};

// The flight takes its hold on the panel in the constructor, before any update. It aims at the
// place the slot will have once the panel is open, not where the panel happens to be while
// sliding.
TEST_F(FlyBacks, AnItemWhirlsIntoItsSlotWithThePanelHeldOpen) {
    bv::InventoryItemFlyBackRenderable back(image(100, 100), {400, 400}, inventory_, "key");
    ASSERT_FALSE(back.is_removed());
    EXPECT_EQ(inventory_->show_controller()->holds(), 1);
    const Point open = inventory_->show_controller()->shown_position(1);
    // The shown position is relative to the panel's parent, so the parent's own position is added;
    // a panel without one adds nothing.
    const Point parent = inventory_->control()->parent() ? inventory_->control()->parent()->absolute_position() : Point{};
    const Point content = orvex::popcap::content_offset();
    EXPECT_EQ(back.target(), (Point{10 + open.x + parent.x + content.x, 20 + open.y + parent.y + content.y}));
    // This is the whole slot, not the picture's fitted size: the 100 by 100 picture would fit as
    // 40 by 40.
    EXPECT_EQ(back.target_size(), math::Dimensions2<int>(50, 40));
    for (int i = 0; i < 60 && !back.is_removed(); ++i) back.update(0.01f);
    EXPECT_TRUE(back.is_finished());
    EXPECT_TRUE(back.is_removed());
}

TEST_F(FlyBacks, AnItemThatLeftTheInventoryEndsTheFlight) {
    // An item the inventory does not hold leaves nowhere to fly, and the renderable is already
    // removed when its constructor returns.
    bv::InventoryItemFlyBackRenderable absent(image(10, 10), {0, 0}, inventory_, "coin");
    EXPECT_TRUE(absent.is_removed());
    bv::InventoryItemFlyBackRenderable back(image(10, 10), {0, 0}, inventory_, "key");
    // One step with the item present shows the flight running, so its end after the next step is
    // due to the removal in between.
    back.update(0.01f);
    EXPECT_FALSE(back.is_removed());
    inventory_->remove_item("key");
    back.update(0.01f);
    EXPECT_TRUE(back.is_removed());
    // Removed and finished are different states: finished means that the picture reached its slot,
    // and this one was broken off.
    EXPECT_FALSE(back.is_finished());
}

TEST_F(FlyBacks, ACarriedObjectIsHiddenWhileItFliesHomeAndShownWhenCutShort) {
    auto object = boost::make_shared<bv::SceneObjectRenderable>(image(30, 20), nullptr,
                                                                std::weak_ptr<orvex::properties::PropertyHolder>(), 0);
    {
        // For the length of the flight a moving picture takes the object's place, so the object is
        // hidden to avoid being seen twice. Whoever ends the flight early through remove() gets
        // the object back visible.
        bv::ObjectInHandFlyBackRenderable back(object, {500, 500}, {100, 100});
        EXPECT_FALSE(object->is_visible());
        EXPECT_EQ(back.target(), (Point{100, 100}));
        back.update(0.1f);
        back.remove();
        EXPECT_TRUE(object->is_visible());
    }
    object->hide();
    boost::shared_ptr<bv::SceneObjectRenderable> none;
    bv::ObjectInHandFlyBackRenderable gone(none, {0, 0}, {1, 1});
    EXPECT_TRUE(gone.is_removed());
    auto plain = boost::make_shared<bv::SceneObjectRenderable>(nullptr, nullptr,
                                                               std::weak_ptr<orvex::properties::PropertyHolder>(), 0);
    // Hidden by the test beforehand. Having no picture, the flight ends in its constructor without
    // hiding anything, and so must not make the object visible either.
    plain->hide();
    bv::ObjectInHandFlyBackRenderable imageless(plain, {0, 0}, {1, 1});
    EXPECT_TRUE(imageless.is_removed());
    EXPECT_FALSE(plain->is_visible()) << "a picture it never hid stays as it was";
}

} // namespace
