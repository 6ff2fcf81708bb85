// The designer's scene commands that ask first: re-reading placements from
// the layer file writes only the keys an entry has; cropping and joining
// pictures keep a backup of every file they rewrite or delete, never join
// a name the level data uses, and renumber the deep levels.
#include "SceneTestSupport.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleGameScreen.h"
#include "orvex/brisvale/DarknessSceneObject.h"
#include "orvex/brisvale/InputMaskImage.h"
#include "orvex/brisvale/JoinImageObjects.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/SceneActionBranches.h"
#include "orvex/brisvale/SceneDesignAids.h"

#include "file_fault_support.h"

#include <appkit/AppKit.h>
#include <d3d/framework/ImageFiles.h>
#include <m/error_report.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/properties/Properties.h>
#include <win/user.h>

#include <fstream>

using namespace scene_test;

namespace {

// Fixture for commands that change the level data, the live objects and the picture files
// together. The usual course of a test is to write the level XML, add objects with matching
// placements, run one update, then call a command and compare its result in those three places.
// Placements are given twice, in the XML and to add(), because the properties and the live object
// are separate state. Message boxes are answered by boxes_, so an answer must be scripted before
// the command that asks. A world must exist before objects are added to it.
class DesignCommands : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        boxes_.mEcho = false;
    }
    std::string value(const TestObject& object, const std::string& name) {
        const auto* set = object.property_holder()->properties();
        const auto* property = set ? set->property(name) : nullptr;
        return property ? property->value() : "<none>";
    }
    // An object whose picture file lies where the scene's data says.
    boost::shared_ptr<TestObject> add_pictured(const std::string& name, std::int32_t deep, Point at, Size size) {
        // The size is used twice: for the live object and for the PNG on disk. The image id is set
        // before the path is asked for, and the path comes from the same function the commands'
        // results are checked with, so the test repeats no folder layout.
        auto object = add(name, deep, at, size);
        object->set_image_id(name);
        write_png(bv::object_picture_file(*object), size.width, size.height);
        return object;
    }
    // Object "a", a 10 x 10 picture at (-5, 0), with a 10 x 10 shadow at the offset.
    boost::shared_ptr<TestObject> add_shadowed(orvex::math::Vector2<int> offset) {
        const std::string at = std::to_string(offset.x) + "; " + std::to_string(offset.y);
        // The offset goes into the level data here and into the live picture below. Both must
        // agree at the start, since the tests compare the property text and the picture's own
        // offset after the crop.
        make_world("<objects><a object_type=\"image\" deep_level=\"1\" position=\"-5; 0\" shadow_offset=\"" + at +
                   "\"/></objects>");
        auto a = add_pictured("a", 1, {-5, 0}, {10, 10});
        // The update comes before the renderable is dereferenced. The shadow is then put on that
        // renderable by hand, and a file of the same 10 x 10 size is written for it.
        game_->update(0.01f);
        auto& picture = dynamic_cast<bv::SceneObjectRenderable&>(*a->renderable());
        picture.set_shadow_image(solid_image(10, 10, 0x80000000));
        picture.set_shadow_offset(offset);
        write_png(bv::object_shadow_file(*a), 10, 10);
        return a;
    }
    // Loads the file from disk, so it measures what was really written and not a picture still
    // held by an object. A file that does not load gives -1 x -1, which fails a comparison instead
    // of dereferencing null.
    Size file_size(const std::string& file) {
        auto image = ImageLib::get_image(file, false);
        return image ? Size{image->GetWidth(), image->GetHeight()} : Size{-1, -1};
    }
    int restarts() const { return restarts_; }
    // Registers a handler that counts the restart action, so a test sees that a restart was asked
    // for. The handler captures this and is registered with the session's dispatcher, so it has to
    // be dropped while both still exist.
    void count_restarts() {
        restart_registrations_ = std::make_unique<logic::PacketActionRegistrator>(&session_->action_dispatcher());
        restart_registrations_->register_action(logic::events::restart_current_scene,
                                                [this](const logic::BaseAction&) { ++restarts_; });
    }
    void TearDown() override {
        // The registrator was made with a pointer to the session's dispatcher. It is released
        // before the base fixture takes its state down, while that pointer is still good.
        restart_registrations_.reset();
        SceneFixture::TearDown();
    }
    appkit::ScriptedMessageBox boxes_;
    int restarts_ = 0;
    std::unique_ptr<logic::PacketActionRegistrator> restart_registrations_;
};

