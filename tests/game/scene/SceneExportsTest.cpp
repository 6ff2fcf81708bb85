// The designer's exports: the current scene as a layered Photoshop file
// read back with a small reader, and the HTML report of the objects found
// by name in every level, escaped and in UTF-8.
#include "SceneTestSupport.h"

#include "../../design_tools/PsdReader.h"

#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/SceneDesignAids.h"
#include "orvex/brisvale/SceneExports.h"

#include <orvex/popcap_game/GameFolders.h>

using namespace scene_test;

namespace {

// A container's frame with a solid picture in place of its skin.
class Frame : public bv::ContainerFrameSceneObject {
public:
    // Takes the arguments that add() passes to an object's constructor, but ignores the name and
    // the log: the frame is tied to the container "box". The depth goes to the picture.
    Frame(const std::string&, std::int32_t deep, Point at, Size size, Log*)
        : ContainerFrameSceneObject("box", "", at, size),
          picture_(boost::make_shared<bv::SceneObjectRenderable>(
              solid_image(size.width, size.height), nullptr, std::weak_ptr<orvex::properties::PropertyHolder>(), deep)) {
        set_renderable(picture_);
    }
    // Hands back the picture made in the constructor, so asking for a renderable again does not
    // replace it and needs no skin.
    bv::SceneObjectRenderablePtr create_renderable(bv::SceneResourcesObject*) override { return picture_; }
    void on_update(float) override {}

private:
    bv::SceneObjectRenderablePtr picture_;
};

// Fixture for the exports. Each test starts with an empty default world that has been updated
// once; the tests then add objects or write level files, call an export and read its output back
// from the work folder.
class Exports : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        make_world();
        game_->update(0.01f);
    }
    // The cast is to a reference, so an object with another kind of renderable throws and fails
    // the test at once instead of giving null.
    bv::SceneObjectRenderable& picture(const boost::shared_ptr<TestObject>& object) {
        return dynamic_cast<bv::SceneObjectRenderable&>(*object->renderable());
    }
    // Keeps the order of the records in the file, which is the drawing order from the back, so one
    // comparison checks both which layers exist and how they are stacked.
    std::vector<std::string> names(const psd_reader::File& f) {
        std::vector<std::string> out;
        for (const auto& r : f.records) out.push_back(r.name);
        return out;
    }
};

