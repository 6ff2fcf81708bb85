// The inventory: items of a scene that may or may not be taken, the entries
// and what their level data makes them do, and the bar that stacks, pages,
// flies, drops foreign entries and keeps its state over a save.
#include "../actions/ActionsTestSupport.h"
#include "LevelNodeObjects.h"
#include "../InventorySlots.h"

#include "orvex/brisvale/InventoryControl.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/InventoryShowController.h"
#include "orvex/brisvale/PacketRenderables.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/TakeRenderables.h"

#include <m/ptr.h>

using namespace actions_test;
using tasks_test::AtNode;

namespace {

namespace ev = logic::events;

// The buffer is opened as binary so that the bytes compared in the tests are exactly those
// written.
std::string saved_bytes(const orvex::io::Object& object) {
    std::stringbuf buf(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    orvex::io::OStream os(&buf);
    object.write(os);
    return buf.str();
}

// Answers whether the stream stayed good. Bytes left over after the object do not make it false; a
// test that cares about them has to ask the stream itself.
bool read_bytes(orvex::io::Object& object, const std::string& bytes) {
    std::stringbuf buf(bytes, std::ios_base::in | std::ios_base::binary);
    orvex::io::IStream is(&buf);
    object.read(is);
    return !is.fail();
}

using Item = AtNode<bv::InventoryItemSceneObject>;
using GlobalItem = AtNode<bv::GlobalInventoryItemSceneObject>;
using Note = AtNode<bv::NotePadPrintPasswordHolderSceneObject>;

// An inventory whose panel has the given number of places.
class PanelInventory : public bv::InventoryGameObject {
public:
    explicit PanelInventory(int places) : places_(places) {}
    // The places are written to the level data first, because the inherited method builds the
    // panel from them. They stand 50 apart in one row: three places are at x 0, 50 and 100.
    boost::shared_ptr<bv::InventoryControl> create_control() override {
        std::vector<orvex::math::Point2<int>> slots;
        for (int i = 0; i < places_; ++i) slots.push_back({50 * i, 0});
        inventory_slots_test::write_inventory_slots(slots, {0, 0});
        return bv::InventoryGameObject::create_control();
    }

private:
    int places_;
};

// "key" and "spare" share the slot name "keys", so they stack, while "coin" has no slot name and
// goes by its own. "door" and "chest" use the two different removal flags. "lens" has its click
// actions in the older layout, and "rope" has a condition that fails.
const char* const kObjects = R"(
<key slot_name="keys"><cant_take_actions actions="set_mark"><set_mark name="refused"/></cant_take_actions>
  <inventory_take_actions actions="set_mark"><set_mark name="key_joined"/></inventory_take_actions>
  <inventory_actions objects="door; chest">
    <door remove_from_inventory="true" actions="set_mark"><set_mark name="opened"/></door>
    <chest remove_after_use="false"/>
  </inventory_actions>
  <states><normal click_actions="set_mark"><set_mark name="clicked_normal"/></normal>
    <broken click_actions="set_mark"><set_mark name="clicked_broken"/></broken></states>
</key>
<spare slot_name="keys"/>
<coin/>
<lens><inventory_click_actions actions="set_mark; play_sound">
  <set_mark name="old_click"><conditions conditions="seen"><seen type="has_mark" name="x"/></conditions></set_mark>
  <play_sound name="click"/>
</inventory_click_actions></lens>
<rope><can_take conditions="false"/><cant_take_actions actions="play_sound"><play_sound name="no"/></cant_take_actions></rope>
)";

class Inventory : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        start(level_xml("hall", {}, kObjects));
        inventory_ = bv::find_game_object<bv::InventoryGameObject>(*game_);
        ASSERT_TRUE(inventory_);
        // The recorder subscribes after the level has started, so the inventory hears an event
        // before it. An event that the inventory sends while handling a click is therefore
        // recorded ahead of that click.
        watch();
    }
    void TearDown() override {
        // The recorder and the inventory are released while the game still stands, before the base
        // fixture takes it down.
        watcher_.reset();
        inventory_.reset();
        PlayFixture::TearDown();
    }
    // Replaces the game's inventory by one with a panel of that many places.
    void use_panel(int places) {
        game_->remove_object(inventory_.get());
        inventory_ = boost::make_shared<PanelInventory>(places);
        game_->add_object(inventory_);
    }
    template <class T = Item>
    boost::shared_ptr<T> add(const std::string& name) {
        // The item is made as the class asked for and joins the hall, where its name picks its
        // node in the level data.
        auto item = boost::make_shared<T>(name);
        hall().add_object(item);
        return item;
    }
    void watch() {
        // Starts from an empty list, so events from the start of the level are not counted.
        events_.clear();
        watcher_ = boost::make_shared<logic::PacketActionRegistrator>(game_->action_dispatcher());
        // The lambda keeps the pointer to the id, which is fine as the ids are namespace objects
        // that outlive the recorder.
        for (const auto* id : {&ev::click_material_object, &ev::click_inventory_item, &ev::take_inventory_item})
            watcher_->register_action(*id, [this, id](const logic::BaseAction& a) {
                std::string text = id->name();
                // The id decides the type of the action behind the base reference: taking carries
                // an entry of the bar, while the two clicks carry an object of the scene. Another
                // id added to the loop needs a branch of its own if it carries something else.
                if (*id == ev::take_inventory_item)
                    text += " " + static_cast<const bv::InventoryEntryAction&>(a).entry->item_name();
                else if (const auto& object = static_cast<const bv::SceneObjectAction&>(a).object)
                    text += " " + static_cast<const bv::RenderableSceneObject&>(*object).name();
                events_.push_back(text);
            });
    }
    void run(const orvex::popcap_game::NamedProperties& record) { dispatch_custom(*session_, record); }
    void takeable(const std::string& name, bool flag) {
        run(action("inventory_item_takeable", {{"name", name}, {"takeable", flag ? "true" : "false"}}));
    }
    // Taken "instantly", an item joins the bar within the call, with no flight to step. The names
    // may be a list divided by semicolons.
    void take_now(const std::string& names) { run(action("take_object", {{"name", names}, {"instantly", "true"}})); }
    std::vector<std::string> top_names() const {
        std::vector<std::string> names;
        // Reads the top entry of each slot from the left; entries stacked below it do not show
        // here.
        for (int i = 0; i < inventory_->slots_count(); ++i) names.push_back(inventory_->slot_item(i)->item_name());
        return names;
    }
    // Steps every flight in the air as the screen would.
    void fly(float seconds) {
        // The flights are collected before they are stepped, as a landing changes the inventory
        // while this loop still runs.
        std::list<orvex::popcap_game::BaseRenderablePtr> flights;
        inventory_->renderables()->collect_all(flights);
        for (const auto& flight : flights) flight->on_update(seconds);
    }

    boost::shared_ptr<bv::InventoryGameObject> inventory_;
    logic::PacketActionRegistratorPtr watcher_;
    std::vector<std::string> events_;
};