// Three objects cover the cases: door has an entry with a position and a separate shadow entry,
// lamp has an entry without a position, and chair has no entry. The level's values differ from the
// file's, so a key that was overwritten or wrongly kept shows up.
TEST_F(DesignCommands, RereadWritesOnlyTheKeysAnEntryHas) {
    make_world("<objects><door position=\"1; 2\" dimensions=\"7; 8\" deep_level=\"5\" alpha=\"0.5\"/>"
               "<lamp position=\"3; 3\" alpha=\"0.25\"/><chair position=\"9; 9\"/></objects>");
    const std::string folder = orvex::popcap_game::scene_data_folder("hall");
    write_file(folder + "/layer_positions.xml",
               "<root><door position=\"30; 40\"/><door_shadow position=\"33; 44\"/>"
               "<lamp dimensions=\"20;10\" deep_level=\"7\" alpha=\"0.333\"/></root>");
    auto door = add("door", 5);
    auto lamp = add("lamp", 1);
    auto chair = add("chair", 2);
    game_->update(0.01f);
    // Shows that the level's own value is in place before the command, so the later change can
    // only come from the layer file.
    ASSERT_EQ(value(*door, "position"), "1; 2");
    const logic::BaseAction reread(logic::events::reread_layer_positions);

    // With No the command must stop after the question: one box is shown and door keeps the
    // level's position.
    boxes_.Answer(IDNO);
    bv::scene_actions::reread_layer_positions(*scene_, reread);
    ASSERT_EQ(boxes_.mCalls.size(), 1u);
    EXPECT_EQ(boxes_.mCalls[0].caption, "Confirm reread layer_positions.xml");
    EXPECT_EQ(boxes_.mCalls[0].text, "Перечитать параметры объектов из layer_positions.xml?");
    EXPECT_EQ(boxes_.mCalls[0].buttons, win::windows_box_buttons(MB_YESNO));
    EXPECT_EQ(value(*door, "position"), "1; 2");

    boxes_.Answer(IDYES);
    bv::scene_actions::reread_layer_positions(*scene_, reread);
    // The new position must reach both the property, which is what gets saved, and the live
    // object, which is what is drawn.
    EXPECT_EQ(value(*door, "position"), "30; 40");
    EXPECT_EQ(door->position(), (Point{30, 40}));
    EXPECT_EQ(value(*door, "dimensions"), "7; 8");
    EXPECT_EQ(value(*door, "deep_level"), "5");
    EXPECT_EQ(value(*door, "alpha"), "0.5");
    // The shadow's entry holds a place on the screen, while the property holds an offset from the
    // picture: (33, 44) - (30, 40) = (3, 4). The level data had no such key, so it is added here.
    EXPECT_EQ(value(*door, "shadow_offset"), "3; 4");
    EXPECT_EQ(value(*lamp, "position"), "3; 3");
    // Values are written back in the data's own form: "20;10" gains a space after the semicolon,
    // and alpha 0.333 is cut to two decimals. The lamp's position has no key in its entry and
    // keeps the level's "3; 3".
    EXPECT_EQ(value(*lamp, "dimensions"), "20; 10");
    EXPECT_EQ(value(*lamp, "deep_level"), "7");
    EXPECT_EQ(value(*lamp, "alpha"), "0.33");
    EXPECT_EQ(lamp->deep_level(), 7);
    EXPECT_EQ(value(*lamp, "shadow_offset"), "<none>");
    EXPECT_EQ(value(*chair, "position"), "9; 9");
}

