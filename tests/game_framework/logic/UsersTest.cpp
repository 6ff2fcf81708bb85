/*
 * Checks how player profiles are kept on disk: a list of names and folders, a last logged user,
 * and one record per profile folder. The tests drive Users against a temporary folder of their
 * own, then compare raw file bytes or open a second Users to see what the files alone give back.
 * Several tables write damaged bytes over good files and expect the list to be rebuilt from its
 * backup or from the folders, with the players' saves left in place. The last tests cover demo
 * recording and playback, a write that fails halfway, and a session that attaches a user's profile
 * objects. CounterProfile is the object they put through saving, loading and updating.
 */
#include "orvex/popcap_game/logic/Users.h"

#include "stream_test_support.h"

#include "appkit/AppKit.h"

#include <m/factory.h>
#include <m/ptr.h>
#include <m/stream_file.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace orvex::popcap_game::logic {

// A profile object that keeps one number.
class CounterProfile : public BaseProfileObject {
public:
    CounterProfile() = default;
    CounterProfile(std::string name, int v) : BaseProfileObject(std::move(name)), value(v) {}
    // The name is not written here. It stands in the user record ahead of the object, which is how
    // a loaded object gets its name back. read() must take the same fields in the same order.
    void write(io::OStream& os) const override {
        io::write_version(os, 0);
        io::write_value(os, value);
    }
    // Mirrors write(): the version comes off the stream before the number, or the number would be
    // read from the wrong bytes.
    void read(io::IStream& is) override {
        io::read_version(is, 0, "CounterProfile");
        io::read_value(is, value);
    }
    void on_update(float) override { ++updates; }
    // Attaching and detaching are logged in order, so a test can see a missing, doubled or swapped
    // call.
    void on_attached() override { events.push_back("attached"); }
    void on_detached() override { events.push_back("detached"); }

    std::int32_t value = 0;
    int updates = 0;
    std::vector<std::string> events;
};

} // namespace orvex::popcap_game::logic

// Loading rebuilds objects from a class named in the stream, so the class has to be registered
// before a saved CounterProfile can be read. A record with an unregistered class fails as a whole,
// as the UnknownClass case below shows.
ORVEX_REGISTER_CLASS_AS(orvex::popcap_game::logic::CounterProfile, 3,
                        "class orvex::popcap_game::logic::CounterProfile");

