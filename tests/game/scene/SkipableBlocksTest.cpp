// Skipable blocks: times scaled by the difficulty, elapsed time kept over a
// leave and reset by a close, readiness, the skip that runs the block's
// stored actions before announcing it, and the save block.
#include "SceneTestSupport.h"

#include "orvex/brisvale/GameDifficultRules.h"

#include "stream_test_support.h"

#include <orvex/popcap/ConfigValues.h>

using namespace scene_test;
namespace io = orvex::io;

namespace {

// Drives SkipableBlocksManager through its timers, the skip_block action and its save record.
// Entering a block starts its timer, updates advance it while it is entered, and a skip runs the
// block's actions and drops it. The fixture's scene stores two actions for "cellar", which a
// manager picks up by block name. Most tests use the scene's own manager, so game updates and
// dispatched actions reach it; the difficulty and save tests also build separate ones.
class Blocks : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        make_world("<stored_actions><skipable_blocks><cellar actions=\"open; light\"><open/><light/></cellar>"
                   "</skipable_blocks></stored_actions>");
    }
    bv::SkipableBlocksManager& blocks() { return scene_->skipable_blocks(); }
};

TEST_F(Blocks, ExpertModeDoublesTheTime) {
    write_level("attic", "");
    bv::BrisvaleGame game;
    // Under these rules the 60 seconds asked for below become 120.
    game.set_difficulty_rules(boost::shared_ptr<bv::GameDifficultRules>(new bv::BVGameDifficultRules(1)));
    auto attic = boost::make_shared<bv::BrisvaleScene>("attic");
    game.add_object(attic);
    bv::SkipableBlocksManager expert;
    expert.attach(attic.get());
    expert.enter("b", 60.0f);
    expert.update(119.0f);
    EXPECT_FALSE(expert.is_ready("b"));
    EXPECT_NEAR(expert.progress("b"), 119.0f / 120.0f, 1e-6f);
    // 119 + 1.5 is 120.5, but elapsed stops at the full time of 120.
    expert.update(1.5f);
    EXPECT_TRUE(expert.is_ready("b"));
    EXPECT_FLOAT_EQ(expert.blocks().at("b").elapsed, 120.0f);
    expert.detach();
}

TEST_F(Blocks, ElapsedTimeIsKeptOverALeaveAndResetByAClose) {
    blocks().enter("b", 100.0f);
    game_->update(30.0f);
    blocks().leave("b");
    EXPECT_FALSE(blocks().is_entered("b"));
    // The block has been left, so these 10 seconds are not counted and elapsed stays at 30.
    game_->update(10.0f);
    blocks().enter("b", 5.0f);
    EXPECT_TRUE(blocks().is_entered("b"));
    EXPECT_FLOAT_EQ(blocks().blocks().at("b").elapsed, 30.0f);
    EXPECT_FLOAT_EQ(blocks().blocks().at("b").time, 100.0f);
    // Entering a block that is already entered must not list it twice.
    blocks().enter("b", 5.0f);
    EXPECT_EQ(blocks().entered().size(), 1u);
    blocks().close("b");
    EXPECT_TRUE(blocks().blocks().empty());
    EXPECT_TRUE(blocks().entered().empty());
    // The close dropped the record, so this time the new length of 5 is taken and the timer starts
    // at 0.
    blocks().enter("b", 5.0f);
    EXPECT_FLOAT_EQ(blocks().blocks().at("b").elapsed, 0.0f);
    EXPECT_FLOAT_EQ(blocks().blocks().at("b").time, 5.0f);
    EXPECT_FLOAT_EQ(blocks().progress("nobody"), 0.0f);
}

TEST_F(Blocks, ReadinessIsAFullTimerATimeOfZeroOrTheDebugSetting) {
    blocks().enter("zero", 0.0f);
    blocks().enter("long", 50.0f);
    EXPECT_TRUE(blocks().is_ready("zero"));
    EXPECT_FALSE(blocks().is_ready("long"));
    auto& unlimit = orvex::popcap::config_values::debug_unlimit_hint;
    // The setting changes only when load() reads the config again, so both steps are needed here
    // and when it is put back.
    orvex::popcap::app_config().set(unlimit.path(), true);
    unlimit.load();
    // Kept in a variable so that the setting is restored before the check and can't leak into
    // later tests.
    const bool ready = blocks().is_ready("long");
    orvex::popcap::app_config().set(unlimit.path(), false);
    unlimit.load();
    EXPECT_TRUE(ready);
    EXPECT_FALSE(blocks().is_ready("nobody"));
}

TEST_F(Blocks, ASkipRunsTheStoredActionsThenAnnouncesTheBlock) {
    blocks().enter("cellar", 100.0f);
    // Not forced, and none of the 100 seconds have passed, so the skip is refused.
    dispatch(action("skip_block", {{"name", "cellar"}, {"forced", "false"}}));
    EXPECT_TRUE(recorder_->only("skipped").empty());
    recorder_->events.clear();
    dispatch(action("skip_block", {{"name", "cellar"}, {"forced", "true"}}));
    std::vector<std::string> seen;
    // Other events may be recorded too; only the two actions and the announcement matter, in their
    // order.
    for (const auto& e : recorder_->events)
        if (e.rfind("custom open", 0) == 0 || e.rfind("custom light", 0) == 0 || e.rfind("skipped", 0) == 0)
            seen.push_back(e);
    EXPECT_EQ(seen, (std::vector<std::string>{"custom open action_delay=0.00", "custom light action_delay=0.00", "skipped cellar"}));
    EXPECT_TRUE(blocks().blocks().empty());
    recorder_->events.clear();
    // The first skip removed the block, so a second one announces nothing.
    blocks().skip("cellar");
    EXPECT_TRUE(recorder_->only("skipped").empty());
}

TEST_F(Blocks, ASavedBlockReadsBackAndGetsItsActionsAtAttach) {
    blocks().enter("cellar", 100.0f);
    blocks().enter("stair", 10.0f);
    game_->update(4.0f);
    blocks().leave("stair");
    const std::string bytes = orvex::test::write_stream([&](io::OStream& os) { blocks().write(os); });
    orvex::test::OpenedInput in(bytes);
    bv::SkipableBlocksManager read;
    read.read(in.is);
    ASSERT_FALSE(in.is.fail());
    EXPECT_EQ(read.entered(), (std::list<std::string>{"cellar"}));
    ASSERT_EQ(read.blocks().size(), 2u);
    EXPECT_FLOAT_EQ(read.blocks().at("stair").elapsed, 4.0f);
    EXPECT_FALSE(read.blocks().at("stair").active);
    // Actions are not part of what reading restores; attach fills them from the scene and detach
    // empties them again.
    EXPECT_TRUE(read.blocks().at("cellar").actions.empty());
    read.attach(scene_.get());
    EXPECT_EQ(read.blocks().at("cellar").actions.size(), 2u);
    read.detach();
    EXPECT_TRUE(read.blocks().at("cellar").actions.empty());
}

} // namespace