TEST_F(DesignCommands, TheSystemCursorShowsWhileTheBoxIsUp) {
    appkit::FakeApp app;
    make_world();
    bool custom_during_box = true;
    // This function takes the place of the scripted boxes for the test, since the cursor state has
    // to be read at the moment the box is up. It answers Yes, so the command runs on past the
    // question.
    const auto previous = orvex::set_message_box_function([&](const std::string&, const std::string&, int) {
        custom_during_box = app.mCustomCursorsEnabled;
        return IDYES;
    });
    // Both starting states are tried, because the command has to put back the state it found and
    // not simply turn custom cursors on afterwards.
    for (bool enabled : {true, false}) {
        app.EnableCustomCursors(enabled);
        // Reset to true in each round, so the check for false also proves that the box function
        // was called and did not just see a value left from the round before.
        custom_during_box = true;
        bv::scene_actions::reread_layer_positions(*scene_, logic::BaseAction(logic::events::reread_layer_positions));
        EXPECT_FALSE(custom_during_box);
        EXPECT_EQ(app.mCustomCursorsEnabled, enabled);
    }
    // The installed function refers to local variables of this test, so the previous one must be
    // back before they go out of scope.
    orvex::set_message_box_function(previous);
}

// With pictures 10 wide, a covers x 0 to 10, b 10 to 20, c 20 to 30, and d 25 to 35, overlapping
// c. That gives one pair free to join, one picture barred by the action that names it, and one
// lying over the barred picture. e is apart from the others and of another object type.
const std::string glue_level = "<objects>"
                               "<a object_type=\"image\" deep_level=\"1\" position=\"0; 0\" dimensions=\"10; 10\"/>"
                               "<b object_type=\"image\" deep_level=\"2\" position=\"10; 0\" dimensions=\"10; 10\"/>"
                               "<c object_type=\"image\" deep_level=\"3\" position=\"20; 0\"/>"
                               "<d object_type=\"image\" deep_level=\"4\" position=\"25; 0\"/>"
                               "<e object_type=\"material\" deep_level=\"5\" position=\"50; 0\"/>"
                               "</objects><actions><x type=\"hide_object\" name=\"c\"/></actions>";

TEST_F(DesignCommands, AdjacentPlainPicturesJoinIntoTheDeeperFile) {
    make_world(glue_level);
    auto a = add_pictured("a", 1, {0, 0}, {10, 10});
    auto b = add_pictured("b", 2, {10, 0}, {10, 10});
    auto c = add_pictured("c", 3, {20, 0}, {10, 10});
    auto d = add_pictured("d", 4, {25, 0}, {10, 10});
    auto e = add_pictured("e", 5, {50, 0}, {10, 10});
    game_->update(0.01f);
    // The paths are taken before the join, because they are needed afterwards to look for a
    // deleted file and for the backups.
    const std::string a_file = bv::object_picture_file(*a), b_file = bv::object_picture_file(*b);

    bv::PictureBackup backup("hall");
    EXPECT_TRUE(bv::join_image_objects(*scene_, backup));
    // Two 10 x 10 pictures side by side give 20 x 10, written to the file of a, the one with the
    // lower deep level. The live file of b is gone and its properties are marked unsaved, so that
    // it drops out of the saved level.
    EXPECT_EQ(file_size(a_file), (Size{20, 10}));
    EXPECT_FALSE(fs::exists(b_file));
    EXPECT_TRUE(b->property_holder()->properties()->unsaved());
    EXPECT_FALSE(a->property_holder()->properties()->unsaved());
    EXPECT_EQ(value(*a, "dimensions"), "20; 10");
    EXPECT_EQ(value(*a, "position"), "0; 0");
    // c is named by an action: kept; d over it cannot sink below it.
    EXPECT_TRUE(fs::exists(bv::object_picture_file(*c)));
    EXPECT_TRUE(fs::exists(bv::object_picture_file(*d)));
    EXPECT_FALSE(c->property_holder()->properties()->unsaved());
    // Renumbered in drawing order, the joined-away b left out.
    EXPECT_EQ(value(*a, "deep_level"), "0");
    // The joined-away b keeps its old number, while the remaining objects are numbered in steps of
    // 10 from 0. The material e is renumbered too, although it cannot be joined.
    EXPECT_EQ(value(*b, "deep_level"), "2");
    EXPECT_EQ(value(*c, "deep_level"), "10");
    EXPECT_EQ(value(*d, "deep_level"), "20");
    EXPECT_EQ(value(*e, "deep_level"), "30");
    // Both files kept before they were rewritten or deleted.
    ASSERT_EQ(backup.folder(), "glue_backup/hall/1/");
    // The copies are still 10 x 10 while the live file of a is 20 x 10, which shows that they were
    // made before the rewrite. The backup repeats the picture's whole path under its own folder.
    EXPECT_EQ(file_size(backup.folder() + a_file), (Size{10, 10}));
    EXPECT_EQ(file_size(backup.folder() + b_file), (Size{10, 10}));
    // The next run keeps its copies beside the first run's.
    bv::PictureBackup next("hall");
    // The file of b was deleted by the join, so there is nothing to copy and keep() reports
    // failure. The file of a still exists, and its copy in folder 2 is the joined 20 x 10 picture,
    // leaving the first run's original untouched.
    EXPECT_FALSE(next.keep(b_file));
    EXPECT_TRUE(next.keep(a_file));
    EXPECT_EQ(next.folder(), "glue_backup/hall/2/");
    EXPECT_EQ(file_size(next.folder() + a_file), (Size{20, 10}));
}

