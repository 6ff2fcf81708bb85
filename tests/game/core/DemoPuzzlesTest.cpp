// The packed demo hall's two puzzles opened by clicking their boxes, as a player
// would, and solved through their hosts by scripted cursor input: the
// swap-blocks table after its missing block, taken in the hall, is placed
// from the inventory, and the move-blocks key slid out once the plank lets the
// bar clear its row. Each sets complete, leaves with its closing fade and goes
// from the scene.
#include "GameTestSupport.h"

#include "popcap/gui/GuiTestSupport.h"

#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/InventoryItemSceneObject.h"
#include "orvex/brisvale/LibraryMiniGameSceneObjects.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <algorithm>

#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/resources/ImageResources.h>
#include <resources/GroupResourceManager.h>
#include <paklib/PakFileHooks.h>
#include <paklib/PakInterface.h>
#include <resources/ResourceManager.h>

using namespace game_test;

namespace {

using Point = orvex::math::Point2<int>;

class DemoPuzzles : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The demo as the build packed it, read through the package reader.
        fs::copy(fs::path(BV_BIN_DIR) / "packages", work_ / "packages");
        for (const char* package : {"xml", "xml_en", "data", "data_en"})
            ASSERT_TRUE(paklib::g_pak_interface->add_pak_file(std::string("packages/") + package + ".pak"));
        paklib::install_pak_file_hooks();
        orvex::popcap::set_content_dimensions(1024, 768);
        use_data_resources(grm_);

        session_ = std::make_unique<bv::BrisvaleGameSession>();
        session_->set_user(boost::shared_ptr<logic::User>(new logic::User(L"Ann", "1")));
        drawn_ = std::make_unique<DrawnPictures>(session_->action_dispatcher());
        game_ = boost::shared_ptr<bv::BrisvaleGame>(new bv::BrisvaleGame());
        ASSERT_TRUE(game_->set_scenario_path("root/brisvale/scenario"));
        ASSERT_TRUE(game_->start_scene(0));
        session_->attach_game(game_, 0);
        ASSERT_TRUE(update_until(*session_, [&] { return !game_->is_loading() && hall() && box("swap_box"); }));
        inventory_ = bv::find_game_object<bv::InventoryGameObject>(*game_);
        ASSERT_TRUE(inventory_);
    }
    void TearDown() override {
        if (session_) session_->detach_game();
        if (game_) game_->wait_loading();
        drawn_.reset();
        inventory_.reset();
        game_.reset();
        session_.reset();
        orvex::resources::set_resource_manager(nullptr);
        grm_.stop();
        // A fresh reader, so the packages stay out of the next test.
        paklib::uninstall_pak_file_hooks();
        paklib::delete_program_pak_interface();
        paklib::g_pak_interface = new paklib::PakInterface;
        GameFixture::TearDown();
    }
    bv::BrisvaleScene* hall() const {
        auto* scene = static_cast<bv::BrisvaleScene*>(game_->current_scene().get());
        return scene && scene->name() == "hall" ? scene : nullptr;
    }
    boost::shared_ptr<bv::MaterialSceneObject> box(const std::string& name) const {
        return bv::find_scene_object<bv::MaterialSceneObject>(*hall(), name);
    }
    // Clicks the hall's box and waits for its host to show the board, the
    // opening fade played as the game screen would.
    template <class Host>
    boost::shared_ptr<Host> open(const std::string& box_name) {
        const auto clicked = box(box_name);
        if (!clicked) return {};
        session_->action_dispatcher().dispatch(bv::SceneObjectAction(logic::events::click_material_object, clicked));
        const auto host = boost::dynamic_pointer_cast<Host>(hall()->active_mini_game());
        if (!host || !update_until(*session_, [&] { return host->board() != nullptr; })) return {};
        screen_.manager.AddWidget(host->board()->widget());
        play(*host, 1.0f);
        session_->update(0.02f);
        return host;
    }
    static void play(const bv::BaseMiniGameSceneObject& host, float seconds) {
        if (const auto picture = host.control_renderable()) picture->on_update(seconds);
    }
    void frames(int count, int milliseconds) {
        for (int i = 0; i < count; ++i) {
            screen_.manager.mFrameTimeMs = milliseconds;
            screen_.manager.UpdateFrame();
            session_->update(milliseconds / 1000.0f);
        }
    }
    void click(Point at) {
        screen_.move(at.x, at.y);
        screen_.press(at.x, at.y);
        screen_.release(at.x, at.y);
    }
    void drag(Point from, Point to) {
        screen_.move(from.x, from.y);
        screen_.press(from.x, from.y);
        screen_.move(to.x, to.y);
        screen_.release(to.x, to.y);
    }
    // The host, complete, closes with its fade and leaves the hall.
    void expect_left(const boost::shared_ptr<bv::BaseMiniGameSceneObject>& host) {
        EXPECT_TRUE(host->is_complete());
        session_->update(0.02f);
        EXPECT_TRUE(host->is_leave());
        EXPECT_TRUE(host->is_closing());
        play(*host, 1.0f);
        session_->update(0.02f);
        EXPECT_NE(host->scene(), hall());
        EXPECT_FALSE(hall()->active_mini_game());
    }

    orvex::resources::GroupResourceManager grm_;
    std::unique_ptr<bv::BrisvaleGameSession> session_;
    boost::shared_ptr<bv::BrisvaleGame> game_;
    boost::shared_ptr<bv::InventoryGameObject> inventory_;
    guitest::Screen screen_;
    std::unique_ptr<DrawnPictures> drawn_;
};