// ---- Items of the scene ------------------------------------------------------------------------

TEST_F(Inventory, AClickAnnouncesATakeableItemElseRunsItsCantTakeList) {
    auto key = add("key");
    auto rope = add("rope");
    EXPECT_TRUE(key->can_take()) << "no /can_take node outside design mode";
    key->on_lb_down({0, 0});
    // The inventory (subscribed first) lets it join at once, with no panel
    // place to fly to, before the recorder sees the click.
    EXPECT_EQ(events_, (std::vector<std::string>{"click_material_object key", "take_inventory_item key",
                                                 "click_inventory_item key"}));
    // Its conditions fail: the can't-take list runs and nothing is announced.
    events_.clear();
    recorder_->clear();
    EXPECT_FALSE(rope->can_take());
    // The click itself is still announced as click_material_object; what is missing is the event
    // that offers the item to the inventory.
    rope->on_lb_down({0, 0});
    EXPECT_EQ(events_, (std::vector<std::string>{"click_material_object rope"}));
    EXPECT_EQ(recorder_->custom(), (std::vector<std::string>{"play_sound no"}));
}

TEST_F(Inventory, NotTakeableMarksNestAndOverruleTheConditions) {
    auto coin = add("coin");
    // The marks are counted for each name. For the coin they go 1, 2, 1 through these three calls,
    // so it still cannot be taken.
    takeable("coin; rope", false);
    takeable("coin", false);
    takeable("coin", true);
    EXPECT_FALSE(coin->can_take()) << "two marks need two releases";
    coin->on_lb_down({0, 0});
    EXPECT_EQ(events_, (std::vector<std::string>{"click_material_object coin"}));
    takeable("coin", true);
    EXPECT_TRUE(coin->can_take());
    // A count that comes down to zero is removed from the map, which leaves the rope's single
    // mark.
    EXPECT_EQ(inventory_->not_takeable_marks(), (std::map<std::string, std::int32_t>{{"rope", 1}}));
    takeable("coin", true);
    EXPECT_EQ(inventory_->not_takeable_marks().count("coin"), 0u) << "a release without a mark adds none";
    // Without an inventory in the game the conditions alone answer.
    takeable("coin", false);
    // The marks are kept by the inventory and not by the item: the coin is still marked, but with
    // no inventory in the game to ask, its conditions decide.
    game_->remove_object(inventory_.get());
    EXPECT_TRUE(coin->can_take());
}

