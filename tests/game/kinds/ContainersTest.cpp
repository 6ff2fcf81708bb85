// Containers in a built scene: the click with and without a delay, the
// scenario actions, the names shown and hidden with the fader and the frame,
// the fader passing between containers, phantom items, the zoom, and the
// record of every version.
#include "KindsTestSupport.h"
#include "RecordingFixture.h"

#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/PhantomOwnerSceneObject.h"
#include "orvex/brisvale/ZoomFromPointContainerRenderable.h"

#include <m/stream.h>
#include <orvex/popcap_game/NamedPropertiesStream.h>

#include <climits>
#include <sstream>

namespace {

using namespace kinds_test;

// Layer records: the chest at depth 1, items a (depth 5) and b (depth 7),
// the hidden key, the closer lid, a second box, and a phantom owner.
const char* const kLayers = R"(<root>
  <chest object_type="container" position="0; 0" deep_level="1"/>
  <box object_type="container" position="200; 0" deep_level="1"/>
  <a visible="false" object_type="material" position="10; 20" deep_level="5"/>
  <b visible="false" object_type="material" position="30; 10" deep_level="7"/>
  <key visible="false" object_type="material" position="12; 12" deep_level="6"/>
  <lid object_type="material" position="60; 60" deep_level="2"/>
  <gem visible="false" object_type="material" position="220; 10" deep_level="4"/>
  <vase object_type="phantom_owner" position="300; 0" deep_level="3"/>
</root>)";

// The tests run on one built hall: the chest holds a, b and a hidden key and is closed by the lid,
// the box holds the gem, and the vase owns three phantoms. The recorder turns show, hide, close
// and fader events into lines of text in log_, in the order they are sent, so a test compares
// whole sequences.
class Containers : public KindsFixture {
protected:
    void open(const std::string& chest = "", const std::string& rest = "") {
        // Each picture is 8 by 6 pixels, and the frame's area in the first test is worked out from
        // that size.
        for (const char* name : {"chest", "box", "a", "b", "key", "lid", "gem", "vase"})
            write_png(std::string("data/objects/hall/") + name + ".png", 8, 6, 0xFFFFFFFF);
        write_file("data/objects/hall/layer_positions.xml", kLayers);
        // The chest argument is pasted in as further attributes of the chest's container element.
        // The items are written as "b; a; key", while the expected texts name them in sorted
        // order.
        open_hall("<chest><container items=\"b; a; key\" initially_hidden=\"key\" closers=\"lid\" " + chest +
                      "/></chest><box><container items=\"gem\"/></box><vase phantoms_count=\"3\"/>" + rest,
                  "");
        chest_ = find<bv::ContainerSceneObject>("chest");
        box_ = find<bv::ContainerSceneObject>("box");
        ASSERT_TRUE(chest_ && box_);
        recorder_ = boost::make_shared<logic::PacketActionRegistrator>(game_->action_dispatcher());
        recorder_->register_action(logic::events::custom_action, [this](const logic::BaseAction& a) {
            const auto& p = static_cast<const logic::CustomActionEvent&>(a).properties;
            // Other custom actions also come through this event and would only blur the expected
            // sequences.
            if (p.name() != "show_object" && p.name() != "hide_object" && p.name() != "close_container") return;
            std::string text = p.name(), value;
            // The parameters are read in this fixed order and absent ones are left out, so the
            // text does not depend on how the sender ordered them.
            for (const char* key : {"name", "show_time", "hide_time", "container_name"})
                if (p.get_param(key, value)) text += std::string(" ") + key + "=" + value;
            log_.push_back(text);
        });
        // The lambda copies the pointer, which stays valid after the loop because it points to a
        // string literal.
        for (const char* event : {"container_fader_attached", "container_fader_detached"})
            recorder_->register_action(logic::ActionId(event),
                                       [this, event](const logic::BaseAction&) { log_.push_back(event); });
        // Drops what was recorded up to here, so the first take_log() of a test holds only what
        // the test caused.
        log_.clear();
    }
    // Empties the log as it returns it, so each comparison covers only the events since the
    // previous call.
    std::vector<std::string> take_log() { return std::exchange(log_, {}); }
    // Looked up by its one shared name, and empty as long as no container has needed a fader.
    boost::shared_ptr<bv::ContainerFaderSceneObject> fader() const {
        return find<bv::ContainerFaderSceneObject>(bv::container_fader_name());
    }
    bool visible(const std::string& name) const {
        // An object that is missing from the scene counts as not visible, so a false result alone
        // does not prove that it exists.
        const auto object = find<bv::RenderableSceneObject>(name);
        return object && object->is_visible();
    }

