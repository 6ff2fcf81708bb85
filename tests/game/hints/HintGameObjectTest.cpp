// The hint game object: the charge and its refill, the answer to a hint
// request (the object, its container, scripted inventory actions, the
// low-battery and other-scene messages), the scenario's hint actions, the
// indicator's hidden flag and the save record.
#include "../actions/ActionsTestSupport.h"

#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/GameDifficultRules.h"
#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/HintRenderables.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/InventoryItemSceneObject.h"
#include "orvex/brisvale/InventoryShowController.h"
#include "orvex/brisvale/PacketRenderables.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include <m/stream.h>
#include <orvex/popcap/Control.h>

#include <climits>
#include <limits>
#include <sstream>

using namespace actions_test;

namespace {

namespace ev = logic::events;

// The inventory_hint list has an entry for "key" alone, so tests can tell a hidden item with
// scripted actions (key) from one without (coin).
const char* const hall_level = R"(<?xml version="1.0" encoding="utf-8"?>
<root><scenes><hall><params visit_once="false"/>
<inventory_hint><key actions="set_hint"><set_hint name="root/hints/@key_elsewhere"/></key></inventory_hint>
</hall></scenes></root>
)";

// Records the sounds it would play; answers with a plain control as its
// indicator.
class TestHint : public bv::HintGameObject {
public:
    std::vector<std::string> sounds;
    // The same control is handed out on each call, so a test can count attachments of this
    // indicator by comparing pointers.
    boost::shared_ptr<orvex::popcap::Control> control = boost::make_shared<orvex::popcap::Control>();

protected:
    void play_sound(const std::string& name) override { sounds.push_back(name); }
    ControlPtr create_indicator_control() override { return control; }
};

using Marker = bv::BaseHintRenderablePtr;

class HintObject : public PlayFixture {
protected:
    // Order matters here. The watchers must be registered before hint_ is added, because adding it
    // attaches the indicator and one test counts that first attachment. The hint object found in
    // the game is taken out before, or two objects would answer each request.
    void SetUp() override {
        PlayFixture::SetUp();
        register_manager(orvex::popcap::common_property_manager_id,
                         "<gui><interface><hint><indicator charge_time=\"60\"/></hint></interface></gui>");
        start(hall_level);
        // A fatal assertion inside start() leaves only start(), so the fixture has to check for it
        // before it touches game_.
        if (HasFatalFailure()) return;
        game_->remove_object(bv::find_game_object<bv::HintGameObject>(*game_).get());
        watch_ = boost::make_shared<logic::PacketActionRegistrator>(game_->action_dispatcher());
        watch_->register_action(ev::add_renderable, [this](const logic::BaseAction& a) {
            const auto& added = static_cast<const logic::AddRenderableAction&>(a);
            if (auto marker = boost::dynamic_pointer_cast<bv::BaseHintRenderable>(added.renderable))
                added_.push_back({marker, added.layer_group});
        });
        watch_->register_action(ev::container_hint, [this](const logic::BaseAction& a) {
            container_hints_.push_back(
                boost::dynamic_pointer_cast<bv::RenderableSceneObject>(static_cast<const bv::SceneObjectAction&>(a).object)->name());
        });
        watch_->register_action(ev::attach_control, [this](const logic::BaseAction& a) {
            attached_.push_back(static_cast<const logic::AttachControlAction&>(a).control);
        });
        hint_ = boost::make_shared<TestHint>();
        game_->add_object(hint_);
        ASSERT_FLOAT_EQ(hint_->charge_time(), 60.0f);
        vase_ = item("vase", 5, true);
        recorder_->clear();
    }
    void TearDown() override {
        // The watchers capture this and are registered with the game's dispatcher, so they go
        // before the base fixture tears down.
        watch_.reset();
        PlayFixture::TearDown();
    }
    boost::shared_ptr<bv::TakeableSceneObject> item(const std::string& name, int deep, bool visible) {
        auto object = add_drawn<bv::TakeableSceneObject>(hall(), name, 100, 100, 20, 20);
        object->set_deep_level(deep);
        object->set_visible(visible);
        return object;
    }
    boost::shared_ptr<bv::ContainerSceneObject> chest(const std::string& item_name) {
        auto chest = add_drawn<bv::ContainerSceneObject>(hall(), "chest", 300, 100, 40, 40);
        chest->set_items({item_name});
        return chest;
    }
    void want(const logic::BaseSceneObjectPtr& object) {
        game_->action_dispatcher()->dispatch(bv::SceneObjectAction(ev::want_hint, object));
    }
    void act(const std::string& type, const Params& params = {}) {
        dispatch_custom(*session_, action(type, params));
    }
    // The charge is clamped to 0..1, so taking off a whole unit empties the battery from any
    // level.
    void empty() { hint_->add_charge(-1.0f); }

