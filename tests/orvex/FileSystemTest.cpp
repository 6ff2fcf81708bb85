/*
 * Checks the path and file helpers against a real folder on disk. Most tests start from a fresh
 * subfolder, call one helper and compare the files, modes and paths it leaves. The opening helpers
 * write the path they settled on back into the PathBuffer that named the folder. The
 * replace_file() tests also count file system calls and make chosen ones fail, to show which
 * content survives at each step. Environment variables such as TMPDIR and the list of tried paths
 * are process-wide, so the tests set them up before use.
 */
#include <m/file.h>
#include <m/file_system.h>
#include <m/log.h>

#include <gtest/gtest.h>

#include "core_test_support.h"
#include "file_fault_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;
using namespace orvex;
using test::FileCall;
using test::FileFaults;
using test::read_file;
using test::write_file;
using std::ios_base;

namespace {

const fs::path work_dir = test::enter_fresh_work_dir("fs");

// Gives each test a folder of its own below work_dir, so that leftovers of one can't change the
// result of another.
fs::path fresh(const std::string& name) { return test::fresh_folder(work_dir, name); }

// The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type. The
// struct starts zeroed, so a failing stat() gives 0.
mode_t mode_of(const fs::path& p) {
    struct stat st{};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// Every entry of the folder, by name.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted to make lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// A path and the three parts it should fall into.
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

// The last slash or backslash ends the folder, and the last dot after it starts the extension. So
// "file.tar.gz" keeps "file.tar" as its name, and the dot in "a.b/c" belongs to the folder. A name
// that begins with its only dot is all extension, and for "/x.log" the folder is empty.
INSTANTIATE_TEST_SUITE_P(Table, SplitPath,
                         ::testing::Values(SplitCase{"dir/file.tar.gz", "dir", "file.tar", ".gz"},
                                           SplitCase{"file", "", "file", ""},
                                           SplitCase{"a.b/c", "a.b", "c", ""},
                                           SplitCase{"a\\b\\save.sav", "a\\b", "save", ".sav"},
                                           SplitCase{"dir/.hidden", "dir", "", ".hidden"},
                                           SplitCase{"dir/", "dir", "", ""},
                                           SplitCase{"/x.log", "", "x", ".log"},
                                           SplitCase{"", "", "", ""}));

// Only the lowest six digits are kept. 36 to the sixth power gives "000000", and 37 more gives
// "000011", since 37 is 1 * 36 + 1; both fill six digits without padding. 1295 is 35 * 36 + 35, so
// it reads "zz", padded "0000zz".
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
    // As long as the whole capacity, so it can't fit behind the six characters of "/base/".
    std::string huge(PathBuffer::capacity, 'x');
    EXPECT_FALSE(b.append(huge));
    EXPECT_TRUE(b.failed());
    EXPECT_EQ(b.view(), "/base/") << "the old content stays whole";
    std::string log = read_file(work_dir / log_file_name());
    // A refusal is also logged, besides the false result and the failed() state.
    EXPECT_NE(log.find("[] error: path refused: "), std::string::npos) << log;

    PathBuffer exact;
    // The limit itself is allowed: capacity characters fit, and one more is refused without
    // changing the size.
    EXPECT_TRUE(exact.append(std::string(PathBuffer::capacity, 'y')));
    EXPECT_FALSE(exact.append('z'));
    EXPECT_EQ(exact.size(), PathBuffer::capacity);
}

TEST(PathBuffer, EraseAndSeparators) {
    PathBuffer b("abcdef");
    // Removes two characters from index 1, the "bc".
    b.erase(1, 2);
    EXPECT_EQ(b.view(), "adef");
    b.resize(2);
    EXPECT_EQ(b.view(), "ad");
    b.append_separator();
    // The second call finds a separator at the end and adds none. An empty buffer stays empty too,
    // otherwise an empty folder would turn into the root.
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

    // The rule doesn't depend on an extension: "y" is taken as the file's name, and only a
    // trailing separator makes the last part a folder, as with "p/q/" below.
    EXPECT_TRUE(create_directories((base / "x/y").string()));
    EXPECT_TRUE(fs::is_directory(base / "x"));
    EXPECT_FALSE(fs::exists(base / "x/y"));

    EXPECT_TRUE(create_directories((base / "p/q/").string()));
    EXPECT_TRUE(fs::is_directory(base / "p/q"));

    // Backslashes separate folders here as well, although the file system itself would take them
    // as part of a name.
    EXPECT_TRUE(create_directories((base.string() + "\\w\\v\\file")));
    EXPECT_TRUE(fs::is_directory(base / "w/v"));

    // Without a folder part there is nothing to create, which counts as success.
    EXPECT_TRUE(create_directories("plain_name"));
    write_file(base / "blocker", "file");
    // A regular file stands where a folder is needed, so this has to fail.
    EXPECT_FALSE(create_directories((base / "blocker/sub/").string()));
}

TEST(FileSystem, DeleteDirectoryTreeRemovesReadOnlyFiles) {
    fs::path base = fresh("tree");
    fs::create_directories(base / "t/sub/deeper");
    write_file(base / "t/a.txt", "a");
    write_file(base / "t/sub/deeper/ro.txt", "ro");
    ::chmod((base / "t/sub/deeper/ro.txt").c_str(), 0444);
    // The trailing separator is accepted, and the read-only file deep in the tree doesn't stop the
    // removal. The second call finds no tree any more and reports false.
    EXPECT_TRUE(delete_directory_tree((base / "t/").string()));
    EXPECT_FALSE(fs::exists(base / "t"));
    EXPECT_FALSE(delete_directory_tree((base / "t").string()));
}

TEST(FileSystem, FilesExistMoveAndDelete) {
    fs::path base = fresh("mv");
    write_file(base / "src.txt", "content");
    EXPECT_TRUE(file_exists((base / "src.txt").string()));
    // The folders of the target don't exist yet; the move creates them.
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
    // The time is counted in units of 100 nanoseconds from the year 1601. 11644473600 is the
    // number of seconds from there to 1970, where the system's time starts.
    std::int64_t expected = (st.st_mtim.tv_sec + 11644473600LL) * 10000000LL + st.st_mtim.tv_nsec / 100;
    EXPECT_EQ(file_write_time(p.string()), expected);
    EXPECT_EQ(file_write_time((work_dir / "no_such").string()), 0);
}

TEST(FileSystem, SystemFolders) {
    PathBuffer exe;
    ASSERT_GT(module_file_name(exe), 0u);
    // Ties the test to the name of its own executable, so renaming the build target means changing
    // this line.
    EXPECT_EQ(fs::path(exe.str()).filename(), "orvex_FileSystem");

    PathBuffer tmp;
    ASSERT_GT(temp_path(tmp), 0u);
    EXPECT_EQ(tmp.view().back(), '/');

    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    // The value is copied because the pointer from getenv() may no longer be valid once setenv()
    // has changed the variable.
    std::string saved = old_xdg ? old_xdg : "";
    ::setenv("XDG_DATA_HOME", "/data/home", 1);
    PathBuffer user;
    EXPECT_EQ(app_data_folder(user).view(), "/data/home");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    ::setenv("HOME", "/home/player", 1);
    // A relative XDG_DATA_HOME is ignored, and the default below HOME takes its place. The buffer
    // still held the earlier path, so the call replaces the content and doesn't append to it.
    EXPECT_EQ(app_data_folder(user).view(), "/home/player/.local/share");
    EXPECT_EQ(special_folder_path(user, folder_personal).view(), "/home/player");
    // A folder number that isn't supported leaves the buffer empty, even though it held a path
    // before.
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
    // The present file becomes the backup, replacing the older one, and a new empty file is opened
    // under the old name.
    ASSERT_TRUE(rotate_prev_backup(f, folder, "x", ".sav", ios_base::out | ios_base::trunc));
    f.close();
    EXPECT_EQ(read_file(base / "x.prev.sav"), "old save");
    EXPECT_EQ(read_file(base / "x.sav"), "");

    PathBuffer again(base.string() + "/");
    // Opened for reading, the file has to stay under its name, or there would be nothing to open.
    // The folder ends in a separator this time, and the resulting path still has just one.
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
    // The number 35 is the single digit "z". The buffer went in as the folder and comes back as
    // the full path.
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
    // The subfolder matters: a rename can replace an empty folder by another folder, but not one
    // that has an entry.
    fs::create_directories(base / "game.prev.log/keep");
    File f;
    PathBuffer folder(base.string());
    ASSERT_TRUE(rotate_prev_backup(f, folder, "game", ".log", ios_base::out | ios_base::trunc));
    // With the plain name unusable, the number 1 is added to it and the call still succeeds.
    EXPECT_EQ(folder.view(), (base / "game_1.log").string());
    EXPECT_TRUE(fs::is_regular_file(base / "game_1.log"));
}

namespace {

// Filled by record_opener(), which as a plain function can't capture anything. A test clears it
// before each walk it checks.
std::vector<std::string> tried;
// Fails on purpose, so that the fallbacks go on to the end of their chain. The bar marks where the
// folder ended and the name began.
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
    // A name with its own folder is looked for there and nowhere else when reading.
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
    // The order is the folder asked for, the executable's, the user's data folder, the temporary
    // folder and the current one. From the second on, the "logs" part is dropped and only the file
    // name is kept.
    std::vector<std::string> expected = {"logs|game.log", exe_dir + "|game.log",
                                         data_home.string() + "/game/|game.log",
                                         tmp.str() + "|game.log", "./|game.log"};
    EXPECT_EQ(tried, expected);
    // The subfolder in the data home is made during the walk, although the opener then fails
    // there.
    EXPECT_TRUE(fs::is_directory(data_home / "game"));
    ::unsetenv("XDG_DATA_HOME");
}

TEST(FileSystem, TempFilesAreNewOwnerOnlyAndUnique) {
    fs::path base = fresh("tmpfiles");
    const char* old_tmp = std::getenv("TMPDIR");
    std::string saved = old_tmp ? old_tmp : "";
    ::setenv("TMPDIR", base.c_str(), 1);
    std::string first, second;
    // The descriptor comes back open and belongs to the caller, who writes to it and closes it
    // below; the path is handed out through the last argument.
    const int a = create_temp_file("dbg_game-", ".sav", first);
    const int b = create_temp_file("dbg_game-", ".sav", second);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(first, second);
    for (const std::string& path : {first, second}) {
        const fs::path file(path);
        EXPECT_EQ(file.parent_path(), base);
        EXPECT_EQ(file.filename().string().rfind("dbg_game-", 0), 0u);
        EXPECT_EQ(file.extension(), ".sav");
        // Exactly mode 0600: nobody but the owner may read or write the file.
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(fs::file_size(file), 0u);
    }
    EXPECT_EQ(::write(a, "x", 1), 1);
    ::close(a);
    ::close(b);
    EXPECT_EQ(fs::file_size(first), 1u);
    ::setenv("TMPDIR", (base / "missing").c_str(), 1);
    // Starts with some text to show that a failing call clears the path and doesn't leave the old
    // one standing.
    std::string none = "stale";
    EXPECT_EQ(create_temp_file("x-", ".tmp", none), -1);
    EXPECT_TRUE(none.empty());
    if (old_tmp) ::setenv("TMPDIR", saved.c_str(), 1);
    else ::unsetenv("TMPDIR");
}

TEST(FileSystem, FallbacksOpenTheFirstFolderThatWorks) {
    fs::path base = fresh("fb");
    File f;
    std::string path = (base / "out.log").string();
    ASSERT_TRUE(open_with_fallbacks(f, path, ios_base::out | ios_base::trunc));
    f.write("x", 1);
    // An open file is refused, and it stays usable: what was written before is found after
    // close().
    EXPECT_FALSE(open_with_fallbacks(f, path, ios_base::out)) << "already open";
    f.close();
    EXPECT_EQ(read_file(base / "out.log"), "x");
    // Longer than a PathBuffer can hold, so the path is refused and not cut to some other name.
    EXPECT_FALSE(open_with_fallbacks(f, std::string(PathBuffer::capacity + 10, 'a'),
                                     ios_base::out));
}

TEST(ReplaceFile, ReplacesWholeKeepsTheModeAndLeavesNoTemporary) {
    const fs::path dir = fresh("whole");
    write_file(dir / "a.dat", "old content that is longer");
    ::chmod((dir / "a.dat").c_str(), 0640);
    EXPECT_TRUE(replace_file((dir / "a.dat").string(), "new"));
    EXPECT_EQ(read_file(dir / "a.dat"), "new");
    // A replaced file is a new one on disk, so the mode has to be carried over from the old file;
    // 0640 differs from the usual default and would show a loss.
    EXPECT_EQ(mode_of(dir / "a.dat"), 0640u);
    EXPECT_EQ(entries(dir), std::vector<std::string>{"a.dat"});

    // The length is given because the content starts and ends with a zero byte, where a C string
    // would stop.
    EXPECT_TRUE(replace_file((dir / "b.dat").string(), std::string("\0x\0", 3)));
    EXPECT_EQ(read_file(dir / "b.dat"), std::string("\0x\0", 3));
    EXPECT_TRUE(replace_file((dir / "b.dat").string(), ""));
    EXPECT_EQ(fs::file_size(dir / "b.dat"), 0u);
}

TEST(ReplaceFile, MissingFolderFailsAndCreatesNothing) {
    const fs::path dir = fresh("missing");
    // Cleared first, so that the value checked below must come from the call.
    errno = 0;
    EXPECT_FALSE(replace_file((dir / "no/such/a.dat").string(), "x"));
    EXPECT_EQ(errno, ENOENT);
    // Unlike move_file(), the replace doesn't create the folders of its target.
    EXPECT_TRUE(entries(dir).empty());
}

TEST(ReplaceFile, TheHookSeesTheCompleteTemporaryAndCanStopTheReplace) {
    const fs::path dir = fresh("hook");
    write_file(dir / "s.sav", "old");
    ReplaceOptions options;
    // The name is fixed so that the hook can find the temporary file.
    options.temporary = (dir / "s.sav.tmp").string();
    std::string seen;
    // Runs when the new content is complete but the old file is still in place. Returning false
    // gives up the replace, and the temporary is removed again.
    options.before_rename = [&] {
        seen = read_file(dir / "s.sav.tmp");
        return false;
    };
    EXPECT_FALSE(replace_file((dir / "s.sav").string(), "new", options));
    EXPECT_EQ(seen, "new");
    EXPECT_EQ(read_file(dir / "s.sav"), "old");
    EXPECT_EQ(entries(dir), std::vector<std::string>{"s.sav"});

    // The hook may also move the old file away to keep it, so the final rename must cope with a
    // target that has just gone.
    options.before_rename = [&] { return move_file((dir / "s.sav").string(), (dir / "s1.sav").string()); };
    EXPECT_TRUE(replace_file((dir / "s.sav").string(), "new", options));
    EXPECT_EQ(read_file(dir / "s.sav"), "new");
    EXPECT_EQ(read_file(dir / "s1.sav"), "old");
}

// Every call of every kind a replace makes fails once in turn: the caller
// sees the failure, and the old file stays whole unless the rename had
// already put the new one in place.
TEST(ReplaceFile, EveryFailingCallIsReportedAndKeepsTheOldFile) {
    const fs::path dir = fresh("faults");
    const std::string target = (dir / "f.dat").string();
    const std::string old_bytes(1000, 'o'), new_bytes(3000, 'n');
    FileFaults faults;
    write_file(target, old_bytes);
    ASSERT_TRUE(replace_file(target, new_bytes));
    // Ensures that the 3000 bytes take many writes, so failures in the middle of the data are
    // tried as well as at its ends.
    ASSERT_GT(faults.count(FileCall::write), 10);
    const int renames = faults.count(FileCall::rename);
    int failures = 0;
    for (FileCall kind : {FileCall::open, FileCall::write, FileCall::fsync, FileCall::close, FileCall::rename}) {
        faults.reset();
        write_file(target, old_bytes);
        ASSERT_TRUE(replace_file(target, new_bytes));
        // The number of calls in a successful run is the number of places where this kind can
        // fail.
        const int calls = faults.count(kind);
        for (int n = 1; n <= calls; ++n) {
            write_file(target, old_bytes);
            // Arms one failure, the n-th call of this kind, and starts the counts anew.
            faults.fail_at(kind, n);
            errno = 0;
            EXPECT_FALSE(replace_file(target, new_bytes)) << file_call_name(kind) << " " << n;
            EXPECT_TRUE(faults.failed());
            EXPECT_EQ(errno, EIO);
            // If the rename has already been done, the new bytes must be there. That is so for the
            // second fsync, while the first one comes before the rename and leaves the old bytes.
            // A failing rename is counted too but moves nothing, hence the exception for that
            // kind.
            const bool after_rename = faults.count(FileCall::rename) == renames && kind != FileCall::rename;
            EXPECT_EQ(read_file(target), after_rename ? new_bytes : old_bytes) << file_call_name(kind) << " " << n;
            EXPECT_EQ(entries(dir), std::vector<std::string>{"f.dat"}) << file_call_name(kind) << " " << n;
            ++failures;
        }
    }
    // Guards against loops that passed because they had hardly anything to try.
    EXPECT_GT(failures, 15);
}

TEST(ReplaceFile, SyncsTheFileBeforeTheRenameAndTheFolderAfter) {
    const fs::path dir = fresh("order");
    const std::string target = (dir / "o.dat").string();
    FileFaults faults;
    ASSERT_TRUE(replace_file(target, "x"));
    // One sync makes the data durable before the name points to it, the other one the folder
    // entry.
    EXPECT_EQ(faults.count(FileCall::fsync), 2);
    // The first fsync failing leaves no new file: it came before the rename.
    write_file(target, "old");
    faults.fail_at(FileCall::fsync, 1);
    EXPECT_FALSE(replace_file(target, "new"));
    EXPECT_EQ(faults.count(FileCall::rename), 0);
    // The second one is the folder's, after the rename.
    faults.fail_at(FileCall::fsync, 2);
    EXPECT_FALSE(replace_file(target, "new"));
    EXPECT_EQ(faults.count(FileCall::rename), 1);
    // The caller is told of a failure although the new content is in place, since the rename isn't
    // known to have reached the disk.
    EXPECT_EQ(read_file(target), "new");
}

// A file that already holds the bytes is neither written nor synced; the
// same size with other bytes, or a hook to run, still replaces it.
TEST(ReplaceFile, AFileHoldingTheBytesAlreadyIsLeftAsItIs) {
    const fs::path dir = fresh("same");
    const std::string target = (dir / "s.dat").string();
    write_file(target, "same");
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    FileFaults faults;
    EXPECT_TRUE(replace_file(target, "same"));
    for (FileCall kind : {FileCall::open, FileCall::write, FileCall::fsync, FileCall::rename})
        EXPECT_EQ(faults.count(kind), 0) << file_call_name(kind);
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    // A replace would have brought in another file under this name, so an equal inode number shows
    // that the file itself was left alone.
    EXPECT_EQ(after.st_ino, before.st_ino);
    // The length is equal, so only a comparison of the bytes can tell the two apart.
    EXPECT_TRUE(replace_file(target, "SAME"));
    EXPECT_EQ(read_file(target), "SAME");
    EXPECT_EQ(faults.count(FileCall::rename), 1);
    ReplaceOptions options;
    int hooked = 0;
    // Returns true from its first call on, so the replace goes through while the number of calls
    // is recorded.
    options.before_rename = [&hooked] { return ++hooked > 0; };
    EXPECT_TRUE(replace_file(target, "SAME", options));
    EXPECT_EQ(hooked, 1);
    // The second rename happened for equal content: a hook may have work to do, so having one
    // rules out the shortcut.
    EXPECT_EQ(faults.count(FileCall::rename), 2);
}

TEST(KeepBackup, LinksThePresentFileAndReplacesAnOlderBackup) {
    const fs::path dir = fresh("backup");
    write_file(dir / "p.xml", "v2");
    write_file(dir / "p.xml.bak", "v1");
    // The older backup gives way to the present content, and the file stays available under its
    // own name as well.
    EXPECT_TRUE(keep_backup((dir / "p.xml").string(), (dir / "p.xml.bak").string()));
    EXPECT_EQ(read_file(dir / "p.xml.bak"), "v2");
    EXPECT_EQ(read_file(dir / "p.xml"), "v2");
    // The file is replaced afterwards; the backup keeps the old content.
    EXPECT_TRUE(replace_file((dir / "p.xml").string(), "v3"));
    // The replace put a new file under "p.xml" and didn't write into the old one, which the
    // backup's link still names.
    EXPECT_EQ(read_file(dir / "p.xml.bak"), "v2");
    EXPECT_FALSE(keep_backup((dir / "none.xml").string(), (dir / "none.xml.bak").string()));
}

TEST(MoveFile, NeverReplacesAnExistingTarget) {
    const fs::path dir = fresh("noreplace");
    write_file(dir / "a", "a");
    write_file(dir / "b", "b");
    errno = 0;
    EXPECT_FALSE(move_file((dir / "a").string(), (dir / "b").string()));
    // The refusal is reported as EEXIST, and both files keep their content.
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_file(dir / "a"), "a");
    EXPECT_EQ(read_file(dir / "b"), "b");
    EXPECT_FALSE(rename_no_replace((dir / "a").string(), (dir / "b").string()));
    EXPECT_TRUE(rename_no_replace((dir / "a").string(), (dir / "c").string()));
    EXPECT_EQ(read_file(dir / "c"), "a");
}

