// The find-by-name task manager: the random refill and its candidate test,
// the road of a click from the item's events to its removal, multi-piece
// entries, the scenario actions, task contexts and the save record.
#include "TasksTestSupport.h"

#include "orvex/brisvale/ItemsByNameGroupManagerSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByNameControl.h"
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"
#include "orvex/brisvale/TakeRenderables.h"

#include <m/ptr.h>
#include <orvex/popcap_game/GameResources.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <orvex/popcap/utils.h>
#include <win/crt.h>

#include <algorithm>
#include <set>

using namespace tasks_test;

namespace {

using Manager = bv::NecessaryObjectsByNameSceneObject;
using Groups = bv::ItemsByNameGroupManagerSceneObject;
using Item = bv::ItemByNameSceneObject;
using ItemPtr = boost::shared_ptr<Item>;

// The hall's own size of 3 differs from the 4 in common.xml, so a test can tell which of the two
// the manager took. Most list lengths of 3 below come from here.
const char* const kLevel = R"(<?xml version="1.0" encoding="utf-8"?>
<root><scenes><hall><params task_list_size="3"/></hall></scenes></root>
)";

// A test puts its items into the detached scene first, then calls start(), which adds the
// managers, begins recording and attaches the scene. From there custom actions and clicks change
// the manager's state at once, while refilling, trimming and removing taken items wait for
// update(). Tests read the outcome from the manager itself, from the recorded events and from the
// renderables collected on the side.
class ByNameTask : public TasksFixture {
protected:
    // The common default of 4 and the 400 x 40 panel are set here; the slot height of 40 expected
    // in TheRoadOfOneClick follows from that panel.
    void SetUp() override {
        TasksFixture::SetUp();
        write_file("common.xml", "<root><common><params task_list_size=\"4\"/></common>"
                                 "<gui><necessary_objects_by_name position=\"0; 0\" dimensions=\"400; 40\"/></gui></root>");
        orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager(
            orvex::popcap::common_property_manager_id, "common.xml");
        // The panel's names in a font of 5-pixel glyphs, 10 high.
        write_file("lang.xml", "<root><gui><necessary_objects_by_name font=\"label\"/></gui></root>");
        orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager(
            orvex::popcap::lang_property_manager_id, "lang.xml");
        // The font has to be on disk before scan_folders() goes through the folders, and the
        // resources have to be in the session before a panel is drawn.
        write_test_font("data/fonts", "label");
        fonts_ = boost::make_shared<orvex::popcap_game::GameResources>("data", "data", "fonts", "gui", "sounds");
        fonts_->scan_folders();
        session_.set_resources(fonts_);
        // The scene is only built here, not attached, so that each test can fill it before the
        // managers see it.
        scene_ = make_scene("hall", kLevel);
    }
    // The session lets go of the resources before the base fixture is torn down; fonts_ still
    // holds them until the fixture itself is destroyed.
    void TearDown() override {
        session_.set_resources({});
        TasksFixture::TearDown();
    }
    // Draws the panel once: it lays its slots out at its draw.
    void draw_panel() {
        // The image has the size of the panel in common.xml.
        Sexy::MemoryImage screen(400, 40);
        Sexy::Graphics g(&screen);
        // Needs start() or add_managers() first, since manager_ is null until then. Slot counts,
        // titles and flight targets are only meaningful after such a draw.
        manager_->control()->on_draw(&g);
    }
    // The scene and the caller share the item. Dependencies and the task context are read from the
    // level file at the attachment, so a test that sets them by hand does so after start().
    ItemPtr item(const std::string& name, const std::string& group = "default") {
        auto object = ItemPtr(new Item(name, 0));
        object->set_group(group);
        scene_->add_object(object);
        return object;
    }
    // The manager, then the group manager with "default" enabled.
    void add_managers(bool groups = true) {
        manager_ = boost::shared_ptr<Manager>(new Manager());
        scene_->add_object(manager_);
        // Without a group manager groups_ stays null and the task does not ask for groups: one
        // update then fills the list, where it takes two with the groups to be counted.
        if (!groups) return;
        groups_ = boost::shared_ptr<Groups>(new Groups());
        scene_->add_object(groups_);
    }
    // The order matters: managers into the scene, recorder, attachment, and only then the action
    // that enables the group, which needs the attached group manager to receive it.
    void start(bool groups = true) {
        add_managers(groups);
        // Subscribed first, the recorder sees each event before its handlers
        // dispatch more.
        record({"click_material_object", "click_takeable_object", "take_object", "take_object_by_name",
                "necessary_objects_by_name_taked", "item_by_name_change_title", "custom_action"});
        attach(scene_);
        // With start(false) no group manager is there to act on this. The action is itself
        // recorded as "custom_action", which is why tests clear events_ or filter that name out.
        custom("enable_group", {{"name", "default"}});
    }
    // Counted groups and a list of size 0: nothing is listed.
    void start_with_an_empty_list() {
        // The size drops to 0 before the first update, so nothing gets listed in between. The two
        // updates count the groups, which leaves the items takeable but unlisted.
        start();
        custom("task_list_size", {{"size", "0"}});
        update();
        update();
        events_.clear();
    }
    // Sends a scenario action straight to the game's dispatcher, as a level's script would. Its
    // handlers have run when this returns, but work the manager leaves to its update has not.
    void custom(const std::string& type, std::map<std::string, std::string> params) {
        orvex::popcap_game::NamedProperties action(type);
        for (const auto& [key, value] : params) action.set_param(key, value);
        game_->action_dispatcher()->dispatch(logic::CustomActionEvent(action));
    }
    // "key" and "cup" listed, the key clicked and flying to its slot.
    ItemPtr key_in_flight() {
        // Two items for a list of three: both are listed whatever the random order, so the key is
        // sure to be there. The cup stays behind and keeps the task from ending with the key.
        auto key = item("key");
        item("cup");
        start();
        update();
        update();
        // The flight needs a slot to aim at, and the slots are laid out by the draw.
        draw_panel();
        click(key);
        return key;
    }
    // Enters the road one step after the item's own mouse handler, so no "click_material_object"
    // is recorded, unlike with on_lb_down().
    void click(const ItemPtr& clicked) {
        game_->action_dispatcher()->dispatch(bv::SceneObjectAction(logic::events::click_takeable_object, clicked));
    }
    // The names come in list order, which the random refill decides; tests that compare whole
    // lists sort them or compare them with an earlier reading.
    std::vector<std::string> listed() const {
        std::vector<std::string> names;
        for (const auto& entry : manager_->task_list()) names.push_back(entry->name());
        return names;
    }
    // The flights added so far.
    std::vector<boost::shared_ptr<bv::TakeObjectRenderable>> flights() {
        // Flights that have already ended are counted too, because renderables_ keeps them; back()
        // is the newest one. Only another record() empties the collection.
        std::vector<boost::shared_ptr<bv::TakeObjectRenderable>> out;
        for (const auto& r : renderables_)
            if (auto f = boost::dynamic_pointer_cast<bv::TakeObjectRenderable>(r)) out.push_back(f);
        return out;
    }
    // Hides the base version in order to catch added renderables as well. They go to renderables_
    // and not to events_, so they never show up in the expected event lists. Each call starts both
    // collections afresh, which is why tests call it again to watch a later phase alone.
    void record(const std::vector<std::string>& names) {
        TasksFixture::record(names);
        renderables_.clear();
        recorder_->register_action(logic::events::add_renderable, [this](const logic::BaseAction& action) {
            // The cast relies on add_renderable being dispatched with an AddRenderableAction.
            renderables_.push_back(static_cast<const logic::AddRenderableAction&>(action).renderable);
        });
    }
    std::vector<std::string> names_without(const std::string& skip) const {
        std::vector<std::string> names;
        for (const auto& name : event_names())
            if (name != skip) names.push_back(name);
        return names;
    }