    struct Added {
        Marker marker;
        int layer;
    };
    logic::PacketActionRegistratorPtr watch_;
    std::vector<Added> added_;
    std::vector<std::string> container_hints_;
    std::vector<orvex::popcap::Control*> attached_;
    boost::shared_ptr<TestHint> hint_;
    boost::shared_ptr<bv::TakeableSceneObject> vase_;
};

// Time runs in exact half-second steps to just before and just after the expected moment. For 60 s
// that is 119 updates (59.5 s, still short) and two more (60.5 s, full); expert mode doubles the
// time. A step after the battery is full must not sound again, so the list holds one entry. With a
// charge time of 0 or the unlimited switch on, a single update fills it and the first check is
// skipped.
TEST_F(HintObject, TheBatteryRefillsOverChargeTimeTwiceAsLongInExpertMode) {
    struct Case {
        float charge_time;
        bool expert, unlimited;
        float not_yet, full;
    };
    for (const Case c : {Case{60.0f, false, false, 59.5f, 60.5f}, Case{60.0f, true, false, 119.5f, 120.5f},
                         Case{0.0f, false, false, 0.0f, 0.5f}, Case{60.0f, false, true, 0.0f, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << c.charge_time << " " << c.expert << " " << c.unlimited);
        orvex::popcap::PopCapPropertyHolder("root/gui/interface/hint/indicator", orvex::popcap::common_property_manager_id)
            .find_or_create_property("charge_time", "0")
            ->set_value(std::to_string(c.charge_time));
        ASSERT_FLOAT_EQ(hint_->charge_time(), c.charge_time) << "the setting is followed live";
        game_->set_difficulty_rules(c.expert ? boost::make_shared<bv::BVGameDifficultRules>(1) : nullptr);
        orvex::popcap::app_config().set(orvex::popcap::config_values::debug_unlimit_hint.path(), c.unlimited);
        orvex::popcap::config_values::debug_unlimit_hint.load();
        empty();
        hint_->sounds.clear();
        float t = 0.0f;
        for (; t < c.not_yet; t += 0.5f) hint_->on_update(0.5f);
        if (c.not_yet > 0.0f) EXPECT_LT(hint_->charge(), 1.0f);
        for (; t < c.full; t += 0.5f) hint_->on_update(0.5f);
        EXPECT_EQ(hint_->charge(), 1.0f);
        EXPECT_EQ(hint_->sounds, (std::vector<std::string>{"recharged"}));
    }
    // The last case leaves the switch on, and the configuration is reached through a global
    // function, not the fixture, so it is put back for later tests.
    orvex::popcap::app_config().set(orvex::popcap::config_values::debug_unlimit_hint.path(), false);
    orvex::popcap::config_values::debug_unlimit_hint.load();
}

// Full means exactly 1.0: at 0.999 the request costs nothing and brings no marker.
TEST_F(HintObject, BelowAFullChargeARequestOnlyTellsOfTheLowBattery) {
    empty();
    hint_->add_charge(0.999f);
    want(vase_);
    EXPECT_EQ(recorder_->custom(), (std::vector<std::string>{"set_hint root/hints/@cant_hint_low_battery"}));
    EXPECT_FLOAT_EQ(hint_->charge(), 0.999f);
    EXPECT_TRUE(added_.empty());
}

TEST_F(HintObject, AVisibleItemGetsAMarkerForTheDirectPriceAndOneSound) {
    const auto cup = item("cup", 5, true);
    cup->set_takeable(false);
    want(cup);
    EXPECT_TRUE(added_.empty()) << "an object that cannot be taken gets no hint";
    EXPECT_EQ(hint_->charge(), 1.0f);

    want(vase_);
    ASSERT_EQ(added_.size(), 1u);
    EXPECT_EQ(added_[0].layer, 1);
    const auto ring = boost::dynamic_pointer_cast<bv::RenderableSceneObjectHintRenderable>(added_[0].marker);
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->target().lock(), vase_);
    EXPECT_FLOAT_EQ(hint_->charge(), 0.0f);
    hint_->on_update(0.1f);
    hint_->on_update(0.1f);
    EXPECT_EQ(hint_->sounds, (std::vector<std::string>{"hint"}));

    // A press in the scene fades every marker out.
    game_->action_dispatcher()->dispatch(bv::SceneObjectAction(ev::lb_down, nullptr));
    EXPECT_TRUE(ring->is_finished());
}

