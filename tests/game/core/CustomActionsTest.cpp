// Running an action list for a scene: actions for other scenes are stored,
// once-only actions run once, delays queue on the scene, the rest dispatch.
#include "GameTestSupport.h"

#include "orvex/brisvale/CustomActions.h"

using namespace game_test;

namespace {

// Checks which records of an action list reach the recorder, and when. The fixture starts a step
// game with a hall and a garden, and the tests either dispatch records against the current scene
// or hand them to the game's per-scene store. The recorder accumulates what is dispatched, so it
// is cleared before each later step.
class Actions : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        start_step_game({"hall", "garden"});
    }
    // The cast is unchecked, so the current scene must exist and be a BrisvaleScene.
    bv::BrisvaleScene& hall() { return static_cast<bv::BrisvaleScene&>(*game_->current_scene()); }
    static orvex::popcap_game::NamedPropertiesPtr record(const std::string& name,
                                                         const std::map<std::string, std::string>& params) {
        auto a = std::make_shared<orvex::popcap_game::NamedProperties>("show_object");
        a->set_param("name", name);
        for (const auto& [k, v] : params) a->set_param(k, v);
        return a;
    }};

TEST_F(Actions, ListRules) {
    // Kept in a variable because the same record is dispatched again below.
    const auto once = record("once", {{"execute_once", "true"}, {"prop_base", "root/x/once"}});
    const std::list<orvex::popcap_game::NamedPropertiesPtr> list = {
        record("here", {{"scene_name", "hall"}}),
        record("there", {{"scene_name", "garden"}}),
        once,
        record("capital", {{"execute_once", "True"}, {"prop_base", "root/x/capital"}}),
        record("no_base", {{"execute_once", "true"}}),
        record("later", {{"action_delay", "-1"}}),
        record("now", {{"action_delay", "0"}}),
        record("junk_delay", {{"action_delay", "soon"}}),
    };
    bv::dispatch_custom_actions(list, hall());
    // Missing here are "there" (another scene), "no_base" (once-only without a prop_base) and
    // "later" (delayed). A delay of "0" or the non-number "soon" dispatches at once.
    EXPECT_EQ(recorder_->custom(),
              (std::vector<std::string>{"show_object here", "show_object once", "show_object capital", "show_object now",
                                        "show_object junk_delay"}));
    ASSERT_EQ(game_->stored_actions().count("garden"), 1u);
    EXPECT_EQ(game_->stored_actions().at("garden").front()->params().at("name"), "there");
    recorder_->clear();
    // A delay of -1 still waits for an update, and this single 0.02 step releases it.
    session_->update(0.02f);
    EXPECT_EQ(recorder_->custom(), std::vector<std::string>{"show_object later"});
    // A second run of the once-only record neither dispatches nor delays it.
    recorder_->clear();
    bv::dispatch_custom_actions(std::list<orvex::popcap_game::NamedPropertiesPtr>{once}, hall());
    session_->update(0.02f);
    EXPECT_TRUE(recorder_->custom().empty());
}

TEST_F(Actions, StoringNeedsASceneName) {
    game_->store_action_for_scene(record("a", {}));
    game_->store_action_for_scene(record("b", {{"scene_name", ""}}));
    game_->store_action_for_scene(nullptr);
    // A missing scene name, an empty one and a null record each leave no entry.
    EXPECT_TRUE(game_->stored_actions().empty());
    game_->store_action_for_scene(record("c", {{"scene_name", "nowhere"}}));
    game_->store_action_for_scene(record("d", {{"scene_name", "nowhere"}}));
    // The scene need not be one the game was started with; records for it queue in the order
    // stored.
    ASSERT_EQ(game_->stored_actions().at("nowhere").size(), 2u);
    EXPECT_EQ(game_->stored_actions().at("nowhere").back()->params().at("name"), "d");
}

} // namespace
