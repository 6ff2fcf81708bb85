/*
 * Exercises mounting, name lookup, reading, seeking and searching through paklib::PakInterface,
 * and the disk lookup it falls back on. Well-formed packages come from make_package; packages with
 * a chosen header or a damaged directory are built by hand with header() and put_entry(), then
 * scrambled by write_raw_package(). Free functions such as pak_open() work through the instance
 * that pak_interface() publishes, so a PakInterface has to stay alive around them when packaged
 * files are wanted. The disk_path() tests need no instance, and several change a folder between or
 * during lookups.
 */
#include "PakTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

using namespace paktest;
using paklib::PakInterface;

namespace {

// Writes raw, unscrambled package bytes and scrambles them as the tool does.
void write_raw_package(const std::string& path, std::vector<std::uint8_t> raw) {
    // Scrambling works in place on the by-value copy, so the caller's bytes stay readable.
    paklib::scramble(raw.data(), raw.size(), paklib::scramble_key());
    write_file(path, std::string(raw.begin(), raw.end()));
}

void put_u32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    // Lowest byte first: 0x0410 is stored as 10 04 00 00.
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}

// The defaults give the eight header bytes that a mount accepts; a test overrides one of them to
// provoke a refusal.
std::vector<std::uint8_t> header(std::uint32_t magic = paklib::pak_magic, std::uint32_t version = 0) {
    std::vector<std::uint8_t> v;
    put_u32(v, magic);
    put_u32(v, version);
    return v;
}

// Appends one directory record: a zero byte that says a record follows, a one-byte name length,
// the name, the size and two more 32-bit fields left at zero. That is 14 bytes plus the name, so
// "a.txt" takes 19. Names must stay within 255 bytes, because the cast would cut a longer length.
// The caller ends the directory with 0x80 and appends the file contents after it.
void put_entry(std::vector<std::uint8_t>& v, const std::string& name, std::uint32_t size) {
    v.push_back(0);
    v.push_back(static_cast<std::uint8_t>(name.size()));
    v.insert(v.end(), name.begin(), name.end());
    put_u32(v, size);
    put_u32(v, 0);
    put_u32(v, 0);
}

} // namespace

TEST(PakInterface, ReadsEveryFileByteExact) {
    ScratchFolder scratch;
    std::string binary;
    // Every byte value occurs once, so skipped carriage returns or a stop at a zero byte would
    // show as a difference.
    for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
    make_package("one.pak", {source("xml/a.xml", "<root/>"), source("data/bin.dat", binary),
                             source("data/empty.txt", "")});
    PakInterface pak;
    ASSERT_TRUE(pak.add_pak_file("one.pak"));
    EXPECT_EQ(read_all("xml/a.xml"), "<root/>");
    EXPECT_EQ(read_all("DATA\\BIN.DAT"), binary);
    EXPECT_EQ(read_all("data/empty.txt"), "");
    // The names come back sorted, with backslashes and in the letter case they were packed with,
    // although lookup ignores case. The package's own entry is left out of this list.
    EXPECT_EQ(pak.entry_names(), (std::vector<std::string>{"data\\bin.dat", "data\\empty.txt",
                                                           "xml\\a.xml"}));
    EXPECT_TRUE(pak.is_pak_entry("one.pak")); // the package itself is an entry
}

TEST(PakInterface, RefusesWrongMagicOrVersion) {
    ScratchFolder scratch;
    // The end marker completes the package; the same bytes with a correct header mount in the next
    // test, so only the header can cause the refusal.
    auto bad_magic = header(0xBAC04AC1);
    bad_magic.push_back(0x80);
    write_raw_package("magic.pak", bad_magic);
    auto bad_version = header(paklib::pak_magic, 1);
    bad_version.push_back(0x80);
    write_raw_package("version.pak", bad_version);
    PakInterface pak;
    EXPECT_FALSE(pak.add_pak_file("magic.pak"));
    EXPECT_FALSE(pak.add_pak_file("version.pak"));
    EXPECT_FALSE(pak.add_pak_file("missing.pak"));
    EXPECT_TRUE(pak.entry_names().empty());
}

