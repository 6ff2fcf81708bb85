// The tutorial: its profile record, the camera's block until the task panel
// is in place, the container hint step and its overlay with a hole, the
// battery dialog holding the panel, the reminder balloons by scene and the
// profile entry cleared once everything is done.
#include "../actions/ActionsTestSupport.h"

#include "orvex/brisvale/BaloonHint.h"
#include "orvex/brisvale/BrisvaleSceneInputHandler.h"
#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/InventoryItemSceneObject.h"
#include "orvex/brisvale/InventoryShowController.h"
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/TutorialProfileObject.h"

#include <m/stream.h>
#include <sexy/MemoryImage.h>

#include <sstream>

using namespace actions_test;

namespace {

namespace ev = logic::events;

class Tutorial : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        // first_index() is virtual and is called from SetUp(), not from a constructor, so a
        // derived fixture's scene index takes effect.
        start_at(first_index());
    }
    virtual unsigned first_index() const { return 0; }
    // The scenario hall, garden, attic, started at the scene of that index.
    void start_at(unsigned index) {
        write_scenes({"hall", "garden", "attic"});
        make_session();
        game_ = boost::shared_ptr<StepGame>(new StepGame(false));
        ASSERT_TRUE(game_->set_scenario_path("root/brisvale/scenario"));
        game_->start_scene(index);
        session_->attach_game(game_, 0);
        session_->update(0.02f);
        session_->update(0.02f);
        user_ = boost::make_shared<logic::User>(L"Ann", "ann");
        // The user comes last, once the game is attached and updated. Setting it gives the profile
        // its tutorial object, which the next line fetches.
        session_->set_user(user_);
        tutorial_ = boost::dynamic_pointer_cast<bv::TutorialProfileObject>(user_->find_profile_object("tutorial"));
        ASSERT_TRUE(tutorial_);
        recorder_->clear();
    }
    void TearDown() override {
        // Setup may have failed before a session existed, hence the check. The user is taken off
        // while the session and game are still there.
        if (session_) session_->set_user(nullptr);
        tutorial_.reset();
        PlayFixture::TearDown();
    }
    void send(const logic::ActionId& id, const logic::BaseSceneObjectPtr& object = nullptr) {
        game_->action_dispatcher()->dispatch(bv::SceneObjectAction(id, object));
    }
    boost::shared_ptr<bv::ContainerSceneObject> chest() {
        auto chest = add_drawn<bv::ContainerSceneObject>(hall(), "chest", 300, 100, 40, 20);
        chest->set_dimensions({40, 20});
        return chest;
    }
    logic::UserPtr user_;
    boost::shared_ptr<bv::TutorialProfileObject> tutorial_;
};

std::string record_of(const bv::TutorialProfileObject& object) {
    std::ostringstream out(std::ios_base::binary);
    orvex::io::OStream os(out.rdbuf());
    object.write(os);
    return out.str();
}

// The record has 13 bytes: a four-byte version, five one-byte flags and a four-byte count of
// reminders, lowest byte first. The changes set the flags at bytes 4 and 8 and lower the count
// from 3 to 1 through byte 9. The length is given because the zeros would otherwise end the
// string.
TEST_F(Tutorial, AFreshProfileSavesItsFlagsAndThreeRemindersAndReadsThemBack) {
    const std::string fresh = record_of(bv::TutorialProfileObject());
    EXPECT_EQ(fresh, std::string("\0\0\0\0" "\0\0\1\0\0" "\3\0\0\0", 13));
    std::string changed = fresh;
    changed[4] = 1;
    changed[8] = 1;
    changed[9] = 1;
    bv::TutorialProfileObject loaded;
    std::istringstream in(changed, std::ios_base::binary);
    orvex::io::IStream is(in.rdbuf());
    loaded.read(is);
    EXPECT_TRUE(loaded.intro_seen());
    EXPECT_TRUE(loaded.battery_done());
    EXPECT_FALSE(loaded.task_panel_done());
    EXPECT_EQ(loaded.reminders_left(), 1);
    ASSERT_TRUE(tutorial_->reminder());
    EXPECT_EQ(tutorial_->reminder()->count(), 3);
}