namespace orvex::popcap_game::logic {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// "Ann" and U+1F600, a character outside the BMP: five UTF-16 units.
const std::wstring ann = L"Ann\U0001F600";
// The count comes first and counts UTF-16 units, not characters. U+1F600 less 0x10000 is 0xF600;
// its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
Bytes utf16_ann() { return Bytes().u32(5).u16('A').u16('n').u16('n').u16(0xD83D).u16(0xDE00); }

// A file that is missing or can't be opened reads as an empty string, so comparing with "" does
// not tell a missing file from an empty one.
std::string file_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content and creates missing parent folders. The stream is a temporary that
// closes at the end of the statement, so the bytes are on file before the next line of a test
// reads them.
void write_bytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Gives each test an empty profiles folder and deletes it afterwards. The folder sits one level
// below root, which leaves tests room for files beside it, such as the demo file or the "outside"
// folder.
class Profiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Static because a new fixture object is made for each test; the count has to outlive it
        // to keep the folder names apart. The process id does the same for test programs running
        // side by side.
        static int counter = 0;
        root = fs::temp_directory_path() /
               ("game_logic_users_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        // Clears what an earlier process with the same id may have left, since leftover folders
        // would change the numbers given to new profiles.
        fs::remove_all(root);
        folder = root / "profiles";
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root, folder;
};

// A number is taken when a listed profile has it or when something of that name is on disk. Here
// "c" gets 3 because 0 and 1 belong to profiles and 2 is a file. Removing "a" deletes folder 0 and
// frees its number for "d".
TEST_F(Profiles, FolderNumbersTakeTheSmallestFreeOne) {
    Users users(folder.string());
    EXPECT_EQ(users.create_new_user(L"a")->folder(), "0");
    fs::create_directories(folder / "0");
    EXPECT_EQ(users.create_new_user(L"b")->folder(), "1");
    fs::create_directories(folder / "1");
    write_bytes(folder / "2", "a file counts too");
    EXPECT_EQ(users.create_new_user(L"c")->folder(), "3");
    users.remove_user(L"a"); // deletes folder 0
    EXPECT_FALSE(fs::exists(folder / "0"));
    EXPECT_EQ(users.create_new_user(L"d")->folder(), "0");
}

TEST_F(Profiles, UserNamesFileIsByteExactWithUtf16Names) {
    {
        // The first Users ends with this scope, so the second one below can know the name only
        // from the file.
        Users users(folder.string());
        users.create_new_user(ann);
    }
    EXPECT_EQ(file_bytes(folder / "user_names.dat"),
              Bytes().header().u32(0).u32(1).add(utf16_ann()).str("0").s);
    Users again(folder.string());
    EXPECT_TRUE(again.exists(ann));
    // Names are compared by exact case: "ann" is not "Ann".
    EXPECT_FALSE(again.exists(L"ann\U0001F600"));
    ASSERT_EQ(again.names().size(), 1u);
    EXPECT_EQ(*again.names().begin(), ann);
}

// A missing file and an empty one both give an empty name. The file is read again on each call:
// after it is emptied, the same Users object no longer returns the name it wrote.
TEST_F(Profiles, LastLoggedUserHoldsOnlyTheName) {
    Users users(folder.string());
    EXPECT_EQ(users.last_logged_user(), L""); // missing file
    users.set_last_logged_user(ann);
    EXPECT_EQ(file_bytes(folder / "last_logged_user.dat"), Bytes().header().add(utf16_ann()).s);
    EXPECT_EQ(users.last_logged_user(), ann);
    write_bytes(folder / "last_logged_user.dat", "");
    EXPECT_EQ(users.last_logged_user(), L"");
}

TEST_F(Profiles, UserRecordRoundTripAndFormat) {
    Users users(folder.string());
    auto user = users.create_new_user(ann);
    user->strings().insert("b");
    user->strings().insert("a");
    user->add_profile_object(boost::make_shared<CounterProfile>("tutorial", 5));
    user->add_profile_object(boost::make_shared<CounterProfile>("guide", 9));
    // Removing leaves an entry behind: the name is still saved and counted, but no object is found
    // under it. That is what blocks a later add of the same name.
    user->remove_profile_object("tutorial");
    users.save_user(*user);

    const std::string bytes = file_bytes(folder / "0" / "user.dat");
    // Strings and objects are written in sorted order, not in the order they were added: "a"
    // before "b", and "guide" before "tutorial". The second 2 counts the objects and includes the
    // removed "tutorial".
    const std::string head = Bytes().header().u32(0).u32(2).str("a").str("b").u32(0).u32(2).str("guide").s;
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    EXPECT_NE(bytes.find("tutorial"), std::string::npos);

    LoadUserResult result{};
    auto back = users.load_user(ann, &result);
    ASSERT_TRUE(back);
    EXPECT_EQ(result, LoadUserResult::loaded);
    EXPECT_EQ(back->strings(), (std::set<std::string>{"a", "b"}));
    // Two entries, though only "guide" still has an object.
    ASSERT_EQ(back->profile_objects().size(), 2u);
    EXPECT_EQ(back->find_profile_object("tutorial"), nullptr);
    auto guide = boost::dynamic_pointer_cast<CounterProfile>(back->find_profile_object("guide"));
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->value, 9);
    EXPECT_EQ(guide->name(), "guide");
    // A removed object stays gone for good.
    back->add_profile_object(boost::make_shared<CounterProfile>("tutorial", 1));
    EXPECT_EQ(back->find_profile_object("tutorial"), nullptr);
}

