// Sub-scenes: the groups built at the first loaded update, switching that
// remembers each object's visibility, and the save block that keeps the
// groups from being built again.
#include "SceneTestSupport.h"

#include "stream_test_support.h"

#include <m/ptr.h>
#include <m/stream_file.h>

using namespace scene_test;
namespace io = orvex::io;

namespace {

class SubScenes : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        make_world();
        day_ = add("day", 1);
        night_ = add("night_lamp", 1);
        night_->set_objects_folder("night");
    }
    bv::SubScenesManager& sub_scenes() { return scene_->sub_scenes(); }
    boost::shared_ptr<TestObject> day_, night_;
};

TEST_F(SubScenes, TheFirstUpdateGroupsAndSwitchesRememberVisibility) {
    EXPECT_FALSE(sub_scenes().has_groups());
    game_->update(0.1f);
    ASSERT_TRUE(sub_scenes().has_groups());
    EXPECT_TRUE(day_->is_visible());
    EXPECT_FALSE(night_->is_visible());
    dispatch(action("show_sub_scene", {{"name", "night"}}));
    EXPECT_EQ(scene_->current_sub_scene(), "night");
    EXPECT_FALSE(day_->is_visible());
    EXPECT_TRUE(night_->is_visible());
    // Hidden while its sub-scene was shown: stays hidden when it comes back.
    night_->hide();
    sub_scenes().show_sub_scene("");
    EXPECT_TRUE(day_->is_visible());
    sub_scenes().show_sub_scene("night");
    EXPECT_FALSE(night_->is_visible());
    // The current name again changes nothing.
    day_->set_visible(true);
    sub_scenes().show_sub_scene("night");
    EXPECT_TRUE(day_->is_visible());
    // A name without a group still becomes current.
    sub_scenes().show_sub_scene("dawn");
    EXPECT_EQ(sub_scenes().current(), "dawn");
}

TEST_F(SubScenes, ASwitchBeforeTheGroupsOnlyChangesTheName) {
    sub_scenes().show_sub_scene("night");
    EXPECT_TRUE(day_->is_visible());
    game_->update(0.1f);
    EXPECT_FALSE(day_->is_visible());
    EXPECT_TRUE(night_->is_visible());
}

TEST_F(SubScenes, ALoadKeepsTheGroupsAndTheCurrentName) {
    auto cup = boost::make_shared<bv::MaterialSceneObject>("cup", 1);
    cup->set_objects_folder("night");
    scene_->remove_object(day_.get());
    scene_->remove_object(night_.get());
    scene_->add_object(cup);
    game_->update(0.1f);
    sub_scenes().show_sub_scene("night");
    const std::string bytes = orvex::test::write_stream([&](io::OStream& os) {
        io::write_shared(os, cup);
        sub_scenes().write(os);
    });
    orvex::test::OpenedInput in(bytes);
    boost::shared_ptr<bv::MaterialSceneObject> copy;
    bv::SubScenesManager read(nullptr);
    io::read_shared(in.is, copy);
    read.read(in.is);
    ASSERT_FALSE(in.is.fail());
    EXPECT_EQ(read.current(), "night");
    ASSERT_TRUE(read.has_groups());
    ASSERT_EQ(read.groups().at("night").size(), 1u);
    EXPECT_EQ(read.groups().at("night").front().object.lock(), copy);
    // Built groups are never built again.
    read.build_groups();
    EXPECT_EQ(read.groups().size(), 1u);
}

} // namespace
