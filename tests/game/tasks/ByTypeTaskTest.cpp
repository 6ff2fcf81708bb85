// The collect-by-type task: kinds started by the scenario with their limits,
// counter slots in the inventory, clicks flying into them, the completed
// kind's collected item at the counter's place, saves and a game without an
// inventory.
#include "../actions/ActionsTestSupport.h"
#include "LevelNodeObjects.h"
#include "../InventorySlots.h"

#include "orvex/brisvale/InventoryControl.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/InventoryShowController.h"
#include "orvex/brisvale/PacketRenderables.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/TaskManagers.h"

using namespace actions_test;
using tasks_test::AtNode;

namespace {

namespace ev = logic::events;
using Coin = AtNode<bv::ItemByTypeSceneObject>;

// Five coins of which two are needed, and a single gem with a limit of 7, more than there are. The
// stored action sets a mark when the coins are complete, which lets a test see that a kind's own
// actions run.
std::string level() {
    std::string objects;
    for (int i = 1; i <= 5; ++i) objects += "<coin_" + std::to_string(i) + " type_name=\"coin\"/>";
    objects += "<gem type_name=\"gem\"/>";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><scenes><hall><params visit_once=\"false\"/>"
           "<objects>" + objects + "</objects>"
           "<collect_in_groups><by_type><coin need_objects=\"2\"/><gem need_objects=\"7\"/></by_type></collect_in_groups>"
           "<stored_actions><necessary_objects_by_type_taked><types><coin actions=\"set_mark\"><set_mark name=\"coins_done\"/>"
           "</coin></types></necessary_objects_by_type_taked></stored_actions></hall></scenes></root>\n";
}

// An inventory whose panel has three places.
class PanelInventory : public bv::InventoryGameObject {
public:
    // The places are written before the base class creates the control, so that it finds them.
    // Three are enough for the amulet and the two counters of the first test.
    boost::shared_ptr<bv::InventoryControl> create_control() override {
        inventory_slots_test::write_inventory_slots({{0, 0}, {50, 0}, {100, 0}}, {0, 0});
        return bv::InventoryGameObject::create_control();
    }
};

// Each test starts from a hall with five coins, a gem and the manager, and a game whose inventory
// has been exchanged for one with known places. Kinds are started by action, then items are taken
// by action or by click. Flights move only when fly() steps them, and counters reach the panel in
// the session's update. The watcher notes the take events in events_, while the base fixture's
// recorder_ is used for custom actions.
class ByType : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        start(level());
        // The game's own inventory goes first, so that the manager finds only the one with the
        // three places.
        game_->remove_object(bv::find_game_object<bv::InventoryGameObject>(*game_).get());
        inventory_ = boost::make_shared<PanelInventory>();
        game_->add_object(inventory_);
        // The names match the nodes of the level text, which give each item its kind; the gem is
        // therefore built from the same class as the coins.
        for (int i = 1; i <= 5; ++i) {
            coins_.push_back(boost::make_shared<Coin>("coin_" + std::to_string(i)));
            hall().add_object(coins_.back());
        }
        gem_ = boost::make_shared<Coin>("gem");
        hall().add_object(gem_);
        manager_ = boost::make_shared<bv::NecessaryObjectsByTypeSceneObject>();
        hall().add_object(manager_);
        watcher_ = boost::make_shared<logic::PacketActionRegistrator>(game_->action_dispatcher());
        // Only the two take events carry a scene object, so the item's name is added for those and
        // the cast is skipped for the end of the task.
        for (const auto* id : {&ev::take_object, &ev::take_object_by_type, &ev::necessary_objects_by_type_taked})
            watcher_->register_action(*id, [this, id](const logic::BaseAction& a) {
                std::string text = id->name();
                if (*id != ev::necessary_objects_by_type_taked)
                    text += " " + static_cast<const bv::RenderableSceneObject&>(
                                      *static_cast<const bv::SceneObjectAction&>(a).object).name();
                events_.push_back(text);
            });
    }
    // The watcher goes first, since its handlers refer to this fixture and it is registered with
    // the game's dispatcher.
    void TearDown() override {
        watcher_.reset();
        manager_.reset();
        inventory_.reset();
        coins_.clear();
        gem_.reset();
        PlayFixture::TearDown();
    }
    void run(const orvex::popcap_game::NamedProperties& record) { dispatch_custom(*session_, record); }
    void start_kind(const std::string& kind) { run(action("items_by_type_task", {{"name", kind}})); }
    // An instant take needs no counter in the panel and no flight, so its effects can be checked
    // right after the call.
    void take_now(const std::string& name) { run(action("take_object", {{"name", name}, {"instantly", "true"}})); }
    void click(const boost::shared_ptr<Coin>& coin) {
        game_->action_dispatcher()->dispatch(bv::SceneObjectAction(ev::click_takeable_object, coin));
    }
    // The flights are gathered into a list of their own first, so one that lands and is removed
    // during its update does not disturb the loop. Only the flights move on; the manager's hold
    // timers stand still.
    void fly(float seconds) {
        std::list<orvex::popcap_game::BaseRenderablePtr> flights;
        manager_->renderables()->collect_all(flights);
        for (const auto& flight : flights) flight->on_update(seconds);
    }
    // Names in the order of the panel's places, so a test can see where an item sits and not only
    // that it is there.
    std::vector<std::string> top_names() const {
        std::vector<std::string> names;
        for (int i = 0; i < inventory_->slots_count(); ++i) names.push_back(inventory_->slot_item(i)->item_name());
        return names;
    }

    boost::shared_ptr<bv::InventoryGameObject> inventory_;
    std::vector<boost::shared_ptr<Coin>> coins_;
    boost::shared_ptr<Coin> gem_;
    boost::shared_ptr<bv::NecessaryObjectsByTypeSceneObject> manager_;
    logic::PacketActionRegistratorPtr watcher_;
    std::vector<std::string> events_;
};