    boost::shared_ptr<bv::BrisvaleScene> scene_;
    boost::shared_ptr<Manager> manager_;
    boost::shared_ptr<Groups> groups_;
    // The shared pointers keep a flight alive, so a test can step it by hand with update() and ask
    // it afterwards whether it was removed.
    std::vector<boost::shared_ptr<orvex::popcap_game::BaseRenderable>> renderables_;
    boost::shared_ptr<orvex::popcap_game::GameResources> fonts_;
};

TEST_F(ByNameTask, TheListSizeComesFromTheSceneParamsOverTheCommonParams) {
    start(false);
    EXPECT_EQ(manager_->default_list_size(), 3);
    EXPECT_EQ(manager_->list_size(), 3u);
    // An explicit size replaces the default and stops following it; the -1 below hands the choice
    // back to the default, which is 3 again.
    custom("task_list_size", {{"size", "7"}});
    EXPECT_EQ(manager_->list_size(), 7u);
    EXPECT_FALSE(manager_->list_size_follows_default());
    custom("task_list_size", {{"size", "-1"}});
    EXPECT_EQ(manager_->list_size(), 3u);
    EXPECT_TRUE(manager_->list_size_follows_default());

    // This scene is made without a level text, so only common.xml is left to give a size.
    auto other = make_scene("attic");
    auto manager = boost::shared_ptr<Manager>(new Manager());
    other->add_object(manager);
    attach(other);
    EXPECT_EQ(manager->list_size(), 4u) << "the common default";
}