TEST_F(Exports, TheSceneBecomesLayersWithShadowsAndHiddenContainerGroups) {
    // Depths run from 0 to 8 and are not in the order of adding, so the expected list shows
    // sorting by depth. The shadow belongs to lamp and has to come just before it, underneath.
    auto wall = add("wall", 0, {10, 20}, {4, 4});
    auto lamp = add("lamp", 2, {1, 1}, {3, 3});
    picture(lamp).set_shadow_image(solid_image(2, 2, 0x80000000));
    picture(lamp).set_shadow_offset({5, 6});
    // At 1 x 1 this is too small for a layer, so its name must be missing from the list.
    add("dot", 4, {0, 0}, {1, 1});
    auto box = add<Logged<bv::ContainerSceneObject>>("box", 1, {50, 50}, {8, 8});
    // Because the container lists key and coin, they leave their own depths 3 and 5 and go into a
    // group named after the container, placed after the plain layers.
    box->set_items({"key", "coin"});
    box->set_item_hidden("key", true);
    add("key", 3, {52, 52}, {2, 2});
    add("coin", 5, {54, 54}, {2, 2});
    // The fader and the frame of an open container are no layers.
    add<Logged<bv::ContainerFaderSceneObject>>("fader", 7, {0, 0}, {4, 4});
    add<Frame>("frame", 8, {48, 48}, {12, 12});
    auto moon = add("moon", 6, {0, 0}, {5, 5});
    // An object in a sub-scene's folder is left out while the main scene is current. It is what
    // the second export below must find.
    moon->set_objects_folder("night");
    game_->update(0.01f);
    lamp->set_alpha(0.5f);

    bv::export_scene_to_psd(*scene_);
    const psd_reader::File f = psd_reader::read("psd_scenes/hall.psd");
    EXPECT_EQ(f.width, 1024);
    EXPECT_EQ(f.height, 768);
    // The name box appears twice: first as the container's own picture at depth 1, and last as the
    // record that names the group. A group's records run from the bottom up, so the closing marker
    // comes before its items.
    ASSERT_EQ(names(f), (std::vector<std::string>{"wall", "box", "lamp_shadow", "lamp", "</Layer group>", "key",
                                                  "coin", "box"}));
    EXPECT_EQ(f.records[0].opacity, 255);
    // Alpha 0.5 of 255 is 127.5, rounded up to 128. The shadow's layer stays at 255 and does not
    // take over the lamp's alpha.
    EXPECT_EQ(f.records[3].opacity, 128);
    EXPECT_EQ(f.records[2].opacity, 255);
    // The shadow's place is the lamp's position plus the offset: (1 + 5, 1 + 6) = (6, 7).
    EXPECT_EQ((std::vector<int>{f.records[2].left, f.records[2].top}), (std::vector<int>{6, 7}));
    EXPECT_EQ((std::vector<int>{f.records[0].left, f.records[0].top, f.records[0].right}),
              (std::vector<int>{10, 20, 14}));
    // The two values differ by 2, the bit that hides a layer: 8 is a shown layer and 10 a hidden
    // one.
    EXPECT_EQ(f.records[5].flags, 10); // the hidden key
    EXPECT_EQ(f.records[6].flags, 8);  // the coin shows
    EXPECT_EQ(f.records[7].flags, 10); // the group is hidden
    EXPECT_EQ(f.records[7].section, 2);
    EXPECT_EQ(f.records[4].section, 3);

    // With a sub-scene open the export takes its objects alone and adds its name to the file name,
    // so the main scene's file is not overwritten.
    scene_->sub_scenes().show_sub_scene("night");
    ASSERT_EQ(scene_->current_sub_scene(), "night");
    bv::export_scene_to_psd(*scene_);
    EXPECT_EQ(names(psd_reader::read("psd_scenes/hall_night.psd")), (std::vector<std::string>{"moon"}));
}

TEST_F(Exports, NoFileWithoutAPictureOfTwoByTwo) {
    add("dot", 0, {0, 0}, {1, 1});
    // Nine high but one wide: both sides must reach two for a picture to count. With neither
    // object counting, no file is made at all.
    add("line", 1, {0, 0}, {1, 9});
    game_->update(0.01f);
    bv::export_scene_to_psd(*scene_);
    EXPECT_FALSE(fs::exists("psd_scenes/hall.psd"));
}

TEST(SceneObjectsHtml, EveryTextIsEscapedAndTheFileDeclaresUtf8) {
    // This test needs no scene, so it uses no fixture and enters a work folder of its own, which
    // it leaves again at the end.
    game_test_folders::WorkFolder work;
    work.enter(process_home());
    bv::SceneObjectsHtmlReport report;
    // The levels are filled in the reverse of their expected order, since the report lists them
    // sorted by name. The data holds characters that need escaping in both the path and the
    // displayed name, and the Cyrillic wide text must come out as UTF-8.
    report["scene::ss"].push_back({"images/scene/ss/a&b.png", "a", "root/object_names/scene/ss/@a", L"<Ключ> & \"x's\""});
    report["kitchen"].push_back({"images/kitchen/cup.png", "cup", "root/k/@cup", L"cup"});
    bv::write_scene_objects_html("report.html", report);
    const std::string row = "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>\n<TR> <TD colspan=\"3\"><b align=\"center\"> ";
    const std::string head = "<TD> Object Image </TD><TD> Object Name </TD><TD> XML key </TD></TR>";
    EXPECT_EQ(game_test_folders::read_file("report.html"),
              "<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\"></HEAD>"
              "<BODY BGCOLOR=EEEEFF>" +
                  row + "kitchen: </b></TD></TR><TR>\n" + head +
                  "<TR>\n<TD><IMG SRC=\"images/kitchen/cup.png\"></TD><TD>cup</TD><TD>root/k/@cup</TD></TR></TABLE>" +
                  row + "scene::ss: </b></TD></TR><TR>\n" + head +
                  "<TR>\n<TD><IMG SRC=\"images/scene/ss/a&amp;b.png\"></TD>"
                  "<TD>&lt;Ключ&gt; &amp; &quot;x&apos;s&quot;</TD><TD>root/object_names/scene/ss/@a</TD></TR></TABLE>"
                  "</BODY></HTML>");
    work.leave();
}