TEST_F(ByType, ALimitOfTwoOfFiveCompletesAfterTwoTakesWithTheCollectedItemAtTheCountersPlace) {
    // The amulet takes the first place, which puts the counters second and third. A collected item
    // appended at the end would then be noticed.
    run(action("add_global_inventory_item", {{"name", "amulet"}}));
    start_kind("coin");
    start_kind("coin");
    start_kind("gem");
    start_kind("shell");
    ASSERT_EQ(manager_->types().size(), 2u) << "twice starts once; a kind without items not at all";
    EXPECT_EQ(manager_->types()[0]->needed(), 2u);
    EXPECT_EQ(manager_->types()[0]->total(), 5u);
    EXPECT_EQ(manager_->types()[1]->needed(), 1u) << "a limit above the count needs every item";
    // The update moves the waiting counters into the panel and so empties pending_slots().
    session_->update(0.02f);
    EXPECT_EQ(top_names(), (std::vector<std::string>{"amulet", "coin", "gem"}));
    EXPECT_TRUE(manager_->pending_slots().empty());

    take_now("coin_1");
    EXPECT_EQ(manager_->find_type("coin")->left(), 1u);
    take_now("coin_1");
    EXPECT_EQ(manager_->find_type("coin")->left(), 1u) << "a taken item is not counted again";
    recorder_->clear();
    // The second coin brings the count from 1 to 0: the kind is dropped from the manager, and the
    // collected item takes over the counter's place between the amulet and the gem.
    take_now("coin_2");
    EXPECT_FALSE(manager_->find_type("coin"));
    EXPECT_EQ(top_names(), (std::vector<std::string>{"amulet", "coin_collected", "gem"}));
    EXPECT_EQ(recorder_->custom(), (std::vector<std::string>{"take_object coin_2", "set_mark coins_done"}));
    // The coins are complete, so this take finds no started kind and changes nothing; coin_3 is
    // still in the scene at the end.
    take_now("coin_3");
    events_.clear();
    // One gem is needed, so this take completes the last open kind and the end of the whole task
    // follows the two take events.
    take_now("gem");
    EXPECT_EQ(events_, (std::vector<std::string>{"take_object gem", "take_object_by_type gem",
                                                 "necessary_objects_by_type_taked"}));
    EXPECT_EQ(top_names(), (std::vector<std::string>{"amulet", "coin_collected", "gem_collected"}));
    // Taken items leave the scene in the update, not in the take itself.
    session_->update(0.02f);
    EXPECT_FALSE(bv::find_scene_object<bv::ItemByTypeSceneObject>(hall(), "coin_2"));
    EXPECT_TRUE(bv::find_scene_object<bv::ItemByTypeSceneObject>(hall(), "coin_3")) << "its kind was complete";
}

TEST_F(ByType, AClickFliesIntoTheCounterAndHoldsThePanelUntilTwoSecondsAfterTheLanding) {
    start_kind("coin");
    // Puts the counter into the panel, which gives the click a place to fly to.
    session_->update(0.02f);
    click(coins_[0]);
    // The coin is already flying, so the second click adds neither a flight nor a hold on the
    // panel.
    click(coins_[0]);
    EXPECT_EQ(manager_->flying_items().size(), 1u);
    EXPECT_FALSE(coins_[0]->is_visible());
    EXPECT_EQ(inventory_->show_controller()->holds(), 1);
    EXPECT_TRUE(events_.empty());
    // Long enough to land. The take is reported only now, and the hold begun by the click turns
    // into a timer of 2 seconds.
    fly(0.6f);
    EXPECT_EQ(events_, (std::vector<std::string>{"take_object coin_1", "take_object_by_type coin_1"}));
    EXPECT_EQ(manager_->hold_timers(), (std::list<float>{2.0f}));
    // A second flight, then the scene is left with both holds pending.
    click(coins_[1]);
    fly(0.6f);
    // fly() does not run the timers, so the first coin's hold is still pending beside the
    // second's.
    EXPECT_EQ(inventory_->show_controller()->holds(), 2);
    // Leaving the scene has to give back both holds, or the panel would be kept shown by a manager
    // that is gone. Releasing one twice would take the number below 0.
    hall().remove_object(manager_.get());
    EXPECT_EQ(inventory_->show_controller()->holds(), 0) << "each pending hold released once";
    EXPECT_TRUE(manager_->hold_timers().empty());
}