// A subclass's extra data follows the user record, made through create_user.
TEST_F(Profiles, ExtraDataOfAUserSubclassFollowsTheRecord) {
    struct ScoredUser : User {
        using User::User;
        void write_extra(io::OStream& os) const override { io::write_value(os, score); }
        void read_extra(io::IStream& is) override { io::read_value(is, score); }
        std::uint32_t score = 0;
    };
    struct ScoredUsers : Users {
        using Users::Users;
        // Users makes its user objects through this one function, both for a new profile and for a
        // loaded one. The two casts below would give null if either path built a plain User.
        boost::shared_ptr<User> create_user(const std::wstring& name, const std::string& folder) override {
            return boost::make_shared<ScoredUser>(name, folder);
        }
    } users(folder.string());
    auto user = boost::dynamic_pointer_cast<ScoredUser>(users.create_new_user(L"s"));
    ASSERT_TRUE(user);
    user->score = 0xABCD;
    users.save_user(*user);
    // With no strings and no objects the record proper is four zero numbers after the header, and
    // the score comes straight after them.
    EXPECT_EQ(file_bytes(folder / "0" / "user.dat"),
              Bytes().header().u32(0).u32(0).u32(0).u32(0).u32(0xABCD).s);
    auto back = boost::dynamic_pointer_cast<ScoredUser>(users.load_user(L"s"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->score, 0xABCDu);
}

// Removal fills the gap with the last record instead of shifting the rest: first, second, third,
// fourth becomes first, fourth, third. The order is saved too, so a second Users lists the same
// sequence.
TEST_F(Profiles, RemovingTheMiddleProfileMovesTheLastIntoItsPlace) {
    Users users(folder.string());
    users.create_new_user(L"first");
    users.create_new_user(L"second");
    users.create_new_user(L"third");
    users.create_new_user(L"fourth");
    users.remove_user(L"second");
    const auto records = users.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].first, L"first");
    EXPECT_EQ(records[1].first, L"fourth");
    EXPECT_EQ(records[2].first, L"third");
    Users again(folder.string());
    EXPECT_EQ(again.records(), records);
    EXPECT_FALSE(again.exists(L"second"));
}

// Names need not be unique in the list. remove_user takes out one record per call, so the name
// exists until the second call.
TEST_F(Profiles, RemovingOneOfTwoProfilesOfANameKeepsTheOtherListed) {
    Users users(folder.string());
    // Neither is saved yet: the second does not take the first one's folder.
    EXPECT_EQ(users.create_new_user(L"twin")->folder(), "0");
    EXPECT_EQ(users.create_new_user(L"twin")->folder(), "1");
    users.remove_user(L"twin");
    EXPECT_TRUE(users.exists(L"twin"));
    EXPECT_EQ(users.names().count(L"twin"), 1u);
    ASSERT_TRUE(users.load_user(L"twin"));
    users.remove_user(L"twin");
    EXPECT_FALSE(users.exists(L"twin"));
}

// A name that is not listed gives null and no_record, and the attempt must not create a folder or
// a file as a side effect.
TEST_F(Profiles, LoadingAnUnknownNameWritesNothing) {
    Users users(folder.string());
    LoadUserResult result{};
    EXPECT_EQ(users.load_user(L"nobody", &result), nullptr);
    EXPECT_EQ(result, LoadUserResult::no_record);
    EXPECT_TRUE(fs::is_empty(folder));
}

// A listed profile with no user.dat loads as an empty user. This differs from a user.dat that is
// present but can't be read, which gives null.
TEST_F(Profiles, ProfileWithoutItsFileIsFresh) {
    Users users(folder.string());
    users.create_new_user(L"new");
    auto user = users.load_user(L"new");
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->profile_objects().empty());
    EXPECT_TRUE(user->strings().empty());
    EXPECT_EQ(user->folder(), "0");
}

// One row of a damage table: the name becomes the test's name, and the bytes replace the file
// under test. PrintTo shows the name alone, which keeps raw bytes out of the test output.
struct Damage {
    const char* name;
    std::string bytes;
    friend void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }
};

class DamagedUserFile : public Profiles, public ::testing::WithParamInterface<Damage> {};

// A record that can't be read must not cost the player anything: loading gives null and
// unreadable, while the save, the damaged file itself and the entry in the list stay as they were.
// Returning a fresh user instead would let the next save overwrite the old record.
TEST_P(DamagedUserFile, KeepsTheProfileAndItsSaves) {
    Users users(folder.string());
    users.create_new_user(L"kept");
    write_bytes(folder / "0" / "game.sav", "progress");
    write_bytes(folder / "0" / "user.dat", GetParam().bytes);

    LoadUserResult result{};
    EXPECT_EQ(users.load_user(L"kept", &result), nullptr);
    EXPECT_EQ(result, LoadUserResult::unreadable);
    EXPECT_EQ(file_bytes(folder / "0" / "game.sav"), "progress");
    EXPECT_EQ(file_bytes(folder / "0" / "user.dat"), GetParam().bytes);
    EXPECT_TRUE(users.exists(L"kept"));
    EXPECT_EQ(Users(folder.string()).records().size(), 1u);
}

