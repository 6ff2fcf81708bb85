/*
 * Checks spots, which are rectangles that draw and update themselves, and the static controls
 * built around them. HookedSpot logs its notifications, so a test can compare both the final
 * rectangle and the hooks called on the way. Drawing is checked either as text lines from
 * RecordingGraphics, which give image, place, source and colour, or as pixels of a MemoryImage.
 * Tests that need property values or a skin set these up before constructing the holders and
 * controls that use them.
 */
#include "GuiTestSupport.h"

#include "orvex/popcap/BasicSpot.h"
#include "orvex/popcap/BasicStatic.h"
#include "orvex/popcap/PropertyManagerSelecter.h"
#include "orvex/popcap/a3d/AnimationRender.h"

#include <RecordingGraphics.h>
#include <appkit/AppKit.h>
#include <sexy/Graphics.h>

#include <gtest/gtest.h>

namespace {

using namespace orvex::popcap;
using orvex::math::Dimensions2;
using orvex::math::Point2;
using orvex::math::Rect2;
using Log = std::vector<std::string>;

// Each override only appends its name, so the log shows which hooks ran and in what order. take()
// hands over the log and leaves it empty, so that each check sees just the hooks since the
// previous one.
class HookedSpot : public BasicSpot {
public:
    void on_draw(Sexy::Graphics*) override { log.push_back("draw"); }
    bool on_update(float) override {
        log.push_back("update");
        return true;
    }
    void on_position_changed() override { log.push_back("position"); }
    void on_dimensions_changed() override { log.push_back("dimensions"); }
    Log take() {
        Log out;
        out.swap(log);
        return out;
    }
    Log log;
};

TEST(BasicSpot, TheHookTable) {
    HookedSpot spot;
    EXPECT_EQ(spot.rect(), Rect2(0, 0, 0, 0));
    EXPECT_TRUE(spot.is_visible());
    // The rectangle holds left, top, right and bottom, not a size: a 30 x 20 spot moved to (5, 6)
    // ends at 35 and 26.
    struct Case {
        const char* what;
        std::function<void()> act;
        Log hooks;
        Rect2 after;
    };
    // The cases run in this order on one spot, and each starts from the rectangle the previous one
    // left, so they cannot be reordered or removed singly. set_dimensions is silent for an equal
    // size, but set_position notifies even for an equal place. set_rect calls only the hooks for
    // what differs, position before dimensions.
    const Case cases[] = {
        {"resize", [&] { spot.set_dimensions({30, 20}); }, {"dimensions"}, {0, 0, 30, 20}},
        {"same size", [&] { spot.set_dimensions({30, 20}); }, {}, {0, 0, 30, 20}},
        {"move", [&] { spot.set_position({5, 6}); }, {"position"}, {5, 6, 35, 26}},
        {"same place", [&] { spot.set_position({5, 6}); }, {"position"}, {5, 6, 35, 26}},
        {"rect: size only", [&] { spot.set_rect({5, 6, 45, 26}); }, {"dimensions"}, {5, 6, 45, 26}},
        {"rect: place only", [&] { spot.set_rect({0, 0, 40, 20}); }, {"position"}, {0, 0, 40, 20}},
        {"rect: both", [&] { spot.set_rect({1, 1, 2, 2}); }, {"position", "dimensions"}, {1, 1, 2, 2}},
        {"rect: same", [&] { spot.set_rect({1, 1, 2, 2}); }, {}, {1, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(spot.take(), c.hooks) << c.what;
        EXPECT_EQ(spot.rect(), c.after) << c.what;
    }
    EXPECT_EQ(spot.dimensions(), Dimensions2<int>(1, 1));
    // A hidden spot is not drawn but still updated.
    spot.hide();
    // Null is fine here because the override never uses the graphics object.
    spot.draw(nullptr);
    EXPECT_TRUE(spot.update(0.1f));
    spot.set_visible(true);
    spot.draw(nullptr);
    EXPECT_EQ(spot.take(), (Log{"update", "draw"}));
}

struct SpotDrawing : ::testing::Test {
    // Draws into a fresh recorder, so nothing carries over between calls, and returns the first
    // recorded line, or an empty string if nothing was drawn. The translation of 200 keeps shifted
    // or enlarged pictures at positive coordinates; a spot at (0, 0) shows up at 200 200.
    std::string draw_once() {
        test_kit::RecordingGraphics g;
        g.graphics().SetTranslation(200, 200);
        spot.draw(&g.graphics());
        return g.calls().empty() ? std::string() : g.calls()[0];
    }
    ImageSpot spot;
};

// The source is the top left part of the image, limited by both the spot and the image. Centring
// shifts only the destination, by half the difference in size: 200 + (100 - 200) / 2 = 150 across
// and 200 + (50 - 100) / 2 = 175 down. Mirroring changes neither place nor source.
TEST_F(SpotDrawing, AtScaleOneTheImageIsCutToTheSpot) {
    EXPECT_EQ(draw_once(), "");
    spot.set_image(test_kit::make_named_image("big", 200, 100));
    spot.set_rect({0, 0, 100, 50});
    EXPECT_EQ(spot.natural_size(), Dimensions2<int>(200, 100));
    EXPECT_EQ(draw_once(), "Blt big 200 200 src(0,0,100,50) color(255,255,255,255) mode 0");
    spot.set_centered(true);
    EXPECT_EQ(draw_once(), "Blt big 150 175 src(0,0,100,50) color(255,255,255,255) mode 0");
    spot.set_mirror(true);
    EXPECT_EQ(draw_once(), "BltMirror big 150 175 src(0,0,100,50) color(255,255,255,255) mode 0");
    // A smaller image is drawn whole.
    spot.set_mirror(false);
    spot.set_centered(false);
    spot.set_image(test_kit::make_named_image("small", 20, 10));
    EXPECT_EQ(draw_once(), "Blt small 200 200 src(0,0,20,10) color(255,255,255,255) mode 0");
}

TEST_F(SpotDrawing, OtherScalesStretchAboutTheCentre) {
    spot.set_image(test_kit::make_named_image("pic", 101, 100));
    spot.set_rect({10, 10, 20, 20});
    spot.set_scale(0.5f);
    // rfind with start 0 tests for a prefix, so the colour and mode at the end of the line are
    // left open.
    EXPECT_EQ(draw_once().rfind("StretchBlt pic dest(235,235,51,50) src(0,0,101,100)", 0), 0u) << draw_once();
    // (1 - 2) x 100 x 0.5 + 0.5 = -49.5 truncates towards zero to -49.
    spot.set_scale(2.0f);
    EXPECT_EQ(draw_once().rfind("StretchBlt pic dest(160,161,202,200)", 0), 0u) << draw_once();
    spot.set_mirror(true);
    EXPECT_EQ(draw_once().rfind("StretchBltMirror pic dest(160,161,202,200)", 0), 0u) << draw_once();
    // The source rectangle is kept but not drawn with.
    spot.set_source_rect({1, 2, 3, 4});
    EXPECT_EQ(spot.source_rect(), Rect2(1, 2, 3, 4));
    EXPECT_EQ(draw_once().rfind("StretchBltMirror pic dest(160,161,202,200) src(0,0,101,100)", 0), 0u);
    // Clearing gives back the full extent of the image as the source rectangle.
    spot.clear_source_rect();
    EXPECT_EQ(spot.source_rect(), Rect2(0, 0, 101, 100));
}

// An opaque white spot leaves the caller's colour and colorize flag in force, so the image is
// tinted with (1, 2, 3). Any other colour is put in place for the draw, and both settings are
// restored afterwards.
TEST_F(SpotDrawing, OnlyAColourOtherThanOpaqueWhiteTouchesTheColourState) {
    spot.set_image(test_kit::make_named_image("pic", 10, 10));
    spot.set_rect({0, 0, 10, 10});
    test_kit::RecordingGraphics g;
    g.graphics().SetColor(Sexy::Color(1, 2, 3));
    g.graphics().SetColorizeImages(true);
    spot.draw(&g.graphics());
    EXPECT_NE(g.calls()[0].find("color(1,2,3,255)"), std::string::npos) << g.calls()[0];
    g.clear();
    spot.set_color(Sexy::Color(255, 0, 0, 128));
    // Switched off first, so that the tint in the next recorded line proves the spot turned
    // colorizing on by itself, and the last check proves it turned it off again.
    g.graphics().SetColorizeImages(false);
    spot.draw(&g.graphics());
    EXPECT_NE(g.calls()[0].find("color(255,0,0,128)"), std::string::npos) << g.calls()[0];
    EXPECT_EQ(g.graphics().GetColor(), Sexy::Color(1, 2, 3));
    EXPECT_FALSE(g.graphics().GetColorizeImages());
}

// ---- Property spot holders and statics over a skin ---------------------------------

class StaticTest : public guitest::SkinTest {};

TEST_F(StaticTest, ASpotHolderPublishesTheRectangleAndOnlyEditsMoveTheSpot) {
    use_property_managers("", "<spot position=\"40; 50\" dimensions=\"7; 8\"/>");
    Control owner;
    owner.move({100, 200});
    ImageSpot spot;
    spot.set_rect({1, 2, 11, 22});
    // Construction does not move the spot to the stored 40;50: it keeps (1, 2). The absolute
    // position adds the owner's place, (100, 200) + (1, 2).
    PropertySpotHolder holder(&spot, &owner, lang_property_manager_id, false, "root/spot");
    EXPECT_EQ(spot.rect(), Rect2(1, 2, 11, 22));
    EXPECT_EQ(holder.absolute_position(), Point2<int>(101, 202));
    EXPECT_FALSE(holder.is_shown());
    holder.set_position({60, 70});
    EXPECT_EQ(spot.position(), Point2<int>(60, 70));
    holder.set_dimensions({3, 4});
    EXPECT_EQ(spot.dimensions(), Dimensions2<int>(3, 4));
    // Without dimensions only the place follows the editor.
    ImageSpot other;
    // The last argument switches the dimensions off. The spot never had a size, so after the move
    // its right and bottom edges equal its left and top, 5.
    PropertySpotHolder place_only(&other, &owner, "root/other", true, false);
    place_only.set_position({5, 5});
    place_only.set_dimensions({9, 9});
    EXPECT_EQ(other.rect(), Rect2(5, 5, 5, 5));
}

TEST_F(StaticTest, AStaticImageTakesANodesPathThenAResourceAndFitsTheSpotToItself) {
    add_image("root/logo", 30, 20, 0xFF112233u);
    appkit::FakeApp app;
    auto flag = std::make_shared<Sexy::MemoryImage>(8, 4);
    Sexy::SexyAppBase::sLoadImage = [&](const std::string& path, bool) -> std::shared_ptr<Sexy::Image> {
        // The path attribute of a node is taken relative to the data folder.
        return path == skin_data_folder() + "art/flag.png" ? flag : nullptr;
    };
    make_skin("<flag path=\"art/flag.png\"/>");
    // The document has no root/logo node, so the id is looked up among the resources.
    StaticImage by_resource(nullptr, "root/logo", lang_property_manager_id);
    EXPECT_EQ(by_resource.image(), skin()->find_image("root/logo"));
    EXPECT_TRUE(by_resource.content_flag());
    by_resource.resize({12, 12});
    EXPECT_EQ(by_resource.spot().dimensions(), Dimensions2<int>(12, 12));
    Sexy::MemoryImage target(40, 40);
    {
        // The graphics object ends with this block, before the pixels of its target are read.
        Sexy::Graphics g(&target);
        by_resource.on_draw(&g);
    }
    EXPECT_EQ(guitest::pixel(target, 11, 11), 0xFF112233u);
    EXPECT_EQ(guitest::pixel(target, 12, 11), 0u); // cut to the control at scale 1
    // The node's path wins; the control keeps its size.
    StaticImage by_node(nullptr, "root/flag", lang_property_manager_id);
    ASSERT_NE(by_node.image(), nullptr);
    EXPECT_EQ(by_node.natural_size(), Dimensions2<int>(8, 4));
    // set_image resizes the control.
    by_node.set_image(skin()->find_image("root/logo"));
    EXPECT_EQ(by_node.dimensions(), Dimensions2<int>(30, 20));
    EXPECT_EQ(by_node.spot().dimensions(), Dimensions2<int>(30, 20));
    // The same id does not reload; an unknown one shows nothing.
    by_node.set_image_id("root/flag");
    EXPECT_EQ(by_node.image(), skin()->find_image("root/logo"));
    by_node.set_image_id("root/nothing");
    EXPECT_EQ(by_node.image(), nullptr);
    // The static loader refers to the local flag, so it is cleared before the test ends.
    Sexy::SexyAppBase::sLoadImage = nullptr;
}

// The mouse flag moves between the two masks and is in just one of them at a time. Switching
// transparency off adds the flag explicitly and does not merely empty the remove mask.
TEST(BasicStatic, MouseTransparencyEditsTheWidgetsFlags) {
    BasicStatic s;
    s.set_mouse_transparent(true);
    EXPECT_EQ(s.widget()->mWidgetFlagsMod.mRemoveFlags, Sexy::WIDGETFLAGS_ALLOW_MOUSE);
    EXPECT_EQ(s.widget()->mWidgetFlagsMod.mAddFlags, 0);
    s.set_mouse_transparent(false);
    EXPECT_EQ(s.widget()->mWidgetFlagsMod.mRemoveFlags, 0);
    EXPECT_EQ(s.widget()->mWidgetFlagsMod.mAddFlags, Sexy::WIDGETFLAGS_ALLOW_MOUSE);
    // A transparent static lets the framework pick the widget beneath.
    guitest::Screen screen;
    Control below;
    below.resize({50, 50});
    BasicStatic cover;
    cover.resize({50, 50});
    screen.manager.AddWidget(below.widget());
    // Added last, so it lies on top and is found first at a shared point.
    screen.manager.AddWidget(cover.widget());
    EXPECT_EQ(screen.manager.GetWidgetAt(10, 10), cover.widget());
    cover.set_mouse_transparent(true);
    EXPECT_EQ(screen.manager.GetWidgetAt(10, 10), below.widget());
    // The manager is declared first and outlives both controls, so their widgets are taken out
    // before they are destroyed.
    screen.manager.RemoveWidget(cover.widget());
    screen.manager.RemoveWidget(below.widget());
}

TEST(StaticAnimation3D, UpdatesAndDrawsItsRender) {
    auto animation = guitest::square_animation(0xFF00FF00u);
    auto render = std::make_shared<a3d::AnimationRender>();
    render->set_animation(animation);
    StaticAnimation3D s(render);
    // The step is added to the render's time, which starts at 0.
    s.on_update(0.25f);
    EXPECT_FLOAT_EQ(render->time(), 0.25f);
    Sexy::MemoryImage target(20, 20);
    {
        Sexy::Graphics g(&target);
        s.on_draw(&g);
    }
    EXPECT_EQ(guitest::pixel(target, 5, 5), 0xFF00FF00u);
    // Without a render, updating and drawing do nothing, and not even the graphics object is
    // needed.
    StaticAnimation3D empty;
    empty.on_update(1);
    empty.on_draw(nullptr);
    EXPECT_EQ(empty.render(), nullptr);
}

} // namespace