TEST_F(Tutorial, TheCameraBlocksTheSceneUntilTheTaskPanelStep) {
    auto* input = dynamic_cast<bv::BrisvaleSceneInputHandler*>(hall().input_handler().get());
    ASSERT_TRUE(input);
    ASSERT_TRUE(input->input_enabled());
    send(ev::take_camera);
    EXPECT_FALSE(input->input_enabled());
    send(ev::take_camera);
    session_->update(0.02f);
    EXPECT_FALSE(input->input_enabled()) << "no task panel yet";
    EXPECT_FALSE(tutorial_->task_panel_done());
    // One enabling is enough to undo two takes. Had the second take blocked the input again, it
    // would still be off here.
    input->enable_input(true, false);
    EXPECT_TRUE(input->input_enabled()) << "a second take holds the input no further";
}

// The pending hint keeps the chest's centre, 300 + 40 / 2 and 100 + 20 / 2, as the point. The step
// is marked done with the first hint, so the second one shows no dialog.
TEST_F(Tutorial, AContainerHintInTheFirstSceneShowsItsDialogOnce) {
    const auto box = chest();
    send(ev::container_hint, box);
    EXPECT_TRUE(tutorial_->container_hint_done());
    ASSERT_TRUE(tutorial_->pending_container_hint());
    EXPECT_EQ(tutorial_->pending_container_hint()->point, (orvex::math::Point2<int>{320, 110}));
    EXPECT_EQ(recorder_->custom(), (std::vector<std::string>{"show_dialog tutorial_container_hint"}));
    recorder_->clear();
    send(ev::container_hint, box);
    EXPECT_TRUE(recorder_->custom().empty());
}

// Only a container counts: the click on the door leaves the step open, the click on the chest
// closes it. The hint that follows then leaves nothing pending and shows no dialog.
TEST_F(Tutorial, AContainerClickedFirstMeansNoContainerDialog) {
    const auto box = chest();
    send(ev::click_material_object, add_drawn<bv::MaterialSceneObject>(hall(), "door", 0, 0, 5, 5));
    EXPECT_FALSE(tutorial_->container_hint_done());
    send(ev::click_material_object, box);
    EXPECT_TRUE(tutorial_->container_hint_done());
    send(ev::container_hint, box);
    EXPECT_FALSE(tutorial_->pending_container_hint());
    EXPECT_TRUE(recorder_->custom().empty());
}

// The rope goes in first, so the battery lies in the second slot and the panel has to show two
// slots. The hold is tied to the dialog manager: it stays while a dialog is current and is dropped
// by the first update that finds none. The battery is still in the inventory afterwards, yet the
// dialog does not come again.
TEST_F(Tutorial, TheBatteryDialogHoldsThePanelAtItsSlotUntilNoDialogShows) {
    const auto inventory = bv::find_game_object<bv::InventoryGameObject>(*game_);
    ASSERT_TRUE(inventory && inventory->show_controller());
    for (const char* name : {"rope", "battery"}) {
        auto item = boost::make_shared<bv::InventoryItemSceneObject>(name, 0);
        hall().add_object(item);
        inventory->place_entry(boost::make_shared<bv::InventoryItemGameObject>(item));
        hall().remove_object(item.get());
    }
    hall().dialog_manager().clear();
    session_->update(0.02f);
    EXPECT_TRUE(tutorial_->battery_done());
    EXPECT_EQ(recorder_->custom(), (std::vector<std::string>{"show_dialog tutorial_battery"}));
    const auto& show = static_cast<const bv::BVInventoryShowController&>(*inventory->show_controller());
    EXPECT_EQ(tutorial_->panel_holds(), 1);
    EXPECT_EQ(show.shown_count(), 2) << "the battery's slot shows";
    EXPECT_TRUE(show.is_held());
    // Held while the dialog shows; released at the first update without one.
    for (int i = 0; i < 5 && !hall().dialog_manager().current(); ++i) session_->update(0.02f);
    ASSERT_TRUE(hall().dialog_manager().current());
    session_->update(0.02f);
    EXPECT_EQ(tutorial_->panel_holds(), 1);
    hall().dialog_manager().clear();
    session_->update(0.02f);
    EXPECT_EQ(tutorial_->panel_holds(), 0);
    EXPECT_FALSE(show.is_held());
    recorder_->clear();
    session_->update(0.02f);
    EXPECT_TRUE(recorder_->custom().empty()) << "once";
}

class TutorialInTheThirdScene : public Tutorial {
protected:
    unsigned first_index() const override { return 2; }
};

