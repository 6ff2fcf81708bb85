// The containers' fader and frame: the fader's black at alpha 150 over the
// scene, its record of both versions, the frame drawn once around exactly
// its area, clicks passing inside the area and caught by the border.
#include "GlDrawing.h"
#include "KindsTestSupport.h"
#include "RecordingFixture.h"

#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <cstdlib>

namespace {

using namespace kinds_test;

// Opens a chest whose one item sits at a known place, then checks the fader and the frame by
// pixels, hit tests and saved bytes. Numbers are chosen so that results can be worked out by hand:
// the item's rectangle becomes the frame's area, and the skin's border and padding widen it. Tests
// that need the frame call open, click the chest and run a few updates before touching the frame's
// picture, while the fader and record tests build their objects directly.
std::uint32_t pixel(Sexy::MemoryImage& image, int x, int y) { return image.GetBits()[y * image.GetWidth() + x]; }

class FaderFrame : public KindsFixture {
protected:
    // Pictures, skin properties and layer positions are all written before open_hall, which builds
    // the scene from them. The ASSERT inside ends just this helper, not the calling test.
    void open() {
        for (const char* name : {"chest", "a"}) write_png(std::string("data/objects/hall/") + name + ".png", 20, 10, 0xFFFFFFFF);
        // The frame's skin: a 12 x 12 picture, 4 pixels of border each side.
        write_png("data/gui/frames/plain.png", 12, 12, 0xFF00FF00);
        write_file("xml/properties.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<root><common><tooltips><plain frame_image="frames/plain">
  <border left="4" top="4" right="4" bottom="4"/><padding left="4" top="4" right="4" bottom="4"/>
</plain></tooltips></common></root>
)");
        orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager(
            orvex::popcap::common_property_manager_id, "xml/properties.xml");
        // The item a is 20 by 10 at (100, 100) and starts hidden; these numbers give the frame's
        // area in the tests below.
        write_file("data/objects/hall/layer_positions.xml", R"(<root>
  <chest object_type="container" position="0; 0" deep_level="1"/>
  <a visible="false" object_type="material" position="100; 100" deep_level="5"/>
</root>)");
        // The closers list names the chest's own frame, which is why a press on the border closes
        // the chest.
        open_hall("<chest><container items=\"a\" closers=\"container/frame/chest\" frame=\"plain\"/></chest>");
        chest_ = find<bv::ContainerSceneObject>("chest");
        ASSERT_TRUE(chest_);
    }
    boost::shared_ptr<bv::ContainerSceneObject> chest_;
};

TEST_F(FaderFrame, TheFaderDarkensTheSceneWithBlackAt150) {
    EXPECT_FLOAT_EQ(bv::container_fader_alpha(), 150.0f / 255.0f);
    bv::ContainerFaderSceneObject fader;
    EXPECT_EQ(fader.name(), "container/fader");
    const auto picture = fader.create_renderable(nullptr);
    auto* image_picture = dynamic_cast<bv::SceneObjectRenderable*>(picture.get());
    ASSERT_TRUE(image_picture && image_picture->image());
    EXPECT_EQ(image_picture->image()->GetWidth(), 1024);
    EXPECT_EQ(image_picture->image()->GetHeight(), 768);
    Sexy::MemoryImage scene(1024, 768);
    std::fill_n(scene.GetBits(), 1024 * 768, 0xFF808080u);
    {
        Sexy::Graphics g(&scene);
        picture->draw(g);
    }
    // Black over grey at 150 / 255: 128 * 105 / 255 = 52.7.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{512, 384}, std::pair{1023, 767}}) {
        const std::uint32_t c = pixel(scene, x, y);
        // The shifts pick blue, green and red in turn; 52.7 rounds to 53, and the tolerance of 1
        // also admits 52.
        for (int shift : {0, 8, 16}) EXPECT_LE(std::abs(int((c >> shift) & 0xFF) - 53), 1) << std::hex << c;
        EXPECT_EQ(c >> 24, 0xFFu);
    }
    EXPECT_TRUE(picture->inside({700, 700})) << "the fader catches clicks everywhere";
}

TEST_F(FaderFrame, TheFaderRecordOfBothVersions) {
    bv::ContainerFaderSceneObject fader;
    fader.set_container_name("chest");
    bv::ContainerFaderSceneObject copy;
    // Zero bytes left means the reader took in exactly what the writer put out.
    ASSERT_EQ(bytes_left_after_read(copy, saved_bytes(fader)), 0u);
    EXPECT_EQ(copy.container_name(), "chest");
    bv::ContainerFaderSceneObject model;
    // An older record made by hand: two version numbers of 0 and the base class part, with no
    // container name. The qualified call bypasses virtual dispatch, so the base's write runs.
    const std::string old = kinds_recording::record_bytes([&](orvex::io::OStream& os) {
        orvex::io::write_version(os, 0);
        orvex::io::write_version(os, 0);
        model.bv::MaterialSceneObject::write(os);
    });
    ASSERT_EQ(bytes_left_after_read(copy, old), 0u);
    // The copy still held "chest" from the first read, so an empty name shows that reading an old
    // record resets it.
    EXPECT_EQ(copy.container_name(), "");
}

