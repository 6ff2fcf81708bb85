// The copies a gluing keeps go into the next numbered run of the scene's
// backup folder, whatever other names the folder holds.
#include "GameTestFolders.h"

#include "orvex/brisvale/SceneDesignAids.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class PictureBackupTest : public ::testing::Test {
protected:
    void SetUp() override { work_.enter(game_test_folders::process_home("design_tools_backup")); }
    void TearDown() override { work_.leave(); }
    game_test_folders::WorkFolder work_;
};

TEST_F(PictureBackupTest, TheNextRunFollowsTheHighestNumberedFolder) {
    game_test_folders::write_file("pic.png", "picture");
    struct Row {
        std::vector<std::string> folders;
        std::string next;
    };
    const std::vector<Row> rows{
        {{}, "1"},
        {{"3", "12", "x7", "7x"}, "13"},
        // Beyond what a run counts: not runs.
        {{"3", "2147483647", "99999999999", "18446744073709551615", "99999999999999999999999"}, "4"},
        {{"999999999"}, "1000000000"},
    };
    for (const Row& row : rows) {
        fs::remove_all("glue_backup");
        for (const std::string& folder : row.folders) fs::create_directories("glue_backup/hall/" + folder);
        orvex::brisvale::PictureBackup backup("hall");
        ASSERT_TRUE(backup.keep("pic.png"));
        EXPECT_EQ(backup.folder(), "glue_backup/hall/" + row.next + "/");
        EXPECT_EQ(game_test_folders::read_file(backup.folder() + "pic.png"), "picture");
    }
}

} // namespace