TEST(PakInterface, EmptyPackageMountsWithItsOwnEntryOnly) {
    ScratchFolder scratch;
    auto raw = header();
    // 0x80 where a record's leading zero would stand ends the directory at once.
    raw.push_back(0x80);
    write_raw_package("empty.pak", raw);
    PakInterface pak;
    EXPECT_TRUE(pak.add_pak_file("empty.pak"));
    EXPECT_TRUE(pak.entry_names().empty());
    EXPECT_TRUE(pak.is_pak_entry("EMPTY.PAK"));
}

TEST(PakInterface, EntryPastTheEndIsRefused) {
    ScratchFolder scratch;
    auto raw = header();
    // This record is sound: its 3 bytes fit in the 6 bytes of data. It must still not be filed, so
    // the sizes have to be checked before any entry becomes visible. The whole package is 53 bytes
    // long, fewer than the 100 that b.txt claims.
    put_entry(raw, "a.txt", 3);
    put_entry(raw, "b.txt", 100); // claims more bytes than the file has
    raw.push_back(0x80);
    for (char c : std::string("abcdef")) raw.push_back(static_cast<std::uint8_t>(c));
    write_raw_package("past.pak", raw);
    PakInterface pak;
    EXPECT_FALSE(pak.add_pak_file("past.pak"));
    EXPECT_FALSE(pak.is_pak_entry("a.txt")); // nothing of the damaged directory is filed
    EXPECT_FALSE(pak.is_pak_entry("b.txt"));
}

TEST(PakInterface, TruncatedPackagesFailCleanly) {
    ScratchFolder scratch;
    make_package("full.pak", {source("a.txt", "hello"), source("dir/b.txt", std::string(500, 'x'))});
    const std::string full = read_file("full.pak");
    // Every cut either fails or, when only the end marker's tail is gone, serves
    // nothing outside the file.
    for (std::size_t cut = 1; cut < full.size(); ++cut) {
        write_file("cut.pak", full.substr(0, cut));
        PakInterface pak;
        const bool mounted = pak.add_pak_file("cut.pak");
        EXPECT_FALSE(mounted) << "cut at " << cut;
        EXPECT_FALSE(pak.is_pak_entry("a.txt")) << "cut at " << cut;
    }
}

// The length byte asks for 200 name bytes and one is left, so the length has to be checked against
// the remaining bytes before the name is read.
TEST(PakInterface, DirectoryCutOffInsideARecord) {
    ScratchFolder scratch;
    auto raw = header();
    raw.push_back(0);
    raw.push_back(200); // name length beyond the end of the file
    raw.push_back('a');
    write_raw_package("short.pak", raw);
    PakInterface pak;
    EXPECT_FALSE(pak.add_pak_file("short.pak"));
}

TEST(PakInterface, LastMountedPackageWins) {
    ScratchFolder scratch;
    // The two spellings of properties.xml normalise to one name, so the second mount replaces that
    // entry. only1.txt shows that the rest of the first package stays reachable.
    make_package("first.pak", {source("XML\\PROPERTIES.XML", "first"), source("only1.txt", "1")});
    make_package("second.pak", {source("xml\\properties.xml", "second")});
    PakInterface pak;
    ASSERT_TRUE(pak.add_pak_file("first.pak"));
    ASSERT_TRUE(pak.add_pak_file("second.pak"));
    EXPECT_EQ(read_all("xml/properties.xml"), "second");
    EXPECT_EQ(read_all("only1.txt"), "1");
}

TEST(PakInterface, MountsByAPathWithBackslashes) {
    ScratchFolder scratch;
    make_package("packages/xml.pak", {source("xml\\app.xml", "<app/>")});
    PakInterface pak;
    ASSERT_TRUE(pak.add_pak_file("packages\\xml.pak"));
    EXPECT_EQ(read_all("xml/app.xml"), "<app/>");
    EXPECT_TRUE(pak.is_pak_entry("XML.PAK")); // the bare name of the package
}

