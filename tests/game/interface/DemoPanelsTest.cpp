// The demo's task panels from its data: the study's by-name panel placed
// at the bottom beside the inventory, its two story tasks and the item task for the key named
// twice; the garden's contour group of two items with silhouettes of their shapes. With the
// fonts the build makes, the study's names slide in, a name asks a hint and
// a taken name lets the others close up. In the hall and the study the names
// stay clear of the inventory's slots.
#include "ByNameSlots.h"
#include "DemoSceneFixture.h"

#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/HintRenderables.h"
#include "orvex/brisvale/InventoryControl.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include <orvex/popcap/Events.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "orvex/brisvale/InventoryItemTaskControl.h"
#include "orvex/brisvale/InventoryItemTaskGameObject.h"
#include "orvex/brisvale/NecessaryObjectsByContourControl.h"
#include "orvex/brisvale/NecessaryObjectsByContourSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByNameControl.h"
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"
#include "orvex/brisvale/TasksGameObject.h"

using namespace game_test;

namespace {

using DemoPanels = DemoSceneFixture;

TEST_F(DemoPanels, TheStudyHasItsNamesTwoTasksAndTheKey) {
    start_demo_scene(2, "study");
    const auto by_name = bv::find_scene_object<bv::NecessaryObjectsByNameSceneObject>(scene());
    ASSERT_TRUE(by_name && by_name->control());
    EXPECT_EQ(by_name->control()->position(), (orvex::math::Point2<int>{400, 700})) << "beside the inventory";
    EXPECT_EQ(by_name->control()->dimensions(), (orvex::math::Dimensions2<int>{500, 40}));
    EXPECT_EQ(by_name->task_count(), 5u) << "four names and the broken key";

    const auto tasks = bv::find_game_object<bv::TasksGameObject>(*game_);
    ASSERT_TRUE(tasks);
    ASSERT_EQ(tasks->task_count(), 2u);
    EXPECT_EQ(tasks->task_at(0), "find_objects");
    EXPECT_EQ(tasks->task_at(1), "open_door");

    const auto item_task = bv::find_game_object<bv::InventoryItemTaskGameObject>(*game_);
    ASSERT_TRUE(item_task && item_task->control());
    ASSERT_EQ(item_task->entry_count(), 1u);
    EXPECT_EQ(item_task->entry_total(0), 1u) << "the study's one key";
    EXPECT_FALSE(item_task->hidden()) << "an enabled interface mode";
}

TEST_F(DemoPanels, TheGardenShowsTwoSilhouettes) {
    start_demo_scene(1, "garden");
    const auto contours = bv::find_scene_object<bv::NecessaryObjectsByContourSceneObject>(scene());
    ASSERT_TRUE(contours && contours->control());
    frames(3);
    EXPECT_EQ(contours->task_count(), 2u);
    auto& panel = *contours->control();
    ASSERT_EQ(panel.contours().size(), 2u);
    for (const auto& contour : panel.contours()) {
        ASSERT_TRUE(contour->picture);
        EXPECT_EQ(contour->picture->GetWidth(), 60) << "a silhouette of the cell's size";
        // The item's shape, not a white box: clear corners, a white middle.
        auto* bits = dynamic_cast<Sexy::MemoryImage*>(contour->picture.get());
        ASSERT_TRUE(bits);
        const int w = bits->mWidth, h = bits->mHeight;
        const auto at = [&](int x, int y) { return bits->GetBits()[y * w + x]; };
        int clear = 0;
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{1, 1}, {w - 2, 1}, {1, h - 2}, {w - 2, h - 2}})
            if ((at(x, y) >> 24) == 0) ++clear;
        EXPECT_GE(clear, 2) << "corners of the silhouette";
        EXPECT_EQ(at(w / 2, h / 2) | 0xFF000000u, 0xFFFFFFFFu) << "its middle";
        EXPECT_GT(at(w / 2, h / 2) >> 24, 0u);
    }
}

TEST_F(DemoPanels, TheGardenContinuedShowsTheSilhouetteLeft) {
    start_demo_scene(1, "garden");
    const auto contours = [&] { return bv::find_scene_object<bv::NecessaryObjectsByContourSceneObject>(scene()); };
    ASSERT_TRUE(contours() && contours()->control());
    frames(3);
    click("watering_can");
    frames(40); // the fade of the found item
    ASSERT_EQ(contours()->task_count(), 1u);

    save_and_play_the_loaded_game();
    ASSERT_TRUE(contours() && contours()->control());
    frames(3);
    EXPECT_EQ(contours()->task_count(), 1u);
    const auto& shown = contours()->control()->contours();
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_TRUE(shown.front()->picture) << "the bird's silhouette";
    EXPECT_EQ(shown.front()->item.lock()->name(), "bird");
}