TEST_F(ByType, AnItemFlyingWhenSavedIsTakenAtTheFirstUpdateAfterLoading) {
    // An item of a registered class, as the stream re-creates it by name.
    auto plain = boost::make_shared<bv::ItemByTypeSceneObject>("coin_9", 5);
    hall().add_object(plain);
    // The level has no node for coin_9, so its kind is set by hand, and only after it has joined
    // the scene. It raises the total to 6, while the limit stays at 2.
    plain->set_type_name("coin");
    start_kind("coin");
    session_->update(0.02f);
    game_->action_dispatcher()->dispatch(bv::SceneObjectAction(ev::click_takeable_object, plain));
    std::stringbuf buf(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    {
        orvex::io::OStream os(&buf);
        orvex::io::write_shared(os, boost::static_pointer_cast<bv::NecessaryObjectsByTypeSceneObject>(manager_));
    }
    boost::shared_ptr<bv::NecessaryObjectsByTypeSceneObject> loaded;
    {
        orvex::io::IStream is(&buf);
        ASSERT_TRUE(orvex::io::read_shared(is, loaded));
    }
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->flying_items().size(), 1u);
    EXPECT_TRUE(loaded->flying_items().begin()->second);
    // The flying coin is not counted as taken in the save; the number drops only when the take is
    // finished.
    EXPECT_EQ(loaded->types()[0]->left(), 2u);
    EXPECT_EQ(loaded->types()[0]->total(), 6u);
    // The stream made its own copy of the item: it joins the scene as a
    // loaded scene's items do, with the kind its node gives.
    const auto copy = loaded->flying_items().begin()->first;
    hall().add_object(copy);
    copy->set_type_name("coin");
    // The old manager leaves before the loaded one joins, so that one manager alone answers the
    // events.
    hall().remove_object(manager_.get());
    manager_ = loaded;
    hall().add_object(manager_);
    events_.clear();
    // The two events are the pair for one take, and the count goes from 2 to 1: the item is
    // neither lost nor taken twice.
    session_->update(0.02f);
    EXPECT_EQ(events_.size(), 2u);
    EXPECT_EQ(manager_->types()[0]->left(), 1u);
}

TEST_F(ByType, AnItemFlyingWhenTheManagerLeavesTheSceneIsTakenWhenItReturns) {
    start_kind("coin");
    session_->update(0.02f);
    click(coins_[0]);
    ASSERT_EQ(manager_->flying_items().size(), 1u);
    // Read while the coin is in the air, so the check at the end shows that the interrupted flight
    // counts exactly once.
    const auto left = manager_->types()[0]->left();
    // Taken out of the scene mid-flight (as a camera episode does): its flights end with it.
    hall().remove_object(manager_.get());
    hall().add_object(manager_);
    session_->update(0.02f);
    EXPECT_TRUE(manager_->flying_items().empty());
    EXPECT_EQ(manager_->types()[0]->left(), left - 1);
}

TEST_F(ByType, WithoutAnInventoryAClickTakesAtOnceAndTheCollectedItemWaitsForIt) {
    run(action("take_object", {{"name", "coin_1"}, {"instantly", "false"}}));
    EXPECT_TRUE(events_.empty()) << "no kind started";
    start_kind("coin");
    // inventory_ keeps the object alive outside the game, so the same one can be added again
    // below.
    game_->remove_object(inventory_.get());
    session_->update(0.02f);
    EXPECT_EQ(manager_->pending_slots().size(), 1u) << "the counter waits for an inventory";
    // With no panel to fly to, the click takes the coin at once, and so does the action below
    // although it asks for no instant take. Together they reach the limit of two.
    click(coins_[0]);
    run(action("take_object", {{"name", "coin_2"}, {"instantly", "false"}}));
    EXPECT_TRUE(manager_->flying_items().empty());
    EXPECT_FALSE(manager_->find_type("coin"));
    game_->add_object(inventory_);
    // Only the collected item arrives. The counter that was still waiting must not appear beside
    // it, as its kind is already complete.
    session_->update(0.02f);
    EXPECT_EQ(top_names(), (std::vector<std::string>{"coin_collected"}));
}

} // namespace
