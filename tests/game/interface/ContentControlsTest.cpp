// The picture-with-text content and the input-mask editor: the control
// takes its picture's size and follows design-mode edits of the text; the
// editor writes the clicked polygon as the object's mask, sets its offset
// and restarts the scene, and writes nothing for an unsafe name.
#include "PanelTestSupport.h"

#include "orvex/brisvale/CreateInputMaskControl.h"
#include "orvex/brisvale/ImageWithTextControl.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <appkit/AppKit.h>
#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap/TextSpot.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/Properties.h>
#include <sexy/Graphics.h>
#include <sexy/ImageLib.h>
#include <sexy/MemoryImage.h>

#include <filesystem>

using namespace tasks_test;

namespace {

namespace cv = orvex::popcap::config_values;
using Point = orvex::math::Point2<int>;

// The surroundings for both controls: a font, a grey picture of 300 x 200 and a scene whose XML
// the test supplies. Language texts are set before open(), and the controls are built after it,
// because they are given resources or objects of the open scene.
class ContentControls : public TasksFixture {
protected:
    void SetUp() override {
        TasksFixture::SetUp();
        write_test_font("data/fonts", "label");
        // Written before the resources are set up. Its opaque grey lets a test tell the picture
        // apart from black text drawn over it.
        write_png("data/objects/hall/note.png", 300, 200, 0xFF808080u);
        fonts_ = panel_test::use_panel_data(
            session_, "", "<root><scenes><hall><zoom><note><text font=\"label\"/></note></zoom></hall></scenes></root>");
    }
    void TearDown() override {
        // Design mode is a global setting, so it is switched off even after tests that did not
        // turn it on.
        design(false);
        session_.set_resources({});
        TasksFixture::TearDown();
    }
    void open(const std::string& inside) {
        // The given XML goes inside the hall node. A door node is added beside the scenes, so an
        // object of that name has properties to write to; the names without a node have to be
        // checked for null properties first.
        scene_ = make_scene("hall", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><scenes><hall>" + inside +
                                        "</hall></scenes><objects><door/></objects></root>\n");
        resources_ = boost::shared_ptr<bv::SceneResourcesObject>(new bv::SceneResourcesObject());
        // The resources object is the first to join the scene and is loaded before the scene is
        // attached. The mask test relies on this place when it looks for the replacement at index
        // 0.
        scene_->add_object(resources_);
        resources_->load_all();
        attach(scene_);
    }
    void design(bool on) {
        // As with other config values, the setting has to be loaded again before code that reads
        // it sees the change.
        orvex::popcap::app_config().set(cv::debug_design_mode.path(), on);
        cv::debug_design_mode.load();
    }

