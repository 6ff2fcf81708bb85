// The circles object in a built scene with its ring: clicks and actions that
// open, close and fly items, arrivals running the take lists, completion on
// the next update, hints, a flight outliving a disabling, and a save taken
// during a flight.
#include "KindsTestSupport.h"

#include "orvex/brisvale/CirclesControl.h"
#include "orvex/brisvale/CirclesSceneObject.h"
#include "orvex/brisvale/InventoryItemSceneObject.h"
#include "orvex/brisvale/SceneObjectAction.h"

#include "A3dDescription.h"
#include "stream_test_support.h"

#include <m/ptr.h>
#include <m/stream.h>
#include <orvex/popcap_game/logic/Events.h>

namespace {

using namespace kinds_test;

// The cup, plate and spoon are plain material objects and the key is an inventory item, a
// difference one test turns on. With pictures of 8 by 6 the clicks at {11, 21} and {401, 301} fall
// just inside the cup and the ring.
const char* const kLayers = R"(<root>
  <ring object_type="circles" position="400; 300" deep_level="1"/>
  <cup object_type="material" position="10; 20" deep_level="5"/>
  <plate object_type="material" position="30; 10" deep_level="5"/>
  <spoon object_type="material" position="50; 10" deep_level="5"/>
  <key object_type="inventory_item" position="70; 10" deep_level="5"/>
</root>)";

// The spoon is left out of the items list, and the plate has take actions but no hint, so the
// tests have an unlisted item and a listed one without a hint. Each list sets a mark of its own,
// which tells in the log which one ran.
const char* const kObjects =
    "<ring><circles items=\"cup; plate\" open_time=\"0.5\" close_time=\"0.5\"><items>"
    "<cup><on_take actions=\"set_mark\"><set_mark name=\"cup_taken\"/></on_take>"
    "<on_hint actions=\"set_mark\"><set_mark name=\"cup_hint\"/></on_hint></cup>"
    "<plate><on_take actions=\"set_mark\"><set_mark name=\"plate_taken\"/></on_take></plate>"
    "</items><on_complete actions=\"set_mark\"><set_mark name=\"all_taken\"/></on_complete></circles></ring>";

// The ring unfolds 100 pixels to the right over half a second.
class TestCircles : public bv::CirclesSceneObject {
public:
    using CirclesSceneObject::CirclesSceneObject;
    // Copies a ring that the level data built, so the test object keeps the parsed items and times
    // and differs only in where its animation comes from.
    explicit TestCircles(const CirclesSceneObject& built) : CirclesSceneObject(built) {}

protected:
    orvex::popcap_game::AnimationPtr find_game_animation(const std::string& name) override {
        // Only the ring's own animation is supplied; any other name gets null.
        if (name != "interface/circle_animation") return nullptr;
        auto animation = std::make_shared<orvex::popcap::a3d::Animation>();
        std::string error;
        // The position track runs from 0 to 100 in 0.5 seconds, the same length as open_time and
        // close_time. A description that fails to build is reported with its error text, and the
        // animation is still returned.
        EXPECT_TRUE(orvex::a3d_tools::build_animation(
            "<animation><object name=\"o\"><quad box=\"0 0 4 4\"/><transform loop=\"0\">"
            "<position time=\"0\" value=\"0 0 0\"/><position time=\"0.5\" value=\"1 0 0\"/></transform></object>"
            "<transformation name=\"position\" loop=\"0\"><position time=\"0\" value=\"0 0 0\"/>"
            "<position time=\"0.5\" value=\"100 0 0\"/></transformation></animation>",
            *animation, error))
            << error;
        return animation;
    }
};

using Log = std::vector<std::string>;