// Each row fails at a different point. Truncated announces three strings and holds one. The two
// huge counts stand where the string count and the object count are read, with no data behind
// them. UnknownClass is well formed up to an object whose class is not registered.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedUserFile,
    ::testing::Values(
        Damage{"Garbage", "not an object stream at all"},
        Damage{"Truncated", Bytes().header().u32(0).u32(3).str("a").s},
        Damage{"HugeStringCount", Bytes().header().u32(0).u32(0xFFFFFFF0).s},
        Damage{"HugeObjectCount", Bytes().header().u32(0).u32(0).u32(0).u32(0x7FFFFFFF).s},
        Damage{"UnknownClass",
               Bytes().header().u32(0).u32(0).u32(0).u32(1).str("x").record(1).new_factory("class nowhere::Gone").s}),
    [](const auto& info) { return std::string(info.param.name); });

// The folder names ".." and "../outside" would lead out of the profiles folder. Both records are
// listed, but loading reports unreadable, and removing drops the record without deleting anything
// on disk.
TEST_F(Profiles, FolderNamesFromTheFileNeverLeaveTheProfilesFolder) {
    fs::create_directories(root / "outside");
    write_bytes(root / "outside" / "precious", "x");
    write_bytes(folder / "user_names.dat",
                Bytes().header().u32(0).u32(2).u32(4).u16('e').u16('v').u16('i').u16('l').str("..")
                    .u32(1).u16('b').str("../outside").s);
    Users users(folder.string());
    ASSERT_EQ(users.records().size(), 2u);
    LoadUserResult result{};
    EXPECT_EQ(users.load_user(L"evil", &result), nullptr);
    EXPECT_EQ(result, LoadUserResult::unreadable);
    users.remove_user(L"evil");
    users.remove_user(L"b");
    EXPECT_TRUE(fs::exists(folder));
    EXPECT_EQ(file_bytes(root / "outside" / "precious"), "x");
    EXPECT_TRUE(users.records().empty());
    // An empty name is refused because joining it to the profiles folder gives that folder itself.
    // Both kinds of slash and the drive colon are refused whatever the platform.
    EXPECT_FALSE(is_plain_folder_name(""));
    EXPECT_FALSE(is_plain_folder_name("a/b"));
    EXPECT_FALSE(is_plain_folder_name("a\\b"));
    EXPECT_FALSE(is_plain_folder_name("c:"));
    EXPECT_TRUE(is_plain_folder_name("12"));
}

// The count promises more records than the file has, and there is no backup or player folder to
// fall back on, so the list ends up empty.
TEST_F(Profiles, HugeCountInTheNamesFileReadsNothing) {
    write_bytes(folder / "user_names.dat", Bytes().header().u32(0).u32(0xFFFFFFFF).s);
    Users users(folder.string());
    EXPECT_TRUE(users.records().empty());
}

// The count says two, but the second record ends after the length of its name. With no backup and
// no folders, the one whole record is kept.
TEST_F(Profiles, NamesFileCutShortKeepsWhatWasRead) {
    write_bytes(folder / "user_names.dat",
                Bytes().header().u32(0).u32(2).u32(1).u16('a').str("0").u32(1).s);
    Users users(folder.string());
    ASSERT_EQ(users.records().size(), 1u);
    EXPECT_EQ(users.records()[0].first, L"a");
}

// Two players with their profiles and saves on disk.
void make_two_players(const fs::path& folder) {
    Users users(folder.string());
    // The order matters to the callers: the first name gets folder 0 and Bob gets folder 1, and
    // the expected lists rely on it.
    for (const std::wstring& name : {ann, std::wstring(L"Bob")}) {
        auto user = users.create_new_user(name);
        users.save_user(*user);
        write_bytes(folder / user->folder() / "game.sav", "progress");
    }
}