    boost::shared_ptr<bv::ContainerSceneObject> chest_, box_;
    logic::PacketActionRegistratorPtr recorder_;
    std::vector<std::string> log_;
};

using Log = std::vector<std::string>;

TEST_F(Containers, OpeningShowsFaderItemsAndFrameAndClosingHidesThemAgain) {
    open("frame=\"plain\"");
    EXPECT_FALSE(visible("a")) << "items are hidden while closed";
    chest_->on_lb_down({1, 1});
    // The fader comes first, then the items in name order, then the frame. The key is left out
    // because it is hidden.
    EXPECT_EQ(take_log(), (Log{"show_object name=container/fader; a; b; container/frame/chest show_time=0.50 "
                               "container_name=chest",
                               "container_fader_attached"}));
    ASSERT_TRUE(chest_->is_open());
    const auto shade = fader();
    ASSERT_TRUE(shade);
    EXPECT_EQ(shade->container_name(), "chest");
    // The chest's items lie at depths 5, 6 and 7, so the fader gets 5 - 2 = 3 and the frame below
    // gets 7 + 1 = 8. The fader is thus under every item and the frame over them.
    EXPECT_EQ(shade->deep_level(), 3) << "the smallest item depth minus 2";
    const auto frame = find<bv::ContainerFrameSceneObject>("container/frame/chest");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->deep_level(), 8) << "the largest item depth plus 1";
    EXPECT_EQ(frame->area_position(), (Point{10, 10}));
    // The area is the box around the items. Item a covers x 10 to 18 and y 20 to 26, item b covers
    // x 30 to 38 and y 10 to 16. Together that is x 10 to 38 and y 10 to 26, so 28 by 16 from the
    // corner 10, 10. The key at 12, 12 lies inside and does not change it.
    EXPECT_EQ(frame->area_dimensions(), (orvex::math::Dimensions2<int>{28, 16}));
    // One second is longer than the show time of 0.50, so the fade is over when visibility is
    // checked.
    update(1.0f);
    EXPECT_TRUE(visible("a"));
    EXPECT_FALSE(visible("key")) << "a hidden item stays hidden";

    // The fader's click closes; the list still names the hidden item.
    shade->on_lb_down({500, 500});
    EXPECT_EQ(take_log(), (Log{"hide_object name=container/fader; a; b; key; container/frame/chest hide_time=0.50 "
                               "container_name=chest",
                               "container_fader_detached"}));
    EXPECT_FALSE(chest_->is_open());
    // The fader object outlives the closing but no longer belongs to a container.
    EXPECT_EQ(shade->container_name(), "");
    update(1.0f);
    EXPECT_FALSE(visible("a"));
}