TEST(PakInterface, NamesAreNormalised) {
    ScratchFolder scratch;
    make_package("n.pak", {source("xml\\a.xml", "A")});
    PakInterface pak;
    ASSERT_TRUE(pak.add_pak_file("n.pak"));
    // Lookup upper-cases names, turns slashes into backslashes, folds runs of separators and lets
    // ".." remove the component before it. "Xml\Levels\..\A.xml" thus becomes "XML\A.XML", though
    // the package holds no Levels folder.
    for (const char* name : {"Xml\\Levels\\..\\A.xml", "XML//A.XML", "xml\\A.xml", "xml/a.xml",
                             "xml\\\\levels\\..\\a.xml"})
        EXPECT_EQ(read_all(name), "A") << name;
    EXPECT_EQ(read_all("./xml/a.xml"), "<missing>"); // a single dot is a component
    // A path below the working folder finds the entry as well. No such file was written to the
    // disk, so the "A" can only come from the package.
    const std::string absolute = std::filesystem::current_path().string() + "/xml/a.xml";
    EXPECT_EQ(read_all(absolute), "A");
}

TEST(PakInterface, NormalizePathTable) {
    // A ".." with nothing left to remove is dropped: in "a\..\..\b" the first cancels "a", the
    // second vanishes and "B" remains. A leading backslash survives, and letters outside ASCII
    // keep their case.
    const std::pair<const char*, const char*> cases[] = {
        {"A\\B\\..\\C", "A\\C"}, {"A\\..\\B", "B"},     {"\\A\\..\\B", "\\B"},
        {"a//b\\\\c", "A\\B\\C"}, {"a/b/../../c", "C"}, {"x.y", "X.Y"},
        {"a\\..\\..\\b", "B"},    {"ä/b", "ä\\B"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(PakInterface::normalize_path(in), out) << in;
}

TEST(PakInterface, WriteModesGoToTheDiskAndModeIgnoresCase) {
    ScratchFolder scratch;
    make_package("m.pak", {source("save.txt", "packed")});
    PakInterface pak;
    ASSERT_TRUE(pak.add_pak_file("m.pak"));
    // Writing bypasses the package even though it holds the same name. A null entry marks a disk
    // file, whose fp is then an ordinary stdio stream.
    paklib::PackageFile* w = pak_open("save.txt", "w");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->entry, nullptr);
    std::fputs("disk", w->fp);
    pak_close(w);
    EXPECT_EQ(read_file("save.txt"), "disk");
    // By now the disk has a save.txt too, yet reading still prefers the packaged one, as the
    // non-null entry shows.
    paklib::PackageFile* r = pak_open("save.txt", "RB");
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r->entry, nullptr);
    pak_close(r);
}

TEST(PakInterface, GetcSkipsCarriageReturnsReadDoesNot) {
    ScratchFolder scratch;
    make_package("c.pak", {source("t.txt", "a\r\nb")});
    PakInterface pak;
    ASSERT_TRUE(pak.add_pak_file("c.pak"));
    paklib::PackageFile* f = pak_open("t.txt", "rb");
    // The text is four bytes long; getc passes over the carriage return at offset 1 and delivers
    // the line feed after it.
    EXPECT_EQ(pak_getc(f), 'a');
    EXPECT_EQ(pak_getc(f), '\n');
    EXPECT_EQ(pak_getc(f), 'b');
    EXPECT_EQ(pak_getc(f), -1);
    EXPECT_NE(pak_eof(f), 0);
    pak_seek(f, 0, SEEK_SET);
    char buf[8] = {};
    EXPECT_EQ(pak_read(buf, 1, 8, f), 4u);
    EXPECT_EQ(std::string(buf, 4), "a\r\nb");
    pak_seek(f, 0, SEEK_SET);
    // Six bytes are asked for and four are there: 4 / 3 gives one whole element, while the
    // position still moves to 4.
    EXPECT_EQ(pak_read(buf, 3, 2, f), 1u); // whole elements only; 4 bytes were consumed
    EXPECT_EQ(pak_tell(f), 4);
    // An element size of zero gives 0, as with fread.
    EXPECT_EQ(pak_read(buf, 0, 5, f), 0u);
    pak_close(f);
}