TEST_F(Inventory, TheSlotNameAndTheListsFollowTheLevelData) {
    auto key = add("key");
    EXPECT_EQ(key->slot_name(), "keys");
    const std::string node = bv::scene_object_path("hall", "", "key");
    // Each change of the level data reaches the item already in the hall; it need not be added
    // again.
    set_level_property("hall", node, "slot_name", "tools");
    EXPECT_EQ(key->slot_name(), "tools");
    set_level_property("hall", node + "/cant_take_actions", "actions", "");
    EXPECT_TRUE(key->cant_take_actions().empty());
    set_level_property("hall", node + "/can_take", "conditions", "false");
    EXPECT_FALSE(key->can_take());
    // An object without a node of its own keeps its name as its slot.
    EXPECT_EQ(bv::InventoryItemSceneObject("lamp", 0).slot_name(), "lamp");
    EXPECT_EQ(bv::InventoryItemSceneObject().slot_name(), "");
}

TEST_F(Inventory, RecordsOfTheItemKinds) {
    bv::InventoryItemSceneObject plain("key", 0);
    // The slot name is set by hand because this item stands in no scene that could give it one.
    plain.set_slot_name("keys");
    const std::string material = saved_bytes(bv::MaterialSceneObject("key", 0));
    const std::string record = saved_bytes(plain);
    EXPECT_EQ(record.substr(0, 4), std::string(4, '\0'));
    // The item's record is a four-byte zero version, then the whole material object record, then
    // its own fields. The two derived kinds below put one more version word in front and add no
    // fields, so changing this order would break their records as well.
    EXPECT_EQ(record.substr(4, material.size()), material);
    bv::GlobalInventoryItemSceneObject global("key", 0);
    global.set_slot_name("keys");
    EXPECT_EQ(saved_bytes(global), std::string(4, '\0') + record);
    bv::NotePadPrintPasswordHolderSceneObject note("key", 0);
    note.set_slot_name("keys");
    EXPECT_EQ(saved_bytes(note), std::string(4, '\0') + record);
    // Starts with no name and no slot, so both values checked below must come from the bytes.
    bv::GlobalInventoryItemSceneObject loaded;
    ASSERT_TRUE(read_bytes(loaded, saved_bytes(global)));
    EXPECT_EQ(loaded.name(), "key");
    EXPECT_EQ(loaded.slot_name(), "keys");
    bv::PasswordHolderSceneObject holder("12345"), copy;
    ASSERT_TRUE(read_bytes(copy, saved_bytes(holder)));
    EXPECT_EQ(copy.code(), "12345");
}

TEST_F(Inventory, APrintedNoteAddsOneHolderOfTheConfiguredCode) {
    // Collects the code of each password holder in the hall, so a second holder would show as a
    // second code.
    const auto holders = [this] {
        std::vector<std::string> codes;
        for (const auto& object : hall().objects())
            if (const auto* h = dynamic_cast<const bv::PasswordHolderSceneObject*>(object.get()))
                codes.push_back(h->code());
        return codes;
    };
    orvex::popcap::app_config().set_text("game/@quest_code", "55555");
    add<Note>("note");
    // The second note finds a holder in the hall already and adds none.
    add<Note>("note_2");
    EXPECT_EQ(holders(), (std::vector<std::string>{"55555"}));
    // Four digits, a letter among the digits, and six digits: each breaks the form of five digits,
    // and the built-in code is used in its place.
    for (const char* bad : {"5555", "55a55", "555555"}) {
        orvex::popcap::app_config().set_text("game/@quest_code", bad);
        EXPECT_EQ(bv::quest_code(), "40127") << bad;
    }
}

// ---- Entries ----------------------------------------------------------------------------------

TEST_F(Inventory, UseTargetsFollowTheObjectsList) {
    auto key = add("key");
    take_now("key");
    const auto entry = boost::dynamic_pointer_cast<bv::InventoryItemGameObject>(inventory_->slot_item(0));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->item(), key);
    std::vector<std::string> names;
    // The targets come in the order of their names. "default" and "any_click" are added to the two
    // that the objects list names.
    for (const auto& [name, target] : entry->use_targets()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"any_click", "chest", "default", "door"}));
    struct Row {
        const char* target;
        bool emptied, flies_back, removed;
    };
    // "door" is removed from the inventory, so the hand empties and nothing flies back. "chest"
    // stays in the hand, so there is nothing to fly back either. "window" is not listed and gets
    // the same answers as "default": the hand empties and the item flies back to the bar.
    for (const Row& row : {Row{"door", true, false, true}, Row{"chest", false, false, false},
                           Row{"window", true, true, false}, Row{"default", true, true, false}}) {
        EXPECT_EQ(entry->hand_emptied_after_use(row.target), row.emptied) << row.target;
        EXPECT_EQ(entry->flies_back_after_use(row.target), row.flies_back) << row.target;
        EXPECT_EQ(entry->removed_after_use(row.target), row.removed) << row.target;
    }
    ASSERT_EQ(entry->use_actions().at("door").size(), 1u);
    EXPECT_EQ(entry->use_actions().at("door").front()->name(), "set_mark");
    // The editor drops "door" from the list: its target goes at once.
    const std::string node = bv::scene_object_path("hall", "", "key") + "/inventory_actions";
    // The entry follows the change without being taken again. From here on "door" is an unlisted
    // name, so its answer for flying back turns from false to true.
    set_level_property("hall", node, "objects", "chest");
    EXPECT_EQ(entry->use_targets().count("door"), 0u);
    EXPECT_TRUE(entry->hand_emptied_after_use("door"));
    EXPECT_TRUE(entry->flies_back_after_use("door"));
    EXPECT_EQ(entry->use_targets().count("default"), 1u);
}

