// The container's zoom-from-point effect: the contents composed once into
// one picture (hidden ones too, by depth), the start centre from the mask or
// the container's size, the start box fitted into 100 x 100, the darkening
// and the single end callback.
#include "SceneTestSupport.h"

#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/InputMaskImage.h"
#include "orvex/brisvale/ZoomFromPointContainerRenderable.h"

using namespace scene_test;

namespace {

class ContainerZoom : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        make_world();
        cup_ = add("cup", 1, {200, 100}, {20, 10});
        jar_ = add("jar", 2, {220, 120}, {10, 10});
        jar_->hide();
        box_ = boost::make_shared<bv::ContainerSceneObject>("box", 1);
        scene_->add_object(box_);
        box_->set_position({10, 10});
        box_->set_dimensions({40, 20});
        box_->set_items({"jar", "cup", "nobody"});
    }
    boost::shared_ptr<TestObject> cup_, jar_;
    boost::shared_ptr<bv::ContainerSceneObject> box_;
};

TEST_F(ContainerZoom, TheContentsAreComposedAtTheFirstUpdate) {
    bv::ZoomFromPointContainerRenderable zoom(box_.get(), true);
    EXPECT_FALSE(zoom.picture());
    zoom.update(0.1f);
    ASSERT_TRUE(zoom.picture());
    EXPECT_EQ(zoom.picture()->GetWidth(), 30);
    EXPECT_EQ(zoom.picture()->GetHeight(), 30);
    EXPECT_EQ(zoom.target_position(), (Point{200, 100}));
    // The hidden jar is drawn too, and stays hidden.
    EXPECT_EQ(zoom.picture()->GetBits()[25 * 30 + 25], 0xFFFFFFFFu);
    EXPECT_EQ(zoom.picture()->GetBits()[25 * 30 + 5], 0u);
    EXPECT_FALSE(jar_->is_visible());
    EXPECT_EQ(jar_->renderable()->position(), (Point{220, 120}));
    EXPECT_EQ(zoom.start_centre(), (Point{30, 20}));
    // A small picture starts larger than its full size.
    EXPECT_EQ(zoom.start_size(), (Size{100, 100}));
    EXPECT_GT(zoom.current_size().width, 30);
}

TEST_F(ContainerZoom, AMaskGivesTheStartCentre) {
    auto source = solid_image(50, 30);
    auto mask = std::make_shared<bv::InputMaskImage>();
    mask->build(*source);
    box_->set_input_mask(mask, {5, 6});
    bv::ZoomFromPointContainerRenderable zoom(box_.get(), false);
    zoom.update(0.0f);
    EXPECT_EQ(zoom.start_centre(), (Point{10 + 5 + 25, 10 + 6 + 15}));
}

TEST_F(ContainerZoom, TheScreenDarkensAboveHalfWayAndTheEndComesOnce) {
    bv::ZoomFromPointContainerRenderable zoom(box_.get(), true);
    int finished = 0;
    zoom.set_on_finished([&finished] { ++finished; });
    zoom.update(0.25f);
    EXPECT_FLOAT_EQ(zoom.progress(), 0.5f);
    EXPECT_EQ(zoom.darken_alpha(), 0);
    zoom.update(0.125f);
    EXPECT_EQ(zoom.darken_alpha(), 75);
    EXPECT_EQ(finished, 0);
    zoom.update(0.125f);
    EXPECT_EQ(zoom.darken_alpha(), 150);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(zoom.is_removed());
    // At the end the picture lies exactly over the objects.
    EXPECT_EQ(zoom.current_size(), (Size{30, 30}));
    EXPECT_FLOAT_EQ(zoom.current_position().x, 200.0f);
    EXPECT_FLOAT_EQ(zoom.current_position().y, 100.0f);
    zoom.update(0.1f);
    EXPECT_EQ(finished, 1);

    bv::ZoomFromPointContainerRenderable plain(box_.get(), false);
    int ended = 0;
    plain.set_on_finished([&ended] { ++ended; });
    plain.update(0.6f);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(plain.darken_alpha(), 0);

    bv::ZoomFromPointContainerRenderable closing(box_.get(), true);
    closing.set_closing();
    closing.update(0.0f);
    EXPECT_FLOAT_EQ(closing.progress(), 1.0f);
    EXPECT_EQ(closing.current_size(), (Size{30, 30}));
}

} // namespace