TEST(PakInterface, GetsStopsAtSizeAndLineFeed) {
    ScratchFolder scratch;
    make_package("g.pak", {source("t.txt", "abcdef"), source("l.txt", "x\r\ny\n")});
    PakInterface pak;
    ASSERT_TRUE(pak.add_pak_file("g.pak"));
    paklib::PackageFile* f = pak.open("t.txt", "r");
    char buf[8];
    // The size counts the terminating zero, so 4 leaves room for three characters. Six characters
    // fill two calls exactly, and the third finds nothing and returns null.
    ASSERT_NE(pak.gets(buf, 4, f), nullptr);
    EXPECT_STREQ(buf, "abc");
    ASSERT_NE(pak.gets(buf, 4, f), nullptr);
    EXPECT_STREQ(buf, "def");
    EXPECT_EQ(pak.gets(buf, 4, f), nullptr);
    pak.close(f);
    f = pak.open("l.txt", "r");
    // The line feed ends the line and is kept, while the carriage return before it is dropped:
    // "x\r\n" arrives as "x\n".
    ASSERT_NE(pak.gets(buf, 8, f), nullptr);
    EXPECT_STREQ(buf, "x\n");
    ASSERT_NE(pak.gets(buf, 8, f), nullptr);
    EXPECT_STREQ(buf, "y\n");
    pak.close(f);
}

TEST(PakInterface, GetcWideReadsLittleEndianUnits) {
    ScratchFolder scratch;
    // The explicit length of 7 keeps the embedded zeros, at which a plain C string would end. The
    // units are 0x0041, 0x000D and 0x0410, followed by a lone 'z' that cannot fill a unit.
    make_package("w.pak", {source("u.txt", std::string("A\0\r\0\x10\x04z", 7))});
    PakInterface pak;
    ASSERT_TRUE(pak.add_pak_file("w.pak"));
    paklib::PackageFile* f = pak.open("u.txt", "rb");
    EXPECT_EQ(pak.getc_wide(f), 'A');
    EXPECT_EQ(pak.getc_wide(f), 0x0410); // the CR unit is skipped
    EXPECT_EQ(pak.getc_wide(f), 0xFFFF); // one byte left
    pak.close(f);
}

TEST(PakInterface, SeekClampsAndCountsBackFromTheEnd) {
    ScratchFolder scratch;
    make_package("s.pak", {source("ten.bin", "0123456789")});
    PakInterface pak;
    ASSERT_TRUE(pak.add_pak_file("s.pak"));
    paklib::PackageFile* f = pak.open("ten.bin", "rb");
    // The rows run in order on one open file, so the SEEK_CUR rows start where the row before them
    // stopped: 4 + 3 is 7, then 7 + 50 is held at the size, 10. SEEK_END subtracts the offset: 3
    // gives 10 - 3 = 7, and -3 would give 13 and is held at 10. The last row has an origin that is
    // none of the three; it still returns 0 and the position stays at 10.
    struct Case {
        std::int32_t offset;
        int origin;
        std::int32_t expected;
    } cases[] = {{3, SEEK_END, 7}, {-3, SEEK_END, 10}, {-5, SEEK_SET, 0}, {4, SEEK_SET, 4},
                 {3, SEEK_CUR, 7}, {50, SEEK_CUR, 10}, {2, 9, 10}};
    for (const Case& c : cases) {
        EXPECT_EQ(pak.seek(f, c.offset, c.origin), 0);
        EXPECT_EQ(pak.tell(f), c.expected) << c.offset << " from " << c.origin;
    }
    pak.seek(f, 0, SEEK_SET);
    // Pushing back only moves the position one byte back. At the start there is nowhere to go, so
    // it stays at 0, yet the call still returns the character.
    EXPECT_EQ(pak.ungetc('x', f), 'x');
    EXPECT_EQ(pak.tell(f), 0);
    pak.seek(f, 5, SEEK_SET);
    pak.ungetc('x', f);
    EXPECT_EQ(pak.getc(f), '4'); // the packaged byte, not the one passed
    pak.close(f);
}