// The study with the build's fonts, its panel drawn as the game screen does.
class DemoByName : public DemoSceneFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        with_built_data_ = true;
        start_demo_scene(2, "study");
        if (HasFatalFailure()) return;
        width_ = panel().dimensions().width;
        picture_ = std::make_unique<Sexy::MemoryImage>(width_, panel().dimensions().height);
    }
    bv::NecessaryObjectsByNameControl& panel() { return by_name_panel(); }
    // The panel drawn into its own picture: the layout runs at a draw.
    void draw() {
        picture_->Clear();
        Sexy::Graphics g(picture_.get());
        panel().on_draw(&g);
    }
    std::vector<int> xs() { return panel_test::slot_xs(panel()); }
    std::vector<int> targets() { return panel_test::slot_target_xs(panel()); }
    // Pixels of the picture inside the slot's rectangle that the title lit.
    int lit_in_slot(std::uint32_t index) {
        const auto& slot = *panel().slot(index);
        int lit = 0;
        const int height = picture_->GetHeight();
        for (int y = std::max(0, slot.position().y); y < std::min(height, slot.position().y + slot.size().height); ++y)
            for (int x = std::max(0, slot.position().x); x < std::min(width_, slot.position().x + slot.size().width); ++x)
                lit += (picture_->GetBits()[y * width_ + x] >> 24) != 0;
        return lit;
    }

    int width_ = 0;
    std::unique_ptr<Sexy::MemoryImage> picture_;
    orvex::popcap::Input input_;
};

TEST_F(DemoByName, TheNamesSlideInANameAsksAHintAndATakenNameLetsTheOthersCloseUp) {
    ASSERT_NE(panel().font(), nullptr) << "the demo's \"small\" font, as the build makes it";
    draw();
    const std::uint32_t count = panel().slots_count();
    ASSERT_EQ(count, 5u) << "four names and the broken key";
    const std::vector<int> rest = targets(), start = xs();
    for (std::uint32_t i = 0; i < count; ++i) {
        EXPECT_GE(start[i], width_) << "waiting off the right edge";
        EXPECT_GT(panel().slot(i)->size().width, 0) << "a title in the font";
        if (i > 0) {
            EXPECT_GT(rest[i], rest[i - 1] + panel().slot(i - 1)->size().width) << "in a row with gaps";
        }
    }
    const int right = width_ - (rest[count - 1] + panel().slot(count - 1)->size().width);
    EXPECT_NEAR(rest[0], right, 1) << "centred";
    const int gap = rest[1] - rest[0] - panel().slot(0)->size().width;

    // Sliding: part of the way after a few frames, at rest later.
    frames(5);
    for (std::uint32_t i = 0; i < count; ++i) {
        EXPECT_LT(xs()[i], start[i]);
        EXPECT_GT(xs()[i], rest[i]);
    }
    frames(150);
    EXPECT_EQ(xs(), rest);
    draw();
    for (std::uint32_t i = 0; i < count; ++i) EXPECT_GT(lit_in_slot(i), 20) << "the title of slot " << i;

    // A press on the cup's name rings the cup.
    const auto cup = object<bv::ItemByNameSceneObject>("cup");
    ASSERT_TRUE(cup);
    const std::uint32_t cup_slot = panel().find_slot(cup.get());
    ASSERT_LT(cup_slot, count);
    EXPECT_TRUE(panel_test::press_slot(panel(), input_, cup_slot));
    ASSERT_EQ(live_rings().size(), 1u);
    EXPECT_EQ(live_rings()[0]->target().lock(), cup);
    EXPECT_FLOAT_EQ(bv::find_game_object<bv::HintGameObject>(*game_)->charge(), 0.0f);

    // The cup taken: its name leaves and the others close up, centred again.
    std::vector<int> others;
    for (std::uint32_t i = 0; i < count; ++i)
        if (i != cup_slot) others.push_back(rest[i]);
    click("cup");
    frames(90);
    ASSERT_FALSE(object("cup"));
    draw();
    ASSERT_EQ(panel().slots_count(), count - 1);
    EXPECT_EQ(panel().find_slot(cup.get()), static_cast<std::uint32_t>(-1));
    const std::vector<int> closed = targets();
    EXPECT_NE(closed, others) << "new places";
    EXPECT_NEAR(closed[0], width_ - (closed[count - 2] + panel().slot(count - 2)->size().width), 1) << "centred";
    for (std::uint32_t i = 1; i < count - 1; ++i)
        EXPECT_EQ(closed[i] - closed[i - 1] - panel().slot(i - 1)->size().width, gap) << "no gap where the cup was";
    EXPECT_EQ(xs(), others) << "still where they were";
    frames(150);
    EXPECT_EQ(xs(), closed) << "slid to their new places";
}

