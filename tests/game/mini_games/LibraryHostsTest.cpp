// The library-board hosts: the bee rondo attached plainly and keeping its
// record, the state records of the lock, move-blocks and swap-blocks
// puzzles over a save, swap blocks' readiness at its first creation and a
// placed block leaving the inventory with its actions.
#include "HostTestSupport.h"

#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/LibraryMiniGameSceneObjects.h"

#include "stream_test_support.h"

#include <A3dWriter.h>
#include <orvex/g/Controllers.h>
#include <orvex/popcap/a3d/Animation.h>
#include <orvex/popcap/resources/A3dResources.h>
#include <resources/GroupResourceManager.h>
#include <resources/ResourceManager.h>

#include <filesystem>

using namespace host_test;

namespace {

// Runs the bee rondo, lock, move-blocks and swap-blocks hosts against an inventory and through
// their saved records. Scene tests build a level with world(), hand out items with
// give_inventory(), start the puzzle by type and name, and then drop items on it with use_item().
// An accepted item leaves inventory_ and runs the actions named for it, which appear in log.
// Record tests need no scene: record() turns a host into bytes and reread() makes a fresh one from
// them. The inventory must be given before the first update(), since it removes its panel's attach
// from the shared recorder.
class LibraryHosts : public HostFixture {
protected:
    void give_inventory(const std::vector<std::string>& items) {
        inventory_ = boost::make_shared<bv::InventoryGameObject>();
        for (const auto& item : items) inventory_->place_entry(boost::make_shared<bv::InventoryItemGameObject>(item));
        game_->add_object(inventory_);
        // The inventory's own panel is not the board's.
        auto& events = recorder_->events;
        // This strips the matching entries recorded so far, and a board's attach reads the same,
        // so it has to run before a board is attached.
        events.erase(std::remove(events.begin(), events.end(), "attach_control 1 -1"), events.end());
    }
    void start_game(const std::string& type, const std::string& name) {
        dispatch(action("start_mini_game", {{"type", type}, {"name", name}}));
    }
    static boost::shared_ptr<bv::InventoryItemGameObject> item(const std::string& name) {
        return boost::make_shared<bv::InventoryItemGameObject>(name);
    }
    template <class Object>
    static std::string record(const Object& object) {
        // The bytes include the stream's header, so two records can be compared whole.
        return orvex::test::write_stream([&](orvex::io::OStream& os) { object.write(os); });
    }
    template <class Object>
    static boost::shared_ptr<Object> reread(const std::string& bytes) {
        auto copy = boost::make_shared<Object>();
        orvex::test::OpenedInput in(bytes);
        copy->read(in.is);
        return copy;
    }
    boost::shared_ptr<bv::InventoryGameObject> inventory_;
};

TEST_F(LibraryHosts, ABeeRondoWithoutTheEffectClosesInTheFrameItIsLeftAndKeepsItsPlacedItems) {
    world("<mini_games><rondo><bee_buttons><button_2 item_placed=\"false\"/></bee_buttons><on_begin_leave actions=\"closing\"><closing/></on_begin_leave>"
          "<on_place_item><rondo_item_2 actions=\"clack\"><clack/></rondo_item_2></on_place_item></rondo>"
          "</mini_games>");
    give_inventory({"rondo_item_2"});
    start_game("bee_rondo", "rondo");
    const auto rondo = boost::dynamic_pointer_cast<bv::BeeRondoMiniGameSceneObject>(scene_->active_mini_game());
    ASSERT_TRUE(rondo);
    update();
    ASSERT_TRUE(rondo->board());
    EXPECT_EQ(attaches(), (std::vector<std::string>{"attach_control 1 -1"}));
    // Without the effect there is no opening picture, and so nothing for the host to wait for.
    EXPECT_FALSE(rondo->is_closing());
    // use_item() answers true for refused items as well, so the tests judge success by the
    // inventory and the log.
    EXPECT_TRUE(rondo->use_item(item("rondo_item_2"), {0, 0}));
    EXPECT_FALSE(inventory_->has_item("rondo_item_2"));
    EXPECT_EQ(log, (std::vector<std::string>{"start_mini_game name=rondo", "clack"}));
    ASSERT_EQ(rondo->state()->items_placed.size(), 8u);
    // Item names count from 1 and the list from 0, so "rondo_item_2" sets index 1 of the eight.
    EXPECT_TRUE(rondo->state()->items_placed[1]);
    // Refused: the same item again, a foreign one.
    EXPECT_TRUE(rondo->use_item(item("rondo_item_2"), {0, 0}));
    EXPECT_TRUE(rondo->use_item(item("other_item_1"), {0, 0}));
    EXPECT_EQ(log.size(), 2u);

    // The level does have a begin-leave action, yet the log stays at two entries: with no closing
    // picture that action is not run.
    rondo->set_leave(true);
    update();
    EXPECT_FALSE(in_scene(rondo));
    EXPECT_EQ(log.size(), 2u);
    EXPECT_FALSE(rondo->board());

    // The same object comes back from the scene's store. Its board was dropped on leaving, and the
    // next update makes a new one that takes the placed item from the kept state.
    start_game("bee_rondo", "rondo");
    EXPECT_EQ(scene_->active_mini_game(), rondo);
    update();
    ASSERT_TRUE(rondo->board());
    EXPECT_TRUE(rondo->board()->saveable_data()->items_placed[1]);

    const auto copy = reread<bv::BeeRondoMiniGameSceneObject>(record(*rondo));
    EXPECT_EQ(copy->name(), "rondo");
    EXPECT_EQ(copy->state()->items_placed, rondo->state()->items_placed);
    EXPECT_EQ(copy->state()->circle_rolls, rondo->state()->circle_rolls);
}

TEST_F(LibraryHosts, ABeeRondoRecordOfVersionZeroReadsAnEmptyPuzzle) {
    bv::BaseMiniGameSceneObject host("rondo");
    std::string bytes = record(host);
    const std::string header = orvex::test::write_stream([](orvex::io::OStream&) {});
    // A version 0 record is a zero u32 followed by the plain host's record. The four bytes go
    // right behind the stream's header, since in front of it they would be taken for the header
    // itself.
    bytes.insert(header.size(), std::string(4, '\0'));
    const auto copy = reread<bv::BeeRondoMiniGameSceneObject>(bytes);
    EXPECT_EQ(copy->name(), "rondo");
    EXPECT_TRUE(copy->state()->items_placed.empty());
}

TEST_F(LibraryHosts, LockMoveAndSwapStatesSurviveASave) {
    bv::InventoryItemLockMiniGameSceneObject lock("lock");
    lock.state()->placed = {"key"};
    lock.state()->needed = {"key", "ring"};
    const auto lock_copy = reread<bv::InventoryItemLockMiniGameSceneObject>(record(lock));
    EXPECT_EQ(lock_copy->state()->placed, lock.state()->placed);
    EXPECT_EQ(lock_copy->state()->needed, lock.state()->needed);

    bv::SwapBlocksMiniGameSceneObject swap("swap");
    swap.state()->cells = {{{"a", "b", true}, {"b", "a", false}}};
    // Ready is true by default, so false is the value that proves the flag was saved.
    swap.set_ready(false);
    const auto swap_copy = reread<bv::SwapBlocksMiniGameSceneObject>(record(swap));
    // Comparing the bytes of both records covers each field written, without needing a comparison
    // of the cells themselves.
    EXPECT_EQ(record(*swap_copy), record(swap));
    EXPECT_FALSE(swap_copy->is_ready());
    ASSERT_EQ(swap_copy->state()->cells.size(), 1u);
    EXPECT_FALSE(swap_copy->state()->cells[0][1].placed);

    bv::MoveBlocksMiniGameSceneObject move("move");
    // The first item keeps its defaults while the second has a name, so a mix-up of their order
    // would show.
    move.state()->items.resize(2);
    move.state()->items[1].name = "truck";
    const auto move_copy = reread<bv::MoveBlocksMiniGameSceneObject>(record(move));
    EXPECT_EQ(record(*move_copy), record(move));
    ASSERT_EQ(move_copy->state()->items.size(), 2u);
    EXPECT_EQ(move_copy->state()->items[1].name, "truck");
}

// The %s is the "placed" value of the first cell. The second cell has none and counts as placed,
// so the first alone decides whether the puzzle is ready.
const char* const swap_level =
    "<mini_games><swap table_dim=\"2; 1\"><board position=\"0; 0\" dimensions=\"80; 40\"/>"
    "<table><y_1><x_1 type=\"a\" need_type=\"a\" placed=\"%s\"/><x_2 type=\"b\" need_type=\"b\"/></y_1></table>"
    "<on_place_block><a actions=\"thud\"><thud/></a></on_place_block></swap></mini_games>";

std::string swap_with(const char* placed) {
    // snprintf cuts off what does not fit, so a level grown beyond 599 characters needs a larger
    // buffer or its XML ends early.
    char text[600];
    std::snprintf(text, sizeof text, swap_level, placed);
    return text;
}

TEST_F(LibraryHosts, SwapBlocksAllPlacedAtTheirFirstCreationAreReady) {
    world(swap_with("true"));
    const auto swap = boost::make_shared<bv::SwapBlocksMiniGameSceneObject>("swap");
    // Cleared first, so that the true seen below can come just from the creation in start(),
    // before an update has run.
    swap->set_ready(false);
    start(swap);
    EXPECT_TRUE(swap->is_ready());
}

TEST_F(LibraryHosts, AMissingBlockKeepsSwapBlocksUnreadyUntilItIsPlacedFromTheInventory) {
    // The 80 x 40 board holds two columns and one row, which makes 40 x 40 cells, the size of
    // these pictures.
    for (const char* block : {"a", "b"}) write_png(std::string("data/objects/hall/mini_games/swap/") + block + ".png", 40, 40);
    load_pictures();
    world(swap_with("false"));
    give_inventory({"a", "b"});
    start_game("swap_blocks", "swap");
    const auto swap = boost::dynamic_pointer_cast<bv::SwapBlocksMiniGameSceneObject>(scene_->active_mini_game());
    ASSERT_TRUE(swap);
    update();
    // One second is more than the opening fade takes, so the board is in play from here.
    play(*swap, 1.0f);
    EXPECT_FALSE(swap->is_ready());
    // Items are dropped in screen coordinates. The board's corner plus 10, 10 lies well inside the
    // first 40 x 40 cell.
    const Point cell = swap->board()->board()->absolute_position();
    // The wrong block, then the right one.
    EXPECT_TRUE(swap->use_item(item("b"), {cell.x + 10, cell.y + 10}));
    EXPECT_TRUE(inventory_->has_item("b"));
    EXPECT_TRUE(swap->use_item(item("a"), {cell.x + 10, cell.y + 10}));
    EXPECT_FALSE(inventory_->has_item("a"));
    EXPECT_TRUE(inventory_->has_item("b"));
    EXPECT_TRUE(swap->is_ready());
    EXPECT_EQ(log.back(), "thud");

    // A stored, unfinished puzzle keeps its cells and its saved flag.
    swap->state()->cells[0][0].placed = false;
    swap->set_ready(false);
    swap->set_leave(true);
    // This update starts the closing picture, and the one after play() takes the host out of the
    // scene.
    update();
    play(*swap, 1.0f);
    update();
    ASSERT_FALSE(in_scene(swap));
    start_game("swap_blocks", "swap");
    update();
    EXPECT_FALSE(swap->is_ready());
    EXPECT_FALSE(swap->state()->cells[0][0].placed);
}

TEST_F(LibraryHosts, ALockTakesItsItemFromTheInventoryAndPlaysItsOpeningToTheEndBeforeItCloses) {
    // A lock of one socket "key" at (200, 150), opening over one second; the
    // animation lies outside the mini-game's folder, which lists it.
    namespace a3d = orvex::popcap::a3d;
    a3d::Animation lock;
    orvex::g::TransformationController socket;
    orvex::Ptr<orvex::g::LinearVectorInterpolator> keys(new orvex::g::LinearVectorInterpolator());
    // Two equal keys at 0 and 1 hold the socket still while giving the animation a length of one
    // second. The y is negative because the animation's axis points up: -150 there is 150 on the
    // screen.
    keys->insert({{200.0f, -150.0f, 0.0f}, 0.0f});
    keys->insert({{200.0f, -150.0f, 0.0f}, 1.0f});
    keys->set_range(0.0f, 1.0f);
    socket.set_position_keys(keys);
    socket.set_loop_mode(0);
    socket.compute_range();
    lock.named_transformations["key"] = socket;
    // The folder is made before the animation is saved into it.
    std::filesystem::create_directories("data/animations/lock");
    ASSERT_TRUE(orvex::a3d_tools::save_animation("data/animations/lock/open_lock.a3d", lock));
    write_png("data/objects/hall/mini_games/lock/key.png", 40, 20);
    write_file("data/objects/hall/mini_games/lock/common.xml",
               "<root><objects open_lock=\"data/animations/lock/open_lock.a3d\"/></root>");
    load_pictures();
    orvex::popcap::register_a3d_loader_and_localizer(*orvex::resources::resource_manager(), "");
    a3d::install_a3d_resource_backend();
    // The destructor takes the backend out even when an ASSERT leaves the test early, so later
    // tests do not run with it.
    struct Uninstall {
        ~Uninstall() { orvex::popcap::set_a3d_animation_backend(nullptr); }
    } uninstall;
    world("<mini_games><lock><on_place_item><key actions=\"click\"><click/></key></on_place_item>"
          "<on_complete actions=\"opened\"><opened/></on_complete></lock></mini_games>");
    give_inventory({"key", "coin"});
    start_game("inventory_item_lock", "lock");
    const auto host = boost::dynamic_pointer_cast<bv::InventoryItemLockMiniGameSceneObject>(scene_->active_mini_game());
    ASSERT_TRUE(host);
    update();
    ASSERT_TRUE(host->board());
    ASSERT_TRUE(host->board()->render());
    // The opening fade is played out and the log cleared, so the entries checked below come from
    // the items.
    play(*host, 1.0f);
    update();
    log.clear();
    // A miss and a foreign item answer true and change nothing.
    EXPECT_TRUE(host->use_item(item("key"), {10, 10}));
    EXPECT_TRUE(host->use_item(item("coin"), {200, 150}));
    EXPECT_TRUE(inventory_->has_item("key"));
    EXPECT_TRUE(log.empty());
    // The lock has one socket, so placing the key completes it at once; "opened" is not logged
    // until the closing ends.
    EXPECT_TRUE(host->use_item(item("key"), {200, 150}));
    EXPECT_FALSE(inventory_->has_item("key"));
    EXPECT_TRUE(inventory_->has_item("coin"));
    EXPECT_EQ(log, (std::vector<std::string>{"click"}));
    EXPECT_TRUE(host->is_complete());

    // The opening plays in the closing picture; the lock finishes after it.
    update();
    ASSERT_TRUE(host->is_closing());
    // After 0.6 s a plain half-second fade would be over, but the host stays because the opening
    // lasts one second. The next 0.6 s brings the total to 1.2 s, and the following update lets
    // the host finish.
    play(*host, 0.6f);
    update();
    EXPECT_TRUE(in_scene(host));
    EXPECT_NEAR(host->board()->render()->time(), 0.6f, 1e-4f);
    play(*host, 0.6f);
    update();
    EXPECT_FALSE(in_scene(host));
    EXPECT_EQ(log, (std::vector<std::string>{"click", "opened"}));
}

} // namespace