TEST_F(Inventory, TargetsTakeMissingFlagsFromTheCommonHandDataAndOverAndLeaveListsFollowTheirNodes) {
    // Registered before the key is taken, so the common flag is there when the entry reads its
    // targets.
    register_manager(orvex::popcap::common_property_manager_id,
                     "<common><item_in_hand remove_after_use=\"false\"/></common>");
    const std::string node = bv::scene_object_path("hall", "", "key");
    // "window" is listed but has no node, so it has no flags of its own and falls to the common
    // remove_after_use, which is false. "door" has its own remove_from_inventory, which goes
    // before the common value.
    set_level_property("hall", node + "/inventory_actions", "objects", "door; chest; window");
    set_level_property("hall", node + "/inventory_on_over_actions", "objects", "door");
    set_level_property("hall", node + "/inventory_on_over_actions/door", "actions", "set_mark");
    set_level_property("hall", node + "/inventory_on_leave_actions", "objects", "chest");
    add("key");
    take_now("key");
    const auto entry = inventory_->slot_item(0);
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->hand_emptied_after_use("window")) << "the common remove_after_use";
    EXPECT_TRUE(entry->hand_emptied_after_use("door")) << "its own remove_from_inventory";
    ASSERT_EQ(entry->over_actions().count("door"), 1u);
    EXPECT_EQ(entry->over_actions().at("door").size(), 1u);
    EXPECT_EQ(entry->over_targets().size(), 1u) << "no default or any_click";
    EXPECT_EQ(entry->leave_actions().count("chest"), 1u);
    // Emptying the list drops the target at once, though the node for "door" is still there.
    set_level_property("hall", node + "/inventory_on_over_actions", "objects", "");
    EXPECT_TRUE(entry->over_targets().empty());
}

TEST_F(Inventory, InDesignModeTargetsGetADefaultHintAndConsistentFlags) {
    // Lasts until the end of the test, and must come before the key is taken, as the defaults are
    // written into the level data while the entry reads it.
    const DesignMode design;
    add("key");
    take_now("key");
    const auto entry = inventory_->slot_item(0);
    ASSERT_TRUE(entry);
    orvex::properties::PropertyManager* level = orvex::popcap::property_manager("hall");
    ASSERT_TRUE(level);
    const std::string node = bv::scene_object_path("hall", "", "key") + "/inventory_actions";
    // Reads a property of the node itself and reports a missing one as "<absent>", so a value that
    // was never written cannot pass for an empty one.
    const auto value = [&](const std::string& target, const std::string& key) {
        const orvex::properties::Properties* set = level->find_properties(node + "/" + target);
        const orvex::properties::Property* p = set ? set->own_property(key) : nullptr;
        return p ? p->own_value() : std::string("<absent>");
    };
    EXPECT_EQ(value("default", "actions"), "random_hint");
    EXPECT_EQ(value("door", "need_fly_back"), "false") << "removed from the inventory";
    EXPECT_EQ(value("chest", "need_fly_back"), "false") << "kept in the hand";
    // The value written for the chest agrees with the answer given at play time: an item kept in
    // the hand has no way back to fly.
    EXPECT_FALSE(entry->flies_back_after_use("chest"));
    ASSERT_EQ(entry->use_actions().at("default").size(), 1u);
    EXPECT_EQ(entry->use_actions().at("default").front()->name(), "random_hint");
}

TEST_F(Inventory, AStateChangeSwitchesTheClickListAtTheNextUpdate) {
    add("key");
    take_now("key");
    const auto entry = inventory_->slot_item(0);
    ASSERT_EQ(entry->click_actions().size(), 1u);
    // Asks the entry for its list again at each call, as the list is replaced when the state
    // changes.
    const auto clicked = [&] {
        std::string mark;
        entry->click_actions().front()->get_param("name", mark);
        return mark;
    };
    EXPECT_EQ(clicked(), "clicked_normal");
    // The new state can be read at once, but the click list belongs to the old state until the
    // next update.
    run(action("inventory_item_set_state", {{"name", "key"}, {"state", "broken"}}));
    EXPECT_EQ(entry->state(), "broken");
    EXPECT_EQ(clicked(), "clicked_normal");
    session_->update(0.02f);
    EXPECT_EQ(clicked(), "clicked_broken");
}