// The price is paid in two parts. Pointing at the closed chest takes 0.33 (1.0 to 0.67) and leaves
// an entry in container_hints(). on_update() watches that entry and, once the key is visible,
// moves the same marker to the key, takes the remaining 0.67 and drops the entry. The updates pass
// 0 s so that the refill does not blur these amounts.
TEST_F(HintObject, AClosedContainerCostsTheIndirectPriceThenTheRestWhenItsItemShows) {
    const auto key = item("key", 5, false);
    const auto box = chest("key");
    want(key);
    ASSERT_EQ(added_.size(), 1u);
    const auto ring = boost::dynamic_pointer_cast<bv::RenderableSceneObjectHintRenderable>(added_[0].marker);
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->target().lock(), box);
    EXPECT_NEAR(hint_->charge(), 0.67f, 1e-6f);
    EXPECT_EQ(container_hints_, (std::vector<std::string>{"chest"}));
    EXPECT_EQ(hint_->container_hints().size(), 1u);

    hint_->on_update(0.0f);
    EXPECT_EQ(hint_->container_hints().size(), 1u) << "waits while the item is hidden";
    key->set_visible(true);
    hint_->on_update(0.0f);
    EXPECT_TRUE(hint_->container_hints().empty());
    EXPECT_EQ(ring->target().lock(), key);
    EXPECT_NEAR(hint_->charge(), 0.0f, 1e-6f) << "the direct price in all";
    const auto start = ring->position();
    ring->update(0.25f);
    EXPECT_NE(ring->position(), start) << "the marker glides onto the item";
}

// With the key marked hidden in the chest, the chest gets no marker and the answer falls to the
// scene's inventory_hint list in hall_level. The indirect price of 0.33 is taken whether the list
// has an entry (key) or not (coin).
TEST_F(HintObject, AnItemTheContainerDoesNotShowRunsTheInventoryHintActions) {
    const auto key = item("key", 5, false);
    chest("key")->set_item_hidden("key", true);
    want(key);
    EXPECT_TRUE(added_.empty());
    EXPECT_EQ(recorder_->custom(), (std::vector<std::string>{"set_hint root/hints/@key_elsewhere"}));
    EXPECT_NEAR(hint_->charge(), 0.67f, 1e-6f);

    // An item in no container: an empty list costs the same.
    hint_->add_charge(1.0f);
    recorder_->clear();
    want(item("coin", 5, false));
    EXPECT_TRUE(recorder_->custom().empty());
    EXPECT_NEAR(hint_->charge(), 0.67f, 1e-6f);
}

// The fader's deep level draws the line. The vase at 5 lies below 10 and gets the message for
// nothing; front at 11 lies above it and gets a marker at the direct price. Visibility still
// counts: coin at 20 is above the fader but hidden, so it gets the message too.
TEST_F(HintObject, BehindAnOpenContainerTheItemIsInAnotherSceneForFree) {
    auto fader = add_drawn<bv::ContainerFaderSceneObject>(hall(), bv::container_fader_name(), 0, 0, 10, 10);
    fader->set_deep_level(10);
    fader->set_visible(true);
    const auto front = item("front", 11, true);
    want(vase_);
    EXPECT_EQ(recorder_->custom(), (std::vector<std::string>{"set_hint root/hints/@item_in_other_scene"}));
    EXPECT_EQ(hint_->charge(), 1.0f);
    EXPECT_TRUE(added_.empty());
    want(front);
    EXPECT_EQ(added_.size(), 1u) << "an item above the fader is hinted";

    // Scripted inventory hints never run while the fader shows.
    hint_->add_charge(1.0f);
    recorder_->clear();
    want(item("coin", 20, false));
    EXPECT_EQ(recorder_->custom(), (std::vector<std::string>{"set_hint root/hints/@item_in_other_scene"}));
    EXPECT_EQ(hint_->charge(), 1.0f);
}