TEST(PakInterface, FallsBackToTheDisk) {
    ScratchFolder scratch;
    write_file("Data/Disk.TXT", "on disk");
    make_package("d.pak", {source("packed.txt", "p")});
    PakInterface pak;
    ASSERT_TRUE(pak.add_pak_file("d.pak"));
    EXPECT_EQ(read_all("Data/Disk.TXT"), "on disk");
    EXPECT_EQ(read_all("data\\disk.txt"), "on disk"); // letter case of disk names is resolved
    EXPECT_TRUE(pak_file_exists("Data"));              // folders count
    EXPECT_EQ(pak_open("data", "rb"), nullptr);        // but do not open as files
    EXPECT_TRUE(pak_file_exists("PACKED.TXT"));
    // is_pak_entry asks the packages alone, unlike pak_file_exists, which also looks at the disk.
    EXPECT_FALSE(pak.is_pak_entry("Data/Disk.TXT"));
    EXPECT_FALSE(pak_file_exists("nothing.txt"));
    EXPECT_EQ(pak_open("nothing.txt", "rb"), nullptr);
}

// A folder's names read for one case-insensitive lookup never hide what
// changed in it afterwards.
TEST(PakInterface, DiskNamesFollowTheFolderAfterItChanges) {
    // Each change comes right after a lookup in the same folder, so a kept listing that was not
    // renewed would answer with the old names.
    ScratchFolder scratch;
    write_file("pics/Start.PNG", "1");
    EXPECT_EQ(paklib::disk_path("pics/start.png"), "pics/Start.PNG");
    EXPECT_EQ(paklib::disk_path("pics/start_.png"), "pics/start_.png"); // missing: left as asked
    write_file("pics/Start_.png", "2");
    EXPECT_EQ(paklib::disk_path("pics/START_.PNG"), "pics/Start_.png");
    // Only the letter case changes here, so a listing compared without regard to case would look
    // the same as before.
    std::filesystem::rename("pics/Start.PNG", "pics/sTART.png");
    EXPECT_EQ(paklib::disk_path("pics/start.png"), "pics/sTART.png");
    std::filesystem::remove("pics/sTART.png");
    EXPECT_EQ(paklib::disk_path("pics/start.png"), "pics/start.png");
    std::filesystem::create_directories("Pics2/Sub");
    write_file("Pics2/Sub/A.txt", "3");
    // All three components differ in case or may do so, and each one is matched against its own
    // parent folder.
    EXPECT_EQ(paklib::disk_path("pics2/sub/a.txt"), "Pics2/Sub/A.txt");
}