TEST_F(ByNameTask, TheFirstUpdateAfterAttachListsNothingUntilTheGroupsAreCounted) {
    for (int i = 0; i < 5; ++i) item("item_" + std::to_string(i));
    start();
    update();
    EXPECT_TRUE(listed().empty());
    // The groups were counted in the first update, so the second can list. Five items pass, and
    // the size of 3 cuts them off.
    update();
    EXPECT_EQ(listed().size(), 3u);
    draw_panel();
    EXPECT_EQ(manager_->control()->slots_count(), 3u);
}

// Nine items are in the scene and two of them, item_2 and later, are not takeable. That leaves
// seven candidates for six places, so each seed has a choice to make and the list must still come
// out full, without duplicates.
TEST_F(ByNameTask, TheRefillOverManySeedsListsOnlyPassingCandidatesOnceAndRetriesRejectedOnes) {
    std::vector<ItemPtr> items;
    for (int i = 0; i < 8; ++i) items.push_back(item("item_" + std::to_string(i)));
    items[2]->set_takeable(false);
    // No group manager is present, so this never enabled group does not keep item_5 out.
    items[5]->set_group("closed");
    auto later = item("later");
    later->set_takeable(false);
    start(false);
    custom("task_list_size", {{"size", "6"}});
    for (unsigned seed = 0; seed < 200; ++seed) {
        SCOPED_TRACE(seed);
        // A fixed seed makes each round repeatable, and the trace names the seed of a failing one.
        win::crt::srand(seed);
        // Empties the list, so that the update has to draw all six entries anew instead of keeping
        // those of the previous seed.
        custom("clear_task_list", {});
        update();
        const auto names = listed();
        ASSERT_LE(names.size(), 6u);
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
        for (const char* rejected : {"item_2", "later"})
            EXPECT_EQ(std::count(names.begin(), names.end(), rejected), 0);
        // Seven candidates pass (no group manager: groups are not asked).
        EXPECT_EQ(names.size(), 6u);
    }
    // A rejected item becomes takeable: a later refill takes it.
    later->set_takeable(true);
    // The size exceeds the supply: the refill must stop when the candidates run out. The nine
    // items less item_2 give the eight expected.
    custom("task_list_size", {{"size", "20"}});
    update();
    const auto names = listed();
    EXPECT_EQ(std::count(names.begin(), names.end(), "later"), 1);
    EXPECT_EQ(names.size(), 8u) << "eight takeable items";
}