// While a handler is set it replaces the built-in answer: no marker is added, and the value it
// returns is the price. From a full battery 2.5 leaves 0, -3.0 leaves 1.0 and 0.25 leaves 0.75. An
// empty function brings the built-in answer back.
TEST_F(HintObject, ACustomHandlerAnswersAndItsPriceIsClamped) {
    int asked = 0;
    for (const auto& [price, left] : std::vector<std::pair<float, float>>{{2.5f, 0.0f}, {-3.0f, 1.0f}, {0.25f, 0.75f}}) {
        hint_->add_charge(1.0f);
        // The init-capture makes a plain copy: before C++20 a lambda may not capture a structured
        // binding by name.
        hint_->set_custom_hint_handler([&asked, price = price](const logic::BaseAction&) {
            ++asked;
            return price;
        });
        want(vase_);
        EXPECT_FLOAT_EQ(hint_->charge(), left) << price;
    }
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(added_.empty());
    hint_->set_custom_hint_handler({});
    hint_->add_charge(1.0f);
    want(vase_);
    EXPECT_EQ(added_.size(), 1u);
}

// "percent" is a fraction of the whole battery, not a number out of 100. The sum is clamped: 0.6 +
// 0.5 ends at 1.0 and sounds, 0.5 - 2 ends at 0. A battery that was already full stays silent, and
// an action without the parameter adds nothing.
TEST_F(HintObject, ChargeHintAddsAFractionAndSoundsOnlyWhenItFills) {
    struct Case {
        float from;
        const char* percent;
        float after;
        bool sound;
    };
    for (const Case c : {Case{0.0f, "0.5", 0.5f, false}, Case{0.6f, "0.5", 1.0f, true}, Case{1.0f, "0.5", 1.0f, false},
                         Case{0.5f, "-2", 0.0f, false}, Case{0.5f, nullptr, 0.5f, false}}) {
        empty();
        hint_->add_charge(c.from);
        hint_->sounds.clear();
        act("charge_hint", c.percent ? Params{{"percent", c.percent}} : Params{});
        EXPECT_FLOAT_EQ(hint_->charge(), c.after) << c.from;
        EXPECT_EQ(hint_->sounds.size(), c.sound ? 1u : 0u) << c.from;
    }
}

// Both lists name the same three objects, the second with spaces and a closing semicolon, so names
// have to be trimmed and the empty last one skipped. Markers are grouped by layer: vase and shelf
// in layer 1 end together, while lamp in layer 2 lives on.
TEST_F(HintObject, HintObjectMarksEveryNamedObjectAndTheGroupEndsTogether) {
    const auto lamp = item("lamp", 5, true);
    lamp->set_render_layer(1);
    const auto shelf = item("shelf", 5, true);
    for (const char* names : {"vase;lamp;shelf", "vase; lamp;  shelf;"}) {
        added_.clear();
        act("hint_object", {{"name", names}, {"infinite", "true"}});
        ASSERT_EQ(added_.size(), 3u) << names;
        std::map<std::string, Added> by_target;
        for (const Added& a : added_)
            by_target[static_cast<bv::RenderableSceneObjectHintRenderable&>(*a.marker).target().lock()->name()] = a;
        EXPECT_EQ(by_target["vase"].layer, 1);
        EXPECT_EQ(by_target["shelf"].layer, 1);
        EXPECT_EQ(by_target["lamp"].layer, 2);
        EXPECT_EQ(by_target["lamp"].marker->depth(), INT_MAX);
        EXPECT_EQ(by_target["vase"].marker->depth(), 0);
        EXPECT_TRUE(static_cast<bv::HintRenderable&>(*by_target["vase"].marker).is_infinite());
        EXPECT_EQ(hint_->charge(), 1.0f) << "named hints cost nothing";
        // The end of one marker is noticed at the next on_update(), which finishes the rest of its
        // group and drops the group; only the lamp's is left.
        by_target["shelf"].marker->finish();
        hint_->on_update(0.0f);
        EXPECT_TRUE(by_target["vase"].marker->is_finished());
        EXPECT_FALSE(by_target["lamp"].marker->is_finished()) << "a group per layer";
        EXPECT_EQ(hint_->hint_groups().size(), 1u);
        by_target["lamp"].marker->remove();
        hint_->on_update(0.0f);
        EXPECT_TRUE(hint_->hint_groups().empty());
    }
    added_.clear();
    act("hint_object", {{"name", "nothing; vase"}});
    ASSERT_EQ(added_.size(), 1u) << "unknown names are skipped";
    EXPECT_FALSE(static_cast<bv::HintRenderable&>(*added_[0].marker).is_infinite());
    act("hint_object");
    EXPECT_EQ(added_.size(), 1u);

    // A hidden object in a container costs the indirect price.
    item("key", 5, false);
    chest("key");
    // For a hidden object the action takes the same container path as a want_hint request, price
    // included. The battery is still full here because the named hints above were free.
    act("hint_object", {{"name", "key"}});
    EXPECT_EQ(container_hints_, (std::vector<std::string>{"chest"}));
    EXPECT_NEAR(hint_->charge(), 0.67f, 1e-6f);
}

