#include <m/file.h>
#include <m/file_system.h>
#include <m/log.h>

#include <gtest/gtest.h>

#include "core_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace orvex;
using test::read_file;
using test::write_file;
using std::ios_base;

namespace {

const fs::path work_dir = test::enter_fresh_work_dir("fs");

// A folder of the test's own under the work folder.
fs::path fresh(const std::string& name) {
    fs::path p = work_dir / name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

} // namespace

struct SplitCase {
    const char* path;
    const char* folder;
    const char* name;
    const char* extension;
};

class SplitPath : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPath, GivesFolderNameAndExtension) {
    PathParts parts = split_path(GetParam().path);
    EXPECT_EQ(parts.folder, GetParam().folder);
    EXPECT_EQ(parts.name, GetParam().name);
    EXPECT_EQ(parts.extension, GetParam().extension);
}

INSTANTIATE_TEST_SUITE_P(Table, SplitPath,
                         ::testing::Values(SplitCase{"dir/file.tar.gz", "dir", "file.tar", ".gz"},
                                           SplitCase{"file", "", "file", ""},
                                           SplitCase{"a.b/c", "a.b", "c", ""},
                                           SplitCase{"a\\b\\save.sav", "a\\b", "save", ".sav"},
                                           SplitCase{"dir/.hidden", "dir", "", ".hidden"},
                                           SplitCase{"dir/", "dir", "", ""},
                                           SplitCase{"/x.log", "", "x", ".log"},
                                           SplitCase{"", "", "", ""}));

TEST(PathBuffer, NumbersAreBase36WithSixDigitsAtMost) {
    struct Case {
        std::uint64_t value;
        bool pad;
        const char* text;
    } cases[] = {{0, false, "0"},      {35, false, "z"},       {36, false, "10"},
                 {35, true, "00000z"}, {36 * 36 * 36 * 36 * 36ULL * 36, false, "000000"},
                 {36ULL * 36 * 36 * 36 * 36 * 36 + 37, false, "000011"}, {1295, true, "0000zz"}};
    for (const Case& c : cases) {
        PathBuffer b;
        ASSERT_TRUE(b.append_number(c.value, c.pad));
        EXPECT_EQ(b.view(), c.text) << c.value;
    }
}

TEST(PathBuffer, TooLongTextIsRefusedNotCut) {
    PathBuffer b("/base/");
    std::string huge(PathBuffer::capacity, 'x');
    EXPECT_FALSE(b.append(huge));
    EXPECT_TRUE(b.failed());
    EXPECT_EQ(b.view(), "/base/") << "the old content stays whole";
    std::string log = read_file(work_dir / log_file_name());
    EXPECT_NE(log.find("[] error: path refused: "), std::string::npos) << log;

    PathBuffer exact;
    EXPECT_TRUE(exact.append(std::string(PathBuffer::capacity, 'y')));
    EXPECT_FALSE(exact.append('z'));
    EXPECT_EQ(exact.size(), PathBuffer::capacity);
}

TEST(PathBuffer, EraseAndSeparators) {
    PathBuffer b("abcdef");
    b.erase(1, 2);
    EXPECT_EQ(b.view(), "adef");
    b.resize(2);
    EXPECT_EQ(b.view(), "ad");
    b.append_separator();
    b.append_separator();
    EXPECT_EQ(b.view(), "ad/");
    PathBuffer empty;
    empty.append_separator();
    EXPECT_TRUE(empty.empty());
}

TEST(FileSystem, CreateDirectoriesTakesTheLastComponentAsAFile) {
    fs::path base = fresh("mk");
    EXPECT_TRUE(create_directories((base / "a/b/c.txt").string()));
    EXPECT_TRUE(fs::is_directory(base / "a/b"));
    EXPECT_FALSE(fs::exists(base / "a/b/c.txt"));

    EXPECT_TRUE(create_directories((base / "x/y").string()));
    EXPECT_TRUE(fs::is_directory(base / "x"));
    EXPECT_FALSE(fs::exists(base / "x/y"));

    EXPECT_TRUE(create_directories((base / "p/q/").string()));
    EXPECT_TRUE(fs::is_directory(base / "p/q"));

    EXPECT_TRUE(create_directories((base.string() + "\\w\\v\\file")));
    EXPECT_TRUE(fs::is_directory(base / "w/v"));

    EXPECT_TRUE(create_directories("plain_name"));
    write_file(base / "blocker", "file");
    EXPECT_FALSE(create_directories((base / "blocker/sub/").string()));
}