using Records = std::vector<std::pair<std::wstring, std::string>>;

class DamagedNamesFile : public Profiles, public ::testing::WithParamInterface<Damage> {};

// Constructing Users is enough to repair the list: it reads the backup, and the names file holds
// the full bytes again before anything else is called.
TEST_P(DamagedNamesFile, TheListComesFromItsBackupAndIsWrittenWholeAgain) {
    make_two_players(folder);
    const std::string whole = file_bytes(folder / "user_names.dat");
    EXPECT_EQ(file_bytes(folder / "user_names.dat.bak"), whole);
    write_bytes(folder / "user_names.dat", GetParam().bytes);
    Users users(folder.string());
    EXPECT_EQ(users.records(), (Records{{ann, "0"}, {L"Bob", "1"}}));
    EXPECT_EQ(file_bytes(folder / "user_names.dat"), whole);
}

// With both lists damaged, the folders are the source. Folders 0 and 1 keep their players' names,
// folder 2 has a save but no name and becomes "Player 2", and the empty folder 3 is not listed.
TEST_P(DamagedNamesFile, WithItsBackupDamagedTooTheListComesFromTheFolders) {
    make_two_players(folder);
    // A profile from before the folders kept their names, and a folder of nothing.
    write_bytes(folder / "2" / "game.sav", "progress");
    fs::create_directories(folder / "3");
    write_bytes(folder / "user_names.dat", GetParam().bytes);
    write_bytes(folder / "user_names.dat.bak", GetParam().bytes);
    {
        Users users(folder.string());
        EXPECT_EQ(users.records(), (Records{{ann, "0"}, {L"Bob", "1"}, {L"Player 2", "2"}}));
        LoadUserResult result{};
        ASSERT_TRUE(users.load_user(ann, &result));
        EXPECT_EQ(result, LoadUserResult::loaded);
        // A new player never takes the folder of one that exists.
        EXPECT_EQ(users.create_new_user(L"Cid")->folder(), "4");
    }
    // The three recovered players and Cid: the rebuilt list was written back, so a new Users finds
    // all four.
    EXPECT_EQ(Users(folder.string()).records().size(), 4u);
    for (const char* player : {"0", "1", "2"}) EXPECT_EQ(file_bytes(folder / player / "game.sav"), "progress");
}