TEST_F(ByNameTask, CandidatesFollowGroupsAndDependencies) {
    item("a1", "pair");
    item("a2", "pair");
    item("a3", "pair");
    auto chest = item("chest", "shut");
    auto key = item("key");
    start();
    // Set after the attachment, which reads the level file's (empty) list.
    key->set_dependencies({"chest"});
    // The group is enabled before the first update, so its three items are counted together with
    // the others.
    custom("enable_group", {{"name", "pair"}});
    update();
    update();
    // "pair" needs all three; "shut" is never enabled; the key waits for the
    // chest to leave the scene.
    auto names = listed();
    // The refill's order is random, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a1", "a2", "a3"}));
    // The local pointer keeps the chest alive; what counts for the dependency is that it is no
    // longer in the scene.
    scene_->remove_object(chest.get());
    // The three "pair" items still fill the list of 3, so the key needs a fourth place before it
    // can be listed.
    custom("task_list_size", {{"size", "4"}});
    update();
    names = listed();
    EXPECT_EQ(std::count(names.begin(), names.end(), "key"), 1);
}

TEST_F(ByNameTask, TheRoadOfOneClick) {
    auto key = item("key");
    // Gives the item an area that contains the click at (1, 1), and a shape for the fitting below.
    key->set_dimensions({20, 10});
    start();
    update();
    update();
    ASSERT_EQ(listed(), (std::vector<std::string>{"key"}));
    draw_panel();
    events_.clear();
    // Goes through the item's own mouse handler, so both click events are recorded. The item is
    // hidden at once, while its take waits for the flight to end.
    key->on_lb_down({1, 1});
    EXPECT_FALSE(key->is_visible());
    EXPECT_TRUE(manager_->is_busy());
    EXPECT_EQ(event_names(), (std::vector<std::string>{"click_material_object", "click_takeable_object"}));
    ASSERT_EQ(flights().size(), 1u);
    const auto flight = flights()[0];
    // The 20 x 10 item fitted into the slot of its title, centred.
    const auto slot = manager_->control()->slot_size(0);
    ASSERT_EQ(slot.height, 40);
    orvex::math::Dimensions2<int> size{20, 10};
    orvex::math::Point2<int> offset{};
    // Changes size and offset in place: size becomes the fitted size the flight should end with,
    // offset the shift that centres it in the slot.
    orvex::popcap::fit_dimensions(slot, size, offset);
    const bv::SlotTarget& target = manager_->control()->slot_target(0);
    const auto panel = manager_->control()->absolute_position();
    const auto content = orvex::popcap::content_offset();
    // The target is in screen coordinates: the panel's position, the slot's target within the
    // panel, the centring shift and the offset of the content are added up.
    EXPECT_EQ(flight->target().x, panel.x + target.target_x + offset.x + content.x);
    EXPECT_EQ(flight->target().y, panel.y + target.target_y + offset.y + content.y);
    EXPECT_EQ(flight->target_size(), size);
    // A second click or a take by name during the flight changes nothing.
    key->on_lb_down({1, 1});
    // Even an instant take is ignored while the item is flying; otherwise it would be taken twice.
    custom("take_object", {{"name", "key"}, {"instantly", "true"}});
    EXPECT_EQ(flights().size(), 1u);

    events_.clear();
    // Still on the way after 0.3 s, so no take may have been reported yet.
    flight->update(0.3f);
    EXPECT_TRUE(event_names().empty());
    // Three pulses and the whirl: 1.4 s and a frame between the steps.
    for (int frame = 0; frame < 40 && !flight->is_removed(); ++frame) flight->update(0.1f);
    EXPECT_TRUE(flight->is_removed());
    EXPECT_EQ(event_names(), (std::vector<std::string>{"take_object", "take_object_by_name"}));
    EXPECT_EQ(events_[0].object, key);
    EXPECT_EQ(listed(), (std::vector<std::string>{"key"})) << "the entry keeps its slot until the next update";
    events_.clear();
    // The update works the take off: the entry leaves the list, the item leaves the scene, and
    // with nothing left to find the task reports its end.
    update();
    EXPECT_TRUE(listed().empty());
    EXPECT_FALSE(manager_->is_busy());
    EXPECT_FALSE(key->scene());
    EXPECT_EQ(event_names(), (std::vector<std::string>{"necessary_objects_by_name_taked"}));
}

