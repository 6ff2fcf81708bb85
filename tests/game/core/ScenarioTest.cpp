// The scenario: scenes from the scenario file, exact look-ups, creation by
// index through the builder of the scene's type, and design-mode appending.
#include "GameTestSupport.h"

#include <orvex/popcap/xml/Document.h>

#include <stdexcept>

using namespace game_test;

namespace {

class Scenario : public GameFixture {
protected:
    // Writes the scenario before the game is pointed at it, because the path is resolved against
    // the file at once. The result is not checked here, so a bad scenario shows up in the calling
    // test.
    boost::shared_ptr<StepGame> load(const std::string& xml) {
        write_file("xml/scenario.xml", xml);
        auto game = boost::shared_ptr<StepGame>(new StepGame());
        game->set_scenario_path("root/brisvale/scenario");
        return game;
    }
};

// Four nodes, each for a case: hall and hallway share a prefix, attic has no type, and cellar has
// a type without a builder. Their indexes are 0 to 3.
const char* const three_scenes =
    "<root><brisvale><scenario><scenes>"
    "<hall type=\"hidden_objects\"/><hallway type=\"hidden_objects\"/><attic/><cellar type=\"other\"/>"
    "</scenes></scenario></brisvale></root>";

TEST_F(Scenario, ScenesInFileOrderAndExactLookups) {
    auto game = load(three_scenes);
    ASSERT_TRUE(game->scenario());
    const bv::BrisvaleGameScenario& scenario = *game->scenario();
    ASSERT_EQ(scenario.scene_count(), 4u);
    EXPECT_EQ(scenario.scene_node(1)->name, "hallway");
    // The index is the position in the file. A name that is not found gives 0xFFFFFFFF, the
    // largest 32-bit value, which callers must test for before using it as an index.
    EXPECT_EQ(scenario.find_scene_index("hall"), 0u);
    EXPECT_EQ(scenario.find_scene_index("hallway"), 1u);
    // A prefix, a longer name or another case is no match.
    for (const char* name : {"hal", "halls", "Hall", ""}) EXPECT_EQ(scenario.find_scene_index(name), 0xFFFFFFFFu) << name;
    try {
        // With four scenes, 4 is the first index outside. scene_node() throws for it, while
        // create_scene() in the next test answers the same index with null.
        scenario.scene_node(4);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
}

TEST_F(Scenario, CreatesOnlyScenesOfAKnownTypeAndRegistersTheirLevelFiles) {
    write_file("xml/levels/hall.xml", level_xml("hall"));
    auto game = load(three_scenes);
    const bv::BrisvaleGameScenario& scenario = *game->scenario();
    auto* selecter = orvex::popcap::PropertyManagerSelecter::instance();
    // Loading the scenario registers no level yet. The registration is a side effect of
    // create_scene(), which the second look-up below confirms.
    EXPECT_EQ(selecter->find("hall"), nullptr);
    auto hall = scenario.create_scene(0);
    ASSERT_TRUE(hall);
    EXPECT_EQ(hall->name(), "hall");
    EXPECT_TRUE(boost::dynamic_pointer_cast<bv::BrisvaleScene>(hall));
    EXPECT_NE(selecter->find("hall"), nullptr);
    // No "type", an unknown type, an index outside.
    EXPECT_FALSE(scenario.create_scene(2));
    EXPECT_FALSE(scenario.create_scene(3));
    EXPECT_FALSE(scenario.create_scene(4));
    // One scene was built in four attempts, so the three refusals happened before any builder did
    // its work.
    EXPECT_EQ(game->builder->built.load(), 1);
}

TEST_F(Scenario, HiddenObjectsIsTheOnlyBuilderAndAddsTheSceneResources) {
    write_file("xml/scenario.xml", three_scenes);
    write_file("xml/levels/hall.xml", level_xml("hall", {{"to_hallway", "hallway"}, {"door", "attic"}}, "", true));
    // Uses the real game class in place of StepGame, so the builders are the ones the game itself
    // sets up and the scene carries its real resources object.
    auto game = boost::shared_ptr<bv::BrisvaleGame>(new bv::BrisvaleGame());
    ASSERT_TRUE(game->set_scenario_path("root/brisvale/scenario"));
    const auto& builders = game->scenario()->builders();
    ASSERT_EQ(builders.size(), 1u);
    EXPECT_TRUE(boost::dynamic_pointer_cast<bv::HiddenObjectsSceneBuilder>(builders.at("hidden_objects")));
    auto hall = boost::dynamic_pointer_cast<bv::BrisvaleScene>(game->scenario()->create_scene(0));
    ASSERT_TRUE(hall);
    EXPECT_TRUE(hall->scene_resources());
}

TEST_F(Scenario, AMissingScenarioLeavesTheGameWithoutOne) {
    auto game = boost::shared_ptr<bv::BrisvaleGame>(new bv::BrisvaleGame());
    EXPECT_FALSE(game->set_scenario_path("root/brisvale/scenario"));
    // A failed call does not keep the path it was given, so the game goes on as one without a
    // scenario: no scene starts and no objects are added.
    EXPECT_TRUE(game->scenario_path().empty());
    EXPECT_FALSE(game->start_scene(0));
    EXPECT_EQ(game->object_count(), 0u);
    // A file that exists but has no node at the path fails like a missing one.
    write_file("xml/scenario.xml", "<root><other/></root>");
    EXPECT_FALSE(game->set_scenario_path("root/brisvale/scenario"));
}

TEST_F(Scenario, AddSceneAppendsToTheFileAndTheList) {
    auto game = load(three_scenes);
    bv::BrisvaleGameScenario& scenario = *game->scenario();
    // The answer is the index of the new scene, which equals the former count of four, or -1 on
    // refusal.
    EXPECT_EQ(scenario.add_scene("garden"), 4);
    EXPECT_EQ(scenario.scene_count(), 5u);
    EXPECT_EQ(scenario.find_scene_index("garden"), 4u);
    // Parses the file again from disk, so the checks below prove that the scene was saved and not
    // just added to the list in memory.
    orvex::popcap::xml::Document saved;
    ASSERT_TRUE(saved.load("xml/scenario.xml"));
    const auto scenes = saved.find_node("root/brisvale/scenario/scenes");
    ASSERT_TRUE(scenes);
    ASSERT_EQ(scenes->children.size(), 5u);
    const auto& last = scenes->children.back();
    EXPECT_EQ(last->name, "garden");
    std::string type, folder;
    EXPECT_TRUE(orvex::popcap::xml::get_attribute(last, "type", type));
    EXPECT_TRUE(orvex::popcap::xml::get_attribute(last, "objects_folder", folder));
    EXPECT_EQ(type, "hidden_objects");
    EXPECT_EQ(folder, "garden");
}

TEST_F(Scenario, AddSceneRefusesNamesThatAreNoPlainComponent) {
    auto game = load(three_scenes);
    // Empty names, both kinds of slash and any ".." are refused, even inside a word as in "x..y",
    // because a scene name also becomes part of file paths.
    for (const char* name : {"", "a/b", "a\\b", "..", "x..y", "../up"})
        EXPECT_EQ(game->scenario()->add_scene(name), -1) << name;
    EXPECT_EQ(game->scenario()->scene_count(), 4u);
    // A file that cannot be saved (its temporary name taken by a folder) adds nothing.
    fs::create_directories("xml/scenario.xml.tmp");
    EXPECT_EQ(game->scenario()->add_scene("garden"), -1);
    EXPECT_EQ(game->scenario()->scene_count(), 4u);
    fs::remove("xml/scenario.xml.tmp");
    // Now there is no file to append to, and after that a file without a scenes node. Both give -1
    // although the scenario is still loaded in memory.
    fs::remove("xml/scenario.xml");
    EXPECT_EQ(game->scenario()->add_scene("garden"), -1);
    write_file("xml/scenario.xml", "<root><brisvale/></root>");
    EXPECT_EQ(game->scenario()->add_scene("garden"), -1);
}

TEST_F(Scenario, SceneNodesNamingNoPlainComponentAreNeverCreated) {
    auto game = load("<root><brisvale><scenario><scenes><a..b type=\"hidden_objects\"/></scenes></scenario></brisvale></root>");
    // The node is read and counted like any other, so the indexes of later scenes are not shifted.
    // The refusal comes on creation, before a level is registered under that name.
    ASSERT_EQ(game->scenario()->scene_count(), 1u);
    EXPECT_FALSE(game->scenario()->create_scene(0));
    EXPECT_EQ(orvex::popcap::PropertyManagerSelecter::instance()->find("a..b"), nullptr);
}

} // namespace
