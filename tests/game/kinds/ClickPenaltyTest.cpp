// The click penalty: which presses are misses, the count's decay, the
// penalty that blocks the scene's presses and hides the cursor until its fog
// has played or the scene changes, and the settings per difficulty.
#include "GameFixture.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleSceneInputHandler.h"
#include "orvex/brisvale/ClickPenaltySceneObject.h"
#include "orvex/brisvale/GameDifficultRules.h"
#include "orvex/brisvale/InventorySlotGameObject.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/ObjectInHandSceneObject.h"
#include "orvex/brisvale/SceneObjectAction.h"

#include <orvex/popcap/a3d/Animation.h>
#include <orvex/popcap/a3d/AnimationRender.h>

namespace {

using namespace kinds_test;

// A fog that plays for one second of updates.
class TimedFog : public bv::ClickPenaltyRenderable {
public:
    TimedFog()
        : bv::ClickPenaltyRenderable(std::make_shared<orvex::popcap::a3d::AnimationRender>(), nullptr) {}
    // Counts the time itself instead of following an animation. Updates of 0.5 and 0.6 take left_
    // from 1.0 to 0.5 and then to about -0.1, and the second one removes the fog.
    void on_update(float seconds) override {
        left_ -= seconds;
        if (left_ <= 0.0f) remove();
    }

private:
    float left_ = 1.0f;
};

class TestPenalty : public bv::ClickPenaltySceneObject {
public:
    bool with_fog = true;
    // Stands in for the fog of the real object. With with_fog off the base class is asked instead,
    // and in this setup no penalty then starts.
    boost::shared_ptr<bv::ClickPenaltyRenderable> create_penalty_renderable() override {
        if (!with_fog) return bv::ClickPenaltySceneObject::create_penalty_renderable();
        return boost::make_shared<TimedFog>();
    }
};

// Writes a small hall to disk, opens it, adds the penalty object by hand and records what the
// penalty sends out: cursor names in cursors_ and the layer group of each fog in layers_. Tests
// call open() themselves, because settings, difficulty and extra objects differ.
class ClickPenalty : public GameFixture {
protected:
    // tasks: extra layer records; rest: the level beside the objects.
    void open(const std::string& settings = "", bool expert = false, const std::string& tasks = "",
              const std::string& rest = "") {
        start_game(settings, expert);
        // All six pictures are written each time, but key, ball and leaf get a layer record only
        // when a test passes one in tasks.
        for (const char* name : {"wall", "lamp", "stone", "key", "ball", "leaf"})
            write_png(std::string("data/objects/hall/") + name + ".png", 8, 8, 0xFFFFFFFF);
        write_file("data/objects/hall/layer_positions.xml", R"(<root>
  <wall object_type="material"/><lamp object_type="material"/><stone object_type="object_in_hand"/>
)" + tasks + "</root>");
        // The lamp is the one object given a click action, which is what makes a press on it
        // useful and a press on the wall a miss.
        open_hall("<lamp><actions actions=\"set_mark\"><set_mark name=\"lit\"/></actions></lamp>", rest);
        penalty_ = boost::make_shared<TestPenalty>();
        scene_->add_object(penalty_);
        handler_ = find<bv::BrisvaleSceneInputHandler>();
        ASSERT_TRUE(handler_);
        // Registered after the hall is open, so cursor changes and renderables from the opening
        // itself are not recorded.
        recorder_ = boost::make_shared<logic::PacketActionRegistrator>(game_->action_dispatcher());
        recorder_->register_action(logic::events::set_cursor, [this](const logic::BaseAction& a) {
            cursors_.push_back(static_cast<const logic::SetCursorAction&>(a).cursor);
        });
        recorder_->register_action(logic::events::add_renderable, [this](const logic::BaseAction& a) {
            const auto& added = static_cast<const logic::AddRenderableAction&>(a);
            // Other renderables pass through the same event, and the cast keeps only penalty fogs.
            if (boost::dynamic_pointer_cast<bv::ClickPenaltyRenderable>(added.renderable)) layers_.push_back(added.layer_group);
        });
    }
    void press(const std::string& on = "") {
        logic::BaseSceneObjectPtr object;
        // A name that find() does not resolve leaves the pointer empty, and the press then goes
        // out as one on nothing, which counts as a miss.
        if (!on.empty()) object = find<bv::MaterialSceneObject>(on);
        // Goes straight to the dispatcher and not through the input handler, so a test can send a
        // press whatever input_enabled() says.
        game_->action_dispatcher()->dispatch(bv::SceneObjectAction(logic::events::lb_down, object));
    }
    boost::shared_ptr<TestPenalty> penalty_;
    boost::shared_ptr<bv::BrisvaleSceneInputHandler> handler_;
    logic::PacketActionRegistratorPtr recorder_;
    std::vector<std::string> cursors_;
    std::vector<int> layers_;
};

// The count carries over from row to row: 0, 1, 2, 1, 0, 0, 1. It stays below the default maximum
// of 5, so no penalty resets it midway.
TEST_F(ClickPenalty, MissesCountAndUsefulPressesForgiveOne) {
    open();
    struct Row {
        const char* on;
        std::uint32_t after;
    };
    const std::vector<Row> rows = {
        {"", 1},      // nothing under the press
        {"wall", 2},  // an object without a click action
        {"lamp", 1},  // a click action that can run
        {"stone", 0}, // an object in hand that can be taken
        {"lamp", 0},  // never below 0
        {"wall", 1},
    };
    for (const Row& row : rows) {
        press(row.on);
        EXPECT_EQ(penalty_->miss_clicks(), row.after) << row.on;
    }
}

TEST_F(ClickPenalty, ExitsItemsInHandAndListedTaskItemsAreNoMisses) {
    open("", false,
         "<key object_type=\"item_by_name\"/><ball object_type=\"item_by_type\" type_name=\"balls\"/>"
         "<leaf object_type=\"item_by_contour\"/>",
         "<params><exit_rects rects=\"out\"><out exit_to_scene=\"cellar\" position=\"0; 0\" "
         "dimensions=\"50; 50\"/></exit_rects></params>");
    struct Row {
        const char* what;
        std::function<void()> set_up;
        const char* on;
        std::uint32_t after;
    };
    // Misses and useful presses alternate, so the count moves between 0 and 1 and each row shows a
    // change. A useful press at 0 would look the same as an ignored one. The handler's position
    // and item in hand also persist: the mouse stays at 300, 300 from the third row on, and the
    // coin has to be taken out of the hand again.
    const std::vector<Row> rows = {
        {"a press outside the exit", [this] { handler_->set_position({300, 300}, false); }, "", 1},
        {"a press on the exit", [this] { handler_->set_position({10, 10}, false); }, "", 0},
        {"outside again", [this] { handler_->set_position({300, 300}, false); }, "wall", 1},
        {"an item in hand",
         [this] { handler_->set_item_in_hand(boost::make_shared<bv::InventoryItemGameObject>("coin")); }, "", 0},
        {"no item in hand", [this] { handler_->set_item_in_hand(nullptr); }, "", 1},
        {"a listed item by name", [] {}, "key", 0},
        {"an unlisted item by name", [this] { dispatch("clear_task_list"); }, "key", 1},
        {"an item of a listed type", [] {}, "ball", 0},
        {"a miss", [] {}, "", 1},
        {"a listed contour item", [] {}, "leaf", 0},
    };
    // The managers list the items the scenario pushes.
    dispatch("push_item_in_task", {{"name", "key; leaf"}});
    dispatch("items_by_type_task", {{"name", "balls"}});
    // Gives the task managers an update with the new items before the first press asks whether an
    // item is listed.
    update();
    for (const Row& row : rows) {
        // The set-up must come before the press, because the press is judged by the state at that
        // moment.
        row.set_up();
        press(row.on);
        EXPECT_EQ(penalty_->miss_clicks(), row.after) << row.what;
    }
}

TEST_F(ClickPenalty, TheFifthMissBlocksPressesUntilTheFogHasPlayed) {
    open();
    // Four misses stay one short of the default maximum of 5. The next press reaches it, starts
    // the penalty and sets the count back to 0.
    for (int i = 0; i < 4; ++i) press();
    EXPECT_FALSE(penalty_->penalty());
    EXPECT_TRUE(handler_->input_enabled());
    press();
    ASSERT_TRUE(penalty_->penalty());
    EXPECT_EQ(penalty_->miss_clicks(), 0u);
    EXPECT_FALSE(handler_->input_enabled());
    EXPECT_EQ(cursors_, (std::vector<std::string>{"none"}));
    EXPECT_EQ(layers_, (std::vector<int>{2}));
    // The fog has 0.5 of its 1.0 second left after this update, so presses are still blocked.
    update(0.5f);
    EXPECT_FALSE(handler_->input_enabled());
    // This update takes the fog below zero and it removes itself. The short one after it gives the
    // penalty object a turn once the fog is gone, whichever of the two is updated first.
    update(0.6f);
    update(0.02f);
    EXPECT_FALSE(penalty_->penalty());
    EXPECT_TRUE(handler_->input_enabled());
    EXPECT_EQ(cursors_, (std::vector<std::string>{"none", "normal"}));
}

TEST_F(ClickPenalty, ChangeSceneEndsThePenaltyAtOnce) {
    open("<click_penalty max_miss_clicks=\"1\"/>");
    press();
    ASSERT_TRUE(penalty_->penalty());
    // Holds the fog beyond the penalty, because penalty() is empty after the scene change and
    // is_removed() could not be asked through it.
    const auto renderable = penalty_->penalty();
    // No update runs between the press and the checks, so the fog's full second is still left. The
    // end comes from the event alone.
    dispatch("change_scene", {{"name", "cellar"}});
    EXPECT_FALSE(penalty_->penalty());
    EXPECT_TRUE(renderable->is_removed());
    EXPECT_TRUE(handler_->input_enabled());
    EXPECT_EQ(cursors_, (std::vector<std::string>{"none", "normal"}));
}

TEST_F(ClickPenalty, TheCountDecaysOneStepPerPeriodUnlessPressesKeepComing) {
    open("<click_penalty dec_miss_click_time=\"1\"/>");
    press();
    press();
    // Each round takes one miss back and adds one, so the count returns to 2. The nine rounds last
    // 2.7 seconds, enough for two decay steps if presses did not restart the one-second period.
    for (int i = 0; i < 9; ++i) {
        update(0.3f);
        press("lamp");
        press();
    }
    EXPECT_EQ(penalty_->miss_clicks(), 2u) << "each press restarts the period";
    // 0.9 seconds since the last press is still inside the period. The next 0.2 make it 1.1, and
    // one step is taken.
    update(0.9f);
    EXPECT_EQ(penalty_->miss_clicks(), 2u);
    update(0.2f);
    EXPECT_EQ(penalty_->miss_clicks(), 1u);
    update(5.0f);
    EXPECT_EQ(penalty_->miss_clicks(), 0u) << "one step per update, then the next period";
}

TEST_F(ClickPenalty, SettingsPerDifficultyAndSmallMaximums) {
    // The rows cover the default, a maximum of 0, and an expert game where both settings exist and
    // the expert value 1 wins over 3.
    for (const auto& [settings, expert, max] : std::vector<std::tuple<std::string, bool, std::uint32_t>>{
             {"", false, 5},
             {"<click_penalty max_miss_clicks=\"0\"/>", false, 0},
             {"<click_penalty max_miss_clicks=\"3\"/><click_penalty_expert max_miss_clicks=\"1\"/>", true, 1},
         }) {
        open(settings, expert);
        EXPECT_EQ(penalty_->max_miss_clicks(), max) << settings;
        press();
        // A maximum of 0 acts like 1: the first miss starts the penalty. It does not turn the
        // penalty off.
        EXPECT_EQ(bool(penalty_->penalty()), max <= 1) << settings;
        // The old scene is detached and released before the next row starts another game with
        // other settings.
        detach(scene_);
        scene_.reset();
    }
}

TEST_F(ClickPenalty, WithoutAFogAnimationNoPenaltyStarts) {
    open("<click_penalty max_miss_clicks=\"1\"/>");
    // Set after open() but before the press that reaches the maximum of 1. Without a fog nothing
    // would signal the end of the penalty, so input and cursor must stay untouched.
    penalty_->with_fog = false;
    press();
    EXPECT_FALSE(penalty_->penalty());
    EXPECT_TRUE(handler_->input_enabled());
    EXPECT_TRUE(cursors_.empty());
}

} // namespace
