// The demo's vault played headless with the mouse: the chest opens after its
// delay over the fader and inside its frame (the note stays hidden), the gem
// inside it flies onto the altar's circles, a click on the fader closes the
// chest, the lever rings the bell trigger, a save made mid-way reads back to
// the same bytes, the coin fills the circles, and the candle (a task, so
// the click penalty watches the scene) and the bats shot complete the scene
// once.
#include "DemoSceneFixture.h"

#include "orvex/brisvale/CirclesSceneObject.h"
#include "orvex/brisvale/ClickPenaltySceneObject.h"
#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/PhantomOwnerSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/TriggerSceneObject.h"

#include <sexy/MemoryImage.h>

using namespace game_test;

namespace {

class DemoVault : public DemoSceneFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        with_built_data_ = true;  // the frame's picture comes from the game resources
        start_demo_scene(3, "vault");
        completions_ = std::make_unique<logic::PacketActionRegistrator>(&session_->action_dispatcher());
        completions_->register_action(logic::events::scene_complete, [this](const logic::BaseAction&) { ++completed_; });
    }
    void TearDown() override {
        completions_.reset();
        DemoSceneFixture::TearDown();
    }
    bv::BrisvaleScene& vault() { return scene(); }
    bool visible(const std::string& name) {
        const auto o = object<bv::RenderableSceneObject>(name);
        return o && o->is_visible();
    }

    std::unique_ptr<logic::PacketActionRegistrator> completions_;
    int completed_ = 0;
};

TEST_F(DemoVault, OpenTheChestRingTheBellFillTheCirclesAndFinish) {
    const auto chest = object<bv::ContainerSceneObject>("chest");
    const auto altar = object<bv::CirclesSceneObject>("altar");
    ASSERT_TRUE(chest && altar);
    EXPECT_EQ(bv::find_scene_object<bv::PhantomOwnerSceneObject>(vault(), "vase")->phantoms_count(), 2u);
    ASSERT_TRUE(bv::find_scene_object<bv::TriggerSceneObject>(vault(), "bell")) << "started by the scene's start";
    EXPECT_FALSE(marked("bell_rang"));
    EXPECT_FALSE(visible("gem"));
    EXPECT_TRUE(bv::find_scene_object<bv::ClickPenaltySceneObject>(vault())) << "the candle's task brings the penalty";

    // The chest opens after its delay; the note stays hidden.
    click("chest", true);
    EXPECT_FALSE(chest->is_open()) << "the open delay";
    frames(60);
    ASSERT_TRUE(chest->is_open());
    EXPECT_TRUE(visible("gem"));
    EXPECT_FALSE(visible("note"));
    const auto fader = bv::find_container_fader(vault());
    ASSERT_TRUE(fader && fader->is_visible());
    EXPECT_TRUE(visible("container/frame/chest"));
    // The frame lies over the items: the gem shows through its inside.
    const auto frame = object<bv::RenderableSceneObject>("container/frame/chest");
    const auto* frame_picture = dynamic_cast<bv::SceneObjectRenderable*>(frame->renderable().get());
    auto* frame_image = frame_picture ? dynamic_cast<Sexy::MemoryImage*>(frame_picture->image().get()) : nullptr;
    ASSERT_TRUE(frame_image) << "the frame's picture is drawn";
    const Point inside{centre(*object("gem")).x - frame->renderable()->position().x,
                       centre(*object("gem")).y - frame->renderable()->position().y};
    ASSERT_TRUE(inside.x >= 0 && inside.y >= 0 && inside.x < frame_image->GetWidth() &&
                inside.y < frame_image->GetHeight());
    EXPECT_EQ(frame_image->GetBits()[inside.y * frame_image->GetWidth() + inside.x] >> 24, 0u);

    // The gem flies from the open chest onto the circles.
    click("gem", true);
    frames(120);
    EXPECT_TRUE(altar->find_item("gem"));
    EXPECT_FALSE(object("gem"));

    // The fader closes the chest.
    click(Point{60, 60}, true);
    frames(40);
    EXPECT_FALSE(chest->is_open());
    EXPECT_FALSE(fader->is_visible());

    click("lever", true);
    frames(3);
    EXPECT_TRUE(marked("bell_rang"));
    EXPECT_FALSE(bv::find_scene_object<bv::TriggerSceneObject>(vault(), "bell")) << "a trigger fires once";
    // The lever springs the chest open again with the note shown, douses the lamps
    // and shakes the coin loose; the note, read, lights them again.
    frames(40);
    EXPECT_TRUE(chest->is_open());
    EXPECT_TRUE(visible("note"));
    click("note", true);
    frames(10);
    close_dialogs();
    frames(130);
    click(Point{60, 60}, true);
    frames(40);
    EXPECT_FALSE(chest->is_open());

    // A save taken here reads back to the same bytes.
    expect_save_reads_back();

    click("coin", true);
    frames(120);
    EXPECT_TRUE(altar->find_item("coin"));
    EXPECT_TRUE(altar->is_finished());
    EXPECT_TRUE(marked("altar_filled"));

    EXPECT_EQ(completed_, 0);
    click("candle", true);
    frames(150);
    EXPECT_EQ(completed_, 0) << "the bats are on the list too";
    take_bats();
    EXPECT_TRUE(visible("marble")) << "the bats leave a marble";
    EXPECT_TRUE(marked("bats_solved"));
    frames(60);
    EXPECT_EQ(completed_, 1);
    EXPECT_TRUE(marked("vault_complete"));
    frames(50);
    EXPECT_EQ(completed_, 1) << "the scene completes once";
}

} // namespace