// Once a ring is open, the tests drive it by hand: step() moves the scene and then the control,
// and log_ gathers the marks set by the take, hint and completion lists.
class CirclesRing : public KindsFixture {
protected:
    void open(const std::string& objects = kObjects) {
        for (const char* name : {"ring", "cup", "plate", "spoon", "key"})
            write_png(std::string("data/objects/hall/") + name + ".png", 8, 6, 0xFFFFFFFF);
        write_file("data/objects/hall/layer_positions.xml", kLayers);
        open_hall(objects, "");
        // Registered after the scene is built but before the ring is swapped, so the attaching of
        // the test copy is seen.
        recorder_ = boost::make_shared<logic::PacketActionRegistrator>(game_->action_dispatcher());
        recorder_->register_action(logic::events::custom_action, [this](const logic::BaseAction& a) {
            const auto& p = static_cast<const logic::CustomActionEvent&>(a).properties;
            std::string name;
            if (p.name() == "set_mark" && p.get_param("name", name)) log_.push_back(name);
        });
        recorder_->register_action(logic::events::attach_control, [this](const logic::BaseAction& a) {
            const auto& attach = static_cast<const logic::AttachControlAction&>(a);
            // The control is kept as a bare pointer that owns nothing; it is meant for comparing
            // addresses while the ring lives.
            attached_.push_back({attach.control, attach.layer, attach.priority});
        });
        replace(find<bv::CirclesSceneObject>("ring"));
    }
    // The ring object becomes a test copy with the test's animation.
    void replace(const boost::shared_ptr<bv::CirclesSceneObject>& built) {
        ASSERT_TRUE(built);
        // The scene is detached before its list changes and attached again afterwards, so the copy
        // goes through a full attach of its own. Clearing attached_ in between leaves only what
        // that attach sends, which is why a test can expect exactly one entry.
        detach(scene_);
        scene_->remove_object(built.get());
        ring_ = boost::make_shared<TestCircles>(*built);
        scene_->add_object(ring_);
        attached_.clear();
        attach(scene_);
        step();
    }
    // One frame of the scene and of the ring the screen would hold.
    void step(float seconds = 0.05f) {
        update(seconds);
        // No screen holds the control here, so nothing else would advance it; without this call
        // the ring would stay in its first opening frame.
        if (ring_ && ring_->control()) ring_->control()->on_update(seconds);
    }
    void run(float seconds) {
        // The small slack absorbs rounding in the repeated sum: without it, a total just short of
        // the limit would add a step. run(1.0f) makes 20 steps of 0.05.
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) step();
    }
    // -1 stands for a ring without a control.
    std::int32_t state() const { return ring_->control() ? ring_->control()->state() : -1; }
    bool in_scene(const std::string& name) const { return bool(find<bv::MaterialSceneObject>(name)); }
    // Hands the log over and empties it, so each check sees only the marks set since the one
    // before.
    Log take_log() { return std::exchange(log_, {}); }

    struct Attached {
        orvex::popcap::Control* control;
        std::int32_t layer, priority;
    };
    boost::shared_ptr<bv::CirclesSceneObject> ring_;
    logic::PacketActionRegistratorPtr recorder_;
    std::vector<Attached> attached_;
    Log log_;
};