TEST_F(Containers, ScenarioActionsOpenCloseAndEnable) {
    open("open_delay=\"0.5\" need_fader=\"false\"");
    struct Row {
        const char* what;
        std::function<void()> act;
        bool open;
    };
    auto click = [this] { chest_->on_lb_down({1, 1}); };
    // Type and parameters are captured by value, because the returned function runs later, after
    // this call's arguments are gone.
    auto act = [this](const char* type, std::map<std::string, std::string> params) {
        return [this, type, params] { dispatch(type, params); };
    };
    // The rows form one story, each starting from the state the one before it left. An
    // open_container during the countdown does not cut it short, and an update of exactly the 0.5
    // second delay is enough to open. A close_container with no name parameter is ignored, while
    // an empty name closes the chest. A scenario open skips the delay that a click has to wait
    // for. Disabling during a countdown does not open the chest when the time runs out.
    const std::vector<Row> rows = {
        {"a click with a delay waits", click, false},
        {"open_container during the countdown", act("open_container", {{"name", "chest"}}), false},
        {"the countdown runs out", [this] { update(0.5f); }, true},
        {"close_container for another", act("close_container", {{"name", "box"}}), true},
        {"close_container without a name", act("close_container", {}), true},
        {"close_container with an empty name", act("close_container", {{"name", ""}}), false},
        {"open_container at once", act("open_container", {{"name", "chest"}}), true},
        {"open_container while open", act("open_container", {{"name", "chest"}}), true},
        {"close by name", act("close_container", {{"name", "chest"}}), false},
        {"a click, then disabled", [&] { click(); dispatch("enable_container", {{"name", "box; chest"}, {"enable", "no"}}); }, false},
        {"the countdown runs out, refused silently", [this] { update(0.6f); }, false},
        {"open_container while disabled", act("open_container", {{"name", "chest"}}), false},
        {"enable without enable", act("enable_container", {{"name", "chest"}}), false},
        {"enabled, a click still waits", [&] { dispatch("enable_container", {{"name", "chest"}, {"enable", "true"}}); click(); }, false},
        {"and opens", [this] { update(0.6f); }, true},
    };
    for (const Row& row : rows) {
        // Actions that capture the local click by reference are safe to call here, since it lives
        // until the end of the test.
        row.act();
        EXPECT_EQ(chest_->is_open(), row.open) << row.what;
    }
    EXPECT_FALSE(fader()) << "no fader without need_fader";
    // Searches the whole log, so neither the attach events nor the fader's name in a list of shown
    // objects may appear.
    for (const std::string& line : log_)
        EXPECT_TRUE(line.find("fader") == std::string::npos) << line;
}

TEST_F(Containers, ARefusedOpeningRunsItsActionsAndACloserCloses) {
    open();
    // The holders edit the loaded level's properties at these paths after the hall has been built.
    // The container has to look at them when it is clicked for the changes to have any effect.
    orvex::popcap::PopCapPropertyHolder conditions("root/scenes/hall/objects/chest/container/conditions", "hall");
    conditions.find_or_create_property("conditions", "")->set_value("have_marks");
    orvex::popcap::PopCapPropertyHolder node("root/scenes/hall/objects/chest/container/conditions/have_marks", "hall");
    // No test step sets the mark "unlocked", so the condition fails and the click is refused.
    node.find_or_create_property("keys", "")->set_value("unlocked");
    orvex::popcap::PopCapPropertyHolder hide("root/scenes/hall/objects/chest/container/cant_open_actions/hide_object",
                                             "hall");
    hide.find_or_create_property("name", "")->set_value("lid");
    orvex::popcap::PopCapPropertyHolder refused("root/scenes/hall/objects/chest/container/cant_open_actions", "hall");
    refused.find_or_create_property("actions", "")->set_value("hide_object");
    chest_->on_lb_down({1, 1});
    EXPECT_FALSE(chest_->is_open());
    const Log refused_log = take_log();
    // One line means that the refusal ran its own action and no show_object was sent. The action
    // names no hide time, and the record carries 0.00.
    ASSERT_EQ(refused_log.size(), 1u);
    EXPECT_EQ(refused_log[0], "hide_object name=lid hide_time=0.00");

    // With an empty list of conditions nothing refuses any more, and the same click opens the
    // chest.
    conditions.find_or_create_property("conditions", "")->set_value("");
    chest_->on_lb_down({1, 1});
    ASSERT_TRUE(chest_->is_open());
    // The gem belongs to the box and is not among the chest's closers. The lid is, so its click
    // closes the chest.
    find<bv::MaterialSceneObject>("gem")->on_lb_down({220, 10});
    EXPECT_TRUE(chest_->is_open()) << "only a closer closes";
    find<bv::MaterialSceneObject>("lid")->on_lb_down({60, 60});
    EXPECT_FALSE(chest_->is_open());
}

TEST_F(Containers, AContainerListedAsItsOwnCloserClosesOnTheNextClick) {
    open();
    orvex::popcap::PopCapPropertyHolder node("root/scenes/hall/objects/box/container", "hall");
    // The second click on the box now means two things, the closer's click and the container's own
    // click to open. Only the closing may take effect.
    node.find_or_create_property("closers", "")->set_value("box");
    box_->on_lb_down({201, 1});
    ASSERT_TRUE(box_->is_open());
    // Discards the first opening's show_object, which would otherwise fail the loop at the end.
    take_log();
    box_->on_lb_down({201, 1});
    EXPECT_FALSE(box_->is_open()) << "the click that closes it does not open it again";
    // rfind with position 0 can match only at the start of the line, so this checks that no line
    // begins with show_object.
    for (const std::string& line : take_log())
        EXPECT_NE(line.rfind("show_object", 0), 0u) << line;
}

