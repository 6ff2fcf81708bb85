// Balloon hints: the picture built once from its tooltip base, the 0.5 s
// fades of an appearance, the request and hide of the indicator's balloon,
// and the tutorial balloon's interval, shows left and full-charge wait.
#include "../actions/ActionsTestSupport.h"

#include "orvex/brisvale/BaloonHint.h"
#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include <orvex/popcap_game/Renderables.h>

using namespace actions_test;

namespace {

namespace ev = logic::events;

// Steps balloon hints by hand with chosen update times, against the small property tree below. The
// fixture listens for add_renderable and keeps the images added, so a test can go on reading the
// alpha, position and removal of a picture after the balloon has put it out. A request takes
// effect at the next update, which is why many steps here are a request followed by an update of
// zero seconds.
const char* const common = R"(<gui><looks><balloon><padding left="6" top="4" right="6" bottom="4"/></balloon></looks>
<plain time_to_hint_remove="1" tooltip_base="root/gui/looks/balloon" width="80" position="30; 40" text_key="root/hints/@plain"/>
<bare time_to_hint_remove="1"/></gui>
<common><tutorial><item_in_task time_to_hint="2" time_to_hint_remove="1" tooltip_base="root/gui/looks/balloon"/></tutorial></common>)";

class Baloon : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        register_manager(orvex::popcap::common_property_manager_id, common);
        start(R"(<?xml version="1.0" encoding="utf-8"?><root><scenes><hall/></scenes></root>)");
        // A fatal failure inside start only leaves start itself; without this check the next line
        // would go on to use a game that may not be there.
        if (HasFatalFailure()) return;
        watch_ = boost::make_shared<logic::PacketActionRegistrator>(game_->action_dispatcher());
        watch_->register_action(ev::add_renderable, [this](const logic::BaseAction& a) {
            const auto& added = static_cast<const logic::AddRenderableAction&>(a);
            // Renderables of other kinds are passed over, so shown_ counts images alone and
            // layers_ keeps the same indices.
            if (auto picture = boost::dynamic_pointer_cast<orvex::popcap_game::ImageRenderable>(added.renderable)) {
                layers_.push_back(added.layer_group);
                shown_.push_back(picture);
            }
        });
    }
    void TearDown() override {
        // The registrator was made on the game's dispatcher and its callback writes into this
        // fixture, so it goes before the base takes its part down.
        watch_.reset();
        PlayFixture::TearDown();
    }
    logic::PacketActionRegistratorPtr watch_;
    std::vector<int> layers_;
    std::vector<boost::shared_ptr<orvex::popcap_game::ImageRenderable>> shown_;
};

TEST_F(Baloon, AShowFadesInOverHalfASecondAndOutOverTheLastHalf) {
    bv::BaloonHint balloon(session_.get(), "root/gui/plain");
    EXPECT_FLOAT_EQ(balloon.display_time(), 1.0f);
    balloon.update(0.1f);
    EXPECT_FALSE(balloon.is_shown()) << "only on request";
    balloon.request_show();
    balloon.update(0.0f);
    ASSERT_TRUE(balloon.is_shown());
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(layers_, (std::vector<int>{1}));
    const auto picture = shown_[0];
    EXPECT_EQ(picture->rounded_position(), (orvex::math::Point2<int>{30, 40}));
    ASSERT_TRUE(balloon.picture());
    // The least size is the padding alone: 6 + 6 across and 4 + 4 down.
    EXPECT_GE(balloon.picture()->GetWidth(), 12);
    EXPECT_GE(balloon.picture()->GetHeight(), 8);
    EXPECT_EQ(picture->image(), balloon.picture());
    // Frames of 1/64 s: in by 0.5 s, out over the last half second.
    const auto run = [&](float seconds) {
        // 1/64 is exact in binary, so the sum does not drift: 0.25 s is 16 updates.
        for (float t = 0.0f; t < seconds; t += 1.0f / 64.0f) balloon.update(1.0f / 64.0f);
    };
    struct Step {
        float until, alpha;
    };
    float now = 0.0f;
    // The last step asks for 0.23 s and gets 15 updates, ending at 63/64 s, where the alpha left
    // is (1/64) / 0.5, about 0.03. One frame changes the alpha by about 0.031, just inside the
    // tolerance.
    for (const Step s : {Step{0.25f, 0.5f}, Step{0.5f, 0.97f}, Step{0.75f, 0.47f}, Step{0.98f, 0.03f}}) {
        run(s.until - now);
        now = s.until;
        EXPECT_NEAR(picture->alpha(), s.alpha, 0.04f) << now;
        EXPECT_TRUE(balloon.is_shown()) << now;
    }
    // Two more updates reach 65/64 s, past the display time, so the next request finds the balloon
    // gone.
    run(1.0f - now);
    // Shown again: the same picture, and a hide fades it out in 0.5 s.
    const auto built = balloon.picture();
    balloon.request_show();
    balloon.update(0.0f);
    balloon.request_show();
    balloon.update(0.0f);
    ASSERT_EQ(shown_.size(), 2u) << "a request while shown changes nothing";
    EXPECT_EQ(balloon.picture(), built);
    balloon.update(0.4f);
    // Hidden at 0.4 s, the balloon must be gone at 0.9 s. Left alone it would last until 1.0 s, so
    // the final check holds only if the hide worked.
    balloon.hide();
    balloon.update(0.25f);
    EXPECT_TRUE(balloon.is_shown());
    balloon.update(0.25f);
    EXPECT_FALSE(balloon.is_shown());
}