TEST_F(CirclesRing, AClickOnAListedItemOpensAndFliesAndTheLastArrivalCompletesOnTheNextUpdate) {
    open();
    ASSERT_EQ(attached_.size(), 1u) << "the ring goes on screen at attach";
    EXPECT_EQ(attached_[0].control, ring_->control().get());
    EXPECT_EQ(attached_[0].layer, 0);
    EXPECT_EQ(attached_[0].priority, 0);
    ASSERT_EQ(state(), bv::BaseCirclesControl::closed);

    // The pointer is kept because the scene drops the cup on arrival; a lookup by name would then
    // find nothing.
    const auto cup = find<bv::MaterialSceneObject>("cup");
    cup->on_lb_down({11, 21});
    EXPECT_EQ(state(), bv::BaseCirclesControl::opening) << "the same click opens the ring";
    EXPECT_FALSE(cup->is_visible()) << "and starts the flight";
    EXPECT_EQ(ring_->flying().count(cup), 1u);
    // While it flies the cup is in neither place: hidden in the scene, and not yet among the
    // ring's items.
    EXPECT_FALSE(ring_->find_item("cup"));
    // Three seconds leave ample time for the opening of 0.5 seconds and the flight after it.
    run(3.0f);
    EXPECT_TRUE(ring_->is_open());
    EXPECT_EQ(ring_->find_item("cup"), cup);
    EXPECT_TRUE(ring_->flying().empty());
    EXPECT_FALSE(in_scene("cup")) << "arrived items leave the scene";
    EXPECT_EQ(take_log(), Log{"cup_taken"});

    // The spoon is not listed; the plate arrives at once.
    dispatch("take_object", {{"name", "spoon; nothing; plate"}, {"instantly", "true"}});
    // Neither the unlisted spoon nor the name without an object stops the list; the plate behind
    // them is still taken.
    EXPECT_TRUE(ring_->find_item("plate"));
    EXPECT_FALSE(ring_->find_item("spoon"));
    EXPECT_EQ(take_log(), Log{"plate_taken"}) << "completion waits for the next update";
    EXPECT_FALSE(ring_->is_finished());
    step();
    EXPECT_EQ(take_log(), Log{"all_taken"});
    EXPECT_TRUE(ring_->is_finished());
    EXPECT_FALSE(ring_->is_enabled());
    // Completing also disables the ring and starts to close it, in the same update that runs the
    // completion list.
    EXPECT_EQ(state(), bv::BaseCirclesControl::closing);
    run(1.0f);
    EXPECT_EQ(take_log(), Log{}) << "the completion runs once";
    EXPECT_EQ(state(), bv::BaseCirclesControl::closed);
    dispatch("enable_circles", {{"name", "ring"}});
    EXPECT_FALSE(ring_->is_enabled()) << "a finished object stays disabled";
}

TEST_F(CirclesRing, ScenarioActionsAndClicksOpenAndClose) {
    open();
    // before is the state the ring is brought to ahead of the action, after the one expected a
    // single frame later.
    struct Row {
        const char* type;
        std::map<std::string, std::string> params;
        std::int32_t before, after;
    };
    using C = bv::BaseCirclesControl;
    // "enable_circles" closes first; the last row disables.
    const Row rows[] = {
        {"open_circles", {}, C::closed, C::opening},
        {"open_circles", {{"name", "other; ring"}}, C::closed, C::opening},
        {"open_circles", {{"name", "other"}}, C::closed, C::closed},
        {"close_circles", {}, C::open_state, C::closing},
        {"close_circles", {{"name", "other"}}, C::open_state, C::open_state},
        {"enable_circles", {{"name", "ring"}, {"enable", "false"}}, C::open_state, C::closing},
    };
    // Each row brings the ring to its own starting state, so no row depends on how the last one
    // ended. A run of 1.0 is twice the opening or closing time, enough to finish either.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.type) + " " + (row.params.count("name") ? row.params.at("name") : ""));
        if (row.before == C::open_state) {
            dispatch("open_circles");
            run(1.0f);
        } else {
            dispatch("close_circles");
            run(1.0f);
        }
        ASSERT_EQ(state(), row.before);
        dispatch(row.type, row.params);
        // One frame is 0.05 of the 0.5 seconds, so a ring that has just begun to move is still
        // seen opening or closing and not yet at its end.
        step();
        EXPECT_EQ(state(), row.after);
    }
    EXPECT_FALSE(ring_->is_enabled());
    dispatch("open_circles");
    step();
    // The ring is only 0.1 seconds into the closing begun by the last row, so had it obeyed the
    // action it would show as opening here.
    EXPECT_EQ(state(), C::closing) << "a disabled object does not open";
    find<bv::MaterialSceneObject>("cup")->on_lb_down({11, 21});
    EXPECT_TRUE(in_scene("cup") && find<bv::MaterialSceneObject>("cup")->is_visible()) << "nor takes";
    run(1.0f);

    // Its own click toggles; a container's fader closes it.
    dispatch("enable_circles", {{"name", "ring"}});
    // The state changes within the click itself, so no step is needed before the check.
    ring_->on_lb_down({401, 301});
    EXPECT_EQ(state(), C::opening);
    run(1.0f);
    game_->action_dispatcher()->dispatch(logic::BaseAction(logic::events::container_fader_attached));
    step();
    EXPECT_EQ(state(), C::closing);
    ring_->on_lb_down({401, 301});
    EXPECT_EQ(state(), C::opening) << "a closing ring opens again";
    ring_->on_lb_down({401, 301});
    // This click meets a ring that is still opening and turns it back, so a toggle does not wait
    // for the movement to end.
    step();
    EXPECT_EQ(state(), C::closing);
}

