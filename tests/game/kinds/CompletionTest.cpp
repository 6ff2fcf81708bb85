// The scene's completion: awaited events recorded once per update, their
// stored lists run at the next update in arrival order, "scene_complete"
// once, on the update after the last list, and the record in both versions.
#include "RecordingFixture.h"

#include "orvex/brisvale/CompleteConditionSceneObject.h"
#include "orvex/brisvale/HiddenObjectsSceneBuilder.h"

using namespace kinds_recording;

namespace {

// An event's name is also the key of its stored list: when found_key arrives, the list found_key
// runs and leaves the mark "key". The found_map list leaves "map" and also triggers raise, whose
// own list leaves "raised". The tests read these marks to see which lists ran and in which update.
const char* const kLevel = R"(<?xml version="1.0" encoding="utf-8"?>
<root><scenes><hall><stored_actions>
  <found_key actions="set_mark"><set_mark name="key"/></found_key>
  <found_map actions="set_mark;do_trigger"><set_mark name="map"/><do_trigger name="raise"/></found_map>
  <raise actions="set_mark"><set_mark name="raised"/></raise>
</stored_actions></hall></scenes></root>
)";

// Each test names its awaited ids first, attaches the scene, sends events, and then reads one
// update at a time through frame(). The completion object is the only one the fixture adds to the
// scene.
class Completion : public RecordingFixture {
protected:
    void SetUp() override {
        RecordingFixture::SetUp();
        // Left unattached on purpose, so that tests can call await() before the attach and one of
        // them can send an event too early.
        scene_ = make_scene("hall", kLevel);
        completion_ = boost::make_shared<bv::CompleteConditionSceneObject>();
        scene_->add_object(completion_);
        record({"custom_action", "scene_complete"});
    }
    // The frame's marks and completions, as "key", "map", "complete".
    std::vector<std::string> frame() {
        // Cleared before the update, so the result holds what this one update produced and nothing
        // recorded between frames.
        events_.clear();
        update();
        std::vector<std::string> out = marks();
        // Completions are appended after all marks, so the result does not show their order
        // relative to the marks of the same update.
        for (std::size_t i = 0; i < count("scene_complete"); ++i) out.push_back("complete");
        return out;
    }
    boost::shared_ptr<bv::BrisvaleScene> scene_;
    boost::shared_ptr<bv::CompleteConditionSceneObject> completion_;
};

using Marks = std::vector<std::string>;

TEST_F(Completion, EventsRunTheirListsAtTheNextUpdateAndCompleteOneUpdateLater) {
    completion_->await(logic::ActionId("found_key"));
    completion_->await(logic::ActionId("found_map"));
    attach(scene_);
    EXPECT_EQ(frame(), Marks{});
    // Three arrivals of one event in a frame and a second event: one run
    // each, in arrival order.
    send("found_map");
    send("found_map");
    send("found_key");
    send("found_map");
    // An id nobody awaits runs nothing and does not hold up the completion.
    send("not_awaited");
    EXPECT_EQ(frame(), (Marks{"map", "key"}));
    EXPECT_EQ(frame(), Marks{"complete"}) << "not in the update that ran the last list";
    EXPECT_EQ(frame(), Marks{}) << "only once";
    // Each arrival that counts takes its id off the list, and completion needs that list empty.
    EXPECT_TRUE(completion_->awaited().empty());
}

TEST_F(Completion, AnIdAwaitedTwiceTakesTwoUpdates) {
    // Each await() adds its own entry, and one update clears at most one entry per id. The two
    // sends in the first frame therefore clear one of two, and a send in a later frame is needed
    // for the other.
    completion_->await(logic::ActionId("found_key"));
    completion_->await(logic::ActionId("found_key"));
    attach(scene_);
    send("found_key");
    send("found_key");
    EXPECT_EQ(frame(), Marks{"key"});
    EXPECT_EQ(frame(), Marks{}) << "the second arrival came in the same frame";
    send("found_key");
    EXPECT_EQ(frame(), Marks{"key"});
    EXPECT_EQ(frame(), Marks{"complete"});
}

TEST_F(Completion, AListRaisingAnotherAwaitedEventRunsItAtTheNextUpdate) {
    completion_->await(logic::ActionId("found_map"));
    completion_->await(logic::ActionId("raise"));
    attach(scene_);
    // "do_trigger" of the map's list is a custom record; the event it
    // stands for is raised by a handler here, synchronously.
    auto raiser = boost::make_shared<logic::PacketActionRegistrator>(game_->action_dispatcher());
    raiser->register_action(logic::events::custom_action, [this](const logic::BaseAction& action) {
        // This send happens while the update is still running the found_map list. The new arrival
        // must wait for the next update, so "raised" comes one frame after "map" and the
        // completion one frame after that.
        if (static_cast<const logic::CustomActionEvent&>(action).properties.name() == "do_trigger") send("raise");
    });
    send("found_map");
    EXPECT_EQ(frame(), Marks{"map"});
    EXPECT_EQ(frame(), Marks{"raised"});
    EXPECT_EQ(frame(), Marks{"complete"});
}