TEST_F(Inventory, InDesignModeTheOldClickLayoutMovesBelowTheNormalState) {
    // The move rewrites the level data, so it needs design mode to be on before the lens is taken.
    const DesignMode design;
    add("lens");
    take_now("lens");
    const auto entry = inventory_->slot_item(inventory_->find_item("lens"));
    std::vector<std::string> clicks;
    // Both actions keep their order and their parameters through the move.
    for (const auto& record : entry->click_actions()) clicks.push_back(record->name() + " " + param(*record, "name"));
    EXPECT_EQ(clicks, (std::vector<std::string>{"set_mark old_click", "play_sound click"}));
    const std::string item = bv::scene_object_path("hall", "", "lens");
    orvex::properties::PropertyManager* level = orvex::popcap::property_manager("hall");
    ASSERT_TRUE(level);
    const auto value = [&](const std::string& node, const std::string& key) {
        const orvex::properties::Properties* set = level->find_properties(node);
        const orvex::properties::Property* p = set ? set->own_property(key) : nullptr;
        return p ? p->own_value() : std::string("<absent>");
    };
    EXPECT_EQ(value(item + "/states/normal", "click_actions"), "set_mark; play_sound");
    // The nested nodes move along with their action. Left behind, the condition would be lost and
    // set_mark would run without it.
    EXPECT_EQ(value(item + "/states/normal/set_mark/conditions", "conditions"), "seen");
    EXPECT_EQ(value(item + "/states/normal/set_mark/conditions/seen", "type"), "has_mark");
    // Checks the old node at each depth, from the list itself down to the single condition, so
    // that no copy remains beside the moved one.
    for (const char* old : {"", "/set_mark", "/set_mark/conditions", "/set_mark/conditions/seen", "/play_sound"})
        EXPECT_FALSE(level->find_properties(item + "/inventory_click_actions" + old)) << old;
}

TEST_F(Inventory, AGlobalEntryBelongsToTheCommonScene) {
    auto item = add<GlobalItem>("amulet");
    // The entry is made directly from the item and never joins the inventory.
    const bv::GlobalInventoryItemGameObject entry(item);
    // The item stands in the hall, yet the entry answers with the common scene, and its path leads
    // there too. The plain entry made from the same item at the end answers "hall".
    EXPECT_EQ(entry.scene_name(), "common_scene");
    EXPECT_EQ(entry.item_path(), bv::scene_object_path("common_scene", "", "amulet"));
    const std::string bytes = saved_bytes(entry);
    // Each level of the class writes its own four-byte version, so the record starts with 3 times
    // 4 zero bytes.
    EXPECT_EQ(bytes.substr(0, 12), std::string(12, '\0')) << "three version words";
    const bv::InventoryItemGameObject plain(item);
    EXPECT_EQ(plain.scene_name(), "hall");
}

// ---- The bar -----------------------------------------------------------------------------------

TEST_F(Inventory, EntriesOfOneSlotNameStackWithTheLaterOnTop) {
    add("key");
    add("coin");
    add("spare");
    // The key opens slot 0, the coin opens slot 1, and the spare goes on top of the key because
    // they share the slot name "keys".
    take_now("key; coin; spare");
    EXPECT_EQ(top_names(), (std::vector<std::string>{"spare", "coin"}));
    EXPECT_EQ(inventory_->slot_size(0), 2);
    EXPECT_TRUE(inventory_->has_item("key"));
    EXPECT_EQ(inventory_->find_item("key"), -1) << "only top entries are found";
    // Two slots have indexes 0 and 1, so index 2 throws.
    EXPECT_THROW(inventory_->slot_item(2), std::out_of_range);
    EXPECT_EQ(events_, (std::vector<std::string>{"take_inventory_item key", "take_inventory_item coin",
                                                 "take_inventory_item spare"}));
    const auto custom = recorder_->custom();
    EXPECT_EQ(std::count(custom.begin(), custom.end(), "set_mark key_joined"), 1) << "the take actions ran once";
    // The scene items leave their scene at the next update.
    EXPECT_EQ(inventory_->taken_items().size(), 3u);
    session_->update(0.02f);
    EXPECT_FALSE(bv::find_inventory_item_scene_object(hall(), "key"));
    // "remove_from_inventory" takes the first entry of the name; the slot stays.
    run(action("remove_from_inventory", {{"name", "key"}}));
    EXPECT_EQ(top_names(), (std::vector<std::string>{"spare", "coin"}));
    EXPECT_EQ(inventory_->slot_size(0), 1);
}

