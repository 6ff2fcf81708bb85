// The demo's hint indicator played headless in the study: placed by the
// demo's data, three bars while the charge is full and none after a hint;
// a press on it shows the balloon with the demo's text (the press goes on
// to the scene), the next press hides it.
#include "DemoSceneFixture.h"

#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/HintGameObjectControl.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include <RecordingGraphics.h>

#include <orvex/popcap/Events.h>
#include <orvex/popcap_game/Renderables.h>

using namespace game_test;

namespace {

class DemoIndicator : public DemoSceneFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        start_demo_scene_as_played(2, "study");
    }
    bv::HintGameObjectControl& indicator() {
        const auto hints = bv::find_game_object<bv::HintGameObject>(*game_);
        auto* control = hints ? dynamic_cast<bv::HintGameObjectControl*>(hints->indicator().get()) : nullptr;
        if (!control) throw std::runtime_error("no indicator");
        return *control;
    }
    // The bars the indicator draws now.
    std::size_t bars() {
        test_kit::RecordingGraphics graphics;
        indicator().on_draw(&graphics.graphics());
        const auto fills = graphics.calls_starting_with("FillRect");
        return fills.empty() ? 0 : fills.size() - 1;
    }
    // A press as the screen hands it on, then the indicator's update.
    bool press(Point at) {
        input_.set_cursor_position(at);
        orvex::popcap::SelectPressEvent event(&input_);
        const bool processed = indicator().filter_event(event) && indicator().process_event(event);
        indicator().on_update(0.02f);
        return processed;
    }
    orvex::popcap::Input input_;
};

TEST_F(DemoIndicator, BarsFollowTheChargeAndAPressShowsTheBalloon) {
    auto& control = indicator();
    EXPECT_EQ(control.position(), (Point{840, 744}));
    EXPECT_EQ(control.dimensions(), (orvex::math::Dimensions2<int>{80, 12}));
    EXPECT_EQ(bars(), 3u);
    const auto cup = object<bv::TakeableSceneObject>("cup");
    ASSERT_TRUE(cup);
    session_->action_dispatcher().dispatch(bv::SceneObjectAction(logic::events::want_hint, cup));
    EXPECT_EQ(bars(), 0u) << "the hint spent the charge";

    ASSERT_TRUE(control.balloon());
    const std::size_t drawn = drawn_->pictures.size();
    EXPECT_FALSE(press({845, 748})) << "the press goes on to the scene";
    ASSERT_TRUE(control.balloon()->is_shown());
    ASSERT_GT(drawn_->pictures.size(), drawn);
    const auto balloon = boost::dynamic_pointer_cast<orvex::popcap_game::ImageRenderable>(drawn_->pictures.back());
    ASSERT_TRUE(balloon && balloon->image()) << "the balloon's picture with the demo's frame and text";
    EXPECT_LE(balloon->image()->GetWidth(), 260 + 16);
    EXPECT_FALSE(press({845, 748}));
    for (int i = 0; i < 30; ++i) control.on_update(0.02f);
    EXPECT_FALSE(control.balloon()->is_shown()) << "the next press hid it";
}

} // namespace