TEST_F(Completion, EventsBeforeTheAttachAndAnEmptyListOnlyCount) {
    completion_->await(logic::ActionId("no_list"));
    // The object listens only once the scene is attached, so this event is lost and the id is
    // still awaited.
    send("no_list");
    attach(scene_);
    EXPECT_EQ(frame(), Marks{}) << "not seen before the attach";
    send("no_list");
    // The arrival has no stored list to run and leaves no mark, yet it clears the id, which the
    // completion in the next frame proves.
    EXPECT_EQ(frame(), Marks{});
    EXPECT_EQ(frame(), Marks{"complete"});
}

TEST_F(Completion, ACompleteSceneSavedAndLoadedStaysQuietAndArrivalsSurvive) {
    completion_->await(logic::ActionId("found_key"));
    completion_->await(logic::ActionId("found_map"));
    attach(scene_);
    send("found_key");
    // Saved between the arrival of found_key and the update that runs its list, with found_map
    // still awaited.
    const std::string pending = saved_bytes(*completion_);
    EXPECT_EQ(frame(), Marks{"key"});
    send("found_map");
    // Runs the found_map list. The marks are not checked here, since the next frame's completion
    // is what matters.
    frame();
    ASSERT_EQ(frame(), Marks{"complete"});
    const std::string complete = saved_bytes(*completion_);
    detach(scene_);

    // The completed record must stay silent for two updates and not announce itself again. The
    // pending one runs the found_key list in its first update and then waits, because found_map
    // never arrives.
    for (const auto& [bytes, expected] : std::vector<std::pair<std::string, std::vector<Marks>>>{
             {complete, {{}, {}}},
             {pending, {{"key"}, {}}},
         }) {
        auto scene = make_scene("hall", kLevel);
        auto copy = boost::make_shared<bv::CompleteConditionSceneObject>();
        // The record is read in full before the copy joins a scene, so its saved state is in place
        // at the attach.
        ASSERT_EQ(bytes_left_after_read(*copy, bytes), 0u);
        scene->add_object(copy);
        attach(scene);
        for (const Marks& marks : expected) EXPECT_EQ(frame(), marks);
        detach(scene);
    }
}

// The record holds two empty id lists and no completed flag. With nothing awaited and not marked
// complete, the scene completes at its first update.
TEST_F(Completion, AVersionZeroRecordIsNotComplete) {
    const std::string bytes = record_bytes([](orvex::io::OStream& os) {
        orvex::io::write_version(os, 0);
        logic::write_action_ids(os, {});
        logic::write_action_ids(os, {});
    });
    ASSERT_EQ(bytes_left_after_read(*completion_, bytes), 0u);
    EXPECT_FALSE(completion_->is_completed());
    attach(scene_);
    EXPECT_EQ(frame(), Marks{"complete"});
}

TEST_F(Completion, TheBuilderAwaitsOneEventPerTaskManager) {
    write_png("data/objects/hall/ring.png", 4, 4, 0xFFFFFFFF);
    write_png("data/objects/hall/wall.png", 4, 4, 0xFFFFFFFF);
    // The last row has no tasks at all: the builder still adds a completion object, but one that
    // awaits nothing.
    for (const auto& [layer, awaited] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"<root><ring object_type=\"item_by_name\"/></root>", {"necessary_objects_by_name_taked"}},
             {"<root><ring object_type=\"item_by_type\"/></root>", {"necessary_objects_by_type_taked"}},
             {"<root/>", {}},
         }) {
        // The same file is overwritten for each row, so it has to be written before build() runs.
        write_file("data/objects/hall/layer_positions.xml", layer);
        auto scene = make_scene("hall", kLevel);
        ASSERT_TRUE(bv::HiddenObjectsSceneBuilder().build({}, scene));
        std::vector<boost::shared_ptr<bv::CompleteConditionSceneObject>> found;
        // Collects every match and does not stop at the first, so the size check below also
        // catches a second completion object.
        for (const auto& object : scene->objects())
            if (auto c = boost::dynamic_pointer_cast<bv::CompleteConditionSceneObject>(object)) found.push_back(c);
        ASSERT_EQ(found.size(), 1u);
        std::vector<std::string> names;
        for (const auto id : found[0]->awaited()) names.push_back(id.name());
        EXPECT_EQ(names, awaited) << layer;
    }
}

} // namespace
