// The contour panel over its manager: pictures made once (silhouettes,
// own pictures, retried while missing), rebuilt only once the scene has
// loaded, drawn fitted in their cells, and a press on a cell asking a hint.
#include "../tasks/TasksTestSupport.h"

#include "orvex/brisvale/NecessaryObjectsByContourControl.h"
#include "orvex/brisvale/NecessaryObjectsByContourSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <orvex/popcap/Events.h>
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

using namespace tasks_test;

namespace {

using Manager = bv::NecessaryObjectsByContourSceneObject;
using Item = Bound<bv::ItemByContourSceneObject>;
using Point = orvex::math::Point2<int>;

// Resources whose loading counts the test sets.
class CountedResources : public bv::SceneResourcesObject {
public:
    using bv::SceneResourcesObject::set_counts;
};

std::shared_ptr<Sexy::MemoryImage> picture(int w, int h, std::uint32_t argb) {
    auto image = std::make_shared<Sexy::MemoryImage>(w, h);
    image->Fill(argb);
    return image;
}

// Test bed of one hall scene with two items, the lamp (index 0, "use_orig_image") and the vase
// (index 1, without it), and a manager whose panel shows both. SetUp leaves the scene loaded, the
// contour group enabled and both items without a picture, so a test decides through give_picture
// when one appears and through set_counts when the scene is loading.
class ContourPanel : public TasksFixture {
protected:
    void SetUp() override {
        TasksFixture::SetUp();
        // Both cells start at (10, 5), so they overlap completely; the press test needs this to
        // tell which cell wins.
        write_file("common.xml", "<root><gui><necessary_objects_by_contour position=\"0; 0\" dimensions=\"200; 60\">"
                                 "<cells><cell_1 position=\"10; 5\"/><cell_2 position=\"10; 5\"/></cells>"
                                 "</necessary_objects_by_contour></gui></root>");
        orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager(
            orvex::popcap::common_property_manager_id, "common.xml");
        scene_ = make_scene("hall", R"(<?xml version="1.0" encoding="utf-8"?>
<root><scenes><hall><params contour_task_list_size="2"/></hall></scenes>
<objects><lamp use_orig_image="true"/></objects></root>
)");
        resources_object_ = boost::shared_ptr<CountedResources>(new CountedResources());
        scene_->add_object(resources_object_);
        for (const char* name : {"lamp", "vase"}) {
            items_.push_back(boost::shared_ptr<Item>(new Item("hall", name)));
            scene_->add_object(items_.back());
        }
        manager_ = boost::shared_ptr<Manager>(new Manager());
        scene_->add_object(manager_);
        record({"want_hint"});
        attach(scene_);
        // No picture until the test gives one.
        for (const auto& item : items_) item->set_renderable(nullptr);
        // One of one loaded, so the scene counts as loaded and the panel may build; (0, 1) puts it
        // back into loading.
        resources_object_->set_counts(1, 1);
        custom("enable_items_by_contour", {{"group", "default_contour"}});
    }
    void custom(const std::string& type, std::map<std::string, std::string> params) {
        orvex::popcap_game::NamedProperties action(type);
        for (const auto& [key, value] : params) action.set_param(key, value);
        game_->action_dispatcher()->dispatch(logic::CustomActionEvent(action));
    }
    void give_picture(std::size_t i, std::shared_ptr<Sexy::MemoryImage> image) {
        items_[i]->set_renderable(boost::make_shared<bv::SceneObjectRenderable>(
            std::move(image), nullptr, std::weak_ptr<orvex::properties::PropertyHolder>(), 0));
    }
    bv::NecessaryObjectsByContourControl& panel() { return *manager_->control(); }
    // The contour of the item, or null.
    std::shared_ptr<bv::NecessaryObjectsByContourControl::ContourData> contour(std::size_t i) {
        // Matched by item and not by index, so tests needn't assume the order in which the manager
        // lists its tasks.
        for (const auto& c : panel().contours())
            if (c->item.lock() == items_[i]) return c;
        return nullptr;
    }
    // The event reads its place from input_, so the cursor has to be moved first. Returns whether
    // the panel took the press.
    bool press(Point at) {
        input_.set_cursor_position(at);
        orvex::popcap::SelectPressEvent event(&input_);
        return panel().process_event(event);
    }