    boost::shared_ptr<orvex::popcap_game::GameResources> fonts_;
    boost::shared_ptr<bv::BrisvaleScene> scene_;
    boost::shared_ptr<bv::SceneResourcesObject> resources_;
};

TEST_F(ContentControls, AnImageWithTextTakesThePicturesSizeAndFollowsTextEdits) {
    use_texts("<notes first=\"AB\" second=\"ABCD\"/>");
    open("<zoom><note image=\"note\"><text position=\"0; 0\" dimensions=\"300; 200\" text_key=\"root/notes/@first\"/>"
         "</note></zoom>");
    bv::ImageWithTextControl control("root/scenes/hall/zoom/note", resources_);
    ASSERT_TRUE(control.image());
    EXPECT_EQ(control.dimensions(), (orvex::math::Dimensions2<int>{300, 200}));
    EXPECT_EQ(control.text(), L"AB");
    // The font is named in the language data of the fixture and not in the scene's node, so this
    // shows that the control combines both.
    EXPECT_TRUE(control.text_spot().font());
    // Both alignments are 1, the value with which the drawing at the end of the test comes out
    // centred.
    EXPECT_EQ(control.text_spot().rect_alignment_hor(), 1);
    EXPECT_EQ(control.text_spot().rect_alignment_ver(), 1);

    orvex::popcap::PopCapPropertyHolder text("root/scenes/hall/zoom/note/text", "hall");
    // The holder opens the same node the control was built from. The new key alone changes the
    // shown text; the control is neither rebuilt nor told.
    text.properties()->own_property("text_key")->set_value("root/notes/@second");
    EXPECT_EQ(control.text(), L"ABCD") << "the shown text follows the key";
    orvex::popcap::PopCapPropertyHolder content("root/scenes/hall/zoom/note", "hall");
    content.properties()->own_property("image")->set_value("other");
    EXPECT_TRUE(control.image()) << "the picture is read once";

    // The text block is centred: four glyphs of 5 (20 wide, 10 high) in 300 x 200.
    Sexy::MemoryImage screen(300, 200);
    Sexy::Graphics g(&screen);
    control.on_draw(&g);
    const std::uint32_t* bits = screen.GetBits();
    // (300 - 20) / 2 = 140, (200 - 10) / 2 = 95.
    EXPECT_EQ(bits[95 * 300 + 140], 0xFF000000u) << "the first glyph's corner";
    EXPECT_EQ(bits[94 * 300 + 140], 0xFF808080u);
    // The fourth glyph starts at 140 + 3 * 5 = 155 and is 4 wide and 8 high, so its last pixel is
    // at (158, 102).
    EXPECT_EQ(bits[102 * 300 + 158], 0xFF000000u) << "the last glyph's corner";
    EXPECT_EQ(bits[95 * 300 + 139], 0xFF808080u) << "the picture left of the text";
}

TEST_F(ContentControls, AMissingImageLeavesTheSize) {
    open("<zoom><note image=\"nothing\"/></zoom>");
    bv::ImageWithTextControl control("root/scenes/hall/zoom/note", resources_);
    // A picture that cannot be found is no error: the control is built without one and keeps a
    // size of 0 x 0.
    EXPECT_FALSE(control.image());
    EXPECT_EQ(control.dimensions(), (orvex::math::Dimensions2<int>{0, 0}));
}

// Adds a fake application with a known size and cursor state. Both are set before any editor is
// built, because the editor takes its size from the application and changes the cursor when it
// opens.
class MaskEditor : public ContentControls {
protected:
    void SetUp() override {
        ContentControls::SetUp();
        app_.mWidth = 800;
        app_.mHeight = 600;
        app_.EnableCustomCursors(true);
        // Custom cursors on and cursor 1 differ from what the editor sets, so the tests can see
        // both the change and the way back.
        app_.SetCursor(1);
        design(true);
        open("");
        record({"restart_current_scene"});
    }
    boost::shared_ptr<Bound<bv::MaterialSceneObject>> target(const std::string& name) {
        auto object = boost::shared_ptr<Bound<bv::MaterialSceneObject>>(new Bound<bv::MaterialSceneObject>("hall", name));
        scene_->add_object(object);
        // A position other than the origin, so that the offset written for a mask differs from the
        // corner of the polygon on the screen.
        object->set_position({4, 7});
        return object;
    }
    void click(bv::CreateInputMaskControl& editor, Point at) {
        input_.set_cursor_position(at);
        orvex::popcap::SelectPressEvent press(&input_);
        EXPECT_TRUE(editor.process_event(press));
    }
    void key(bv::CreateInputMaskControl& editor, int code) {
        orvex::popcap::KeyPressEvent press(&input_, code);
        EXPECT_TRUE(editor.process_event(press));
    }
    std::string mask_path(const std::string& name) const {
        return orvex::popcap_game::scene_data_folder("hall") + "/inputs/" + name + "_input.png";
    }
    std::size_t files_written() const {
        // Searches everything below the working folder and not just the inputs folder, so a mask
        // that a name such as "../x" had led elsewhere in it would be counted too.
        std::size_t n = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
            if (entry.path().string().find("_input.png") != std::string::npos) ++n;
        return n;
    }

