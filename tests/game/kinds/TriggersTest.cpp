// Triggers: started and stopped by name, fired by an exact "do_trigger" or
// by conditions that hold, running their list once and leaving the scene;
// the record in both versions.
#include "RecordingFixture.h"

#include "orvex/brisvale/KeyHolderSceneObject.h"
#include "orvex/brisvale/TriggerSceneObject.h"

#include <orvex/popcap_game/logic/Objects.h>

using namespace kinds_recording;

namespace {

// The door's condition asks for a mark that no test sets, so it can fire only through
// "do_trigger"; the lamp waits for "power", which tests switch on and off. Each name in an actions
// list points to the element of that name. "set_mark_2" still runs as a "set_mark", which is why
// marks() reports "creaked" too.
const char* const kLevel = R"(<?xml version="1.0" encoding="utf-8"?>
<root><scenes><hall><triggers>
  <door><actions actions="set_mark;set_mark_2"><set_mark name="opened"/><set_mark_2 name="creaked"/></actions>
        <conditions conditions="have_marks"><have_marks keys="never"/></conditions></door>
  <lamp><actions actions="set_mark"><set_mark name="lit"/></actions>
        <conditions conditions="have_marks"><have_marks keys="power"/></conditions></lamp>
</triggers></hall></scenes></root>
)";

using Marks = std::vector<std::string>;

class Triggers : public RecordingFixture {
protected:
    void SetUp() override {
        RecordingFixture::SetUp();
        scene_ = make_scene("hall", kLevel);
        // The key holder keeps the marks that the have_marks conditions look up. Tests set and
        // reset marks on it directly, so that no "set_mark" record of their own mixes with those
        // of the triggers.
        marks_ = boost::make_shared<bv::KeyHolderSceneObject>();
        scene_->add_object(marks_);
        attach(scene_);
        // Recording starts last and takes in custom records only, the ones marks() reads.
        record({"custom_action"});
    }
    // Gives the first trigger of exactly that name, or an empty pointer, which is how the tests
    // see that a trigger has left the scene.
    boost::shared_ptr<bv::TriggerSceneObject> trigger(const std::string& name) const {
        for (const auto& object : scene_->objects())
            if (auto t = boost::dynamic_pointer_cast<bv::TriggerSceneObject>(object); t && t->name() == name) return t;
        return {};
    }
    // Events are cleared before the update, so the result holds only marks made during this one
    // frame. A list run directly by a dispatch before the call would not show up here.
    Marks frame() {
        events_.clear();
        update();
        return marks();
    }
    boost::shared_ptr<bv::BrisvaleScene> scene_;
    boost::shared_ptr<bv::KeyHolderSceneObject> marks_;
};

TEST_F(Triggers, AnExactDoTriggerFiresOnceAndTheTriggerLeaves) {
    custom("start_trigger", {{"name", "door"}});
    // Starting a running name again adds nothing, and neither does the empty name below.
    custom("start_trigger", {{"name", "door"}});
    custom("start_trigger", {{"name", ""}});
    ASSERT_TRUE(trigger("door"));
    std::size_t triggers = 0;
    for (const auto& object : scene_->objects()) triggers += bool(boost::dynamic_pointer_cast<bv::TriggerSceneObject>(object));
    EXPECT_EQ(triggers, 1u) << "one trigger of a name, none without a name";
    EXPECT_EQ(frame(), Marks{}) << "its conditions fail";
    custom("do_trigger", {{"name", "Door"}});
    custom("do_trigger", {{"name", "doo"}});
    EXPECT_EQ(frame(), Marks{}) << "names compare exactly";
    custom("do_trigger", {{"name", "door"}});
    // Two requests before one update still run the list once: "do_trigger" only notes the wish and
    // the update carries it out.
    custom("do_trigger", {{"name", "door"}});
    EXPECT_EQ(frame(), (Marks{"opened", "creaked"}));
    EXPECT_FALSE(trigger("door"));
    EXPECT_EQ(frame(), Marks{});
}

TEST_F(Triggers, ConditionsAreTestedEveryFrameUntilTheyHold) {
    // Set before the trigger starts, to cover a condition that already holds; the second half
    // covers one that comes true later.
    marks_->set_mark("power");
    custom("start_trigger", {{"name", "lamp"}});
    EXPECT_EQ(frame(), Marks{"lit"}) << "conditions holding at once fire on the first update";
    marks_->reset_mark("power");
    // The name is free again because the first lamp left the scene when it fired.
    custom("start_trigger", {{"name", "lamp"}});
    EXPECT_EQ(frame(), Marks{});
    EXPECT_EQ(frame(), Marks{});
    marks_->set_mark("power");
    EXPECT_EQ(frame(), Marks{"lit"});
    EXPECT_FALSE(trigger("lamp"));
}

TEST_F(Triggers, StopTriggerRemovesOnlyANamedTrigger) {
    custom("start_trigger", {{"name", "door"}});
    // No lamp is running, so this must leave the door alone, as must the empty name.
    custom("stop_trigger", {{"name", "lamp"}});
    custom("stop_trigger", {{"name", ""}});
    EXPECT_TRUE(trigger("door"));
    custom("stop_trigger", {{"name", "door"}});
    EXPECT_FALSE(trigger("door"));
}

TEST_F(Triggers, ARecordKeepsNameAndFiredFlag) {
    custom("start_trigger", {{"name", "door"}});
    custom("do_trigger", {{"name", "door"}});
    // Saved between the request and the update, so the trigger is marked as fired but its list has
    // not run yet.
    const std::string fired = saved_bytes(*trigger("door"));
    // A version 0 record holds the name alone. Read back, it counts as not fired, so its door
    // stays quiet.
    const std::string version_0 = record_bytes([&](orvex::io::OStream& os) {
        orvex::io::write_version(os, 0);
        os.write_string("door");
    });
    // The original has a firing pending and would add its own marks to the first frame() below.
    scene_->remove_object(trigger("door").get());
    for (const auto& [bytes, expected] : std::vector<std::pair<std::string, Marks>>{
             {fired, {"opened", "creaked"}},
             {version_0, {}},
         }) {
        auto copy = boost::make_shared<bv::TriggerSceneObject>();
        // Nothing may be left over, in either version: an unread byte would shift whatever follows
        // the record in a save.
        ASSERT_EQ(bytes_left_after_read(*copy, bytes), 0u);
        EXPECT_EQ(copy->name(), "door");
        scene_->add_object(copy);
        EXPECT_EQ(frame(), expected);
        // The fired copy has left the scene by itself; the version 0 copy is still waiting and is
        // taken out here.
        if (copy->scene()) scene_->remove_object(copy.get());
    }
}

} // namespace