    boost::shared_ptr<bv::BrisvaleScene> scene_;
    boost::shared_ptr<CountedResources> resources_object_;
    std::vector<boost::shared_ptr<Item>> items_;
    boost::shared_ptr<Manager> manager_;
    orvex::popcap::Input input_;
};

TEST_F(ContourPanel, ASilhouetteIsWhiteWithTheImagesAlpha) {
    // Source and silhouette are both 4 x 2, so no scaling mixes pixels and pixel 1 can be checked
    // alone.
    auto image = picture(4, 2, 0x80123456u);
    image->GetBits()[1] = 0x00ABCDEFu;
    const auto silhouette = bv::NecessaryObjectsByContourControl::make_silhouette(image.get(), 4, 2);
    ASSERT_TRUE(silhouette);
    EXPECT_EQ(silhouette->GetBits()[0], 0x80FFFFFFu);
    // Only the alpha is checked, as the colour of a fully transparent pixel can't be seen.
    EXPECT_EQ(silhouette->GetBits()[1] >> 24, 0u);
    // A size with either side zero gives null, and so does an empty source image below.
    for (const auto& size : {orvex::math::Dimensions2<int>{0, 5}, {5, 0}})
        EXPECT_FALSE(bv::NecessaryObjectsByContourControl::make_silhouette(image.get(), size.width, size.height));
    auto empty = std::make_shared<Sexy::MemoryImage>(0, 0);
    EXPECT_FALSE(bv::NecessaryObjectsByContourControl::make_silhouette(empty.get(), 5, 5));
}

TEST_F(ContourPanel, PicturesAreMadeOnceTheyExistAndDrawnFittedInTheirCells) {
    update();
    update();
    ASSERT_EQ(manager_->task_count(), 2u);
    ASSERT_EQ(panel().contours().size(), 2u);
    // The lamp shows its own picture, even none yet; the vase waits for one.
    ASSERT_TRUE(contour(0) && contour(1));
    EXPECT_FALSE(contour(0)->picture);
    ASSERT_EQ(panel().pending().size(), 1u);
    EXPECT_EQ(panel().pending().front(), contour(1));
    update();
    EXPECT_EQ(panel().pending().size(), 1u) << "retried while missing";
    // 100 x 50 fitted into a 50 x 50 cell is halved to 50 x 25 and centred with a whole-number
    // margin: (50 - 25) / 2 = 12. The silhouette therefore starts at row 12, and row 11 stays
    // transparent.
    give_picture(1, picture(100, 50, 0xFF0000FFu));
    update();
    EXPECT_TRUE(panel().pending().empty());
    ASSERT_TRUE(contour(1)->picture);
    EXPECT_EQ(contour(1)->picture->GetWidth(), 50) << "a silhouette of the cell's size";
    const std::uint32_t* white = static_cast<Sexy::MemoryImage*>(contour(1)->picture.get())->GetBits();
    EXPECT_EQ(white[12 * 50], 0xFFFFFFFFu);
    EXPECT_EQ(white[11 * 50] >> 24, 0u);

    // Only the lamp drawn, a 100 x 50 picture: 50 x 25 at the cell plus (0, 12).
    contour(0)->picture = picture(100, 50, 0xFFFF0000u);
    // The vase's cell covers the same area, so its silhouette would otherwise be drawn over the
    // lamp's.
    contour(1)->picture.reset();
    Sexy::MemoryImage screen(200, 60);
    Sexy::Graphics g(&screen);
    panel().on_draw(&g);
    const std::uint32_t* bits = screen.GetBits();
    // Pixels are indexed y * 200 + x. The cell's top 5 plus the margin 12 gives row 17 as the
    // first and 17 + 25 - 1 = 41 as the last; the columns run from 10 to 59. The checks sit on
    // both sides of these borders.
    EXPECT_EQ(bits[16 * 200 + 10] >> 24, 0u);
    EXPECT_EQ(bits[17 * 200 + 10], 0xFFFF0000u);
    EXPECT_EQ(bits[41 * 200 + 59], 0xFFFF0000u);
    EXPECT_EQ(bits[42 * 200 + 59] >> 24, 0u);
    EXPECT_EQ(bits[41 * 200 + 60] >> 24, 0u);
    // A picture of exactly the cell's size is drawn as it is.
    contour(0)->picture = picture(50, 50, 0xFF00FF00u);
    // The bits pointer taken earlier is read again after this, so Clear must keep the same pixel
    // buffer.
    screen.Clear();
    panel().on_draw(&g);
    // Opposite corners of the full cell: (10, 5) and (10 + 49, 5 + 49), now without any margin.
    EXPECT_EQ(bits[5 * 200 + 10], 0xFF00FF00u);
    EXPECT_EQ(bits[54 * 200 + 59], 0xFF00FF00u);
}

TEST_F(ContourPanel, NoRebuildWhileTheSceneLoads) {
    update();
    ASSERT_EQ(panel().contours().size(), 2u);
    // Set before the lamp is taken, so the change in the task list falls into the loading time.
    resources_object_->set_counts(0, 1);
    custom("take_object", {{"name", "lamp"}, {"instantly", "true"}});
    update();
    update();
    // The request for a rebuild is kept through the updates and not dropped, so the first update
    // after loading can carry it out.
    EXPECT_TRUE(panel().needs_rebuild());
    EXPECT_EQ(panel().contours().size(), 2u) << "the previous cells stay";
    resources_object_->set_counts(1, 1);
    update();
    EXPECT_FALSE(panel().needs_rebuild());
    // Compared with the manager's own count, since that is what the rebuild has to follow.
    EXPECT_EQ(panel().contours().size(), manager_->task_count());
}

TEST_F(ContourPanel, APressHitsTheFirstCellHoldingItAndNothingElse) {
    give_picture(0, picture(50, 50, 0xFFFF0000u));
    give_picture(1, picture(50, 50, 0xFF00FF00u));
    update();
    // These updates build the contours, but the hit areas come from on_draw, which is why the
    // press below still misses.
    update();
    // No cell before a draw made one.
    EXPECT_FALSE(press({20, 20}));
    Sexy::MemoryImage screen(200, 60);
    Sexy::Graphics g(&screen);
    panel().on_draw(&g);
    ASSERT_EQ(panel().cells().size(), 2u);
    // (20, 20) lies in both cells, yet just one hint is asked. The count of one also shows that
    // the press before the draw asked for none.
    EXPECT_TRUE(press({20, 20}));
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].object, panel().contours()[0]->item.lock()) << "the lower number wins";
    // Right and bottom edges are outside: 10 + 50, 5 + 50.
    EXPECT_FALSE(press({60, 20}));
    EXPECT_FALSE(press({20, 55}));
    // The last pixel inside, 10 + 49 and 5 + 49. A total of two events proves that the two misses
    // above asked for no hint.
    EXPECT_TRUE(press({59, 54}));
    EXPECT_EQ(events_.size(), 2u);
}

} // namespace