TEST_F(DesignCommands, APictureThatIsALinkViewJoinsWithItsPixels) {
    make_world(glue_level);
    auto a = add_pictured("a", 1, {0, 0}, {10, 10});
    auto b = add_pictured("b", 2, {10, 0}, {10, 10});
    game_->update(0.01f);
    // b shows a rectangle of a shared texture, as an image link gives it.
    auto view = std::make_shared<Sexy::MemoryImage>();
    // The view has a parent image and a size of its own, set by hand below. The parent is green
    // while the fixture's pictures are white, so the source of each joined pixel can be told by
    // its colour.
    view->SetParent(solid_image(30, 30, 0xFF00FF00u), 20, 20);
    view->mWidth = 10;
    view->mHeight = 10;
    dynamic_cast<bv::SceneObjectRenderable&>(*b->renderable()).set_image(view);
    bv::PictureBackup backup("hall");
    ASSERT_TRUE(bv::join_image_objects(*scene_, backup));
    auto joined = ImageLib::get_image(bv::object_picture_file(*a), false);
    ASSERT_TRUE(joined);
    ASSERT_EQ(joined->GetWidth(), 20);
    // Pixels lie row by row, so the index is y * width + x. Row 5, x 15 falls in the right half,
    // which came from b; x 5 in the same row falls in the half from a. The width is asserted first
    // because the index relies on it.
    EXPECT_EQ(joined->GetBits()[5 * 20 + 15], 0xFF00FF00u) << "the view's pixels";
    EXPECT_EQ(joined->GetBits()[5 * 20 + 5], 0xFFFFFFFFu);
}

// a and c are plain; b (material) lies between them in depth. Away from c,
// c sinks below b and joins a; touching c, it keeps c over it.
class Sinking : public DesignCommands, public ::testing::WithParamInterface<bool> {};

// When touching, b covers x 12 to 22 and c covers 10 to 20, so moving c below b would change what
// is seen. Otherwise b stands at (100, 100) and the order of b and c does not matter. In both
// cases a and c share the edge at x 10.
TEST_P(Sinking, APictureSinksOnlyBelowAnObjectItDoesNotTouch) {
    const bool touching = GetParam();
    make_world("<objects><a object_type=\"image\" deep_level=\"1\"/><b object_type=\"material\" deep_level=\"2\"/>"
               "<c object_type=\"image\" deep_level=\"3\"/></objects>");
    auto a = add_pictured("a", 1, {0, 0}, {10, 10});
    auto b = add_pictured("b", 2, touching ? Point{12, 0} : Point{100, 100}, {10, 10});
    auto c = add_pictured("c", 3, {10, 0}, {10, 10});
    game_->update(0.01f);
    bv::PictureBackup backup("hall");
    EXPECT_EQ(bv::join_image_objects(*scene_, backup), !touching);
    EXPECT_EQ(fs::exists(bv::object_picture_file(*c)), touching);
    // After a join the levels are renumbered and b follows a, getting 10. Without a join nothing
    // is renumbered and b keeps the 2 from the level data.
    EXPECT_EQ(value(*b, "deep_level"), touching ? "2" : "10");
}
INSTANTIATE_TEST_SUITE_P(Both, Sinking, ::testing::Bool());