    appkit::FakeApp app_;
    orvex::popcap::Input input_;
};

TEST_F(MaskEditor, EnterWritesThePolygonSetsTheOffsetAndRestartsTheScene) {
    const auto door = target("door");
    bv::CreateInputMaskControl editor(door);
    EXPECT_EQ(editor.dimensions(), (orvex::math::Dimensions2<int>{800, 600}));
    EXPECT_EQ(app_.GetCursor(), 0);
    EXPECT_FALSE(app_.mCustomCursorsEnabled);
    // A triangle with its right angle at the top right. Three clicks leave the editor open; it is
    // the key that ends it.
    for (const Point p : {Point{10, 10}, Point{60, 10}, Point{60, 40}}) click(editor, p);
    EXPECT_FALSE(editor.is_finished());
    key(editor, 13);
    EXPECT_TRUE(editor.is_finished());
    EXPECT_TRUE(app_.mCustomCursorsEnabled) << "the switch comes back";

    const auto mask = ImageLib::GetPNGImage(mask_path("door"));
    ASSERT_TRUE(mask);
    // The mask is cut to the box around the corners: 60 - 10 = 50 wide and 40 - 10 = 30 high.
    EXPECT_EQ(mask->GetWidth(), 50);
    EXPECT_EQ(mask->GetHeight(), 30);
    // The triangle's inside is black, the far corner clear.
    EXPECT_EQ(mask->GetBits()[5 * 50 + 45], 0xFF000000u);
    // The mask pixel (5, 25) is (15, 35) on the screen. The slanted side passes x = 15 at y = 13,
    // so this point lies below it and outside the triangle.
    EXPECT_EQ(mask->GetBits()[25 * 50 + 5] >> 24, 0u);
    // The offset is the top left of the box relative to the object: 10 - 4 = 6 and 10 - 7 = 3.
    EXPECT_EQ(door->property_holder()->properties()->own_property("input_offset")->value(), "6; 3");
    EXPECT_EQ(event_names(), (std::vector<std::string>{"restart_current_scene"}));
    // The restart puts a new resources object in place of the old one, at the same index. A
    // pointer taken before the edit is therefore no longer the scene's.
    EXPECT_FALSE(bv::find_scene_object<bv::SceneResourcesObject>(*scene_) == resources_);
    EXPECT_EQ(scene_->object_at(0), bv::find_scene_object<bv::SceneResourcesObject>(*scene_));
}

TEST_F(MaskEditor, NothingIsWrittenForOneCornerEscOrAnUnsafeName) {
    {
        bv::CreateInputMaskControl editor(target("door"));
        // One corner makes a box without width or height. Enter still closes the editor, but there
        // is no mask to write.
        click(editor, {10, 10});
        key(editor, 13);
        EXPECT_TRUE(editor.is_finished()) << "an empty box";
    }
    {
        bv::CreateInputMaskControl editor(target("gate"));
        for (const Point p : {Point{10, 10}, Point{60, 10}, Point{60, 40}}) click(editor, p);
        // The polygon is complete here, so it is the key 27 alone that discards it. The cursor
        // switch is restored on this way out too.
        key(editor, 27);
        EXPECT_TRUE(editor.is_finished());
        EXPECT_TRUE(app_.mCustomCursorsEnabled);
    }
    // Created after the first two cases, so the count at the end covers the four names of the
    // loop.
    appkit::ScriptedMessageBox boxes;
    boxes.mEcho = false;
    for (const char* name : {"../x", "a/b", "..", ""}) {
        SCOPED_TRACE(name);
        const auto object = target(name);
        bv::CreateInputMaskControl editor(object);
        for (const Point p : {Point{10, 10}, Point{60, 10}, Point{60, 40}}) click(editor, p);
        key(editor, 13);
        EXPECT_TRUE(editor.is_finished());
        // These objects have no node in the scene file, so their properties may be null and are
        // checked before the lookup.
        EXPECT_FALSE(object->property_holder()->properties() &&
                     object->property_holder()->properties()->own_property("input_offset"));
    }
    EXPECT_EQ(boxes.mCalls.size(), 4u) << "a design-mode message says why";
    EXPECT_EQ(files_written(), 0u);
    EXPECT_TRUE(event_names().empty()) << "no restart";
}

TEST_F(MaskEditor, OutsideDesignModeNothingIsWritten) {
    // SetUp has turned design mode on and opened the scene; it goes off before the editor is
    // built. Clicks and keys are still taken and the editor still finishes, but the edit has no
    // effect.
    design(false);
    const auto door = target("door");
    bv::CreateInputMaskControl editor(door);
    for (const Point p : {Point{10, 10}, Point{60, 10}, Point{60, 40}}) click(editor, p);
    key(editor, 13);
    EXPECT_TRUE(editor.is_finished());
    EXPECT_TRUE(app_.mCustomCursorsEnabled);
    EXPECT_EQ(files_written(), 0u);
    EXPECT_FALSE(door->property_holder()->properties() &&
                 door->property_holder()->properties()->own_property("input_offset"));
    EXPECT_TRUE(event_names().empty()) << "no restart";
}

TEST_F(MaskEditor, TheVeilCornersAndOpenOutlineAreDrawnAndTheColourKept) {
    bv::CreateInputMaskControl editor(target("door"));
    for (const Point p : {Point{10, 10}, Point{60, 10}, Point{60, 40}}) click(editor, p);
    Sexy::MemoryImage screen(800, 600);
    Sexy::Graphics g(&screen);
    // An unlikely colour, so that a draw which left its own colour behind would be noticed.
    g.SetColor(Sexy::Color(1, 2, 3, 4));
    editor.on_draw(&g);
    EXPECT_EQ(g.GetColor(), Sexy::Color(1, 2, 3, 4));
    const std::uint32_t* bits = screen.GetBits();
    const auto at = [bits](int x, int y) { return bits[y * 800 + x]; };
    EXPECT_EQ(at(9, 9), 0xFF000000u) << "a 3 x 3 corner square";
    EXPECT_EQ(at(11, 11), 0xFF000000u);
    // The square around (10, 10) covers 9 to 11 in both directions, and the pixel tested here is
    // the first one past it on the diagonal.
    EXPECT_NE(at(12, 12), 0xFF000000u);
    EXPECT_EQ(at(35, 10), 0xFF000000u) << "the line to the next corner";
    EXPECT_EQ(at(60, 25), 0xFF000000u);
    // The middle between the last corner and the first. It shows that the outline stays open while
    // the polygon is being edited.
    EXPECT_NE(at(35, 25), 0xFF000000u) << "no closing line";
    EXPECT_NE(at(400, 300) >> 24, 0u) << "the veil";
    // The veil has some alpha but is not solid black, so the scene below it stays visible and the
    // corners stand out.
    EXPECT_NE(at(400, 300), 0xFF000000u);
}

TEST_F(MaskEditor, AMaskThatCannotBeWrittenChangesNothing) {
    // A file where the inputs folder should be.
    write_file(orvex::popcap_game::scene_data_folder("hall") + "/inputs", "");
    appkit::ScriptedMessageBox boxes;
    boxes.mEcho = false;
    // The door has a node in the scene file, so its properties exist and the lookup at the end
    // needs no check for null.
    const auto door = target("door");
    bv::CreateInputMaskControl editor(door);
    for (const Point p : {Point{10, 10}, Point{60, 10}, Point{60, 40}}) click(editor, p);
    key(editor, 13);
    EXPECT_TRUE(editor.is_finished());
    EXPECT_EQ(boxes.mCalls.size(), 1u);
    // The offset and the restart depend on a written mask. Otherwise the object would get an
    // offset for a picture that is not there.
    EXPECT_FALSE(door->property_holder()->properties()->own_property("input_offset"));
    EXPECT_TRUE(event_names().empty()) << "no restart";
}

} // namespace
