// The demo's study played headless: a hint asked for the cup rings it with
// the game's sparkle, costs the full charge and fades out at the next
// press in the scene.
#include "DemoSceneFixture.h"

#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/HintRenderables.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include <orvex/popcap_game/GameResources.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

using namespace game_test;

namespace {

// Follows one hint from the request to its removal in the running demo scene. The want_hint action
// goes through the session's dispatcher, the hint object spends its charge, and a ring turns up
// among the pictures the fixture records. Frames then bring the ring in, and a press starts its
// way out.
class DemoHints : public DemoSceneFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        start_demo_scene(2, "study");
        if (HasFatalFailure()) return;
        use_game_resources();
    }
    std::vector<boost::shared_ptr<bv::RenderableSceneObjectHintRenderable>> markers() const {
        std::vector<boost::shared_ptr<bv::RenderableSceneObjectHintRenderable>> out;
        for (const auto& picture : drawn_->pictures)
            if (auto marker = boost::dynamic_pointer_cast<bv::RenderableSceneObjectHintRenderable>(picture))
                out.push_back(marker);
        return out;
    }
};

TEST_F(DemoHints, AHintRingsTheCupWithTheSparkle) {
    const auto hints = bv::find_game_object<bv::HintGameObject>(*game_);
    ASSERT_TRUE(hints);
    ASSERT_EQ(hints->charge(), 1.0f);
    const auto cup = object<bv::TakeableSceneObject>("cup");
    ASSERT_TRUE(cup && cup->is_visible());
    session_->action_dispatcher().dispatch(bv::SceneObjectAction(logic::events::want_hint, cup));
    // Checked with no frame in between: the price is paid while the action is being dispatched.
    EXPECT_FLOAT_EQ(hints->charge(), 0.0f);
    const auto rings = markers();
    ASSERT_EQ(rings.size(), 1u);
    const auto& ring = rings[0];
    // The ring holds its target weakly, so it has to be locked to compare it.
    EXPECT_EQ(ring->target().lock(), cup);
    ASSERT_TRUE(ring->image()) << "the demo's game/hint";
    frames(100);  // 2 s: fully in
    EXPECT_NEAR(ring->alpha(), 1.0f, 1e-4f);
    // The middle of the cup's box, moved by the object's own hint offset.
    const Point centre{cup->position().x + cup->dimensions().width / 2 + cup->hint_offset().x,
                       cup->position().y + cup->dimensions().height / 2 + cup->hint_offset().y};
    EXPECT_EQ(ring->position(), centre);
    Sexy::MemoryImage screen(1024, 768);
    screen.Clear();
    {
        Sexy::Graphics g(&screen);
        ring->draw(g);
    }
    int lit = 0;
    // Counts the pixels with some alpha on the cleared image; the bound of 320 is 16 pixels for
    // each of twenty sparkles.
    for (int i = 0; i < 1024 * 768; ++i) lit += (screen.GetBits()[i] >> 24) != 0;
    EXPECT_GT(lit, 20 * 16) << "twenty sparkles around the cup";
    EXPECT_EQ(screen.GetBits()[centre.y * 1024 + centre.x] >> 24, 0u) << "a ring, not a disc";

    click(Point{5, 5});
    // Finished comes at the press itself, while removal waits for the fade; 60 frames at 20 ms
    // give it 1.2 s.
    EXPECT_TRUE(ring->is_finished()) << "a press in the scene fades it out";
    frames(60);
    EXPECT_TRUE(ring->is_removed());
}

} // namespace
