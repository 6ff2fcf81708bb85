// Blinks: the pause law, one-shot "small" blinks taking turns in scene
// order, permanent blinks following their object's visibility from the
// second update on, "enable_blink", and no small blinks in expert mode.
#include "GameFixture.h"

#include "orvex/brisvale/BlinksSceneObject.h"
#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/GameDifficultRules.h"
#include "orvex/brisvale/MaterialSceneObject.h"

#include <A3dDescription.h>
#include <orvex/popcap/a3d/Animation.h>
#include <orvex/popcap_game/Renderables.h>
#include <sexy/SexyAppBase.h>

#include <cmath>
#include <cstdlib>

namespace {

using namespace kinds_test;

// Half-second "small" and "hos" blink animations.
class TestBlinks : public bv::BlinksSceneObject {
protected:
    // The lookup is replaced so that no animation files are needed. Any type other than these two
    // gives null, meaning there is no animation.
    std::shared_ptr<orvex::popcap::a3d::Animation> find_blink_animation(const std::string& type) override {
        if (type != "small" && type != "hos") return nullptr;
        auto animation = std::make_shared<orvex::popcap::a3d::Animation>();
        std::string error;
        // A single quad moves by one unit in half a second without looping, so a small blink is
        // over well within the one second steps of the tests.
        EXPECT_TRUE(orvex::a3d_tools::build_animation(
            "<animation><object name=\"spark\"><quad box=\"0 0 4 4\"/><transform loop=\"0\">"
            "<position time=\"0\" value=\"0 0 0\"/><position time=\"0.5\" value=\"1 0 0\"/></transform>"
            "</object></animation>",
            *animation, error))
            << error;
        return animation;
    }
};

TEST(BlinkPause, EveryPauseIsOneOfTheHundredAndOneSteps) {
    std::srand(7);
    std::set<int> steps;
    for (int i = 0; i < 1000; ++i) {
        const float pause = bv::blink_pause(5.0f, 10.0f);
        // From 5 to 10 in steps of 0.05 there are 101 values, counting both ends. A pause of 7.35
        // gives k = 47, and one between two steps would give a fraction.
        const float k = (pause - 5.0f) / 0.05f;
        EXPECT_NEAR(k, std::round(k), 1e-3) << pause;
        EXPECT_GE(pause, 5.0f);
        EXPECT_LE(pause, 10.0f);
        // Rounding matters because float division can yield something like 46.9999, which a plain
        // cast would put into the step below.
        steps.insert(int(std::lround(k)));
    }
    EXPECT_GT(steps.size(), 90u) << "the draws spread over the steps";
    // When the range is empty or reversed, the pause is its first bound.
    EXPECT_FLOAT_EQ(bv::blink_pause(6.0f, 6.0f), 6.0f);
    EXPECT_FLOAT_EQ(bv::blink_pause(6.0f, 2.0f), 6.0f);
}

// Opening builds a hall with four objects and puts the test's blinks object in place of the
// scene's own. From then on a recorder turns each added blink into its object's name, and blinked
// runs updates and returns the names they produced.
class Blinks : public GameFixture {
protected:
    // a, b, c "small" (c hidden when asked), p permanent ("hos").
    void open(bool expert = false, const std::string& hidden = "") {
        // Equal delay bounds fix each pause at one second, so the order of blinks doesn't depend
        // on random draws.
        start_game("<blink blink_delay_min=\"1\" blink_delay_max=\"1\"/>", expert);
        std::string layers = "<root>";
        // The layer order a, b, c, p is the scene order in which the small blinks take turns.
        for (const char* name : {"a", "b", "c", "p"}) {
            write_png(std::string("data/objects/hall/") + name + ".png", 8, 8, 0xFFFFFFFF);
            layers += std::string("<") + name + " object_type=\"material\"" +
                      (hidden.find(name) != std::string::npos ? " visible=\"false\"" : "") + "/>";
        }
        write_file("data/objects/hall/layer_positions.xml", layers + "</root>");
        const std::string small = "blink_enabled=\"true\"><blink blink_type=\"small\" area_dim=\"0; 0\"/>";
        open_hall("<a " + small + "</a><b " + small + "</b><c " + small +
                  "</c><p blink_enabled=\"true\"><blink blink_type=\"hos\"/></p>");
        // The scene's blinks object, with the test's animations, joins the
        // attached scene: the same first update as a built one.
        detach(scene_);
        scene_->remove_object(find<bv::BlinksSceneObject>().get());
        blinks_ = boost::make_shared<TestBlinks>();
        scene_->add_object(blinks_);
        attach(scene_);
        update();
        // Recording starts after the first update, so it holds only what the test's own updates
        // add.
        recorder_ = boost::make_shared<logic::PacketActionRegistrator>(game_->action_dispatcher());
        recorder_->register_action(logic::events::add_renderable, [this](const logic::BaseAction& a) {
            const auto& added = static_cast<const logic::AddRenderableAction&>(a);
            auto blink = boost::dynamic_pointer_cast<orvex::popcap_game::Animation3DRenderable>(added.renderable);
            if (!blink) return;
            // A renderable doesn't name its object, so the object is found by depth, one above its
            // own, and by its x position plus the blink offset. Objects that share both would all
            // be recorded, which is why the tests first move them apart.
            for (const char* name : {"a", "b", "c", "p"})
                if (const auto object = find<bv::MaterialSceneObject>(name);
                    object && object->blink_data() && blink->depth() == object->deep_level() + 1 &&
                    std::lround(blink->animation_render().position().x) ==
                        object->position().x + object->blink_data()->offset.x)
                    made_.push_back(name);
        });
    }
    std::vector<std::string> blinked(int updates, float seconds = 1.0f) {
        // Names from earlier updates are dropped, so the result covers just this call.
        made_.clear();
        for (int i = 0; i < updates; ++i) update(seconds);
        return made_;
    }
    boost::shared_ptr<bv::BlinksSceneObject> blinks_;
    logic::PacketActionRegistratorPtr recorder_;
    std::vector<std::string> made_;
};

using Names = std::vector<std::string>;

TEST_F(Blinks, SmallBlinksTakeTurnsInSceneOrder) {
    open();
    // Separate the objects so each blink names its object by position.
    int x = 0;
    for (const char* name : {"a", "b", "c", "p"}) find<bv::MaterialSceneObject>(name)->set_position({x += 20, 0});
    made_.clear();
    std::vector<std::string> small;
    // Each one second update uses up one pause. After c the turn goes back to a. The permanent
    // blink of p is left out, as it takes no part in the turns.
    for (int i = 0; i < 4; ++i)
        for (const std::string& name : blinked(1)) if (name != "p") small.push_back(name);
    EXPECT_EQ(small, (Names{"a", "b", "c", "a"}));
}

TEST_F(Blinks, AHiddenCandidateIsSkippedAtTheNextUpdate) {
    open(false, "b");
    int x = 0;
    for (const char* name : {"a", "b", "c", "p"}) find<bv::MaterialSceneObject>(name)->set_position({x += 20, 0});
    std::vector<std::string> small;
    // If the hidden b cost a full pause, c would not blink before the last update and the second a
    // would be missing. The short 0.01 step leaves no time for that.
    for (const float seconds : {1.0f, 1.0f, 0.01f, 1.0f})
        for (const std::string& name : blinked(1, seconds)) if (name != "p") small.push_back(name);
    EXPECT_EQ(small, (Names{"a", "c", "a"})) << "b hidden: its turn re-arms the countdown at once";
}

TEST_F(Blinks, PermanentBlinksStartOnTheSecondUpdateAndFollowVisibility) {
    open();
    const auto p = find<bv::MaterialSceneObject>("p");
    ASSERT_TRUE(p->blink_data());
    EXPECT_EQ(p->blink_data()->blink_type, "hos");
    // open_hall ran one update; the second sets up and starts it.
    ASSERT_EQ(blinks_->permanent_blinks().size(), 0u);
    update(0.01f);
    ASSERT_EQ(blinks_->permanent_blinks().size(), 1u);
    // This copy keeps the first renderable at hand after the blinks object lets go of it, so its
    // removal can still be checked.
    const auto first = blinks_->permanent_blinks().begin()->second;
    ASSERT_TRUE(first);
    p->hide();
    update(0.01f);
    EXPECT_TRUE(first->is_removed());
    // Hiding the object empties its entry but keeps it in the map, ready for a restart.
    EXPECT_FALSE(blinks_->permanent_blinks().begin()->second);
    p->set_visible(true);
    update(0.01f);
    EXPECT_TRUE(blinks_->permanent_blinks().begin()->second) << "restarted when shown";
    // The names form a list separated by semicolons, and one that matches no object is passed
    // over.
    dispatch("enable_blink", {{"object_name", "p; nobody"}, {"enable", "false"}});
    update(0.01f);
    EXPECT_FALSE(blinks_->permanent_blinks().begin()->second);
    // The blink is off at this point. An action without the enable parameter must not be taken as
    // a request to switch it on.
    dispatch("enable_blink", {{"object_name", "p"}});
    EXPECT_FALSE(p->blink_data()) << "without enable nothing changes";
    dispatch("enable_blink", {{"object_name", "p"}, {"enable", "true"}});
    update(0.01f);
    EXPECT_TRUE(blinks_->permanent_blinks().begin()->second);
    EXPECT_TRUE(bv::BlinksSceneObject::is_object_blinking(*scene_, "p"));
}

TEST_F(Blinks, NoSmallBlinksInExpertMode) {
    open(true);
    EXPECT_FALSE(bv::difficulty_allows_small_blinks(scene_->brisvale_game()));
    // Without a game there is no difficulty to ask, and small blinks are allowed.
    EXPECT_TRUE(bv::difficulty_allows_small_blinks(nullptr));
    int x = 0;
    for (const char* name : {"a", "b", "c", "p"}) find<bv::MaterialSceneObject>(name)->set_position({x += 20, 0});
    // This loop would also pass if nothing blinked at all, so the checks after it confirm that the
    // permanent blink is running.
    for (const std::string& name : blinked(4)) EXPECT_EQ(name, "p");
    ASSERT_EQ(blinks_->permanent_blinks().size(), 1u);
    EXPECT_TRUE(blinks_->permanent_blinks().begin()->second) << "the permanent one runs";
}

} // namespace