// Loaders on several threads resolve names in one folder while files come
// into it: a name there from the start always finds its disk spelling, a
// missing one comes back as asked.
TEST(PakInterface, DiskNamesResolveOnSeveralThreadsWhileTheFolderChanges) {
    ScratchFolder scratch;
    constexpr int names = 20;
    for (int i = 0; i < names; ++i) write_file("pics/Pic" + std::to_string(i) + ".PNG", "x");
    std::atomic<int> wrong{0};
    std::vector<std::thread> loaders;
    for (int t = 0; t < 4; ++t)
        loaders.emplace_back([&wrong, t] {
            // Adding t makes the threads ask for different names in the same round; the modulus
            // keeps the numbers within the 20 files that exist from the start.
            for (int round = 0; round < 300; ++round) {
                const std::string n = std::to_string((round + t) % names);
                if (paklib::disk_path("pics/pic" + n + ".png") != "pics/Pic" + n + ".PNG") ++wrong;
                // The name with the underscore is in no listing, so even the upper-case "PIC" must
                // come back unchanged.
                if (paklib::disk_path("pics/PIC" + n + "_.png") != "pics/PIC" + n + "_.png") ++wrong;
            }
        });
    for (int i = 0; i < 100; ++i) write_file("pics/New" + std::to_string(i) + ".png", "y");
    // The threads hold a reference to the counter, so they must end before it is read and before
    // it goes out of scope.
    for (std::thread& loader : loaders) loader.join();
    EXPECT_EQ(0, wrong.load());
}

// A file saved at exit, as a static's destructor saves the settings, still
// finds its disk name in any case: the kept folder names outlive the statics
// made before them.
TEST(PakInterface, DiskNamesResolveWhileTheProgramExits) {
    // The threadsafe style starts the test program afresh for the child, which runs this test from
    // its top. The child therefore has no folder names kept by earlier tests, and the order of
    // registration below holds.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScratchFolder scratch;
    write_file("pics/Late.PNG", "x");
    EXPECT_EXIT(
        {
            // Registered before the names are first kept, so it runs after
            // anything made by the look below is destroyed.
            std::atexit([] {
                // Code 3 means the name was resolved and 4 that it was not. Neither equals the 0
                // passed to std::exit, so a handler that never ran fails the test too.
                const int code = paklib::disk_path("pics/late.png") == "pics/Late.PNG" ? 3 : 4;
                // The child's own scratch folder (its working folder) goes
                // with it: _Exit runs no destructor.
                std::error_code ec;
                const std::filesystem::path here = std::filesystem::current_path(ec);
                // Only a working folder whose name starts with this prefix is deleted. The process
                // steps out to the parent first, so it does not remove the folder it stands in.
                if (!ec && here.filename().string().rfind("bv_data_", 0) == 0) {
                    std::filesystem::current_path(here.parent_path(), ec);
                    std::filesystem::remove_all(here, ec);
                }
                // std::exit must not be called again while exit handlers run; _Exit ends the
                // process at once with the chosen code.
                std::_Exit(code);
            });
            (void)paklib::disk_path("pics/late.png");
            std::exit(0);
        },
        testing::ExitedWithCode(3), "");
}

// A file written while other loaders keep reading the folder's names is
// found in any case by the next look: a listing read during the write never
// stands for the folder as it is afterwards.
TEST(PakInterface, ANameWrittenWhileOthersLookIsFoundAtOnce) {
    ScratchFolder scratch;
    write_file("pics/Start.png", "x");
    std::atomic<bool> done{false};
    std::vector<std::thread> loaders;
    for (int t = 0; t < 3; ++t)
        loaders.emplace_back([&done, t] {
            // Each thread cycles through seven missing names, thread 2 for example through
            // missing2 to missing8, so the folder is looked up all the time while files arrive.
            for (int round = 0; !done; ++round)
                paklib::disk_path("pics/missing" + std::to_string(round % 7 + t) + ".png");
        });
    // Misses are counted and judged after the joins. An ASSERT in the loop would return with the
    // threads still running, and destroying a joinable std::thread ends the program.
    int stale = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        write_file("pics/New" + n + ".PNG", "y");
        if (paklib::disk_path("pics/new" + n + ".png") != "pics/New" + n + ".PNG") ++stale;
    }
    // The loaders loop until this is set, so it has to come before the joins.
    done = true;
    for (std::thread& loader : loaders) loader.join();
    EXPECT_EQ(0, stale);
}