TEST_F(FaderFrame, TheFrameStandsAroundItsAreaAndOnlyItsBorderIsHit) {
    open();
    chest_->on_lb_down({1, 1});
    ASSERT_TRUE(chest_->is_open());
    const auto frame = find<bv::ContainerFrameSceneObject>("container/frame/chest");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->area_position(), (Point{100, 100}));
    EXPECT_EQ(frame->area_dimensions(), (orvex::math::Dimensions2<int>{20, 10}));
    // The frame's picture is not asked for until these updates have run and picture_pending has
    // turned false.
    for (int i = 0; i < 3; ++i) update(0.5f);
    EXPECT_FALSE(frame->picture_pending());
    auto* picture = dynamic_cast<bv::SceneObjectRenderable*>(frame->renderable().get());
    ASSERT_TRUE(picture && picture->image());
    // Across, 4 + 20 + 4 = 28; down, 4 + 10 + 4 = 18.
    EXPECT_EQ(picture->image()->GetWidth(), 28) << "the area and the paddings";
    EXPECT_EQ(picture->image()->GetHeight(), 18);
    // The area's corner less the left and top padding: 100 - 4 = 96 both ways.
    EXPECT_EQ(frame->position(), (Point{96, 96}));
    EXPECT_TRUE(frame->is_visible());

    // The frame's pixels: the border green, the area itself left clear.
    Sexy::MemoryImage target(200, 200);
    std::fill_n(target.GetBits(), 200 * 200, 0xFF000000u);
    {
        Sexy::Graphics g(&target);
        picture->draw(g);
    }
    // The frame covers x 96 to 123 and y 96 to 113, the area x 100 to 119 and y 100 to 109. The
    // two points lie in opposite corners of the border, and the mask leaves alpha out of the
    // comparison.
    EXPECT_EQ(pixel(target, 97, 97) & 0x00FFFFFF, 0x00FF00u);
    EXPECT_EQ(pixel(target, 122, 112) & 0x00FFFFFF, 0x00FF00u);

    EXPECT_FALSE(frame->inside({110, 105})) << "inside the area the items are clicked";
    EXPECT_FALSE(frame->inside({300, 300}));
    ASSERT_TRUE(frame->inside({97, 97}));
    frame->on_lb_down({97, 97});
    EXPECT_FALSE(chest_->is_open()) << "the border is a closer of the chest";
}

// The software drawing and the device's agree within 1 per channel.
void expect_both_paths_agree(int width, int height, const std::function<void(Sexy::Graphics&)>& drawing) {
    Sexy::MemoryImage memory(width, height);
    // The same callback runs once for each path, so it must draw the same thing both times.
    const std::vector<std::uint32_t> soft = gl_drawing::Device::pixels(memory, drawing);
    gl_drawing::Device device(width, height);
    ASSERT_TRUE(device.ok());
    const std::vector<std::uint32_t> hard = device.draw(width, height, drawing);
    EXPECT_LE(gl_drawing::largest_difference(soft, hard), 1);
}

TEST_F(FaderFrame, TheFaderAndTheFrameDrawAlikeInSoftwareAndOnTheDevice) {
    // The fader is a temporary that ends with this statement, so the drawing below relies on the
    // picture alone.
    const auto shade = bv::ContainerFaderSceneObject().create_renderable(nullptr);
    expect_both_paths_agree(1024, 768, [&](Sexy::Graphics& g) {
        // An opaque grey ground gives the half-transparent black something to blend with, so the
        // comparison covers blending too.
        g.SetColor(Sexy::Color(128, 128, 128, 255));
        g.FillRect(0, 0, 1024, 768);
        shade->draw(g);
    });
    open();
    chest_->on_lb_down({1, 1});
    for (int i = 0; i < 3; ++i) update(0.5f);
    const auto frame = find<bv::ContainerFrameSceneObject>("container/frame/chest");
    ASSERT_TRUE(frame && !frame->picture_pending());
    expect_both_paths_agree(200, 200, [&](Sexy::Graphics& g) { frame->renderable()->draw(g); });
}

TEST_F(FaderFrame, TheFrameRecordReadsBackFieldForField) {
    bv::ContainerFrameSceneObject frame("chest", "plain", {10, 20}, {30, 40});
    EXPECT_EQ(frame.name(), "container/frame/chest");
    bv::ContainerFrameSceneObject copy;
    // The default area differs from the saved 30 by 40, so the equality after reading cannot come
    // from an untouched default.
    EXPECT_EQ(copy.area_dimensions(), (orvex::math::Dimensions2<int>{50, 50}));
    ASSERT_EQ(bytes_left_after_read(copy, saved_bytes(frame)), 0u);
    EXPECT_EQ(copy.container_name(), "chest");
    EXPECT_EQ(copy.frame_skin(), "plain");
    EXPECT_EQ(copy.area_position(), (Point{10, 20}));
    EXPECT_EQ(copy.area_dimensions(), (orvex::math::Dimensions2<int>{30, 40}));
    EXPECT_FALSE(copy.picture_pending());
}

} // namespace