// The interface folder of the built game holds both the strip's and the
// circles' pictures and the circles' unfolding animation.
TEST_F(DemoByName, TheInterfacePicturesAndTheCirclesAnimationAreGameResources) {
    const auto resources = session_->resources();
    ASSERT_TRUE(resources);
    for (const char* picture : {"interface/background", "interface/circle"})
        EXPECT_TRUE(resources->get_image(picture)) << picture;
    orvex::popcap_game::ResourceInfo info;
    ASSERT_TRUE(resources->image_loader().find_info("interface/circle_animation", info));
    EXPECT_EQ(info.kind, orvex::popcap_game::resource_animation);
}

// The names and the inventory's slots share the bottom of the 1024 x 768
// screen, in the hall and in the study: the names stand inside the panel's
// rectangle (a longer list fills it), which lies beside every slot.
struct DemoScene {
    int index;
    const char* name;
};

void PrintTo(const DemoScene& scene, std::ostream* out) { *out << scene.name; }

class DemoBottomRow : public DemoSceneFixture, public ::testing::WithParamInterface<DemoScene> {};

TEST_P(DemoBottomRow, TheNamesAndTheInventorySlotsDoNotOverlap) {
    with_built_data_ = true;
    start_demo_scene_on_screen(GetParam().index, GetParam().name);
    if (HasFatalFailure()) return;
    auto& names = *bv::find_scene_object<bv::NecessaryObjectsByNameSceneObject>(scene())->control();
    Sexy::MemoryImage picture(names.dimensions().width, names.dimensions().height);
    Sexy::Graphics g(&picture);
    names.on_draw(&g);
    ASSERT_GT(names.slots_count(), 0u) << "names laid out in the demo's font";
    const auto inventory = bv::find_game_object<bv::InventoryGameObject>(*game_);
    ASSERT_TRUE(inventory && inventory->control());
    const auto& slots = *inventory->control();
    ASSERT_GT(slots.slots_count(), 0u);

    struct Rect {
        int left, top, right, bottom;
    };
    const auto apart = [](const Rect& a, const Rect& b) {
        return a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
    };
    const auto inside = [](const Rect& a, const Rect& b) {
        return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
    };
    const auto show = [](const Rect& r) {
        std::ostringstream out;
        out << "(" << r.left << ".." << r.right << ", " << r.top << ".." << r.bottom << ")";
        return out.str();
    };
    const auto at = names.absolute_position();
    const Rect band{at.x, at.y, at.x + names.dimensions().width, at.y + names.dimensions().height};
    EXPECT_TRUE(inside(band, {0, 0, 1024, 768})) << show(band);
    for (std::uint32_t i = 0; i < names.slots_count(); ++i) {
        const auto& name = *names.slot(i);
        const int x = at.x + names.slot_target(i).target_x, y = at.y + name.position().y;
        const Rect rest{x, y, x + name.size().width, y + name.size().height};
        EXPECT_TRUE(inside(rest, band)) << "name " << i << " at rest " << show(rest) << " in " << show(band);
    }
    const auto origin = slots.absolute_position();
    for (unsigned s = 0; s < slots.slots_count(); ++s) {
        const auto p = slots.slot_position(static_cast<int>(s));
        const auto d = slots.slot_dimensions(static_cast<int>(s));
        const Rect slot{origin.x + p.x, origin.y + p.y, origin.x + p.x + d.width, origin.y + p.y + d.height};
        EXPECT_TRUE(apart(band, slot)) << "the names " << show(band) << " over slot " << s << " " << show(slot);
    }
}

INSTANTIATE_TEST_SUITE_P(HallAndStudy, DemoBottomRow, ::testing::Values(DemoScene{0, "hall"}, DemoScene{2, "study"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
