// The scene's marks and the two lantern switches: their actions through the
// session's dispatcher while the scene is attached, and their records.
#include "SceneTestSupport.h"

#include "orvex/brisvale/KeyHolderSceneObject.h"

#include "stream_test_support.h"

namespace {

using namespace scene_test;
using orvex::test::Bytes;

// Puts one marks object and both switches into a single scene, so each action dispatched by a test
// can reach all three and the test can check which of them reacted. The objects are members, so a
// test can read their state directly, even after the game is detached.
class Marks : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        make_world("", false);
        // The three pointers have different types, so each is turned into a base pointer to fit
        // one initializer list. They join the scene before the game is attached.
        for (const logic::BaseSceneObjectPtr object : {logic::BaseSceneObjectPtr(marks_), logic::BaseSceneObjectPtr(lantern_), logic::BaseSceneObjectPtr(ultra_violet_)})
            scene_->add_object(object);
        session_->attach_game(game_, 0);
    }
    boost::shared_ptr<bv::KeyHolderSceneObject> marks_ = boost::make_shared<bv::KeyHolderSceneObject>();
    boost::shared_ptr<bv::LanternSceneObject> lantern_ = boost::make_shared<bv::LanternSceneObject>();
    boost::shared_ptr<bv::UltraVioletLanternSceneObject> ultra_violet_ =
        boost::make_shared<bv::UltraVioletLanternSceneObject>();
};

TEST_F(Marks, SetAndResetSplitTheNameList) {
    dispatch(action("set_mark", {{"name", "a; b;c"}}));
    // The blank after the first semicolon is not part of the name: "a; b;c" gives "b", not " b".
    EXPECT_EQ(marks_->marks(), (std::set<std::string>{"a", "b", "c"}));
    // None of these four actions may change the set: a duplicate name, a name that is not there,
    // an action with no name parameter, and "set_marks", which merely starts like a known action.
    dispatch(action("set_mark", {{"name", "a"}}));
    dispatch(action("reset_mark", {{"name", "absent"}}));
    dispatch(action("set_mark"));
    dispatch(action("set_marks", {{"name", "d"}}));
    EXPECT_EQ(marks_->marks(), (std::set<std::string>{"a", "b", "c"}));
    dispatch(action("reset_mark", {{"name", "a; b;c"}}));
    EXPECT_TRUE(marks_->marks().empty());
}

TEST_F(Marks, EachSwitchAnswersOnlyItsOwnPair) {
    dispatch(action("lantern_on"));
    // A second "on" leaves the lantern on, so the action sets the state rather than toggling it.
    dispatch(action("lantern_on"));
    EXPECT_TRUE(lantern_->is_on());
    EXPECT_FALSE(ultra_violet_->is_on());
    dispatch(action("ultra_violet_on"));
    dispatch(action("lantern_off"));
    EXPECT_FALSE(lantern_->is_on());
    EXPECT_TRUE(ultra_violet_->is_on());
    dispatch(action("ultra_violet_on_"));
    dispatch(action("ultra_violet_off"));
    dispatch(action("ultra_violet_off"));
    EXPECT_FALSE(ultra_violet_->is_on());
}

TEST_F(Marks, DetachedObjectsHearNothingAndKeepTheirState) {
    dispatch(action("set_mark", {{"name", "kept"}}));
    dispatch(action("lantern_on"));
    session_->detach_game();
    // Both actions would change the state if the objects were still listening: one adds a mark,
    // the other turns the lantern off.
    dispatch(action("set_mark", {{"name", "late"}}));
    dispatch(action("lantern_off"));
    EXPECT_EQ(marks_->marks(), std::set<std::string>{"kept"});
    EXPECT_TRUE(lantern_->is_on());
}

TEST_F(Marks, RecordsAreGolden) {
    // The names go in as c, a, b and are recorded as a, b, c, because the marks form a sorted set.
    // The bytes therefore do not depend on the order of setting.
    for (const char* name : {"c", "a", "b"}) marks_->set_mark(name);
    dispatch(action("ultra_violet_on"));
    const auto bytes_of = [](const orvex::io::Object& object) {
        return orvex::test::write_stream([&](orvex::io::OStream& os) { object.write(os); });
    };
    const std::string marks = bytes_of(*marks_);
    // A callback that writes nothing yields just what the stream puts in front by itself, so the
    // expected bytes below need to spell out the record alone.
    const std::string header = orvex::test::write_stream([](orvex::io::OStream&) {});
    // A 32-bit zero, a 32-bit count of names, then the names. The switches below have the same
    // leading zero, followed by one byte for on or off.
    EXPECT_EQ(marks, header + Bytes().u32(0).u32(3).str("a").str("b").str("c").s);
    EXPECT_EQ(bytes_of(*lantern_), header + Bytes().u32(0).u8(0).s);
    EXPECT_EQ(bytes_of(*ultra_violet_), header + Bytes().u32(0).u8(1).s);

    bv::KeyHolderSceneObject marks_copy;
    // Reading has to replace the marks rather than add to them, or "stale" would show up in the
    // result.
    marks_copy.set_mark("stale");
    orvex::test::OpenedInput in(marks);
    marks_copy.read(in.is);
    EXPECT_EQ(marks_copy.marks(), (std::set<std::string>{"a", "b", "c"}));
    bv::UltraVioletLanternSceneObject switch_copy;
    orvex::test::OpenedInput switch_in(bytes_of(*ultra_violet_));
    switch_copy.read(switch_in.is);
    EXPECT_TRUE(switch_copy.is_on());

    // A count beyond the bytes left fails the stream instead of reading on.
    orvex::test::OpenedInput bad(header + Bytes().u32(0).u32(1000000).str("a").s);
    // The count promises 1000000 names while a single one follows.
    bv::KeyHolderSceneObject damaged;
    damaged.read(bad.is);
    EXPECT_TRUE(bad.is.fail());
}

} // namespace
