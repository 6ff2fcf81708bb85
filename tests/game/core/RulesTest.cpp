// Difficulty rules: the normal and expert levels, their save format and the
// factor a game without rules answers.
#include "GameTestSupport.h"
#include "stream_test_support.h"

#include "orvex/brisvale/GameDifficultRules.h"

using namespace game_test;
using orvex::test::Bytes;

namespace {

TEST(Rules, Levels) {
    // One row per level: the level given to the rules and the three answers expected for it.
    struct Row {
        std::int32_t level;
        bool normal;
        float factor;
        const char* decorated;
    };
    // The answers depend on the level in different ways. Level 0 alone is normal, and both others
    // double the time factor, but only level 1 adds the _expert suffix: level 2 leaves the path as
    // it is.
    for (const Row& row : {Row{0, true, 1.0f, "root/common/click_penalty"},
                           Row{1, false, 2.0f, "root/common/click_penalty_expert"},
                           Row{2, false, 2.0f, "root/common/click_penalty"}}) {
        bv::BVGameDifficultRules rules(row.level);
        EXPECT_EQ(rules.is_normal(), row.normal);
        EXPECT_FLOAT_EQ(rules.time_factor(), row.factor);
        std::string path = "root/common/click_penalty";
        rules.decorate_name(path);
        EXPECT_EQ(path, row.decorated);
    }
}

TEST(Rules, SaveFormat) {
    bv::BVGameDifficultRules rules(1);
    EXPECT_EQ(orvex::test::write_stream([&](orvex::io::OStream& os) { rules.write(os); }),
              Bytes().header().u32(0).u32(1).s);
    // The first number is written as 0, yet input with 7 in its place is still read. The level
    // comes from the second number, here 2.
    orvex::test::OpenedInput in(Bytes().header().u32(7).u32(2).s);
    bv::BVGameDifficultRules read;
    read.read(in.is);
    EXPECT_EQ(read.level(), 2);
}

TEST(Rules, AGameWithoutRulesPlaysNormal) {
    bv::BrisvaleGame game;
    EXPECT_FLOAT_EQ(bv::difficulty_time_factor(&game), 1.0f);
    EXPECT_FLOAT_EQ(bv::difficulty_time_factor(nullptr), 1.0f);
    EXPECT_TRUE(bv::difficulty_is_normal(&game));
    EXPECT_TRUE(bv::difficulty_is_normal(nullptr));
    std::string path = "root/common/click_penalty";
    // The name is changed in place, so the unchanged path after both calls shows that neither a
    // game without rules nor a null game touches it.
    bv::difficulty_decorate_name(&game, path);
    bv::difficulty_decorate_name(nullptr, path);
    EXPECT_EQ(path, "root/common/click_penalty");
    // With rules of level 1 the same game and path now give the expert answers, so the rules are
    // looked up on each call.
    game.set_difficulty_rules(boost::shared_ptr<bv::GameDifficultRules>(new bv::BVGameDifficultRules(1)));
    EXPECT_FLOAT_EQ(bv::difficulty_time_factor(&game), 2.0f);
    EXPECT_FALSE(bv::difficulty_is_normal(&game));
    bv::difficulty_decorate_name(&game, path);
    EXPECT_EQ(path, "root/common/click_penalty_expert");
}

} // namespace