// The hold lasts as long as the marker, but the release comes from the hint object's on_update():
// the first update finds the marker alive and keeps the hold, the second finds it removed,
// releases the panel and drops the inventory_hints() entry.
TEST_F(HintObject, AnInventoryHintHoldsThePanelUntilItsMarkerIsGone) {
    const auto inventory = bv::find_game_object<bv::InventoryGameObject>(*game_);
    ASSERT_TRUE(inventory && inventory->show_controller());
    auto scene_item = boost::make_shared<bv::InventoryItemSceneObject>("ring", 0);
    hall().add_object(scene_item);
    inventory->place_entry(boost::make_shared<bv::InventoryItemGameObject>(scene_item));
    // The item leaves the scene so that "ring" is found in the inventory and not as an object of
    // the scene.
    hall().remove_object(scene_item.get());
    ASSERT_EQ(inventory->find_item("ring"), 0);
    const auto& show = *inventory->show_controller();
    act("hint_object", {{"name", "ring"}});
    ASSERT_EQ(added_.size(), 1u);
    EXPECT_TRUE(boost::dynamic_pointer_cast<bv::InventoryItemSceneObjectHintRenderable>(added_[0].marker));
    EXPECT_TRUE(show.is_held());
    hint_->on_update(0.0f);
    EXPECT_TRUE(show.is_held());
    added_[0].marker->remove();
    hint_->on_update(0.0f);
    EXPECT_FALSE(show.is_held());
    EXPECT_TRUE(hint_->inventory_hints().empty());
}

// Three ways of clearing have two outcomes: change_scene and make_app_window remove the marker at
// once, while fast_remove_hints only finishes it and leaves it to fade. In each case the group is
// gone straight away, with no update in between.
TEST_F(HintObject, SceneChangesWindowsAndForbiddingZoomsClearTheMarkers) {
    for (const char* how : {"change_scene", "make_app_window", "fast_remove_hints"}) {
        added_.clear();
        act("hint_object", {{"name", "vase"}});
        ASSERT_EQ(added_.size(), 1u);
        if (std::string(how) == "make_app_window")
            game_->action_dispatcher()->dispatch(logic::BaseAction(ev::make_app_window));
        else
            act(how);
        if (std::string(how) == "fast_remove_hints") {
            EXPECT_TRUE(added_[0].marker->is_finished());
            EXPECT_FALSE(added_[0].marker->is_removed());
        } else {
            EXPECT_TRUE(added_[0].marker->is_removed()) << how;
        }
        EXPECT_TRUE(hint_->hint_groups().empty()) << how;
    }
}