TEST_F(ByNameTask, ClicksOnUnlistedItemsOrOtherObjectsAreIgnored) {
    item("key");
    auto spoon = item("spoon");
    start_with_an_empty_list();
    click(spoon);
    // The manager is a scene object but not an item by name, so a click event carrying it must be
    // passed over.
    game_->action_dispatcher()->dispatch(bv::SceneObjectAction(logic::events::click_takeable_object, manager_));
    EXPECT_TRUE(flights().empty());
    // Visibility is only demanded of an item that has a renderable; one without may report itself
    // as not visible.
    EXPECT_TRUE(spoon->is_visible() || !spoon->renderable());
    EXPECT_FALSE(manager_->is_busy());
}

TEST_F(ByNameTask, TakeObjectOfAnUnlistedItemTakesItAtOnceWithBothEvents) {
    item("key");
    auto spoon = item("spoon");
    start_with_an_empty_list();
    // The names are a list separated by semicolons, and one that matches no item is skipped. The
    // spoon has no slot to fly to, so it is taken at once although "instantly" is false.
    custom("take_object", {{"name", "spoon; nobody"}, {"instantly", "false"}});
    EXPECT_EQ(names_without("custom_action"), (std::vector<std::string>{"take_object", "take_object_by_name"}));
    EXPECT_TRUE(flights().empty());
    // The group loses the spoon with the take itself, before any update: two items less one. Only
    // the removal from the scene waits.
    EXPECT_EQ(groups_->group_count("default"), 1);
    update();
    EXPECT_FALSE(spoon->scene());
    // A missing parameter does nothing.
    events_.clear();
    custom("take_object", {{"name", "key"}});
    EXPECT_TRUE(names_without("custom_action").empty());
}

TEST_F(ByNameTask, TakeObjectOfAListedItemFliesUnlessInstantly) {
    item("key");
    item("cup");
    start();
    update();
    update();
    ASSERT_EQ(listed().size(), 2u);
    draw_panel();
    events_.clear();
    // For a listed item this becomes an ordinary click event, which then starts the flight; the
    // take events come when that flight ends.
    custom("take_object", {{"name", "key"}, {"instantly", "false"}});
    EXPECT_EQ(names_without("custom_action"), (std::vector<std::string>{"click_takeable_object"}));
    EXPECT_EQ(flights().size(), 1u);
    events_.clear();
    custom("take_object", {{"name", "cup"}, {"instantly", "true"}});
    EXPECT_EQ(names_without("custom_action"), (std::vector<std::string>{"take_object", "take_object_by_name"}));
    // Still the key's flight alone: the cup was taken without one.
    EXPECT_EQ(flights().size(), 1u);
}