TEST_F(CirclesRing, AnInventoryItemClickedInTheSceneIsNotTaken) {
    // The key is listed on purpose: its kind, not its absence from the list, is what keeps a click
    // from taking it.
    open("<ring><circles items=\"key; cup\"/></ring>");
    const auto key = find<bv::InventoryItemSceneObject>("key");
    ASSERT_TRUE(key);
    game_->action_dispatcher()->dispatch(bv::SceneObjectAction(logic::events::click_material_object, key));
    EXPECT_TRUE(ring_->flying().empty());
    EXPECT_FALSE(ring_->find_item("key"));
    EXPECT_EQ(state(), bv::BaseCirclesControl::closed);
    // The same event with a listed material object starts a flight, which shows that the ring does
    // listen to it.
    game_->action_dispatcher()->dispatch(
        bv::SceneObjectAction(logic::events::click_material_object, find<bv::MaterialSceneObject>("cup")));
    EXPECT_EQ(ring_->flying().size(), 1u) << "a listed scene object is";
}

TEST_F(CirclesRing, HintsRunUntilTheItemArrives) {
    open();
    ring_->show_item_hint("cup");
    ring_->show_item_hint("plate");
    ring_->show_item_hint("spoon");
    // Only the cup answers: the plate is listed but has no hint actions, and the spoon is not
    // listed at all.
    EXPECT_EQ(take_log(), Log{"cup_hint"});
    ring_->take_item(find<bv::MaterialSceneObject>("cup"), true);
    // Throws away the mark of the cup's take list, so the next check sees hints alone.
    take_log();
    ring_->show_item_hint("cup");
    EXPECT_EQ(take_log(), Log{});
}

TEST_F(CirclesRing, AFlightStartedBeforeADisablingStillArrives) {
    open();
    const auto cup = find<bv::MaterialSceneObject>("cup");
    auto picture = std::make_shared<Sexy::MemoryImage>(8, 8);
    // This flight starts from a given picture and point rather than from the cup's place in the
    // scene, as for an item that comes out of the inventory.
    ring_->take_item_from(cup, picture, {700, 700});
    // Disabling leaves the running flight alone; only the starting of new ones is refused, as the
    // plate shows at the end.
    dispatch("enable_circles", {{"name", "ring"}, {"enable", "false"}});
    ASSERT_EQ(ring_->flying().count(cup), 1u);
    run(3.0f);
    EXPECT_TRUE(ring_->flying().empty());
    EXPECT_EQ(ring_->find_item("cup"), cup) << "the item, gone from the inventory, is not lost";
    EXPECT_EQ(take_log(), Log{"cup_taken"});
    ring_->take_item(find<bv::MaterialSceneObject>("plate"), true);
    EXPECT_FALSE(ring_->find_item("plate")) << "a disabled object takes nothing new";
}