TEST_F(DemoPuzzles, TheSwapTableTakesItsMissingBlockAndIsSolvedByTwoSwaps) {
    // The missing block lies in the hall: a click sends it into the inventory.
    const auto block = bv::find_inventory_item_scene_object(*hall(), "block_9");
    ASSERT_TRUE(block);
    ASSERT_TRUE(block->renderable());
    const Point on{block->position().x + 30, block->position().y + 30};
    ASSERT_TRUE(block->inside(on));
    // The live pictures in the render layers at the block's place.
    const Point place = block->position();
    const auto lying = [&] {
        const auto& drawn = drawn_->pictures;
        return std::count_if(drawn.begin(), drawn.end(), [&](const auto& picture) {
            const auto* image = dynamic_cast<const bv::SceneObjectRenderableInterface*>(picture.get());
            return image && !picture->is_removed() && image->position().x == place.x && image->position().y == place.y;
        });
    };
    ASSERT_EQ(lying(), 1);
    // As the player clicks: through the hall's input handler.
    const auto& input = hall()->input_handler();
    ASSERT_TRUE(input);
    input->set_position(on, false);
    input->on_select_press(false);
    input->select_release(false);
    // The block flies into its slot: the pictures in the air move as the game screen moves them.
    ASSERT_TRUE(update_until(*session_, [&] {
        for (const auto& picture : drawn_->pictures)
            if (picture && !picture->is_removed()) picture->update(0.02f);
        return inventory_->has_item("block_9");
    }));
    const auto entry = inventory_->slot_item(inventory_->find_item("block_9"));
    ASSERT_TRUE(entry);
    // Taken, it is gone from the hall and its picture from the render layers.
    session_->update(0.02f);
    EXPECT_FALSE(bv::find_inventory_item_scene_object(*hall(), "block_9"));
    EXPECT_FALSE(block->renderable());
    EXPECT_EQ(lying(), 0);

    const auto swap = open<bv::SwapBlocksMiniGameSceneObject>("swap_box");
    ASSERT_TRUE(swap);
    EXPECT_FALSE(swap->is_ready());
    const Point at = swap->board()->board()->absolute_position();
    // Cells of 100 pixels: the corner block comes from the inventory.
    EXPECT_TRUE(swap->use_item(entry, {at.x + 250, at.y + 250}));
    EXPECT_FALSE(inventory_->has_item("block_9"));
    ASSERT_TRUE(swap->is_ready());
    // The right edge of the first cell swaps the top row's first two blocks,
    // the bottom edge of the middle cell the middle column's last two.
    click({at.x + 95, at.y + 50});
    frames(8, 100);
    EXPECT_FALSE(swap->is_complete());
    click({at.x + 150, at.y + 195});
    frames(8, 100);
    expect_left(swap);
}

TEST_F(DemoPuzzles, TheMoveKeySlidesOutOnceThePlankLetsTheBarClearItsRow) {
    const auto move = open<bv::MoveBlocksMiniGameSceneObject>("move_box");
    ASSERT_TRUE(move);
    const Point at = move->board()->board()->absolute_position();
    const auto cell = [&](int x, int y) { return Point{at.x + 60 * x + 30, at.y + 60 * y + 30}; };
    // The bar, still across the key's row, stops on the plank.
    drag(cell(2, 0), cell(2, 2));
    const auto& items = move->state()->items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].y, 1);
    drag(cell(0, 1), cell(2, 1));
    EXPECT_EQ(items[0].x, 0);
    drag(cell(2, 3), cell(1, 3)); // the plank one cell left
    drag(cell(2, 1), cell(2, 2)); // the bar out of the key's row
    EXPECT_EQ(items[1].y, 2);
    EXPECT_FALSE(move->is_complete());
    drag(cell(0, 1), cell(2, 1)); // the key onto its target
    frames(12, 100);
    expect_left(move);
}

TEST_F(DemoPuzzles, APressInTheBottomBandLeavesAnUnsolvedPuzzleThatOpensAgainAsItWasLeft) {
    auto move = open<bv::MoveBlocksMiniGameSceneObject>("move_box");
    ASSERT_TRUE(move);
    const Point at = move->board()->board()->absolute_position();
    drag({at.x + 150, at.y + 30}, {at.x + 150, at.y + 90}); // the bar one cell down
    click({500, 720});
    EXPECT_FALSE(move->is_complete());
    EXPECT_TRUE(move->is_leave());
    session_->update(0.02f);
    play(*move, 1.0f);
    session_->update(0.02f);
    EXPECT_FALSE(hall()->active_mini_game());
    move = open<bv::MoveBlocksMiniGameSceneObject>("move_box");
    ASSERT_TRUE(move);
    EXPECT_FALSE(move->is_leave());
    EXPECT_EQ(move->state()->items.at(1).y, 1);
}

} // namespace