TEST_F(Inventory, RemovingTheOnlySlotOfTheLastPageStepsBackAPage) {
    // With two places to a page the pages begin at slots 0 and 2. The key and the coin fill the
    // first, so the amulet opens slot 2 and with it the second page.
    use_panel(2);
    for (const char* name : {"key", "coin", "spare"}) add(name);
    take_now("key; coin");
    run(action("add_global_inventory_item", {{"name", "amulet"}}));
    EXPECT_EQ(inventory_->slots_count(), 3);
    EXPECT_EQ(inventory_->first_visible_slot(), 2u) << "an entry added at once turns the page";
    run(action("remove_from_inventory", {{"name", "amulet"}}));
    // Two slots are left and the second page is empty, so the bar goes back to the first.
    EXPECT_EQ(inventory_->first_visible_slot(), 0u);
    run(action("add_global_inventory_item", {{"name", "amulet"}}));
    take_now("spare");
    EXPECT_EQ(inventory_->first_visible_slot(), 0u) << "spare stacks on the key in slot 0";
    // A slot that keeps other entries leaves the page as it is.
    run(action("add_global_inventory_item", {{"name", "amulet"}}));
    EXPECT_EQ(inventory_->first_visible_slot(), 2u);
    run(action("remove_from_inventory", {{"name", "amulet"}}));
    EXPECT_EQ(inventory_->slots_count(), 3);
    EXPECT_EQ(inventory_->first_visible_slot(), 2u);
}

TEST_F(Inventory, AClickFliesIntoItsSlotBehindTheFlightsAndJoinsAtTheLanding) {
    use_panel(2);
    add("key");
    add("coin");
    add("spare");
    events_.clear();
    bv::find_inventory_item_scene_object(hall(), "key")->on_lb_down({0, 0});
    bv::find_inventory_item_scene_object(hall(), "coin")->on_lb_down({0, 0});
    // Both items are still flying: they are pending and are not in a slot yet.
    EXPECT_EQ(inventory_->pending_entries().size(), 2u);
    EXPECT_EQ(inventory_->first_visible_slot(), 0u) << "coin goes to slot 1, behind the flying key";
    // The key has not landed, so there is no slot "keys" to stack on. The spare is sent to slot 0
    // + 2 = 2, counting the two flights before it, and slot 2 is on the second page.
    bv::find_inventory_item_scene_object(hall(), "spare")->on_lb_down({0, 0});
    EXPECT_EQ(inventory_->first_visible_slot(), 2u) << "spare's slot is 2: a new slot behind both flights";
    // Each flight holds the panel open, and the ignored second click below must not add a fourth
    // hold.
    EXPECT_EQ(inventory_->show_controller()->holds(), 3);
    // A second click on a flying item starts nothing.
    bv::find_inventory_item_scene_object(hall(), "spare")->on_lb_down({0, 0});
    EXPECT_EQ(inventory_->pending_entries().size(), 3u);
    EXPECT_TRUE(inventory_->slots_count() == 0);
    EXPECT_EQ(inventory_->renderables()->packets().at("").size(), 3u);
    // 0.3 seconds is short of the landing, and the further 0.2 brings the flights past it.
    fly(0.3f);
    EXPECT_EQ(inventory_->slots_count(), 0) << "still in the air";
    fly(0.2f);
    EXPECT_TRUE(inventory_->pending_entries().empty());
    // By the landing the key has made its slot, so the spare stacks on it after all and two slots
    // result from three flights.
    EXPECT_EQ(top_names(), (std::vector<std::string>{"spare", "coin"}));
    EXPECT_EQ(inventory_->first_visible_slot(), 2u) << "landing does not turn the page again";
    // After landing, each entry keeps the panel open for a while through a timer of its own. The
    // updates below run those timers out.
    EXPECT_EQ(inventory_->hold_timers().size(), 3u);
    ASSERT_TRUE(update_until(*session_, [&] { return inventory_->show_controller()->holds() == 0; }, 100));
    EXPECT_TRUE(inventory_->hold_timers().empty());
}

TEST_F(Inventory, AClickWithoutAPanelPlaceJoinsAtOnce) {
    auto key = add("key");
    // No places were written for this inventory, so its panel has nowhere for an item to fly.
    ASSERT_EQ(inventory_->control()->slots_count(), 0u);
    key->on_lb_down({0, 0});
    EXPECT_TRUE(inventory_->pending_entries().empty());
    EXPECT_EQ(top_names(), (std::vector<std::string>{"key"}));
    EXPECT_TRUE(inventory_->hold_timers().empty());
}