TEST_F(ByNameTask, AThreePieceEntry) {
    // The title pattern applies while several pieces are left. With one left the caption is the
    // bare name, as the captions expected below show.
    use_texts("<tasks><multi_item_by_name title=\"%name% x%count%\"/></tasks>"
              "<object_names><hall plate=\"Plate\"/></object_names>");
    std::vector<ItemPtr> pieces;
    // Only "default" is enabled, so the pieces' own group stays closed and the list shows the
    // single entry that stands for them.
    for (const char* name : {"plate_1", "plate_2", "plate_3"}) pieces.push_back(item(name, "pieces"));
    auto multi = boost::shared_ptr<bv::MultiItemByNameSceneObject>(new bv::MultiItemByNameSceneObject("plate"));
    // The pieces are handed over before the entry joins the scene, so it is complete when the
    // managers first see it.
    for (const auto& piece : pieces) multi->add_piece(piece);
    scene_->add_object(multi);
    start();
    update();
    update();
    ASSERT_EQ(listed(), (std::vector<std::string>{"plate"}));
    draw_panel();
    EXPECT_EQ(manager_->control()->slot(0)->title(), L"Plate x3");

    std::vector<std::wstring> captions;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        events_.clear();
        click(pieces[i]);
        ASSERT_EQ(flights().size(), i + 1);
        // Lands the newest flight, within 4 s at most; the update after it removes the piece from
        // the scene.
        for (int frame = 0; frame < 40 && !flights().back()->is_removed(); ++frame) flights().back()->update(0.1f);
        update();
        EXPECT_FALSE(pieces[i]->scene());
        // After the last piece the entry has left the list, so there is no slot 0 to ask for a
        // title.
        if (i + 1 < pieces.size()) {
            draw_panel();
            captions.push_back(manager_->control()->slot(0)->title());
            // The title changes between the two take events of the piece, so a handler of
            // "take_object_by_name" already finds the new caption.
            EXPECT_EQ(names_without("custom_action"),
                      (std::vector<std::string>{"click_takeable_object", "take_object", "item_by_name_change_title",
                                                "take_object_by_name"}));
        }
    }
    EXPECT_EQ(captions, (std::vector<std::wstring>{L"Plate x2", L"Plate"}));
    // The last piece: the entry's own take at once, then the task ends.
    EXPECT_EQ(names_without("custom_action"),
              (std::vector<std::string>{"click_takeable_object", "take_object", "take_object", "take_object_by_name",
                                        "take_object_by_name", "necessary_objects_by_name_taked"}));
    EXPECT_TRUE(listed().empty());
    EXPECT_FALSE(multi->scene());
}

TEST_F(ByNameTask, ASwitchOfTaskContextRestoresListAndQueueExactly) {
    std::vector<ItemPtr> items;
    for (int i = 0; i < 6; ++i) items.push_back(item("item_" + std::to_string(i)));
    auto attic = item("attic_1");
    start(false);
    // Set after the attachment, which reads the level file's (empty) context.
    attic->set_task_context("attic");
    update();
    const auto before = listed();
    ASSERT_EQ(before.size(), 3u);
    custom("push_item_in_task", {{"name", "item_5; item_4; item_3"}});
    // Some of the pushed items may already be listed, depending on the random refill, so the queue
    // is read back here instead of being spelled out.
    std::vector<std::string> queue;
    for (const auto& queued : manager_->pending_items()) queue.push_back(queued->name());

    custom("set_task_context", {{"name", "attic"}});
    // The switch puts the old list away at once; the new context's list is filled by the next
    // update, from items of that context only.
    EXPECT_TRUE(listed().empty());
    update();
    EXPECT_EQ(listed(), (std::vector<std::string>{"attic_1"}));
    custom("set_task_context", {{"name", ""}});
    // No update comes in between: the list is restored by the switch itself, in its old order, and
    // not drawn again.
    EXPECT_EQ(listed(), before);
    std::vector<std::string> restored;
    for (const auto& queued : manager_->pending_items()) restored.push_back(queued->name());
    EXPECT_EQ(restored, queue);
    // The current context is held by the manager itself and taken out of the store, which keeps
    // only the contexts that were left.
    EXPECT_EQ(manager_->stored_contexts().count(""), 0u);
    EXPECT_EQ(manager_->stored_contexts().count("attic"), 1u);
}

TEST_F(ByNameTask, ClearTaskListKeepsTheQueueWhichComesFirst) {
    for (int i = 0; i < 5; ++i) item("item_" + std::to_string(i));
    start(false);
    custom("task_list_size", {{"size", "2"}});
    update();
    custom("clear_task_list", {});
    // Pushing only queues the item. The update takes queued items before random ones, so item_4
    // gets the first place and the second is drawn.
    custom("push_item_in_task", {{"name", "item_4"}});
    EXPECT_TRUE(listed().empty());
    update();
    ASSERT_EQ(listed().size(), 2u);
    EXPECT_EQ(listed()[0], "item_4");
    // Lowering the size trims the end of the list at the next update.
    custom("task_list_size", {{"size", "1"}});
    update();
    // Trimming from the end keeps item_4, which stood first, whatever was drawn for the second
    // place.
    EXPECT_EQ(listed(), (std::vector<std::string>{"item_4"}));
}