TEST_F(Containers, AFaderClickAfterItsContainerIsGoneDoesNothing) {
    open();
    chest_->on_lb_down({1, 1});
    ASSERT_TRUE(chest_->is_open());
    const auto shade = fader();
    ASSERT_TRUE(shade && shade->has_on_click());
    // The scene and the fixture each hold a pointer to the chest, and both must let go before it
    // is destroyed.
    scene_->remove_object(chest_.get());
    chest_.reset();
    take_log();
    // The fader still has its click handler and the name of a container that no longer exists. The
    // click must get through without using the destroyed object.
    shade->on_lb_down({500, 500});
    EXPECT_EQ(take_log(), Log{}) << "no closing runs for a destroyed container";
    // The name would have been cleared by a normal closing, so its being unchanged shows that none
    // took place.
    EXPECT_EQ(shade->container_name(), "chest");
}

TEST_F(Containers, ASecondContainerTakesTheFaderAndTheOtherCloses) {
    open();
    chest_->on_lb_down({1, 1});
    // Leaves only the events of the second opening in the log, so that the indices below are
    // fixed.
    take_log();
    box_->on_lb_down({201, 1});
    const Log log = take_log();
    // An assertion rather than an expectation, because entries 0 and 2 are read next.
    ASSERT_GE(log.size(), 3u);
    // The chest closes inside the dispatch of the record naming it.
    EXPECT_EQ(log[0], "hide_object name=container/fader; a; b; key hide_time=0.50 container_name=chest");
    EXPECT_EQ(log[2], "close_container name=chest");
    EXPECT_FALSE(chest_->is_open());
    EXPECT_TRUE(box_->is_open());
    EXPECT_EQ(fader()->container_name(), "box");
    // The gem's depth of 4 minus 2. The fader takes on the new container's depth along with its
    // name.
    EXPECT_EQ(fader()->deep_level(), 2);
    std::size_t faders = 0;
    // Adds 1 for each object that is a fader. The box must take over the existing one and not add
    // a second.
    for (const auto& object : scene_->objects()) faders += bool(boost::dynamic_pointer_cast<bv::ContainerFaderSceneObject>(object));
    EXPECT_EQ(faders, 1u);
}

TEST_F(Containers, ItemsAndHiddenItemsFollowTheScenarioAndExpandPhantoms) {
    open("", "");
    orvex::popcap::PopCapPropertyHolder node("root/scenes/hall/objects/chest/container", "hall");
    node.find_or_create_property("items", "")->set_value("vase; nobody");
    // The vase is replaced by its three phantoms, numbered from 1, while a name that matches no
    // object is kept as it is. The items are read from the changed property, not from a list kept
    // since the build.
    EXPECT_EQ(chest_->items(), (std::set<std::string>{"nobody", "vase_phantom_1", "vase_phantom_2", "vase_phantom_3"}));
    // Puts the chest's own items back, since the hidden items below are checked against this list.
    node.find_or_create_property("items", "")->set_value("a; b; key");
    // Showing an item from the scenario takes it off the hidden list, so the next opening would
    // include the key.
    dispatch("show_object", {{"name", "key"}});
    EXPECT_FALSE(chest_->has_hidden_item("key"));
    // The request carries the name of another container, so the chest must not note the item as
    // hidden.
    dispatch("hide_object", {{"name", "a; lid"}, {"container_name", "x"}});
    EXPECT_FALSE(chest_->has_hidden_item("a")) << "another container's request";
    // Without a container name the request applies. The a is one of the chest's items and is
    // noted, the lid is not and is passed over.
    dispatch("hide_object", {{"name", "a; lid"}});
    EXPECT_EQ(chest_->hidden_items(), (std::set<std::string>{"a"})) << "only items";
    // The contents now reflect both changes: the key has joined and a is missing.
    EXPECT_EQ(chest_->contents_names(), "container/fader; b; key");
}

