// The scene's resources object over a fixture folder: preparing, stepping,
// released names kept over a save, the record, and stepping on a thread
// while the main thread marks names.
#include "SceneObjectsTestSupport.h"

#include <thread>

using namespace scene_objects_test;

namespace {

// Every test starts with two pictures and a layer_positions.xml on disk, a scene "hall" not yet
// attached to the game, and a resources object not yet added to that scene, so each test decides
// when preparing happens. The base SetUp has to run first because it enters the working folder the
// relative paths resolve against.
class SceneResources : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        write_png("data/objects/hall/a.png", 4, 4, 0xFF00FF00);
        write_png("data/objects/hall/b.png", 2, 2, 0xFFFF0000);
        write_file("data/objects/hall/layer_positions.xml", "<root/>");
        scene_ = make_scene("hall");
        resources_ = boost::shared_ptr<bv::SceneResourcesObject>(new bv::SceneResourcesObject());
    }
    boost::shared_ptr<bv::BrisvaleScene> scene_;
    boost::shared_ptr<bv::SceneResourcesObject> resources_;
};

// False covers both a loaded name and an unknown one, so a false result alone doesn't show that
// the name exists.
bool pending(const bv::SceneResourcesObject& resources, const std::string& name) {
    orvex::popcap_game::ResourceInfo info;
    return resources.find_info(name, info) && info.delay;
}

TEST_F(SceneResources, AddingPreparesTheFolderWithoutTheLayerPositions) {
    EXPECT_FALSE(resources_->has_loader());
    scene_->add_object(resources_);
    ASSERT_TRUE(resources_->has_loader());
    EXPECT_EQ(resources_->total_count(), 2);
    EXPECT_EQ(resources_->loaded_count(), 0);
    // The result tells whether more is left after the step: of two pictures the first step gives
    // true, while the second loads the last one and gives false.
    EXPECT_TRUE(resources_->load_next());
    EXPECT_FALSE(resources_->load_next());
    EXPECT_EQ(resources_->loaded_count(), 2);
    EXPECT_EQ(resources_->total_count(), 2);
    EXPECT_FALSE(resources_->load_next());
    EXPECT_EQ(resources_->loaded_count(), 2);

    // The file is a.png, so finding it as "A" shows that lookup ignores case.
    auto image = resources_->get_image("A");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 4);
    EXPECT_FALSE(resources_->get_image("layer_positions"));
    EXPECT_FALSE(resources_->get_image("missing"));
    EXPECT_FALSE(resources_->get_animation("missing"));
    EXPECT_EQ(resources_->sound_id("missing"), -1);
    std::string path;
    EXPECT_TRUE(resources_->resource_path("b", path));
    EXPECT_EQ(path, "data/objects/hall/b");
    EXPECT_FALSE(resources_->resource_path("missing", path));

    resources_->free_resources();
    EXPECT_EQ(resources_->loaded_count(), 0);
    EXPECT_TRUE(resources_->load_next());
}

TEST_F(SceneResources, AnotherAddOrAttachKeepsTheLoader) {
    scene_->add_object(resources_);
    // Written after the folder was listed: adding again and attaching keep the total at 2, and
    // only the explicit prepare() below counts this third picture.
    write_png("data/objects/hall/c.png", 1, 1, 0xFFFFFFFF);
    scene_->remove_object(resources_.get());
    scene_->add_object(resources_);
    attach(scene_);
    EXPECT_EQ(resources_->total_count(), 2);
    resources_->prepare();
    EXPECT_EQ(resources_->total_count(), 3);
}

TEST_F(SceneResources, ReleasedNamesSurviveASaveAndAreReleasedAgainWhenReached) {
    scene_->add_object(resources_);
    resources_->load_all();
    resources_->mark_unloaded("a");
    // A name the loader doesn't know leaves no mark, so the set below holds just "a".
    resources_->mark_unloaded("missing");
    EXPECT_TRUE(pending(*resources_, "a"));
    EXPECT_FALSE(pending(*resources_, "b"));
    EXPECT_EQ(resources_->unloaded_names(), (std::set<std::string>{"a"}));

    const std::string bytes = saved_bytes(*resources_);
    // Three little-endian 32-bit values, version 1, count 1 and name length 1, then the letter: 4
    // + 4 + 4 + 1 = 13 bytes. The explicit length keeps the string from ending at the first zero.
    EXPECT_EQ(bytes, std::string("\x01\0\0\0\x01\0\0\0\x01\0\0\0a", 13));
    auto read = boost::shared_ptr<bv::SceneResourcesObject>(new bv::SceneResourcesObject());
    ASSERT_TRUE(read_bytes(*read, bytes));
    EXPECT_TRUE(read->is_marked_unloaded("a"));
    // The game prepares a read object again; the fresh loader holds nothing.
    read->prepare_load("hall");
    EXPECT_FALSE(pending(*read, "a"));
    // This step reaches "a" and releases it again because of its mark; the next one loads "b",
    // which has none.
    EXPECT_TRUE(read->load_next());
    EXPECT_TRUE(pending(*read, "a"));
    EXPECT_FALSE(read->load_next());
    EXPECT_FALSE(pending(*read, "b"));
    // Its next user loads it afresh.
    EXPECT_TRUE(read->get_image("a"));
    EXPECT_TRUE(read->is_marked_unloaded("a"));
}

TEST_F(SceneResources, AVersionZeroRecordHasNoReleasedNames) {
    // Four zero bytes are version 0 with no count after it; saving then writes version 1 and a
    // count of 0, eight bytes.
    ASSERT_TRUE(read_bytes(*resources_, std::string(4, '\0')));
    EXPECT_TRUE(resources_->unloaded_names().empty());
    EXPECT_EQ(saved_bytes(*resources_), std::string("\x01\0\0\0\0\0\0\0", 8));
}

// Under ThreadSanitizer this shows the object's lock at work.
TEST_F(SceneResources, SteppingOnAThreadWhileTheMainThreadMarksNames) {
    for (int i = 0; i < 40; ++i) write_png("data/objects/hall/p" + std::to_string(i) + ".png", 1, 1, 0xFF000000);
    scene_->add_object(resources_);
    // Asserted before the thread starts, since a fatal failure returns from the test and
    // destroying an unjoined thread would terminate the process.
    ASSERT_EQ(resources_->total_count(), 42);
    std::thread loader([&] {
        while (resources_->load_next()) {
        }
    });
    // A mark may land before or after the loader reaches its picture; both orders must end with
    // the name pending.
    for (int i = 0; i < 40; i += 2) resources_->mark_unloaded("p" + std::to_string(i));
    loader.join();
    // Released pictures still count as loaded: all 42, though the 20 even-numbered ones are
    // marked.
    EXPECT_EQ(resources_->loaded_count(), 42);
    EXPECT_EQ(resources_->unloaded_names().size(), 20u);
    for (int i = 0; i < 40; i += 2) EXPECT_TRUE(pending(*resources_, "p" + std::to_string(i))) << i;
}

} // namespace