// CutInTheSecondRecord holds one whole record and the length of a second name. When a backup
// exists, the full backup wins over that partial list.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedNamesFile,
    ::testing::Values(Damage{"Empty", ""}, Damage{"Garbage", "not an object stream at all"},
                      Damage{"HeaderOnly", Bytes().header().s},
                      Damage{"CutInTheSecondRecord", Bytes().header().u32(0).u32(2).add(utf16_ann()).str("0").u32(3).s},
                      Damage{"HugeCount", Bytes().header().u32(0).u32(0xFFFFFFFF).s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Profiles, AnUnlistedFolderWhoseNameIsTakenIsListedUnderItsNumber) {
    make_two_players(folder);
    // The list lost "Bob" and a new "Bob" was made in another folder.
    write_bytes(folder / "user_names.dat",
                Bytes().header().u32(0).u32(2).add(utf16_ann()).str("0").u32(3).u16('B').u16('o').u16('b').str("5").s);
    // With the backup gone, the older Bob can be found only through his folder, which still keeps
    // his name.
    fs::remove(folder / "user_names.dat.bak");
    fs::create_directories(folder / "5"); // the new Bob's
    Users users(folder.string());
    // Folder 1 says "Bob", but the list already has a Bob in folder 5, so the older one is added
    // as "Bob (1)", the number being that of his folder.
    EXPECT_EQ(users.records(), (Records{{ann, "0"}, {L"Bob", "5"}, {L"Bob (1)", "1"}}));
    // Profiles kept from before get their folder's name file.
    fs::remove(folder / "0" / "user_name.dat");
    Users again(folder.string());
    EXPECT_EQ(again.records(), users.records());
    EXPECT_TRUE(fs::exists(folder / "0" / "user_name.dat"));
}

// A damaged folder name in the list: two players share one folder (the one
// the folder names as its player keeps it, the other is listed again with the
// folder that keeps its name), or a player is listed with a folder that is not
// there (the folder that names the player is theirs again). Neither player
// loads the other's profile or a fresh one in place of their own.
struct DamagedFolder {
    const char* name;
    std::string first_folder, second_folder;
    // When false, the backup still holds the correct list.
    bool backup_too;
    // When false, both folders lose their user_name.dat, so they can't tell whose they are and the
    // backup has to settle it.
    bool name_files = true;
    friend void PrintTo(const DamagedFolder& s, std::ostream* os) { *os << s.name; }
};

class NamesFileWithADamagedFolder : public Profiles, public ::testing::WithParamInterface<DamagedFolder> {};

TEST_P(NamesFileWithADamagedFolder, EachPlayerKeepsTheirOwnFolder) {
    make_two_players(folder);
    {
        Users users(folder.string());
        auto bob = users.load_user(L"Bob");
        ASSERT_TRUE(bob);
        // This string marks Bob's record. Ann's has none, so the checks at the end show whose
        // record was loaded, not just which folder number was given.
        bob->strings().insert("bob's");
        users.save_user(*bob);
    }
    // Both names are intact and the file is well formed; only the folder entries are wrong, so a
    // check of the format alone would accept it.
    const std::string damaged = Bytes().header().u32(0).u32(2).add(utf16_ann()).str(GetParam().first_folder)
                                    .u32(3).u16('B').u16('o').u16('b').str(GetParam().second_folder).s;
    write_bytes(folder / "user_names.dat", damaged);
    if (GetParam().backup_too) write_bytes(folder / "user_names.dat.bak", damaged);
    if (!GetParam().name_files)
        for (const char* player : {"0", "1"}) fs::remove(folder / player / "user_name.dat");
    Users users(folder.string());
    EXPECT_EQ(std::set<std::wstring>(users.names()), (std::set<std::wstring>{ann, L"Bob"}));
    auto bob = users.load_user(L"Bob");
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->folder(), "1");
    EXPECT_EQ(bob->strings(), std::set<std::string>{"bob's"});
    auto ann_user = users.load_user(ann);
    ASSERT_TRUE(ann_user);
    EXPECT_EQ(ann_user->folder(), "0");
    EXPECT_TRUE(ann_user->strings().empty());
}

