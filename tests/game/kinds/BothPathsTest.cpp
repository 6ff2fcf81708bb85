// The pictures of the kinds drawn on both paths: into a memory image (the
// software path) and into a render target of the 3D interface on the
// offscreen window; the two agree within one step per channel.
#include "KindsTestSupport.h"

#include "GlDrawing.h"

#include "orvex/brisvale/DarknessSceneObject.h"
#include "orvex/brisvale/GrassCutterSceneObject.h"
#include "orvex/brisvale/LanternRenderables.h"
#include "orvex/brisvale/TextSceneObject.h"

#include <algorithm>

namespace {

using namespace kinds_test;

// Both paths draw at this one size, so the index y * width + x names the same spot in soft_ and in
// hard_.
constexpr int width = 320, height = 200;

// A test calls expect_both_paths first and only then reads single pixels: the two vectors start
// empty, and at() throws on them until a drawing has filled them.
class BothPaths : public KindsFixture {
protected:
    // The picture drawn over an opaque ground, as on the screen, on both
    // paths: the two agree and the picture shows. Keeps the software pixels.
    void expect_both_paths(orvex::popcap_game::BaseRenderable& picture, bool whole = true) {
        // One lambda serves both paths, ground included, so a difference can only come from the
        // path and not from the drawing calls.
        const auto draw = [&](Sexy::Graphics& g) {
            // Opaque 20, 40, 60 is 0x14, 0x28, 0x3C under alpha 0xFF, hence the 0xFF14283C the
            // tests compare with to tell bare ground from picture.
            g.SetColor(Sexy::Color(20, 40, 60, 255));
            g.FillRect(0, 0, width, height);
            picture.draw(g);
        };
        Sexy::MemoryImage memory(width, height);
        soft_ = gl_drawing::Device::pixels(memory, draw);
        const std::vector<std::uint32_t>& soft = soft_;
        gl_drawing::Device device(width, height);
        // A failed ASSERT leaves this helper alone, not the test; hard_ is then still empty and a
        // later hard_at throws.
        ASSERT_TRUE(device.ok());
        hard_ = device.draw(width, height, draw);
        const std::vector<std::uint32_t>& hard = hard_;
        // Without this check two empty pictures would agree and the test would pass with nothing
        // drawn.
        EXPECT_TRUE(std::any_of(soft.begin(), soft.end(), [](std::uint32_t p) { return p != 0xFF14283Cu; }))
            << "something was drawn";
        // With whole false the caller has to compare the pixels it cares about itself.
        if (whole) EXPECT_LE(gl_drawing::largest_difference(soft, hard), 1);
    }
    // Only the total index is bounds-checked, so x must stay below width: {330, 10} gives 3530,
    // which is x 10 of row 11.
    std::uint32_t soft_at(Point p) const { return soft_.at(std::size_t(p.y) * width + p.x); }
    std::uint32_t hard_at(Point p) const { return hard_.at(std::size_t(p.y) * width + p.x); }
    std::vector<std::uint32_t> soft_, hard_;
};

TEST_F(BothPaths, TheMownGrass) {
    write_png("data/objects/hall/patch.png", 200, 100, 0xC8204010);
    write_png("data/objects/hall/tools/brush.png", 5, 5, 0xFFFFFFFF);
    write_png("data/objects/hall/tools/mower.png", 8, 8, 0xFF808080);
    open_hall("<patch object_type=\"grasscutter\"><grasscutter dodge_image=\"tools/brush\" "
              "grass_cutter=\"tools/mower\" rotation_center=\"4; 4\" dodge_step=\"2\"/></patch>");
    const auto patch = find<bv::GrassCutterSceneObject>("patch");
    ASSERT_TRUE(patch && patch->renderable());
    const Point at = patch->position();
    patch->on_lb_down({at.x + 150, at.y + 60});
    // Before the mower sets off it is not moving and its path is empty, so testing is_moving()
    // alone could end the loop at once. The cap of 300 updates keeps a mower that never stops from
    // hanging the test; the next assertion then fails.
    for (int i = 0; i < 300 && (patch->is_moving() || patch->path().empty()); ++i) update();
    ASSERT_FALSE(patch->is_moving());
    expect_both_paths(*patch->renderable());
}

TEST_F(BothPaths, TheUltraVioletWritingUnderTheRay) {
    write_png("data/objects/hall/writing.png", 40, 20, 0xC8FF00FF);
    write_png("data/gui/ultra_violet/ultra_violet_ray.png", 10, 10, 0x80FFFFFF);
    open_hall("<writing object_type=\"ultra_violet\"/>");
    const auto writing = find<bv::UltraVioletSceneObject>("writing");
    ASSERT_TRUE(writing && writing->ultra_violet_picture());
    const Point at = writing->ultra_violet_picture()->position();
    scene_->input_handler()->set_position({at.x + 10, at.y + 10}, false);
    dispatch("ultra_violet_on");
    update();
    update();
    // Checked before drawing, so a ray that failed to light is reported as that and not as a wrong
    // picture.
    ASSERT_TRUE(writing->ultra_violet_picture()->is_lit());
    expect_both_paths(*writing->ultra_violet_picture());
    // The point lies 20 pixels right of the pointer yet within the 40 pixel width of the writing,
    // so bare ground here comes from the ray's limit and not from the picture's edge.
    EXPECT_EQ(soft_at({at.x + 30, at.y + 10}), 0xFF14283Cu) << "outside the ray nothing shows";
}

TEST_F(BothPaths, TheTextObjectsPicture) {
    write_png("data/fonts/title.png", 16, 16, 0xFFFFFFFF);
    // The font holds a single glyph, code 65, the letter A, which is why the sign's text is made
    // of that letter alone.
    write_file("data/fonts/title.txt", "brisvale-font 1\nimage title.png\nascent 8\nheight 10\nglyph 65 0 0 4 8 0 0 5\n");
    write_png("data/objects/hall/sign.png", 1, 1, 0xFFFFFFFF);
    write_file("xml_en/properties_en.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><scenes><hall><objects>"
                                           "<sign><text font=\"title\"/></sign></objects></hall></scenes></root>\n");
    orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager(
        orvex::popcap::lang_property_manager_id, "xml_en/properties_en.xml");
    // The sign's own element gives text, size and alignment but no font; that name comes from the
    // language file, which is therefore registered before the scene is built.
    open_hall("<sign object_type=\"text\" dimensions=\"100; 20\"><text text_key=\"AAAA\" h_align=\"right\"/></sign>");
    const auto sign = find<bv::TextSceneObject>("sign");
    ASSERT_TRUE(sign && sign->renderable());
    update();
    expect_both_paths(*sign->renderable());
}

TEST_F(BothPaths, TheDarknessWithTheLanternOn) {
    write_png("data/objects/hall/night.png", 64, 32, 0xC0000000);
    write_png("data/gui/lantern/lantern_ray.png", 16, 16, 0x80FFFFFF);
    open_hall("<night object_type=\"darkness\"/>");
    const auto night = find<bv::DarknessSceneObject>("night");
    ASSERT_TRUE(night && night->darkness_picture());
    const Point at = night->darkness_picture()->position();
    scene_->input_handler()->set_position({at.x + 20, at.y + 16}, false);
    dispatch("lantern_on");
    update();
    ASSERT_TRUE(night->darkness_picture()->lantern_on());
    // The ray is the darkness's mask: clear in the middle, whole at the rim
    // (and beyond it, the edge being clamped).
    auto ray = std::make_shared<Sexy::MemoryImage>(16, 16);
    // The opaque rim is one pixel wide (x or y equal to 0 or 15) and the clear hole is the 14 by
    // 14 pixels inside it.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ray->GetBits()[y * 16 + x] = (x > 0 && x < 15 && y > 0 && y < 15) ? 0x00FFFFFFu : 0xFFFFFFFFu;
    // The loop wrote straight into the image's memory, so the image has to be told; a texture made
    // from older pixels could otherwise stay in use.
    ray->BitsChanged();
    // Set after the last update and just before drawing, so that this mask replaces the evenly
    // half-clear lantern_ray.png.
    night->darkness_picture()->set_ray(ray, 1.0f);
    // The two paths sample the mask's rim a pixel apart, so only the hole and
    // the darkness around it are compared.
    expect_both_paths(*night->darkness_picture(), false);
    // The points are the pointer's own, one near the corner, and one 20 pixels to the right,
    // farther than the 16 pixel ray is wide. They must match exactly, without the one step of
    // tolerance used for whole pictures.
    for (const Point p : {Point{at.x + 20, at.y + 16}, Point{at.x + 1, at.y + 1}, Point{at.x + 40, at.y + 16}})
        EXPECT_EQ(soft_at(p), hard_at(p)) << p.x << ", " << p.y;
    EXPECT_EQ(soft_at({at.x + 20, at.y + 16}), 0xFF14283Cu) << "the ray's middle shows the ground";
    EXPECT_NE(soft_at({at.x + 1, at.y + 1}), 0xFF14283Cu) << "the darkness around it";
}

} // namespace