TEST(MoveFile, AcrossFileSystemsAnExistingTargetIsKept) {
    const fs::path other = "/dev/shm";
    struct stat here{}, there{};
    // Needs two folders on different devices, the second one writable. On one device a plain
    // rename would do, and the other path would not be tried.
    if (::stat(work_dir.c_str(), &here) != 0 || ::stat(other.c_str(), &there) != 0 ||
        here.st_dev == there.st_dev || ::access(other.c_str(), W_OK) != 0)
        GTEST_SKIP() << "no second file system to move to";
    const fs::path dir = fresh("xdev");
    // The process number keeps runs at the same time apart, as this folder is shared by the whole
    // system.
    const fs::path away = other / ("orvex_replace_" + std::to_string(::getpid()));
    fs::create_directories(away);
    write_file(dir / "a", "a");
    write_file(away / "b", "b");
    // A rename can't cross file systems, so the move has to copy, and the copy must refuse an
    // existing target just as the rename does.
    EXPECT_FALSE(move_file((dir / "a").string(), (away / "b").string()));
    EXPECT_EQ(read_file(away / "b"), "b");
    EXPECT_EQ(read_file(dir / "a"), "a");
    EXPECT_TRUE(move_file((dir / "a").string(), (away / "c").string()));
    EXPECT_EQ(read_file(away / "c"), "a");
    // After the copy the source is gone, so this was a move and not a duplicate.
    EXPECT_FALSE(fs::exists(dir / "a"));
    // This folder is outside work_dir, so the test removes it itself.
    fs::remove_all(away);
}