TEST_F(Containers, TheZoomShowsTheItemsAtItsEndOrAtTheNextUpdate) {
    open("open_close_effect=\"zoom_from_point\"");
    std::vector<std::pair<int, int>> layers;
    auto watch = boost::make_shared<logic::PacketActionRegistrator>(game_->action_dispatcher());
    // A second recorder watches only the zoom's renderable and notes the layer group and index it
    // was added at.
    watch->register_action(logic::events::add_renderable, [&](const logic::BaseAction& a) {
        const auto& added = static_cast<const logic::AddRenderableAction&>(a);
        if (boost::dynamic_pointer_cast<bv::ZoomFromPointContainerRenderable>(added.renderable))
            layers.emplace_back(added.layer_group, added.layer_index);
    });
    chest_->on_lb_down({1, 1});
    // The fader is attached at once, while the items wait for the zoom, which is what
    // zoom_show_pending() reports.
    EXPECT_EQ(take_log(), Log{"container_fader_attached"}) << "nothing shown before the zoom ends";
    EXPECT_EQ(layers, (std::vector<std::pair<int, int>>{{0, 3}}));
    ASSERT_TRUE(chest_->zoom_renderable());
    EXPECT_TRUE(chest_->zoom_show_pending());
    // At most 40 steps of 0.05, two seconds in all. The limit makes a zoom that never ends fail
    // the test and not hang it.
    for (int i = 0; i < 40 && chest_->zoom_show_pending(); ++i) update(0.05f);
    // The show time is 0.00 here and not 0.50 as without a zoom, so the items appear at once.
    EXPECT_EQ(take_log(), (Log{"show_object name=container/fader; a; b show_time=0.00 container_name=chest"}));

    chest_->close();
    const Log closing = take_log();
    ASSERT_FALSE(closing.empty());
    // The closing record has -1.00 as its hide time, different from the 0.50 of a closing without
    // the zoom effect.
    EXPECT_NE(closing[0].find("hide_time=-1.00"), std::string::npos) << closing[0];
    // The second entry shows that the closing adds a zoom of its own.
    EXPECT_EQ(layers.size(), 2u);

    // Closed during the opening zoom: nothing shows afterwards.
    chest_->open();
    take_log();
    chest_->close();
    take_log();
    // Two seconds of updates, enough for the zooms to run out. The show that was pending from the
    // cut-off opening must have been dropped by close().
    for (int i = 0; i < 40; ++i) update(0.05f);
    EXPECT_FALSE(chest_->zoom_renderable());
    for (const std::string& line : take_log()) EXPECT_EQ(line.find("show_object"), std::string::npos) << line;
    EXPECT_FALSE(visible("a"));

    // A zoom removed without calling back: the items at the next update.
    chest_->open();
    take_log();
    // Removing the zoom from outside skips its end callback. The pending flag is what lets the
    // next update show the items, without which the container would stay open and empty.
    chest_->zoom_renderable()->remove();
    update();
    EXPECT_FALSE(chest_->zoom_show_pending());
    // A single line means the items were shown once, not by both routes.
    EXPECT_EQ(take_log().size(), 1u);
}

