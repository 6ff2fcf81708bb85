// The demo's task panels from its data: the study's by-name panel placed
// at the bottom, its two story tasks and the item task for the key named
// twice; the garden's contour group of two items with silhouettes.
#include "DemoSceneFixture.h"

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

TEST_F(DemoPanels, TheStudyHasItsNamesTwoTasksAndTheKeyTwice) {
    start_demo_scene(2, "study");
    const auto by_name = bv::find_scene_object<bv::NecessaryObjectsByNameSceneObject>(scene());
    ASSERT_TRUE(by_name && by_name->control());
    EXPECT_EQ(by_name->control()->position(), (orvex::math::Point2<int>{212, 700}));
    EXPECT_EQ(by_name->control()->dimensions(), (orvex::math::Dimensions2<int>{600, 40}));
    EXPECT_EQ(by_name->task_count(), 4u);

    const auto tasks = bv::find_game_object<bv::TasksGameObject>(*game_);
    ASSERT_TRUE(tasks);
    ASSERT_EQ(tasks->task_count(), 2u);
    EXPECT_EQ(tasks->task_at(0), "find_objects");
    EXPECT_EQ(tasks->task_at(1), "open_door");

    const auto item_task = bv::find_game_object<bv::InventoryItemTaskGameObject>(*game_);
    ASSERT_TRUE(item_task && item_task->control());
    ASSERT_EQ(item_task->entry_count(), 1u);
    EXPECT_EQ(item_task->entry_total(0), 2u);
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
    }
}

} // namespace