TEST_F(Inventory, ASaveDuringAFlightJoinsAtTheFirstUpdateAfterLoading) {
    // One place a page: a joining entry that turned the page would show.
    use_panel(1);
    // Items of a registered class, as the stream re-creates them by name.
    for (const char* name : {"coin", "key"}) hall().add_object(boost::make_shared<bv::InventoryItemSceneObject>(name, 5));
    // The key is left in the air, while the coin taken after it joins at once. The save thus has
    // one entry in the bar and one pending.
    bv::find_inventory_item_scene_object(hall(), "key")->on_lb_down({0, 0});
    take_now("coin");
    takeable("rope", false);
    ASSERT_EQ(inventory_->pending_entries().size(), 1u);
    // The record of the inventory and its entries, as a saved game holds it.
    std::stringbuf buf(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    {
        orvex::io::OStream os(&buf);
        inventory_->write(os);
    }
    // The version is 3, low byte first. The length is given because the string has zero bytes in
    // it, at which a plain literal would end.
    EXPECT_EQ(buf.str().substr(0, 4), std::string("\3\0\0\0", 4));
    auto loaded = boost::make_shared<PanelInventory>(1);
    {
        orvex::io::IStream is(&buf);
        loaded->read(is);
        ASSERT_FALSE(is.fail());
        // Nothing may be left unread: a reader that stops short would put whatever follows in a
        // saved game out of step.
        EXPECT_EQ(is.remaining(), 0u);
    }
    ASSERT_TRUE(loaded);
    game_->remove_object(inventory_.get());
    inventory_ = loaded;
    EXPECT_EQ(top_names(), (std::vector<std::string>{"coin"}));
    EXPECT_EQ(inventory_->not_takeable_marks(), (std::map<std::string, std::int32_t>{{"rope", 1}}));
    ASSERT_EQ(inventory_->pending_entries().size(), 1u);
    // The value in the map tells whether the entry may join. Its flight is not saved, so loading
    // marks it as ready and the first update puts it into the bar.
    EXPECT_TRUE(inventory_->pending_entries().begin()->second) << "ready after loading";
    events_.clear();
    game_->add_object(inventory_);
    session_->update(0.02f);
    EXPECT_EQ(top_names(), (std::vector<std::string>{"coin", "key"}));
    EXPECT_EQ(events_, (std::vector<std::string>{"take_inventory_item key"}));
    // The key joins as slot 1, which is the second page of a panel with one place, so a turned
    // page would show as 1.
    EXPECT_EQ(inventory_->first_visible_slot(), 0u) << "a pending entry joining leaves the page";
}

TEST_F(Inventory, SavedPanelHoldsAreTakenAgainUpToTheSlotCountAndADamagedCountIsDropped) {
    use_panel(3);
    for (const char* name : {"coin", "key"}) hall().add_object(boost::make_shared<bv::InventoryItemSceneObject>(name, 5));
    // Gives two slots, which is the largest count of holds that loading accepts below.
    take_now("coin; key");
    ASSERT_EQ(inventory_->slots_count(), 2);
    const std::string record = saved_bytes(*inventory_);
    struct Case {
        std::uint32_t saved;
        int kept;
    };
    // A count up to the two slots is kept as it is. A larger one is taken as damage and becomes 0;
    // it is not cut down to 2.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 0}, Case{1000, 0}}) {
        SCOPED_TRACE(c.saved);
        // The count is the record's last field.
        std::string bytes = record;
        // Writes the count low byte first over the last four bytes: 1000 becomes E8 03 00 00. A
        // field added to the end of the record would move this place.
        for (int i = 0; i < 4; ++i)
            bytes[bytes.size() - 4 + i] = static_cast<char>((c.saved >> (8 * i)) & 0xFF);
        auto loaded = boost::make_shared<PanelInventory>(3);
        ASSERT_TRUE(read_bytes(*loaded, bytes));
        // Reading only stores the count. The holds themselves are taken when the inventory enters
        // the game and its panel is made.
        EXPECT_EQ(loaded->saved_show_holds(), static_cast<std::uint32_t>(c.kept));
        game_->remove_object(inventory_.get());
        inventory_ = loaded;
        game_->add_object(inventory_);
        ASSERT_TRUE(inventory_->show_controller());
        EXPECT_EQ(inventory_->show_controller()->holds(), c.kept) << "taken as the panel is made";
    }
}

TEST_F(Inventory, AnEntryFlyingWhenTheInventoryLeavesTheGameJoinsWhenItReturns) {
    use_panel(3);
    add("key")->on_lb_down({0, 0});
    ASSERT_EQ(inventory_->pending_entries().size(), 1u);
    // Taken out of the game mid-flight (as a camera episode does): its flights end with it.
    game_->remove_object(inventory_.get());
    game_->add_object(inventory_);
    session_->update(0.02f);
    EXPECT_TRUE(inventory_->pending_entries().empty());
    EXPECT_EQ(top_names(), (std::vector<std::string>{"key"}));
}

TEST_F(Inventory, ForeignEntriesGoAndTheirSlotMatesStay) {
    add("key");
    take_now("key");
    // Kept so that its game can still be asked after it has left the bar.
    const auto from_hall = inventory_->slot_item(0);
    // A slot-mate from the common scene and a plain global entry.
    auto mate = boost::make_shared<bv::GlobalInventoryItemGameObject>("spare");
    // The amulet keeps its own slot, but this entry has to share the key's, so its item gets the
    // slot name "keys" before it is placed.
    boost::static_pointer_cast<bv::InventoryItemGameObject>(mate)->item()->set_slot_name("keys");
    inventory_->place_entry(mate);
    inventory_->place_entry(boost::make_shared<bv::GlobalInventoryItemGameObject>("amulet"));
    ASSERT_EQ(inventory_->slot_size(0), 2);
    // With "garden" as the scene, the key from the hall is foreign, while entries of the common
    // scene belong everywhere. Slot 0 loses the key and keeps the spare.
    inventory_->check_foreign_items("garden");
    EXPECT_EQ(top_names(), (std::vector<std::string>{"spare", "amulet"}));
    EXPECT_EQ(inventory_->slot_size(0), 1);
    EXPECT_EQ(from_hall->game(), nullptr) << "the foreign entry left the game";
    EXPECT_EQ(mate->game(), game_.get());
    // A slot holding only a foreign entry goes whole.
    add("coin");
    // The coin has slot 2 to itself, so the slot goes with it and the names are the same as
    // before.
    take_now("coin");
    inventory_->check_foreign_items("garden");
    EXPECT_EQ(top_names(), (std::vector<std::string>{"spare", "amulet"}));
}