TEST(FileSystem, DeleteDirectoryTreeRemovesReadOnlyFiles) {
    fs::path base = fresh("tree");
    fs::create_directories(base / "t/sub/deeper");
    write_file(base / "t/a.txt", "a");
    write_file(base / "t/sub/deeper/ro.txt", "ro");
    ::chmod((base / "t/sub/deeper/ro.txt").c_str(), 0444);
    EXPECT_TRUE(delete_directory_tree((base / "t/").string()));
    EXPECT_FALSE(fs::exists(base / "t"));
    EXPECT_FALSE(delete_directory_tree((base / "t").string()));
}

TEST(FileSystem, FilesExistMoveAndDelete) {
    fs::path base = fresh("mv");
    write_file(base / "src.txt", "content");
    EXPECT_TRUE(file_exists((base / "src.txt").string()));
    EXPECT_TRUE(move_file((base / "src.txt").string(), (base / "new/dir/dst.txt").string()));
    EXPECT_FALSE(file_exists((base / "src.txt").string()));
    EXPECT_EQ(read_file(base / "new/dir/dst.txt"), "content");
    EXPECT_TRUE(delete_file((base / "new/dir/dst.txt").string()));
    EXPECT_FALSE(delete_file((base / "new/dir/dst.txt").string()));
    EXPECT_FALSE(move_file((base / "none").string(), (base / "other").string()));
}

TEST(FileSystem, WriteTimeCountsFrom1601) {
    fs::path p = work_dir / "time.txt";
    write_file(p, "t");
    struct stat st;
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    std::int64_t expected = (st.st_mtim.tv_sec + 11644473600LL) * 10000000LL + st.st_mtim.tv_nsec / 100;
    EXPECT_EQ(file_write_time(p.string()), expected);
    EXPECT_EQ(file_write_time((work_dir / "no_such").string()), 0);
}