TEST_F(HintObject, TheIndicatorFollowsShowHintButtonAndItsHiddenFlagIsSaved) {
    const auto attaches = [this] { return std::count(attached_.begin(), attached_.end(), hint_->control.get()); };
    EXPECT_EQ(attaches(), 1);
    orvex::popcap::Control parent;
    // A parent of the test's own makes the hiding visible: afterwards the control must have none.
    parent.add_child(hint_->control.get());
    act("show_hint_button", {{"show", "false"}});
    EXPECT_EQ(hint_->control->parent(), nullptr);
    EXPECT_TRUE(hint_->indicator_hidden());
    act("show_hint_button");
    EXPECT_EQ(attaches(), 2);
    act("show_hint_button");
    EXPECT_EQ(attaches(), 2) << "already shown";

    act("show_hint_button", {{"show", "false"}});
    game_->action_dispatcher()->dispatch(logic::BaseAction(ev::make_app_window));
    EXPECT_EQ(attaches(), 2) << "a new indicator stays hidden";
}

// Bytes 0-3 hold the version, lowest byte first, bytes 4-7 the charge as a float and byte 8 the
// hidden flag. A new object starts full, so adding -0.75 writes 0.25. The version tells read()
// which fields follow, so a change of layout needs a new number.
TEST_F(HintObject, TheRecordIsVersionOneWithChargeAndFlagAndVersionZeroIsRead) {
    const auto bytes = [](const bv::HintGameObject& object) {
        std::ostringstream out(std::ios_base::binary);
        orvex::io::OStream os(out.rdbuf());
        object.write(os);
        return out.str();
    };
    TestHint source;
    source.add_charge(-0.75f);
    std::string record = bytes(source);
    ASSERT_EQ(record.size(), 9u);
    EXPECT_EQ(record.substr(0, 4), std::string("\x01\0\0\0", 4));
    float charge = 0.0f;
    std::memcpy(&charge, record.data() + 4, 4);
    EXPECT_FLOAT_EQ(charge, 0.25f);
    EXPECT_EQ(record[8], 0);

    record[8] = 1;
    TestHint hidden;
    {
        std::istringstream in(record, std::ios_base::binary);
        orvex::io::IStream is(in.rdbuf());
        hidden.read(is);
    }
    EXPECT_TRUE(hidden.indicator_hidden());
    EXPECT_FLOAT_EQ(hidden.charge(), 0.25f);
    // The object lives on the stack, so the shared pointer gets a deleter that does nothing.
    // remove_object() below must run before the test ends, or the game would keep a pointer to a
    // dead object.
    game_->add_object(boost::shared_ptr<TestHint>(&hidden, [](TestHint*) {}));
    EXPECT_EQ(std::count(attached_.begin(), attached_.end(), hidden.control.get()), 0) << "kept hidden";
    game_->remove_object(&hidden);

    // Version 0: the charge only; the flag keeps its value.
    const std::string old = std::string("\0\0\0\0", 4) + record.substr(4, 4);
    {
        std::istringstream in(old, std::ios_base::binary);
        orvex::io::IStream is(in.rdbuf());
        // Fills the battery first, so that the 0.25 read afterwards can come only from the old
        // record.
        hidden.add_charge(1.0f);
        hidden.read(is);
    }
    EXPECT_FLOAT_EQ(hidden.charge(), 0.25f);
    EXPECT_TRUE(hidden.indicator_hidden());
}

// Infinity goes to the near end like any value that is too large, but not-a-number needs its own
// handling: comparisons with it are false, so a plain clamp lets it through. Here it becomes a
// full battery.
TEST_F(HintObject, ADamagedSavedChargeIsBroughtBackIntoRange) {
    // Out of range or not a number, the charge would never be exactly full
    // again and no hint could ever be asked for.
    const struct {
        float saved;
        float read;
    } cases[] = {{5.0f, 1.0f}, {-3.0f, 0.0f}, {std::numeric_limits<float>::infinity(), 1.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
    for (const auto& c : cases) {
        // Built by hand, because add_charge() clamps and so could not bring an object to these
        // values.
        std::string record("\x01\0\0\0", 4);
        record.append(reinterpret_cast<const char*>(&c.saved), 4);
        record.push_back(0);
        TestHint loaded;
        std::istringstream in(record, std::ios_base::binary);
        orvex::io::IStream is(in.rdbuf());
        loaded.read(is);
        EXPECT_EQ(loaded.charge(), c.read) << c.saved;
    }
}

} // namespace