TEST_F(ByNameTask, AnItemTakenByAnActionLeavesTheQueueAndTheStoredContexts) {
    for (int i = 0; i < 4; ++i) item("item_" + std::to_string(i));
    start(false);
    // With no places in the list the pushed item has to stay in the queue, where the take can then
    // find it.
    custom("task_list_size", {{"size", "0"}});
    update();
    custom("push_item_in_task", {{"name", "item_0"}});
    custom("take_object", {{"name", "item_0"}, {"instantly", "true"}});
    update();
    EXPECT_TRUE(manager_->pending_items().empty());
    // Listed in a stored context, then taken while another one is current.
    custom("task_list_size", {{"size", "3"}});
    // Items 1 to 3 are left and fill the three places, so no spare candidate can replace the one
    // taken below.
    update();
    ASSERT_EQ(listed().size(), 3u);
    const std::string stored = listed()[1];
    custom("set_task_context", {{"name", "attic"}});
    custom("take_object", {{"name", stored}, {"instantly", "true"}});
    update();
    custom("set_task_context", {{"name", ""}});
    // The first round checks the list as the switch restored it, the second after an update has
    // had the chance to refill it.
    for (int round = 0; round < 2; ++round) {
        for (const auto& entry : manager_->task_list())
            EXPECT_TRUE(logic::find_shared_ptr(scene_->objects(), entry.get())) << entry->name() << " is listed but gone";
        update();
    }
    EXPECT_EQ(listed().size(), 2u);
}