// Here a sticks out at the top left and c at the bottom right, while b meets a only at a corner.
// The joined picture covers the rectangle around all three, cut to the 1024 x 768 screen, and the
// gaps between them must stay transparent.
TEST_F(DesignCommands, RunsAreClippedToTheScreen) {
    make_world("<objects><a object_type=\"image\" deep_level=\"1\" position=\"-4; -6\" dimensions=\"10; 10\"/>"
               "<b object_type=\"image\" deep_level=\"2\"/><c object_type=\"image\" deep_level=\"3\"/>"
               "</objects>");
    auto a = add_pictured("a", 1, {-4, -6}, {10, 10});
    add_pictured("b", 2, {6, 4}, {10, 10});
    add_pictured("c", 3, {1020, 760}, {10, 10});
    game_->update(0.01f);
    bv::PictureBackup backup("hall");
    EXPECT_TRUE(bv::join_image_objects(*scene_, backup));
    // Unclipped, the run would start at (-4, -6) and end at (1030, 770). Clipping moves the corner
    // to (0, 0), and the saved position has to move with it or the picture would be drawn shifted.
    EXPECT_EQ(value(*a, "position"), "0; 0");
    EXPECT_EQ(value(*a, "dimensions"), "1024; 768");
    auto joined = ImageLib::get_image(bv::object_picture_file(*a), false);
    ASSERT_TRUE(joined);
    ASSERT_EQ(joined->GetWidth(), 1024);
    ASSERT_EQ(joined->GetHeight(), 768);
    // The top byte of a pixel is its alpha. The points below sit on both sides of the pictures'
    // edges: a has x 0 to 5 and y 0 to 3 left after clipping, b starts at (6, 4), and c starts at
    // x 1020, so a shift by one pixel fails.
    const auto alpha = [&](int x, int y) { return joined->GetBits()[y * 1024 + x] >> 24; };
    EXPECT_EQ(alpha(0, 0), 0xFFu);    // a's visible part from the corner
    EXPECT_EQ(alpha(5, 3), 0xFFu);    // a's last pixel
    EXPECT_EQ(alpha(6, 4), 0xFFu);    // b
    EXPECT_EQ(alpha(0, 5), 0u);       // below a, left of b
    EXPECT_EQ(alpha(6, 3), 0u);       // right of a, above b
    EXPECT_EQ(alpha(1023, 767), 0xFFu); // c up to the edges
    EXPECT_EQ(alpha(1019, 767), 0u);
}