TEST_F(TutorialInTheThirdScene, RemindersEndForGoodAndAContainerHintMarksTheStepWithoutADialog) {
    // hall() gives the scene the game is in, whatever its name; here that is the scene at index 2.
    ASSERT_EQ(hall().name(), "attic");
    ASSERT_TRUE(tutorial_->reminder());
    hall().add_object(boost::make_shared<bv::NecessaryObjectsByNameSceneObject>());
    session_->update(0.02f);
    EXPECT_FALSE(tutorial_->reminder());
    EXPECT_EQ(tutorial_->reminders_left(), 0);

    // The first scene answers this same action with a dialog and a pending point; here the step is
    // only marked done.
    send(ev::container_hint, chest());
    EXPECT_TRUE(tutorial_->container_hint_done());
    EXPECT_FALSE(tutorial_->pending_container_hint());
    EXPECT_TRUE(recorder_->custom().empty());
}

// Overlay alpha is reduced by the dodger's: 255 clears it, 0 keeps it, and the colour bytes are
// not touched. A 3 x 2 dodger centred on (0, 1) starts at (-1, 0), so its middle column lands on x
// = 0 and its right column on x = 1. Pixels outside it keep 200.
TEST(TutorialOverlay, TheDodgerCutsAHoleScaledByItsAlphaAndClippedAtTheEdge) {
    auto black = std::make_shared<Sexy::MemoryImage>(6, 4);
    for (int i = 0; i < 24; ++i) black->GetBits()[i] = 0xC8102030u;  // alpha 200
    // The pixels were written directly, so the image has to be told that its bits changed.
    black->BitsChanged();
    auto dodger = std::make_shared<Sexy::MemoryImage>(3, 2);
    const std::uint32_t alphas[] = {0, 255, 128, 255, 255, 255};
    for (int i = 0; i < 6; ++i) dodger->GetBits()[i] = alphas[i] << 24 | 0xFFFFFFu;
    dodger->BitsChanged();
    // Centred on (0, 1): the dodger's left column falls outside.
    const auto overlay = bv::cut_overlay(*black, *dodger, {0, 1});
    ASSERT_EQ(overlay->GetWidth(), 6);
    auto at = [&](int x, int y) { return overlay->GetBits()[y * 6 + x]; };
    EXPECT_EQ(at(0, 0), 0x00102030u) << "255 clears, colours stay";
    EXPECT_EQ(at(1, 0) >> 24, 100u) << "128 over 200: 200 x 127 / 255 rounded";
    EXPECT_EQ(at(0, 1) >> 24, 0u);
    EXPECT_EQ(at(2, 0), 0xC8102030u);
    EXPECT_EQ(at(0, 2), 0xC8102030u);
    // Centred far inside: alpha 0 keeps the overlay.
    const auto inner = bv::cut_overlay(*black, *dodger, {4, 2});
    // Centred on (4, 2) the dodger starts at (3, 1), where its own alpha is 0; the next pixel to
    // the right has 255.
    EXPECT_EQ(inner->GetBits()[1 * 6 + 3], 0xC8102030u);
    EXPECT_EQ(inner->GetBits()[1 * 6 + 4] >> 24, 0u);
}

// The record has all five flags set and no reminders left. It is read into the object the user
// already holds, with the user off the session, so that set_user() starts from the finished state.
TEST_F(Tutorial, WhenEveryStepIsDoneTheProfileEntryIsCleared) {
    const std::string done = std::string("\0\0\0\0" "\1\1\1\1\1" "\0\0\0\0", 13);
    std::istringstream in(done, std::ios_base::binary);
    orvex::io::IStream is(in.rdbuf());
    session_->set_user(nullptr);
    tutorial_->read(is);
    session_->set_user(user_);
    EXPECT_FALSE(tutorial_->reminder()) << "no reminders left";
    session_->update(0.02f);
    // The key stays in the map with no object behind it. That empty entry marks the tutorial as
    // over and keeps the next set_user() from making a new one.
    EXPECT_TRUE(user_->profile_objects().count("tutorial"));
    EXPECT_FALSE(user_->find_profile_object("tutorial"));
    session_->set_user(nullptr);
    session_->set_user(user_);
    EXPECT_FALSE(user_->find_profile_object("tutorial")) << "no new tutorial for that player";
}

} // namespace