// In the row with "0" and "0", folder 0 names Ann and stays hers, while Bob is listed again with
// folder 1, which keeps his name. The rows with "3", "7" and "\x11" name folders that don't exist,
// so the player is matched to the folder that carries their name.
INSTANTIATE_TEST_SUITE_P(Table, NamesFileWithADamagedFolder,
                         ::testing::Values(DamagedFolder{"SecondTakesTheFirsts", "0", "0", false},
                                           DamagedFolder{"FirstTakesTheSeconds", "1", "1", false},
                                           DamagedFolder{"SecondTakesTheFirstsInBoth", "0", "0", true},
                                           DamagedFolder{"FirstTakesTheSecondsInBoth", "1", "1", true},
                                           DamagedFolder{"SecondTakesTheFirstsOfFoldersWithoutNames", "0", "0",
                                                         false, false},
                                           DamagedFolder{"SecondListedWithAFolderNotThere", "0", "3", true},
                                           DamagedFolder{"FirstListedWithAFolderNotThere", "7", "1", true},
                                           DamagedFolder{"SecondListedWithAFolderNoPlayerHas", "0", "\x11", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// During playback the profile is added in memory, so the list has one record, but none of the
// three writing calls may touch the disk.
TEST_F(Profiles, NothingIsWrittenWhileADemoPlays) {
    struct DemoUsers : Users {
        using Users::Users;
        bool is_playing_demo() const override { return true; }
    } users(folder.string());
    auto user = users.create_new_user(L"demo");
    users.save_user(*user);
    users.set_last_logged_user(L"demo");
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(users.records().size(), 1u);
}

// The three profile files are read through the demo stream: a recording keeps
// their bytes and a playback reads those, whatever the disk holds then.
TEST_F(Profiles, ADemoReplaysTheProfileBytesTheRecordingRead) {
    {
        Users users(folder.string());
        auto user = users.create_new_user(ann);
        user->add_profile_object(boost::make_shared<CounterProfile>("guide", 9));
        users.save_user(*user);
        users.set_last_logged_user(ann);
    }
    const fs::path demo = root / "run.dmo";
    {
        appkit::FakeApp app;
        // Users is never handed the app, and it reads the names file while being constructed, so
        // recording has to be switched on first.
        app.UseDemo(Sexy::DEMO_RECORDING, demo.string());
        Users users(folder.string());
        EXPECT_EQ(users.last_logged_user(), ann);
        ASSERT_TRUE(users.load_user(ann));
        EXPECT_EQ(app.mRecordedFiles.size(), 3u);
        app.write_demo_file();
    }
    // The player's profiles are gone before the demo is played.
    fs::remove_all(folder);
    // The folder comes back empty, so what is loaded below can only come from the demo, and the
    // final is_empty check catches any write made during playback.
    fs::create_directories(folder);
    appkit::FakeApp play;
    play.UseDemo(Sexy::DEMO_PLAYING, demo.string());
    std::string error;
    ASSERT_TRUE(play.read_demo_file(error)) << error;
    Users users(folder.string()); // the framework's playing state alone stops its writes
    EXPECT_TRUE(users.exists(ann));
    EXPECT_EQ(users.last_logged_user(), ann);
    LoadUserResult result{};
    auto user = users.load_user(ann, &result);
    ASSERT_TRUE(user);
    EXPECT_EQ(result, LoadUserResult::loaded);
    auto guide = boost::dynamic_pointer_cast<CounterProfile>(user->find_profile_object("guide"));
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->value, 9);
    // These three calls would each write a file outside a demo.
    users.save_user(*user);
    users.set_last_logged_user(L"other");
    users.create_new_user(L"new");
    EXPECT_TRUE(fs::is_empty(folder));
    play.mPlayingDemoBuffer = false;
}

// The new record must replace the old one only when it has been written in full.
TEST_F(Profiles, FailedWriteKeepsThePreviousFile) {
    Users users(folder.string());
    auto user = users.create_new_user(L"p");
    user->strings().insert("old");
    users.save_user(*user);
    const std::string before = file_bytes(folder / "0" / "user.dat");
    // A profile object that breaks the stream while it is written.
    struct Broken : BaseProfileObject {
        Broken() : BaseProfileObject("broken") {}
        // Breaks the stream partway through the record, as a failing disk would, without throwing.
        void write(io::OStream& os) const override { os.setstate(io::Stream::badbit); }
        void read(io::IStream&) override {}
    };
    user->add_profile_object(boost::make_shared<Broken>());
    users.save_user(*user);
    EXPECT_EQ(file_bytes(folder / "0" / "user.dat"), before);
    // The partial temporary file must not be left behind either.
    EXPECT_FALSE(fs::exists(folder / "0" / "user.dat.tmp"));
}

TEST_F(Profiles, SessionBindsTheUsersProfileObjects) {
    auto user = boost::make_shared<User>(L"p", "0");
    auto counter = boost::make_shared<CounterProfile>("c", 0);
    user->add_profile_object(counter);
    // Leaves an entry without an object in the user, which the session has to step over when it
    // attaches, updates and detaches.
    user->add_profile_object(boost::make_shared<CounterProfile>("gone", 0));
    user->remove_profile_object("gone");
    {
        BaseGameSession session;
        session.set_user(user);
        EXPECT_EQ(counter->session(), &session);
        session.update(0.1f);
        session.update(0.1f);
        EXPECT_EQ(counter->updates, 2);
        session.set_user(nullptr);
        EXPECT_EQ(counter->session(), nullptr);
    }
    // Exactly one call of each: the two updates and the end of the session add no further events.
    EXPECT_EQ(counter->events, (std::vector<std::string>{"attached", "detached"}));

    // A session that ends while its user lives on lets the objects go.
    {
        BaseGameSession session;
        session.set_user(user);
    }
    // The user and its objects outlive this session, so its end has to clear their pointer, which
    // would otherwise refer to a destroyed session.
    EXPECT_EQ(counter->session(), nullptr);
    EXPECT_EQ(counter->events.back(), "detached");
}

} // namespace
} // namespace orvex::popcap_game::logic