TEST(FileSystem, SystemFolders) {
    PathBuffer exe;
    ASSERT_GT(module_file_name(exe), 0u);
    EXPECT_EQ(fs::path(exe.str()).filename(), "orvex_FileSystem");

    PathBuffer tmp;
    ASSERT_GT(temp_path(tmp), 0u);
    EXPECT_EQ(tmp.view().back(), '/');

    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    std::string saved = old_xdg ? old_xdg : "";
    ::setenv("XDG_DATA_HOME", "/data/home", 1);
    PathBuffer user;
    EXPECT_EQ(app_data_folder(user).view(), "/data/home");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    ::setenv("HOME", "/home/player", 1);
    EXPECT_EQ(app_data_folder(user).view(), "/home/player/.local/share");
    EXPECT_EQ(special_folder_path(user, folder_personal).view(), "/home/player");
    EXPECT_TRUE(special_folder_path(user, 0x2b).empty());
    if (old_xdg) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

TEST(FileSystem, RotatePrevBackupKeepsTheOldFile) {
    fs::path base = fresh("rot");
    write_file(base / "x.sav", "old save");
    write_file(base / "x.prev.sav", "older");
    File f;
    PathBuffer folder(base.string());
    ASSERT_TRUE(rotate_prev_backup(f, folder, "x", ".sav", ios_base::out | ios_base::trunc));
    f.close();
    EXPECT_EQ(read_file(base / "x.prev.sav"), "old save");
    EXPECT_EQ(read_file(base / "x.sav"), "");

    PathBuffer again(base.string() + "/");
    ASSERT_TRUE(rotate_prev_backup(f, again, "x", ".sav", ios_base::in));
    EXPECT_EQ(again.view(), (base / "x.sav").string());
    f.close();
    PathBuffer missing(base.string());
    EXPECT_FALSE(rotate_prev_backup(f, missing, "none", ".sav", ios_base::in));
}

TEST(FileSystem, UniqueFileNamesCountInBase36) {
    fs::path base = fresh("uniq");
    File f;
    PathBuffer folder(base.string());
    ASSERT_TRUE(create_unique_file(f, folder, "game_", 35, false, ".log", ios_base::out));
    EXPECT_EQ(folder.view(), (base / "game_z.log").string());
    f.close();
    PathBuffer padded(base.string());
    ASSERT_TRUE(create_unique_file(f, padded, "game_", 35, true, ".log", ios_base::out));
    EXPECT_EQ(padded.view(), (base / "game_00000z.log").string());
    f.close();
}

TEST(FileSystem, UnwritableFileGetsAUniqueName) {
    fs::path base = fresh("busy");
    // Folders where the file and its backup should be: neither can be
    // replaced, and the name can't be opened as a file.
    fs::create_directories(base / "game.log");
    fs::create_directories(base / "game.prev.log/keep");
    File f;
    PathBuffer folder(base.string());
    ASSERT_TRUE(rotate_prev_backup(f, folder, "game", ".log", ios_base::out | ios_base::trunc));
    EXPECT_EQ(folder.view(), (base / "game_1.log").string());
    EXPECT_TRUE(fs::is_regular_file(base / "game_1.log"));
}

namespace {

std::vector<std::string> tried;
bool record_opener(AbstractFile&, PathBuffer& folder, std::string_view name,
                   std::string_view extension, ios_base::openmode) {
    tried.push_back(folder.str() + "|" + std::string(name) + std::string(extension));
    return false;
}

} // namespace

TEST(FileSystem, FallbacksForReadingTryOnlyTheExecutableFolder) {
    tried.clear();
    File f;
    EXPECT_FALSE(open_with_fallbacks(f, "config.ini", ios_base::in, &record_opener));
    PathBuffer exe;
    module_file_name(exe);
    std::string exe_dir = fs::path(exe.str()).parent_path().string();
    ASSERT_EQ(tried.size(), 1u);
    EXPECT_EQ(tried[0], exe_dir + "|config.ini");

    tried.clear();
    EXPECT_FALSE(open_with_fallbacks(f, "dir/config.ini", ios_base::in, &record_opener));
    ASSERT_EQ(tried.size(), 1u);
    EXPECT_EQ(tried[0], "dir|config.ini");
}

TEST(FileSystem, FallbacksForWritingWalkTheWholeChain) {
    fs::path data_home = fresh("xdg");
    ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    tried.clear();
    File f;
    EXPECT_FALSE(open_with_fallbacks(f, "logs/game.log", ios_base::out, &record_opener));
    PathBuffer exe, tmp;
    module_file_name(exe);
    temp_path(tmp);
    std::string exe_dir = fs::path(exe.str()).parent_path().string();
    std::vector<std::string> expected = {"logs|game.log", exe_dir + "|game.log",
                                         data_home.string() + "/game/|game.log",
                                         tmp.str() + "|game.log", "./|game.log"};
    EXPECT_EQ(tried, expected);
    EXPECT_TRUE(fs::is_directory(data_home / "game"));
    ::unsetenv("XDG_DATA_HOME");
}

TEST(FileSystem, FallbacksOpenTheFirstFolderThatWorks) {
    fs::path base = fresh("fb");
    File f;
    std::string path = (base / "out.log").string();
    ASSERT_TRUE(open_with_fallbacks(f, path, ios_base::out | ios_base::trunc));
    f.write("x", 1);
    EXPECT_FALSE(open_with_fallbacks(f, path, ios_base::out)) << "already open";
    f.close();
    EXPECT_EQ(read_file(base / "out.log"), "x");
    EXPECT_FALSE(open_with_fallbacks(f, std::string(PathBuffer::capacity + 10, 'a'),
                                     ios_base::out));
}