TEST_F(Exports, TheReportListsTheObjectsFoundByNameOfEveryLevel) {
    // Writes a whole level file in which the scene's name is also the name of its element.
    const auto level = [](const std::string& scene, const std::string& inside) {
        write_file("xml/levels/" + scene + ".xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><scenes><" +
                                                       scene + ">" + inside + "</" + scene + "></scenes></root>\n");
    };
    // The cases in one level: two objects of the wanted type, one of another type, a sub-scene
    // with its own object and a sub-scene without objects.
    level("kitchen", "<objects><cup object_type=\"item_by_name\"/><plate object_type=\"image\"/>"
                     "<spoon object_type=\"item_by_name\"/></objects>"
                     "<sub_scenes><night><objects><fork object_type=\"item_by_name\"/></objects></night>"
                     "<empty/></sub_scenes>");
    level("garden", "<objects><tree object_type=\"image\"/></objects>");
    // The elements are left open, so this file does not parse. The export must pass over it and
    // still report kitchen.
    write_file("xml/levels/broken.xml", "<root><scenes>");
    const std::string kitchen = orvex::popcap_game::scene_data_folder("kitchen");
    write_png(kitchen + "/cup.png", 3, 2);
    write_png(kitchen + "/plate.png", 3, 2);
    write_file(kitchen + "/spoon.png", "not a picture");
    write_png(orvex::popcap_game::scene_data_folder("kitchen", "night") + "/fork.png", 2, 2);
    write_png(orvex::popcap_game::scene_data_folder("garden") + "/tree.png", 2, 2);

    bv::export_object_names_html();
    const std::string html = game_test_folders::read_file("object_names/object_names.html");
    EXPECT_NE(html.find("> kitchen: </b>"), std::string::npos);
    EXPECT_NE(html.find("> kitchen::night: </b>"), std::string::npos);
    // A level without any object of the wanted type gets no heading, and plate is left out because
    // of its type although its picture exists.
    EXPECT_EQ(html.find("garden"), std::string::npos);
    EXPECT_EQ(html.find("plate"), std::string::npos);
    // No text is defined for this key in the test, so the name column shows the key itself.
    EXPECT_NE(html.find("<TD><IMG SRC=\"images/kitchen/cup.png\"></TD><TD>root/object_names/kitchen/@cup</TD>"
                        "<TD>root/object_names/kitchen/@cup</TD>"),
              std::string::npos);
    EXPECT_NE(html.find("images/kitchen/night/fork.png"), std::string::npos);
    EXPECT_NE(html.find("root/object_names/kitchen/night/@fork"), std::string::npos);
    // A picture that does not load keeps its row, without its file.
    EXPECT_NE(html.find("images/kitchen/spoon.png"), std::string::npos);
    EXPECT_FALSE(fs::exists("object_names/images/kitchen/spoon.png"));
    EXPECT_TRUE(fs::exists("object_names/images/kitchen/cup.png"));
    EXPECT_TRUE(fs::exists("object_names/images/kitchen/night/fork.png"));
}

TEST_F(Exports, NoReportWithoutObjectsFoundByName) {
    write_file("xml/levels/garden.xml", "<root><scenes><garden><objects><tree object_type=\"image\"/></objects>"
                                        "</garden></scenes></root>");
    write_png(orvex::popcap_game::scene_data_folder("garden") + "/tree.png", 2, 2);
    bv::export_object_names_html();
    // The picture folder is made before it is known whether there is anything to report, so it
    // exists but stays empty, and no HTML file is written.
    EXPECT_TRUE(fs::is_directory("object_names/images"));
    EXPECT_FALSE(fs::exists("object_names/object_names.html"));
    EXPECT_TRUE(fs::is_empty("object_names/images"));
}

} // namespace