TEST_F(ByNameTask, ASaveDuringAFlightFinishesTheTakeInTheSecondUpdateAfterLoading) {
    const ItemPtr key = key_in_flight();
    ASSERT_EQ(manager_->take_flights().size(), 1u);
    std::stringbuf buf(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    {
        orvex::io::OStream os(&buf);
        // The key goes into the same stream ahead of the manager, so that the manager's reference
        // to it reads back as the very object loaded first.
        orvex::io::write_shared(os, key);
        orvex::io::write_shared(os, manager_);
    }
    detach(scene_);

    orvex::io::IStream is(&buf);
    ItemPtr loaded_key;
    boost::shared_ptr<Manager> loaded;
    ASSERT_TRUE(orvex::io::read_shared(is, loaded_key));
    ASSERT_TRUE(orvex::io::read_shared(is, loaded));
    ASSERT_EQ(loaded->take_flights().size(), 1u);
    EXPECT_EQ(loaded->take_flights().begin()->first, loaded_key);
    // No flight on screen belongs to a loaded entry. Its flag is set, and the updates finish the
    // take.
    EXPECT_TRUE(loaded->take_flights().begin()->second);
    EXPECT_EQ(loaded->list_size(), 3u);
    auto again = make_scene("hall", kLevel);
    again->add_object(loaded_key);
    again->add_object(loaded);
    attach(again);
    // Recording starts over after the attachment, so only what the updates do is compared.
    record({"take_object", "take_object_by_name"});
    // The first update after loading must not finish the take yet; the second does, and the third
    // removes the item from the scene.
    update();
    EXPECT_TRUE(events_.empty());
    update();
    EXPECT_EQ(event_names(), (std::vector<std::string>{"take_object", "take_object_by_name"}));
    EXPECT_EQ(events_[0].object, loaded_key);
    update();
    EXPECT_FALSE(loaded_key->scene());
}

TEST_F(ByNameTask, ATakeFlyingWhenTheSceneIsLeftFinishesWhenItReturns) {
    const ItemPtr key = key_in_flight();
    ASSERT_EQ(manager_->take_flights().size(), 1u);
    // Leaving the scene ends the flight on screen; the take must be neither
    // lost nor counted twice.
    record({"take_object", "take_object_by_name"});
    // Recording is already on, so a take reported while the scene is left or attached again would
    // show up as an extra pair of events.
    detach(scene_);
    attach(scene_);
    update();
    EXPECT_EQ(event_names(), (std::vector<std::string>{"take_object", "take_object_by_name"}));
    EXPECT_TRUE(manager_->take_flights().empty());
}

TEST_F(ByNameTask, ATakeWorkedOffBeforeTheGroupsAreCountedDoesNotEndTheTask) {
    for (const char* name : {"key", "cup", "lamp"}) item(name);
    // Three items and a list of 3: all of them are listed, so the key is taken from the list and
    // two entries remain.
    start();
    update();
    update();
    // Taken, then the scene is left before the next update works it off.
    custom("take_object", {{"name", "key"}, {"instantly", "true"}});
    // Attaching again means the groups have to be counted anew. The next update therefore meets
    // the pending take while no count exists yet, and that must not pass for an empty, finished
    // group.
    detach(scene_);
    attach(scene_);
    record({"necessary_objects_by_name_taked"});
    update();
    EXPECT_FALSE(groups_->is_group_complete("default"));
    EXPECT_TRUE(events_.empty()) << "cup and lamp are still to be found";
}

TEST_F(ByNameTask, AVersionZeroRecordKeepsTheConstructorsContextAndPanelState) {
    start(false);
    // Leaving the unnamed context stores it, which gives the full record both a context name and a
    // stored context to read back.
    custom("set_task_context", {{"name", "cellar"}});
    std::string bytes = saved_bytes(*manager_);
    // Version 0 ends after the size and its flag: 4 + 4*4 + 4 + 1 bytes.
    std::string old = bytes.substr(0, 25);
    // The version number opens the record; at 0 the reader has to stop after the flag and leave
    // the later fields as the constructor set them.
    old[0] = '\0';
    auto loaded = boost::shared_ptr<Manager>(new Manager());
    // Nothing left over means the reader consumed exactly the 25 bytes of the old layout.
    EXPECT_EQ(bytes_left_after_read(*loaded, old), 0u);
    EXPECT_EQ(loaded->task_context(), "");
    EXPECT_EQ(bytes_left_after_read(*loaded, bytes), 0u);
    EXPECT_EQ(loaded->task_context(), "cellar");
    EXPECT_EQ(loaded->stored_contexts().count(""), 1u);
}

// There are no items in this scene, so the list is empty and even index 0 is out of range. The
// text of the exception is compared word for word.
TEST_F(ByNameTask, TaskItemIsRangeChecked) {
    start(false);
    EXPECT_THROW(manager_->task_item(0), std::out_of_range);
    try {
        manager_->task_item(3);
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
}

TEST_F(ByNameTask, CheatAndSwitchInterfaceMode) {
    start(false);
    events_.clear();
    // The cheat reports the task as done directly, without a single item being taken.
    game_->action_dispatcher()->dispatch(logic::BaseAction(logic::events::cheat_start_next_scene));
    EXPECT_EQ(names_without("custom_action"), (std::vector<std::string>{"necessary_objects_by_name_taked"}));
    record({"attach_control"});
    // The panel is announced with "attach_control" only if it was detached before, so the number
    // of events expected depends on this reading.
    const bool detached = manager_->control_detached();
    // The mode is a list separated by semicolons; the panel stays attached as long as
    // "item_by_name" is among the names.
    custom("switch_interface_mode", {{"mode", "inventory; item_by_name"}});
    EXPECT_FALSE(manager_->control_detached());
    EXPECT_EQ(event_names().size(), detached ? 1u : 0u);
    custom("switch_interface_mode", {{"mode", "inventory"}});
    EXPECT_TRUE(manager_->control_detached());
}

} // namespace