TEST_F(CirclesRing, ASaveDuringAFlightArrivesAtAttach) {
    open();
    find<bv::MaterialSceneObject>("cup")->on_lb_down({11, 21});
    ASSERT_EQ(ring_->flying().size(), 1u);
    // Saved as the level's own kind.
    const auto saved = boost::make_shared<bv::CirclesSceneObject>(*ring_);
    const std::string bytes = orvex::test::write_stream([&](orvex::io::OStream& os) { orvex::io::write_shared(os, saved); });
    // Emptied before detaching, so a mark set by the detach itself would show in the next check.
    take_log();
    detach(scene_);
    EXPECT_EQ(take_log(), Log{}) << "a flight ending with the ring does not arrive";
    scene_->remove_object(ring_.get());
    boost::shared_ptr<bv::CirclesSceneObject> loaded;
    orvex::test::OpenedInput in(bytes);
    orvex::io::read_shared(in.is, loaded);
    ASSERT_TRUE(loaded && !in.is.fail());
    // The record carries the flight, not just the collected items; otherwise the cup would be in
    // neither set after a load.
    ASSERT_EQ(loaded->flying().size(), 1u);
    // The loaded ring is wrapped again, since a plain one would look for its animation outside the
    // test.
    ring_ = boost::make_shared<TestCircles>(*loaded);
    scene_->add_object(ring_);
    attach(scene_);
    // Checked without a single update: attaching alone ends the saved flight.
    EXPECT_TRUE(ring_->flying().empty());
    EXPECT_TRUE(ring_->find_item("cup"));
    EXPECT_EQ(take_log(), Log{"cup_taken"}) << "its take actions run at attach";
}

TEST_F(CirclesRing, AFlightOfADisabledObjectSavedMidwayStillArrivesAtAttach) {
    open();
    const auto cup = find<bv::MaterialSceneObject>("cup");
    ring_->take_item_from(cup, std::make_shared<Sexy::MemoryImage>(8, 8), {700, 700});
    dispatch("enable_circles", {{"name", "ring"}, {"enable", "false"}});
    // The copy is taken after the disabling and before any step, so the record holds both the
    // disabled flag and the unfinished flight.
    const auto saved = boost::make_shared<bv::CirclesSceneObject>(*ring_);
    const std::string bytes = orvex::test::write_stream([&](orvex::io::OStream& os) { orvex::io::write_shared(os, saved); });
    take_log();
    detach(scene_);
    scene_->remove_object(ring_.get());
    boost::shared_ptr<bv::CirclesSceneObject> loaded;
    orvex::test::OpenedInput in(bytes);
    orvex::io::read_shared(in.is, loaded);
    ASSERT_TRUE(loaded && !in.is.fail());
    // Makes sure that the arrival below really happens on a disabled ring.
    ASSERT_FALSE(loaded->is_enabled());
    ring_ = boost::make_shared<TestCircles>(*loaded);
    scene_->add_object(ring_);
    attach(scene_);
    EXPECT_TRUE(ring_->flying().empty());
    EXPECT_TRUE(ring_->find_item("cup")) << "the item, gone from the inventory, is not lost";
    EXPECT_EQ(take_log(), Log{"cup_taken"});
    // The late arrival does not switch the ring back on.
    EXPECT_FALSE(ring_->is_enabled());
}

TEST_F(CirclesRing, DesignModeGivesANewItemAHintAtItself) {
    // Set before the scene is opened, because the hint is added while the ring is being built from
    // its data.
    set_design_mode(true);
    open("<ring><circles items=\"cup\"/></ring>");
    orvex::popcap::PopCapPropertyHolder hint("root/scenes/hall/objects/ring/circles/items/cup/on_hint", "hall");
    // The default is empty, so a property that was never written fails the check instead of
    // passing unnoticed.
    EXPECT_EQ(hint.property("actions", ""), "hint_object");
    orvex::popcap::PopCapPropertyHolder target("root/scenes/hall/objects/ring/circles/items/cup/on_hint/hint_object",
                                               "hall");
    EXPECT_EQ(target.property("name", ""), "cup");
    const auto& data = ring_->item_data();
    // The hint must also be in the ring's own data, as one action, so that it works at once and
    // not only after the properties are read again.
    ASSERT_EQ(data.count("cup"), 1u);
    ASSERT_EQ(data.at("cup")->on_hint.actions.size(), 1u);
    EXPECT_EQ(data.at("cup")->on_hint.actions.front()->name(), "hint_object");
}

} // namespace