// Every spelling finds the disk name, whichever components differ in case,
// and exists; a name that is not there comes back as asked.
TEST(PakInterface, DiskNamesResolveInEveryComponent) {
    ScratchFolder scratch;
    write_file("Top.TXT", "t");
    write_file("Art/Menu/Back.PNG", "b");
    const std::string root = std::filesystem::current_path().string();
    // Components are resolved from the left until one is not found, and the rest stays as asked:
    // "art/nothing/deeper/back.png" gets "Art" and keeps everything after it. Backslashes come out
    // as slashes, while a leading "./" and a trailing slash are kept.
    const struct {
        std::string asked, found;
    } cases[] = {
        {"top.txt", "Top.TXT"},
        {"./TOP.txt", "./Top.TXT"},
        {"Art/Menu/back.png", "Art/Menu/Back.PNG"},
        {"art/menu/Back.PNG", "Art/Menu/Back.PNG"},
        {"ART/Menu/BACK.png", "Art/Menu/Back.PNG"},
        {"art\\menu\\back.png", "Art/Menu/Back.PNG"},
        {root + "/art/menu/back.png", root + "/Art/Menu/Back.PNG"},
        {root + "/Art/Menu/back.png", root + "/Art/Menu/Back.PNG"},
        {"Art/Menu/back_.png", "Art/Menu/back_.png"},
        {"art/menu/back_.png", "Art/Menu/back_.png"},
        {"Art/Nothing/back.png", "Art/Nothing/back.png"},
        {"nothing/menu/back.png", "nothing/menu/back.png"},
        {"art/nothing/deeper/back.png", "Art/nothing/deeper/back.png"},
        {"Art/Menu/", "Art/Menu/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(paklib::disk_path(c.asked), c.found) << c.asked;
        // The expected answer comes from the file system itself, asked with the resolved spelling,
        // so folders count as existing and unresolved names do not.
        EXPECT_EQ(paklib::disk_exists(c.asked), std::filesystem::exists(c.found)) << c.asked;
    }
    EXPECT_FALSE(paklib::disk_exists(""));
}

TEST(PakInterface, AFolderExistsWhenAnEntryLiesBelowIt) {
    ScratchFolder scratch;
    make_package("lang.pak", {source("data_fr/gui/menu/start.png", "p")});
    PakInterface pak;
    ASSERT_TRUE(pak.add_pak_file("lang.pak"));
    // Whole components have to match, in any case and with or without a trailing separator.
    // "data_f" and "data_fr/gu" are only the beginnings of a component and are refused below.
    for (const char* name : {"data_fr", "DATA_FR/", "data_fr\\gui", "data_fr/gui/menu"})
        EXPECT_TRUE(pak_file_exists(name)) << name;
    for (const char* name : {"data_f", "data_fr/gu", "data_fr/gui/menu/start", "data", ""})
        EXPECT_FALSE(pak_file_exists(name)) << name;
    EXPECT_EQ(pak_open("data_fr", "rb"), nullptr);
}

TEST(PakInterface, WithoutAnInstanceTheFreeFunctionsUseTheDisk) {
    ScratchFolder scratch;
    // An instance left alive by another test would send the calls below through it, so the test
    // stops here if there is one.
    ASSERT_EQ(paklib::pak_interface(), nullptr);
    write_file("plain.txt", "plain");
    EXPECT_EQ(read_all("plain.txt"), "plain");
    EXPECT_TRUE(pak_file_exists("plain.txt"));
    paklib::FindData data;
    paklib::FindHandle h = pak_find_first("*.txt", &data);
    ASSERT_NE(h, paklib::invalid_find_handle);
    EXPECT_EQ(data.file_name, "plain.txt");
    // A search that has run out still holds its handle, which is closed separately.
    EXPECT_FALSE(pak_find_next(h, &data));
    EXPECT_TRUE(pak_find_close(h));
}

TEST(PakInterface, FirstInstancePublishesAndWithdraws) {
    ASSERT_EQ(paklib::pak_interface(), nullptr);
    {
        PakInterface first;
        PakInterface second;
        // A second instance does not replace the published one. Leaving the block destroys second
        // before first, and nothing stays published afterwards.
        EXPECT_EQ(paklib::pak_interface(), &first);
    }
    EXPECT_EQ(paklib::pak_interface(), nullptr);
}

TEST(PakInterface, HasEntryIgnoringExtension) {
    ScratchFolder scratch;
    make_package("e.pak", {source("img/hero.png", "x"), source("a.b/c", "y")});
    PakInterface pak;
    ASSERT_TRUE(pak.add_pak_file("e.pak"));
    // The extension is cut from both the asked name and the entry before they are compared, so
    // hero.jpg finds hero.png.
    EXPECT_TRUE(pak.has_entry_ignoring_extension("img/HERO.jpg"));
    EXPECT_TRUE(pak.has_entry_ignoring_extension("img/hero"));
    EXPECT_FALSE(pak.has_entry_ignoring_extension("img/her.png"));
    EXPECT_TRUE(pak.has_entry_ignoring_extension("a.b/c")); // dot before the separator stays
    EXPECT_EQ(PakInterface::strip_extension("a.b/c"), "a.b/c");
    // Only the part from the last dot on is removed.
    EXPECT_EQ(PakInterface::strip_extension("a/b.c.d"), "a/b.c");
}

namespace {
// Collects the name and attributes of each match in the order found. The first match is already in
// data when pak_find_first returns, hence the do loop; a search without any match gives the
// invalid handle, and there is nothing to close.
std::vector<std::pair<std::string, std::uint32_t>> search(const char* pattern) {
    std::vector<std::pair<std::string, std::uint32_t>> found;
    paklib::FindData data;
    paklib::FindHandle h = pak_find_first(pattern, &data);
    if (h == paklib::invalid_find_handle) return found;
    do found.emplace_back(data.file_name, data.attributes);
    while (pak_find_next(h, &data));
    pak_find_close(h);
    return found;
}
using Found = std::vector<std::pair<std::string, std::uint32_t>>;
} // namespace

TEST(PakInterface, SearchesPackagesThenTheDisk) {
    ScratchFolder scratch;
    make_package("f.pak", {source("xml/levels/a.xml", "a", 1234), source("xml/levels/sub/b.xml", "b"),
                           source("xml/levels/sub/c.xml", "c"), source("xml/levels/a.xml.bak", "z")});
    PakInterface pak;
    ASSERT_TRUE(pak.add_pak_file("f.pak"));
    // In packages "*.XML" also accepts A.XML.BAK, and the names come back in upper case.
    EXPECT_EQ(search("XML\\LEVELS\\*.XML"), (Found{{"A.XML", 0}, {"A.XML.BAK", 0}}));
    // The two files below sub are folded into a single folder entry and are not listed themselves.
    EXPECT_EQ(search("xml/levels/*"),
              (Found{{"A.XML", 0}, {"A.XML.BAK", 0}, {"SUB", paklib::file_attribute_directory}}));
    write_file("xml/levels/d.xml", "d");
    // Disk matches follow the packaged ones and keep their own spelling, hence the lower-case
    // d.xml.
    EXPECT_EQ(search("xml/levels/*.xml"), (Found{{"A.XML", 0}, {"A.XML.BAK", 0}, {"d.xml", 0}}));
    EXPECT_EQ(search("xml/levels/a.xml"), Found{}); // no '*': packages match nothing, disk has none
    EXPECT_EQ(search("xml/levels/d.xml"), (Found{{"d.xml", 0}}));

    paklib::FindData data;
    paklib::FindHandle h = pak_find_first("xml\\levels\\a*", &data);
    ASSERT_NE(h, paklib::invalid_find_handle);
    // The first match is A.XML, with one byte of content and the time 1234 that was given to
    // source() above. The search is closed before its second match is fetched.
    EXPECT_EQ(data.size_low, 1u);
    EXPECT_EQ(data.last_write_time, 1234u);
    pak_find_close(h);
}