TEST_F(DesignCommands, GlueAsksCropsOnlyWhenToldAndRestartsTheScene) {
    make_world("<objects><a object_type=\"image\" deep_level=\"1\" position=\"-5; 0\" dimensions=\"10; 10\"/>"
               "<b object_type=\"image\" deep_level=\"2\" position=\"5; 0\"/></objects>");
    count_restarts();
    // After its crop a covers x 0 to 5 and touches b at 5, so the pair could also be joined. That
    // makes the later check for b's file meaningful.
    auto a = add_pictured("a", 1, {-5, 0}, {10, 10});
    auto b = add_pictured("b", 2, {5, 0}, {10, 10});
    game_->update(0.01f);
    const std::string a_file = bv::object_picture_file(*a);
    // Kept for comparison: after the command the scene's first object must be another resources
    // object than this one.
    const auto old_resources = scene_->scene_resources();

    boxes_.Answer(IDNO);
    // The flag chooses the command: true asks about cropping and false, as used in a later test,
    // asks about joining. No must leave the file at its full 10 x 10.
    bv::scene_actions::glue_scene_objects(*scene_, bv::GlueSceneObjectsAction(true));
    ASSERT_EQ(boxes_.mCalls.size(), 1u);
    EXPECT_EQ(boxes_.mCalls[0].text, "Обрезать объекты сцены?");
    EXPECT_EQ(boxes_.mCalls[0].caption, "Question");
    EXPECT_EQ(boxes_.mCalls[0].buttons, win::windows_box_buttons(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(file_size(a_file), (Size{10, 10}));

    boxes_.Answer(IDYES);
    bv::scene_actions::glue_scene_objects(*scene_, bv::GlueSceneObjectsAction(true));
    EXPECT_EQ(file_size(a_file), (Size{5, 10}));
    EXPECT_EQ(value(*a, "position"), "0; 0");
    EXPECT_EQ(value(*a, "dimensions"), "5; 10");
    // Cropped only: b stays a picture of its own.
    EXPECT_TRUE(fs::exists(bv::object_picture_file(*b)));
    EXPECT_EQ(file_size("glue_backup/hall/1/" + a_file), (Size{10, 10}));
    // One restart for the two calls: the refused one must not ask for any.
    EXPECT_EQ(restarts(), 1);
    EXPECT_NE(scene_->objects().front(), old_resources);
    EXPECT_TRUE(boost::dynamic_pointer_cast<bv::SceneResourcesObject>(scene_->objects().front()));
}

// With no place for the backup (a file where its folder goes) no picture is
// rewritten or deleted, and nothing is joined or cropped.
TEST_F(DesignCommands, WithoutABackupNothingIsRewrittenOrDeleted) {
    make_world("<objects><a object_type=\"image\" deep_level=\"1\" position=\"-5; 0\"/>"
               "<b object_type=\"image\" deep_level=\"2\"/></objects>");
    auto a = add_pictured("a", 1, {-5, 0}, {10, 10});
    auto b = add_pictured("b", 2, {5, 0}, {10, 10});
    game_->update(0.01f);
    fs::create_directories("glue_backup");
    // A plain file now has the name the backup folder needs, so no numbered folder can be made
    // under it. The pictures give both commands work to do: a sticks out by 5 and touches b, so a
    // false result comes from the failed backup.
    std::ofstream("glue_backup/hall") << "in the way";
    bv::PictureBackup backup("hall");
    EXPECT_FALSE(bv::glue_scene_objects(*scene_, backup));
    EXPECT_FALSE(bv::join_image_objects(*scene_, backup));
    EXPECT_EQ(file_size(bv::object_picture_file(*a)), (Size{10, 10}));
    EXPECT_EQ(file_size(bv::object_picture_file(*b)), (Size{10, 10}));
    EXPECT_EQ(value(*a, "position"), "-5; 0");
    EXPECT_FALSE(b->property_holder()->properties()->unsaved());
}

// A picture whose new file cannot be written keeps its old file, picture
// and placement; the next picture is still cropped.
TEST_F(DesignCommands, AFailedPictureWriteLeavesTheObjectAsItWas) {
    make_world("<objects><a object_type=\"image\" deep_level=\"1\" position=\"-5; 0\" dimensions=\"10; 10\"/>"
               "<b object_type=\"image\" deep_level=\"2\" position=\"-2; 0\" dimensions=\"10; 10\"/></objects>");
    auto a = add_pictured("a", 1, {-5, 0}, {10, 10});
    auto b = add_pictured("b", 2, {-2, 0}, {10, 10});
    game_->update(0.01f);
    const std::string a_file = bv::object_picture_file(*a);
    // The whole file is compared byte by byte, and the picture by its address, so a rewrite with
    // equal size or a replaced image would be noticed.
    const std::string before = game_test_folders::read_file(a_file);
    const auto* a_picture = dynamic_cast<bv::SceneObjectRenderable&>(*a->renderable()).image().get();
    bv::PictureBackup backup("hall");
    {
        orvex::test::FileFaults faults;
        // Only the first write fails. It falls on a, and b is cropped after it with writes working
        // again, which is why the command as a whole still reports true.
        faults.fail_at(orvex::test::FileCall::write, 1);
        EXPECT_TRUE(bv::glue_scene_objects(*scene_, backup));
        // Proves that the fault was really met; without this the checks on a would say nothing
        // about a failed write.
        EXPECT_TRUE(faults.failed());
    }
    EXPECT_EQ(game_test_folders::read_file(a_file), before);
    // The new picture goes through a temporary file beside the old one, and a failed write must
    // not leave it behind.
    EXPECT_FALSE(fs::exists(a_file + ".tmp"));
    EXPECT_EQ(value(*a, "position"), "-5; 0");
    EXPECT_EQ(value(*a, "dimensions"), "10; 10");
    EXPECT_EQ(a->position(), (Point{-5, 0}));
    EXPECT_EQ(dynamic_cast<bv::SceneObjectRenderable&>(*a->renderable()).image().get(), a_picture);
    // b started at x -2, so 8 of its 10 columns are on the screen and its corner moves to 0.
    EXPECT_EQ(file_size(bv::object_picture_file(*b)), (Size{8, 10}));
    EXPECT_EQ(value(*b, "position"), "0; 0");
}

// A picture wholly off the window would become 0 x 0, which no PNG file
// holds: its file and placement stay, and the failure is the only effect.
TEST_F(DesignCommands, APictureWhollyOffTheWindowKeepsItsFile) {
    make_world("<objects><a object_type=\"image\" deep_level=\"1\" position=\"2000; 10\" dimensions=\"10; 10\"/>"
               "</objects>");
    auto a = add_pictured("a", 1, {2000, 10}, {10, 10});
    game_->update(0.01f);
    const std::string before = game_test_folders::read_file(bv::object_picture_file(*a));
    bv::PictureBackup backup("hall");
    // The picture starts at x 2000, past the screen width of 1024. As the only object it gives the
    // command nothing it can do, so the result is false.
    EXPECT_FALSE(bv::glue_scene_objects(*scene_, backup));
    EXPECT_EQ(game_test_folders::read_file(bv::object_picture_file(*a)), before);
    EXPECT_EQ(value(*a, "position"), "2000; 10");
    EXPECT_EQ(value(*a, "dimensions"), "10; 10");
    EXPECT_EQ(a->position(), (Point{2000, 10}));
}

// A masked object whose corner moves keeps its mask over the same pixels;
// one cut only at the right keeps its offset.
TEST_F(DesignCommands, ACroppedCornerMovesTheInputMaskOffset) {
    make_world("<objects><a object_type=\"image\" deep_level=\"1\" position=\"-5; -3\"/>"
               "<b object_type=\"image\" deep_level=\"2\" position=\"1020; 0\"/></objects>");
    auto a = add_pictured("a", 1, {-5, -3}, {10, 10});
    auto b = add_pictured("b", 2, {1020, 0}, {10, 10});
    game_->update(0.01f);
    for (const auto& object : {a, b}) {
        auto mask = std::make_shared<bv::InputMaskImage>();
        mask->build(*solid_image(10, 10));
        // The mask offset counts from the picture's corner. For a the mask stands at (-5 + 2, -3 +
        // 3) = (-3, 0) on the screen; with the corner moved to (0, 0) the offset must become (-3,
        // 0).
        object->set_input_mask(mask, {2, 3});
    }
    bv::PictureBackup backup("hall");
    EXPECT_TRUE(bv::glue_scene_objects(*scene_, backup));
    EXPECT_EQ(value(*a, "position"), "0; 0");
    EXPECT_EQ(value(*a, "input_offset"), "-3; 0");
    // b starts at x 1020 and has 4 columns left before 1024. Its corner does not move, so no
    // offset is written to its properties.
    EXPECT_EQ(value(*b, "dimensions"), "4; 10");
    EXPECT_EQ(value(*b, "input_offset"), "<none>");
}

TEST_F(DesignCommands, GlueWithoutEffectSaysSoAndDoesNotRestart) {
    make_world("<objects><a object_type=\"image\" deep_level=\"1\"/></objects>");
    count_restarts();
    // A single picture wholly inside the window has no partner to join and nothing to cut.
    add_pictured("a", 1, {10, 10}, {10, 10});
    game_->update(0.01f);
    boxes_.Answer(IDYES);
    bv::scene_actions::glue_scene_objects(*scene_, bv::GlueSceneObjectsAction(false));
    // Two boxes: the question, then the warning that nothing changed. Without a change there must
    // also be no restart, and no backup folder is left on disk.
    ASSERT_EQ(boxes_.mCalls.size(), 2u);
    EXPECT_EQ(boxes_.mCalls[0].text, "Склеить объекты сцены?");
    EXPECT_EQ(boxes_.mCalls[1].text, "Нет эффекта");
    EXPECT_EQ(boxes_.mCalls[1].caption, "Warning");
    EXPECT_EQ(boxes_.mCalls[1].buttons, win::windows_box_buttons(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(restarts(), 0);
    EXPECT_FALSE(fs::exists("glue_backup"));
}

TEST_F(DesignCommands, DarknessIsNeverCropped) {
    make_world("<objects><dark object_type=\"darkness\" deep_level=\"1\" position=\"-5; 0\"/></objects>");
    // Built by hand because add_pictured() makes TestObject objects, while this rule depends on
    // the darkness class itself. It gets a picture, a position of -5 and a file, just as a picture
    // that would be cropped.
    auto dark = boost::make_shared<bv::DarknessSceneObject>("dark", 1);
    dark->set_image_id("dark");
    scene_->add_object(dark);
    game_->update(0.01f);
    dark->set_renderable(boost::make_shared<bv::SceneObjectRenderable>(
        solid_image(10, 10), nullptr, std::weak_ptr<orvex::properties::PropertyHolder>(), 1));
    dark->set_position({-5, 0});
    write_png(bv::object_picture_file(*dark), 10, 10);
    bv::PictureBackup backup("hall");
    EXPECT_FALSE(bv::glue_scene_objects(*scene_, backup));
    EXPECT_EQ(file_size(bv::object_picture_file(*dark)), (Size{10, 10}));
}

TEST_F(DesignCommands, ACroppedShadowKeepsItsPlaceOnTheScreen) {
    auto a = add_shadowed({-4, 2});
    bv::PictureBackup backup("hall");
    EXPECT_TRUE(bv::glue_scene_objects(*scene_, backup));
    // The shadow stood at (-9, 2): cut to (0, 2), 1 x 10, offset from (0, 0).
    EXPECT_EQ(value(*a, "shadow_offset"), "0; 2");
    EXPECT_EQ(file_size(bv::object_shadow_file(*a)), (Size{1, 10}));
    // The shadow has a file of its own, so the full 10 x 10 shadow must be in the backup as well
    // as the picture.
    EXPECT_EQ(file_size(backup.folder() + bv::object_shadow_file(*a)), (Size{10, 10}));
}

// A shadow inside the window is not rewritten, yet its offset follows the
// picture's new corner so that it stays where it was on the screen.
TEST_F(DesignCommands, AnUncutShadowKeepsItsPlaceWhenThePictureMoves) {
    auto a = add_shadowed({10, 2});
    auto& picture = dynamic_cast<bv::SceneObjectRenderable&>(*a->renderable());
    const std::string shadow_before = game_test_folders::read_file(bv::object_shadow_file(*a));
    bv::PictureBackup backup("hall");
    EXPECT_TRUE(bv::glue_scene_objects(*scene_, backup));
    EXPECT_EQ(value(*a, "position"), "0; 0");
    // The shadow stands at (-5 + 10, 0 + 2) = (5, 2), wholly on the screen. When the picture's
    // corner moves to (0, 0), the offset drops from 10 to 5 to keep it there, in the property and
    // in the live picture alike.
    EXPECT_EQ(value(*a, "shadow_offset"), "5; 2");
    EXPECT_EQ(picture.shadow_offset(), (orvex::math::Vector2<int>{5, 2}));
    EXPECT_EQ(game_test_folders::read_file(bv::object_shadow_file(*a)), shadow_before);
}

} // namespace