TEST_F(Baloon, WithoutATooltipBaseItNeverShows) {
    bv::BaloonHint balloon(session_.get(), "root/gui/bare");
    balloon.request_show();
    // 1.5 s in all, longer than the display time; the request is dropped without a picture being
    // built.
    for (int i = 0; i < 3; ++i) balloon.update(0.5f);
    EXPECT_FALSE(balloon.is_shown());
    EXPECT_FALSE(balloon.picture());
    EXPECT_TRUE(shown_.empty());
}

TEST_F(Baloon, ATextEditDropsThePictureForTheNextShow) {
    bv::BaloonHint balloon(session_.get(), "root/gui/plain");
    balloon.request_show();
    balloon.update(0.0f);
    const auto first = balloon.picture();
    ASSERT_TRUE(first);
    // The edit goes through a separate holder on the same path, and the picture is gone before any
    // update runs.
    orvex::popcap::PopCapPropertyHolder("root/gui/plain", orvex::popcap::common_property_manager_id)
        .find_or_create_property("text_key", "")
        ->set_value("root/hints/@other");
    EXPECT_FALSE(balloon.picture());
    // Lets the running show end first, since a request made while shown would change nothing.
    balloon.update(2.0f);
    balloon.request_show();
    balloon.update(0.0f);
    EXPECT_TRUE(balloon.picture());
    EXPECT_NE(balloon.picture(), first);
}

TEST_F(Baloon, TheTutorialBalloonShowsItsCountEachTimeOnlyAtFullCharge) {
    const auto hints = bv::find_game_object<bv::HintGameObject>(*game_);
    ASSERT_TRUE(hints);
    bv::TutorialItemInTaskHint balloon(session_.get(), "root/common/tutorial/item_in_task");
    EXPECT_FLOAT_EQ(balloon.interval(), 2.0f);
    EXPECT_FLOAT_EQ(balloon.wait_left(), 2.0f);
    balloon.update(5.0f);
    EXPECT_FALSE(balloon.is_shown()) << "no shows left";
    balloon.set_count(3);
    int shows = 0;
    for (int round = 0; round < 5; ++round) {
        // Rounds 0, 1 and 2 each bring one show, and rounds 3 and 4 find the count used up.
        const bool charged = round != 1;
        if (!charged) hints->add_charge(-0.5f);
        // The interval, then the balloon's second, then a last step.
        for (int i = 0; i < 6; ++i) {
            const bool was = balloon.is_shown();
            balloon.update(0.5f);
            shows += !was && balloon.is_shown();
        }
        if (!charged) {
            EXPECT_FALSE(balloon.is_shown()) << "waits for a full battery";
            // The round lasts 3 s against an interval of 2 s, so the wait stops at zero and does
            // not run below it.
            EXPECT_EQ(balloon.wait_left(), 0.0f);
            hints->add_charge(1.0f);
            balloon.update(0.0f);
            EXPECT_TRUE(balloon.is_shown()) << "as soon as it is full";
            // This show falls outside the loop above, so it is counted by hand.
            ++shows;
            balloon.update(1.0f);
        }
    }
    EXPECT_EQ(shows, 3);
    EXPECT_EQ(balloon.count(), 0);
}

TEST_F(Baloon, ResetFadesTheTutorialBalloonAndRestartsItsWait) {
    bv::TutorialItemInTaskHint balloon(session_.get(), "root/common/tutorial/item_in_task");
    balloon.set_count(2);
    balloon.update(2.0f);
    ASSERT_TRUE(balloon.is_shown());
    auto listed = boost::make_shared<bv::ItemByTypeSceneObject>("nail", 1);
    hall().add_object(listed);
    balloon.on_clicked_object(listed.get());
    EXPECT_FLOAT_EQ(balloon.wait_left(), 2.0f);
    // This half second goes to the fade and not to the wait: 2.0 is still left after it, and the
    // next 1.0 s brings it to 1.0.
    balloon.update(0.5f);
    EXPECT_FALSE(balloon.is_shown());
    auto plain = boost::make_shared<bv::TakeableSceneObject>("cup", 1);
    hall().add_object(plain);
    balloon.update(1.0f);
    balloon.on_clicked_object(plain.get());
    EXPECT_FLOAT_EQ(balloon.wait_left(), 1.0f) << "not a task item";
    balloon.update(1.0f);
    ASSERT_TRUE(balloon.is_shown());
    // No update follows, so the balloon and its renderable must go at once, without a fade.
    balloon.remove_now();
    EXPECT_FALSE(balloon.is_shown());
    EXPECT_TRUE(shown_.back()->is_removed());
}

} // namespace