TEST_F(Containers, RecordsOfEveryVersionRead) {
    open();
    bv::ContainerSceneObject model;
    // A default container supplies the base class's bytes, which all the hand-written records
    // below share.
    const std::string base =
        kinds_recording::record_bytes([&](orvex::io::OStream& os) { model.bv::MaterialSceneObject::write(os); });
    // The version comes first and the base part after it, then the fields in which the versions
    // differ.
    auto head = [&](std::uint32_t version) {
        std::string bytes = kinds_recording::record_bytes([&](orvex::io::OStream& os) { orvex::io::write_version(os, version); });
        return bytes + base.substr(0);
    };
    auto body = [](const std::function<void(orvex::io::OStream&)>& f) { return kinds_recording::record_bytes(f); };
    using orvex::io::OStream;
    struct Row {
        std::string bytes;
        bool opened, fader, attached, enabled, pending;
        float countdown;
        std::set<std::string> hidden;
    };
    // Fields that a version lacks must load with a usable default. Version 0 has no enabled flag
    // and loads as enabled, and it loads as not attached before, with no hidden items and no
    // countdown.
    const std::vector<Row> rows = {
        {head(0) + body([](OStream& os) {
             orvex::io::write_bool(os, true);
             orvex::io::write_bool(os, true);  // the dropped byte
         }),
         true, false, false, true, false, 0.0f, {}},
        {head(4) + body([](OStream& os) {
             orvex::io::write_bool(os, false);
             orvex::io::write_bool(os, false);
             orvex::io::write_bool(os, true);
             orvex::io::write_string_vector(os, std::vector<std::string>{"key"});
             orvex::io::write_bool(os, true);
             // A countdown saved with 0.3 seconds left loads as -1, not as the time remaining.
             orvex::io::write_value(os, 0.3f);
         }),
         false, true, true, true, false, -1.0f, {"key"}},
        {head(7) + body([](OStream& os) {
             orvex::io::write_bool(os, false);
             orvex::io::write_bool(os, false);
             // A count of zero is the empty list of hidden items, in the place where the version 4
             // record has its list with the key.
             orvex::io::write_value(os, std::uint32_t{0});
             orvex::io::write_bool(os, true);
             orvex::io::write_value(os, 0.0f);
             orvex::io::write_bool(os, false);
             // The pending flag is followed by the fields of the show_object record that is still
             // to be sent.
             orvex::io::write_bool(os, true);
             orvex::popcap_game::write_named_properties_fields(os, orvex::popcap_game::NamedProperties("show_object"));
         }),
         false, false, true, false, true, 0.0f, {}},
    };
    for (const Row& row : rows) {
        bv::ContainerSceneObject copy;
        // Zero bytes left means the reader took exactly this version's fields. A byte too few or
        // too many would shift whatever follows in a save.
        ASSERT_EQ(bytes_left_after_read(copy, row.bytes), 0u);
        EXPECT_EQ(copy.is_open(), row.opened);
        // Only the version 4 row expects true. The version 0 row also writes true as its second
        // flag, but that byte is dropped and must not end up here.
        EXPECT_EQ(copy.fader_shown(), row.fader);
        EXPECT_EQ(copy.attached_before(), row.attached);
        EXPECT_EQ(copy.is_enabled(), row.enabled);
        EXPECT_EQ(copy.zoom_show_pending(), row.pending);
        EXPECT_FLOAT_EQ(copy.open_countdown(), row.countdown);
        EXPECT_EQ(copy.hidden_items(), row.hidden);
    }
    // Version 8 writes what it reads.
    dispatch("hide_object", {{"name", "a"}});
    // The hidden list now holds a as well as the key, so the round trip covers more than default
    // values.
    const std::string bytes = saved_bytes(*chest_);
    bv::ContainerSceneObject copy;
    ASSERT_EQ(bytes_left_after_read(copy, bytes), 0u);
    // Writing the copy again compares all saved fields at once, including those without a getter
    // used here.
    EXPECT_EQ(saved_bytes(copy), bytes);
}

TEST_F(Containers, ASaveDuringTheCountdownOpensAtTheFirstUpdateAndKeepsItsHiddenItems) {
    open("open_delay=\"5\" need_fader=\"false\"");
    // Takes the key off the hidden list before the save. That differs from initially_hidden in the
    // level, so the two sources can be told apart after loading.
    dispatch("show_object", {{"name", "key"}});
    chest_->on_lb_down({1, 1});
    const std::string bytes = saved_bytes(*chest_);
    detach(scene_);
    // The original has to leave before the copy with the same name joins the scene.
    scene_->remove_object(chest_.get());
    auto copy = boost::make_shared<bv::ContainerSceneObject>();
    ASSERT_EQ(bytes_left_after_read(*copy, bytes), 0u);
    scene_->add_object(copy);
    attach(scene_);
    // One update is enough although the delay was five seconds and had just begun, because a
    // running countdown loads as already expired.
    update();
    EXPECT_TRUE(copy->is_open()) << "at the first update";
    // The record says the container was attached before. If that were ignored, the attach would
    // apply initially_hidden again and the key the player had already been shown would vanish.
    EXPECT_FALSE(copy->has_hidden_item("key")) << "initially_hidden is read on the first attach only";
}

} // namespace
