// The guide's record of the scenes a player has entered: unlocking on
// "attach_scene", the profile record and a damaged record.
#include "InterfaceTestSupport.h"

#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/GuideUnlockedScenesProfileObject.h"

using namespace interface_test;

namespace {

// The four bytes of the number as they lie in memory. The explicit length keeps zero bytes, at
// which a plain C string would end.
std::string u32(std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

TEST(GuideUnlockedScenes, TheRecordIsVersionZeroAndTheNamesInOrder) {
    bv::GuideUnlockedScenesProfileObject unlocked;
    EXPECT_EQ(unlocked.name(), "guide_unlocked_scenes");
    unlocked.unlock("forest");
    unlocked.unlock("cave");
    unlocked.unlock("forest");
    const std::string bytes = saved_bytes(unlocked);
    // Version, count, then a length and the text for each name. The second "forest" adds nothing,
    // so the count is 2, and "cave" comes first although it was unlocked later.
    EXPECT_EQ(bytes, u32(0) + u32(2) + u32(4) + "cave" + u32(6) + "forest");

    std::stringbuf buf(bytes, std::ios_base::in | std::ios_base::binary);
    orvex::io::IStream is(&buf);
    bv::GuideUnlockedScenesProfileObject read;
    // Reading replaces what the object held: this name must be gone afterwards.
    read.unlock("old");
    read.read(is);
    EXPECT_TRUE(is.good());
    EXPECT_EQ(read.unlocked_scenes(), unlocked.unlocked_scenes());
    EXPECT_FALSE(read.is_locked("cave"));
    EXPECT_TRUE(read.is_locked("old"));
}

TEST(GuideUnlockedScenes, ATruncatedRecordStopsAtTheFailureWithoutCrashing) {
    const std::string whole = u32(0) + u32(2) + u32(4) + "cave" + u32(6) + "forest";
    // The cuts fall in the version (2), in the count (6), inside "cave" (bytes 12 to 15, cut at
    // 14) and inside "forest" (bytes 20 to 25, cut at 23).
    for (const std::size_t cut : {std::size_t(2), std::size_t(6), std::size_t(14), whole.size() - 3}) {
        SCOPED_TRACE(cut);
        std::stringbuf buf(whole.substr(0, cut), std::ios_base::in | std::ios_base::binary);
        orvex::io::IStream is(&buf);
        bv::GuideUnlockedScenesProfileObject read;
        read.read(is);
        EXPECT_FALSE(is.good());
        // A name that was only partly read must not be entered. The test leaves open whether names
        // read before the failure are kept.
        EXPECT_FALSE(read.unlocked_scenes().count("forest"));
    }
    // A count far beyond the bytes is refused, not allocated.
    std::stringbuf buf(u32(0) + u32(0xFFFFFFFFu), std::ios_base::in | std::ios_base::binary);
    orvex::io::IStream is(&buf);
    bv::GuideUnlockedScenesProfileObject read;
    read.read(is);
    EXPECT_TRUE(read.unlocked_scenes().empty());
}

TEST(GuideUnlockedScenes, AUserThatOutlivesItsSessionLeavesItsObjectUnbound) {
    // The session writes the user's profile: into this process's home.
    game_test::process_home();
    auto user = boost::make_shared<logic::User>(L"tester", "tester");
    boost::shared_ptr<bv::GuideUnlockedScenesProfileObject> unlocked;
    {
        // The inner scope ends the session while the user and its object are still held outside.
        bv::BrisvaleGameSession session;
        session.set_user(user);
        unlocked = boost::dynamic_pointer_cast<bv::GuideUnlockedScenesProfileObject>(
            user->find_profile_object("guide_unlocked_scenes"));
        ASSERT_TRUE(unlocked) << "the session offers every new user the object";
        EXPECT_EQ(unlocked->session(), &session);
    }
    // The session must clear this pointer when it goes, or the object would be left pointing at a
    // destroyed session.
    EXPECT_EQ(unlocked->session(), nullptr);
}

class GuideProfile : public AppFixture {};

TEST_F(GuideProfile, EnteringAScenesUnlocksItWhileAttached) {
    ASSERT_NE(attach_game(), nullptr);
    auto unlocked = boost::make_shared<bv::GuideUnlockedScenesProfileObject>();
    EXPECT_TRUE(unlocked->is_locked("hall"));
    // The object belongs to no user here, so it is bound by hand; the binding is what lets it hear
    // attach_scene.
    unlocked->set_session(&session());
    const auto scene = bv::get_current_scene(*game_);
    ASSERT_NE(scene, nullptr);
    dispatcher().dispatch(bv::SceneAction(logic::events::attach_scene, scene));
    // Only the scene that was attached is unlocked, and "cave" stays locked.
    EXPECT_FALSE(unlocked->is_locked("hall"));
    EXPECT_TRUE(unlocked->is_locked("cave"));
    unlocked->set_session(nullptr);
    unlocked = boost::make_shared<bv::GuideUnlockedScenesProfileObject>();
    dispatcher().dispatch(bv::SceneAction(logic::events::attach_scene, scene));
    EXPECT_TRUE(unlocked->is_locked("hall")) << "a detached object hears nothing";
}

} // namespace
