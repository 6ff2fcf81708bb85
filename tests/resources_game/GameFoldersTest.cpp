/*
 * Checks the paths that the folder helpers build for data, localized data, player files and
 * scenes. The fixture enters a scratch folder and selects German before each test body, so
 * localized paths come out as data_de and xml_de. The scene test writes a scenario file, whose
 * objects_folder attribute can redirect a scene, and then asks for folders by scene name. Names
 * with separators or dots are tried too, since a player or scene name must not add folder levels.
 */
#include "GameResourcesTestSupport.h"

#include <orvex/popcap_game/GameFolders.h>

#include <orvex/popcap/paths/Language.h>

using namespace orvex::popcap_game;

namespace {

class GameFoldersTest : public game_resources_test::ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        // The localized folder name is fixed by the first call that needs it, so the language has
        // to be set before a test body asks for a path.
        orvex::popcap::set_language_code("de");
    }
};

TEST_F(GameFoldersTest, NamesOfTheDataFiles) {
    EXPECT_EQ(xml_folder(), "xml");
    EXPECT_EQ(data_folder(), "data");
    EXPECT_EQ(localized_data_folder(), "data_de");
    EXPECT_EQ(sub_scenes_folder(), "sub_scenes");
    EXPECT_EQ(logo_folder(), "data_logo/logo");
    EXPECT_EQ(psi_folder(), "data/psi");
    EXPECT_EQ(sounds_folder(), "data/sounds");
    EXPECT_EQ(properties_file(), "xml/properties.xml");
    EXPECT_EQ(localized_properties_file(), "xml_de/properties_de.xml");
    EXPECT_EQ(resources_file(), "xml/resources.xml");
    EXPECT_EQ(language_texts_file(), "xml_de/de.xml");
    EXPECT_EQ(scenario_file(), "xml/scenario.xml");
    EXPECT_EQ(user_defined_file(), "xml/user_defined.xml");
    EXPECT_EQ(default_scores_file(), "xml_de/default_scores_de.xml");
    // The language of the first use stays.
    orvex::popcap::set_language_code("fr");
    EXPECT_EQ(localized_data_folder(), "data_de");
}

TEST_F(GameFoldersTest, PlayerFiles) {
    const std::string profiles = profiles_folder();
    ASSERT_GE(profiles.size(), 8u);
    EXPECT_EQ(profiles.substr(profiles.size() - 8), "profiles");
    EXPECT_EQ(high_scores_file(), profiles + "/brisvale.hs");
    EXPECT_EQ(save_file_path("anna", 0), profiles + "/anna/game.sav");
    EXPECT_EQ(save_file_path("anna", 3), profiles + "/anna/game3.sav");
    // Separators turn into underscores while the dots stay, so ../../x becomes the single folder
    // name .._.._x. The name .. alone, as below, becomes one underscore.
    EXPECT_EQ(save_file_path("../../x", 1), profiles + "/.._.._x/game1.sav");
    EXPECT_EQ(save_file_path("..", 0), profiles + "/_/game.sav");
}

TEST_F(GameFoldersTest, SceneFoldersFromTheScenario) {
    // The kitchen appears twice: its first entry has no objects_folder and the later one supplies
    // kitchen_new, the folder expected below.
    write("xml/scenario.xml",
          "<root><brisvale><scenario><scenes>"
          "<hall objects_folder=\"hall_v2\"/>"
          "<kitchen/>"
          "<cellar objects_folder=\"../../../etc\"/>"
          "<attic objects_folder=\"/abs\"/>"
          "<yard objects_folder=\"c:\\yard\"/>"
          "<kitchen objects_folder=\"kitchen_new\"/>"
          "</scenes></scenario></brisvale></root>");
    EXPECT_EQ(scene_data_folder("hall"), "data/objects/hall_v2");
    EXPECT_EQ(scene_data_folder("hall", "safe"), "data/objects/hall_v2/sub_scenes/safe");
    EXPECT_EQ(scene_sounds_folder("hall"), "data/objects/hall_v2/sounds");
    EXPECT_EQ(scene_mini_games_folder("hall"), "data/objects/hall_v2/mini_games");
    EXPECT_EQ(scene_data_folder("kitchen"), "data/objects/kitchen_new");
    EXPECT_EQ(scene_data_folder("garden"), "data/objects/garden");
    // Folders from data never leave the objects folder.
    EXPECT_EQ(scene_data_folder("cellar"), "data/objects/cellar");
    EXPECT_EQ(scene_data_folder("attic"), "data/objects/attic");
    EXPECT_EQ(scene_data_folder("yard"), "data/objects/yard");
    EXPECT_EQ(scene_data_folder("../up"), "data/objects/.._up");
    EXPECT_EQ(scene_data_folder("hall", ".."), "data/objects/hall_v2/sub_scenes/_");
}

TEST_F(GameFoldersTest, MissingScenarioGivesAnEmptyTable) {
    // Without a file to read, a scene falls back to a folder of its own name.
    const SceneFolderTable table("xml/none.xml");
    EXPECT_TRUE(table.folders().empty());
    EXPECT_EQ(table.objects_folder("hall"), "data/objects/hall");
}

} // namespace