TEST_F(Inventory, ShowInventoryHoldsThePanelForItsTime) {
    use_panel(3);
    run(action("show_inventory", {{"time", "2.5"}}));
    const auto controller = inventory_->show_controller();
    EXPECT_EQ(controller->holds(), 1);
    // 12 steps of 0.2 make 2.4 seconds, just short of 2.5. The thirteenth makes 2.6 and releases
    // the hold.
    for (int i = 0; i < 12; ++i) session_->update(0.2f);
    EXPECT_EQ(controller->holds(), 1) << "2.4 s";
    session_->update(0.2f);
    EXPECT_EQ(controller->holds(), 0);
}

TEST_F(Inventory, ShowInventoryWithNoLengthOfTimeLetsThePanelGoAtTheNextUpdate) {
    use_panel(3);
    const auto controller = inventory_->show_controller();
    // Not a number, both infinities, and a value beyond the range of a float. A timer that counted
    // down from one of the large ones would never end, so the hold is taken at once and released
    // at the next update.
    for (const char* time : {"nan", "inf", "1e40", "-inf"}) {
        SCOPED_TRACE(time);
        run(action("show_inventory", {{"time", time}}));
        EXPECT_EQ(controller->holds(), 1);
        session_->update(0.02f);
        EXPECT_EQ(controller->holds(), 0);
    }
}

// Boards come at the panel's priority after it, with pictures as large as the
// window: opened, the panel comes above them, once, at the next update.
TEST_F(Inventory, TheOpenedPanelIsAttachedAgainAtItsPriority) {
    use_panel(3);
    std::vector<std::string> attached;
    logic::PacketActionRegistrator catcher(game_->action_dispatcher());
    // Other controls are attached through the same event, so the panel is picked out by its
    // address. The text recorded is the layer and then the priority.
    catcher.register_action(ev::attach_control, [&](const logic::BaseAction& a) {
        const auto& attach = static_cast<const logic::AttachControlAction&>(a);
        if (attach.control == inventory_->control().get())
            attached.push_back(std::to_string(attach.layer) + " " + std::to_string(attach.priority));
    });
    const auto open = [&] { game_->action_dispatcher()->dispatch(logic::BaseAction(ev::activate_inventory)); };
    open();
    // The panel is attached from the update and not from within the dispatch of the event that
    // opened it.
    EXPECT_TRUE(attached.empty()) << "not while the event that opened it is handed out";
    session_->update(0.02f);
    EXPECT_EQ(attached, (std::vector<std::string>{"1 -1"}));
    // A second update attaches nothing more: one opening gives one attachment.
    session_->update(0.02f);
    EXPECT_EQ(attached.size(), 1u);
    // A panel the interface mode took away stays away.
    run(action("switch_interface_mode", {{"mode", "tasks"}}));
    open();
    session_->update(0.02f);
    EXPECT_EQ(attached.size(), 1u);
}

TEST_F(Inventory, TakeFromInventoryAndTheInterfaceModes) {
    add("key");
    take_now("key");
    std::vector<std::string> taken;
    logic::PacketActionRegistrator catcher(game_->action_dispatcher());
    catcher.register_action(ev::take_item_from_inventory, [&](const logic::BaseAction& a) {
        taken.push_back(static_cast<const bv::InventoryItemAction&>(a).item->item_name());
    });
    run(action("take_from_inventory", {{"name", "key"}}));
    // The coin is not in the inventory, so no event is sent for it.
    run(action("take_from_inventory", {{"name", "coin"}}));
    EXPECT_EQ(taken, (std::vector<std::string>{"key"}));

    recorder_->clear();
    EXPECT_FALSE(inventory_->control_detached());
    run(action("switch_interface_mode", {{"mode", "tasks"}}));
    EXPECT_TRUE(inventory_->control_detached());
    // Setting the same mode again changes nothing. The panel returns once the list of modes names
    // the inventory.
    run(action("switch_interface_mode", {{"mode", "tasks"}}));
    EXPECT_TRUE(inventory_->control_detached());
    run(action("switch_interface_mode", {{"mode", "tasks; inventory"}}));
    EXPECT_FALSE(inventory_->control_detached());
}

} // namespace
