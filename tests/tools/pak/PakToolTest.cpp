/*
 * Runs the pak tool as a separate process and reads the packages it makes back through paklib in
 * this one. The tests write small folders into a scratch folder, pack them with run_tool, and
 * judge the tool by its exit status, its listing and the files it leaves. paktest::read_all is
 * given just a name, so a test fills a PakInterface before it reads by that name. One test builds
 * its package byte by byte, to get names the tool would not write.
 */
#include "../../orvex/popcap/pak/PakTestSupport.h"
#include "../../kit/RunCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using paktest::read_file;
using paktest::write_file;

namespace {

// Runs the tool; returns its exit status and its standard output.
int run_tool(const std::string& args, std::string* output = nullptr) {
    // The command is one string, so paths inside args need quotes of their own, as the callers
    // give them. Error text is thrown away; a refusal shows in the status alone.
    const std::string command = std::string("\"") + BV_PAK_TOOL + "\" " + args + " 2>/dev/null";
    const test_kit::CommandRun run = test_kit::run_command(command);
    if (output) *output = run.out;
    return run.status;
}

// Gives each test an empty folder of its own. The process id and the test's name are part of the
// folder's name, so tests running at once in separate processes do not touch each other's files.
class PakTool : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = fs::temp_directory_path() / ("bv_pak_tool_" + std::to_string(::getpid()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so whatever an unfinished run left under the same name is
        // cleared first.
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
    }
    void TearDown() override { fs::remove_all(scratch_); }
    fs::path scratch_;
};

} // namespace

TEST_F(PakTool, BuildTimePackageHoldsEveryFixtureFileByteExact) {
    paklib::PakInterface pak;
    ASSERT_TRUE(pak.add_pak_file(BV_PAK_FIXTURE_PAK));
    const fs::path root(BV_PAK_FIXTURE_DIR);
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        const std::string name = fs::relative(e.path(), root).generic_string();
        EXPECT_EQ(paktest::read_all(name), read_file(e.path())) << name;
        ++files;
    }
    // The loop shows that no fixture file is lacking; equal counts show that the package holds
    // nothing more.
    EXPECT_EQ(static_cast<std::size_t>(files), pak.entry_names().size());
    // Lookup takes backslashes and any letter case: this finds Deep/a/b/c.txt.
    EXPECT_EQ(paktest::read_all("deep\\A\\b\\C.TXT"), "deep text\n");
}

TEST_F(PakTool, ShadowingAndDiskFallback) {
    write_file(scratch_ / "over/xml/properties.xml", "<root/>");
    ASSERT_EQ(run_tool("pack \"" + (scratch_ / "over").string() + "\" \"" +
                       (scratch_ / "over.pak").string() + "\""),
              0);
    write_file(scratch_ / "disk_only.txt", "from disk");
    paklib::PakInterface pak;
    ASSERT_TRUE(pak.add_pak_file(BV_PAK_FIXTURE_PAK));
    ASSERT_TRUE(pak.add_pak_file((scratch_ / "over.pak").string()));
    // The package added last answers for its one file, asked for in another letter case. It has no
    // pic.bin, so that comes from the first package, and disk_only.txt, which is in neither, is
    // read from the disk.
    EXPECT_EQ(paktest::read_all("xml/Properties.xml"), "<root/>");
    EXPECT_EQ(paktest::read_all("data/images/pic.bin"),
              read_file(fs::path(BV_PAK_FIXTURE_DIR) / "data/images/pic.bin"));
    EXPECT_EQ(paktest::read_all((scratch_ / "disk_only.txt").string()), "from disk");
}

TEST_F(PakTool, PrefixListAndExtract) {
    const std::string package = (scratch_ / "p.pak").string();
    // BV_PAK_FIXTURE_DIR has to be a string literal here, as it is joined to the literals beside
    // it before package is added.
    ASSERT_EQ(run_tool("pack \"" BV_PAK_FIXTURE_DIR "\" \"" + package + "\" --prefix xml_en"), 0);
    std::string listing;
    ASSERT_EQ(run_tool("list \"" + package + "\"", &listing), 0);
    // A listed line is the name with backslashes, a tab and the size in bytes: "deep text" and its
    // newline make 10. An empty file is still listed, with size 0.
    EXPECT_NE(listing.find("xml_en\\Deep\\a\\b\\c.txt\t10\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("xml_en\\data\\empty.txt\t0\n"), std::string::npos) << listing;

    ASSERT_EQ(run_tool("extract \"" + package + "\" \"" + (scratch_ / "out").string() + "\""), 0);
    const fs::path root(BV_PAK_FIXTURE_DIR);
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        // The prefix is part of the entry's name, so it turns into a folder below the target.
        const fs::path out = scratch_ / "out" / "xml_en" / fs::relative(e.path(), root);
        EXPECT_EQ(read_file(out), read_file(e.path())) << out;
    }
    // A name after the target folder limits the extraction to that entry, and slashes match the
    // stored backslashes. A name that matches no entry makes the tool fail.
    ASSERT_EQ(run_tool("extract \"" + package + "\" \"" + (scratch_ / "one").string() +
                       "\" xml_en/data/images/pic.bin"),
              0);
    EXPECT_TRUE(fs::exists(scratch_ / "one/xml_en/data/images/pic.bin"));
    EXPECT_FALSE(fs::exists(scratch_ / "one/xml_en/data/empty.txt"));
    EXPECT_NE(run_tool("extract \"" + package + "\" \"" + (scratch_ / "one").string() + "\" nothing"), 0);
}

TEST_F(PakTool, RefusesBadInput) {
    // The names differ in letter case alone, which lookup ignores, so one package cannot serve
    // both. The case needs a file system that keeps the two files apart.
    write_file(scratch_ / "clash/a.txt", "1");
    write_file(scratch_ / "clash/A.TXT", "2");
    EXPECT_NE(run_tool("pack \"" + (scratch_ / "clash").string() + "\" \"" +
                       (scratch_ / "clash.pak").string() + "\""),
              0);
    EXPECT_FALSE(fs::exists(scratch_ / "clash.pak"));
    EXPECT_NE(run_tool("pack \"" + (scratch_ / "none").string() + "\" x.pak"), 0);
    write_file(scratch_ / "junk.pak", "not a package");
    EXPECT_NE(run_tool("list \"" + (scratch_ / "junk.pak").string() + "\""), 0);
    // An unknown command has a status of its own, 2; the refusals above need only differ from 0.
    EXPECT_EQ(run_tool("bogus"), 2);
}

// Directory names the writer never makes ('/' separators, ".." parts): every
// listed entry opens, and extracting skips the unsafe ones with an error.
TEST_F(PakTool, OddEntryNamesListAndExtractWithoutCrashing) {
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"xml/a.xml", "<a/>"}, {"data\\..\\b.txt", "bb"}, {"..x\\c", "c"}};
    // After the eight bytes of the head, each entry is a zero byte, a one-byte name length, the
    // name, a four-byte size and eight zero bytes. "xml/a.xml" has 9 characters, so its entry
    // takes 1 + 1 + 9 + 4 + 8 = 23 bytes.
    std::string bytes = std::string("\xC0\x4A\xC0\xBA", 4) + std::string(4, '\0');
    for (const auto& [name, data] : entries) {
        const std::int32_t size = static_cast<std::int32_t>(data.size());
        bytes += '\0';
        bytes += static_cast<char>(name.size());
        bytes += name;
        bytes.append(reinterpret_cast<const char*>(&size), 4);
        bytes.append(8, '\0');
    }
    // This byte stands where the next entry's zero byte would and ends the list. The contents
    // follow in the order of the entries, since no entry stores an offset.
    bytes += '\x80';
    for (const auto& entry : entries) bytes += entry.second;
    // Scrambling works in place over the whole buffer, head included, so it comes after the last
    // byte is added.
    paklib::scramble(bytes.data(), bytes.size(), paklib::scramble_key());
    const std::string package = (scratch_ / "odd.pak").string();
    write_file(package, bytes);

    std::string listing;
    ASSERT_EQ(run_tool("list \"" + package + "\"", &listing), 0);
    for (const auto& [name, data] : entries)
        EXPECT_NE(listing.find(name + "\t" + std::to_string(data.size())), std::string::npos) << name;
    // Only data\..\b.txt has a ".." part. It turns the status to 1, but the entries before and
    // after it are still written; "..x" merely begins with two dots and is an ordinary folder.
    EXPECT_EQ(run_tool("extract \"" + package + "\" \"" + (scratch_ / "out").string() + "\""), 1);
    EXPECT_EQ(read_file(scratch_ / "out/xml/a.xml"), "<a/>");
    EXPECT_EQ(read_file(scratch_ / "out/..x/c"), "c");
}

TEST_F(PakTool, FurtherFoldersJoinTheSamePrefix) {
    write_file(scratch_ / "source/a.txt", "a");
    write_file(scratch_ / "made/sub/b.bin", "b");
    const std::string package = (scratch_ / "both.pak").string();
    ASSERT_EQ(run_tool("pack \"" + (scratch_ / "source").string() + "\" \"" + package + "\" --prefix data --also \"" +
                       (scratch_ / "made").string() + "\""),
              0);
    paklib::PakInterface pak;
    ASSERT_TRUE(pak.add_pak_file(package));
    EXPECT_EQ(pak.entry_names().size(), 2u);
    EXPECT_EQ(paktest::read_all("data/a.txt"), "a");
    EXPECT_EQ(paktest::read_all("data/sub/b.bin"), "b");
    // This run names the same package file, so it comes after the reads above.
    EXPECT_NE(run_tool("pack \"" + (scratch_ / "source").string() + "\" \"" + package + "\" --also \"" +
                       (scratch_ / "missing").string() + "\""),
              0);
}

TEST_F(PakTool, AFolderOfItsOwnPrefix) {
    write_file(scratch_ / "source/a.txt", "a");
    write_file(scratch_ / "splash/s.png", "s");
    const std::string package = (scratch_ / "own.pak").string();
    // --also-as takes two values, a folder and its prefix, which replaces the one from --prefix:
    // s.png lands in fsdata, not in data/fsdata.
    ASSERT_EQ(run_tool("pack \"" + (scratch_ / "source").string() + "\" \"" + package + "\" --prefix data --also-as \"" +
                       (scratch_ / "splash").string() + "\" fsdata"),
              0);
    paklib::PakInterface pak;
    ASSERT_TRUE(pak.add_pak_file(package));
    EXPECT_EQ(paktest::read_all("data/a.txt"), "a");
    EXPECT_EQ(paktest::read_all("fsdata/s.png"), "s");
    EXPECT_NE(run_tool("pack \"" + (scratch_ / "source").string() + "\" \"" + package + "\" --also-as \"" +
                       (scratch_ / "missing").string() + "\" x"),
              0);
}

// Sources the build turns into other files (drawings rendered to pictures)
// stay out of the package, whatever the letter case, in every folder packed.
TEST_F(PakTool, SkippedExtensionsStayOutOfEveryFolder) {
    write_file(scratch_ / "source/a.png", "a");
    write_file(scratch_ / "source/a.svg", "<svg/>");
    write_file(scratch_ / "source/sub/B.SVG", "<svg/>");
    write_file(scratch_ / "source/notes.svg.txt", "n");
    write_file(scratch_ / "made/c.svg", "<svg/>");
    write_file(scratch_ / "made/c.png", "c");
    const std::string package = (scratch_ / "skip.pak").string();
    ASSERT_EQ(run_tool("pack \"" + (scratch_ / "source").string() + "\" \"" + package + "\" --prefix data --also \"" +
                       (scratch_ / "made").string() + "\" --skip .svg"),
              0);
    paklib::PakInterface pak;
    ASSERT_TRUE(pak.add_pak_file(package));
    // Of six files three are drawings, which leaves a.png, c.png and notes.svg.txt; the last stays
    // because only the final extension counts.
    EXPECT_EQ(pak.entry_names().size(), 3u);
    EXPECT_EQ(paktest::read_all("data/a.png"), "a");
    EXPECT_EQ(paktest::read_all("data/c.png"), "c");
    EXPECT_EQ(paktest::read_all("data/notes.svg.txt"), "n");
    // read_all gives this text for a name that it finds neither in a package nor on disk.
    EXPECT_EQ(paktest::read_all("data/a.svg"), "<missing>");
    EXPECT_EQ(paktest::read_all("data/sub/B.SVG"), "<missing>");
    // The extension has to be given with its dot; without it the tool answers with status 2, as
    // for an unknown command.
    EXPECT_EQ(run_tool("pack \"" + (scratch_ / "source").string() + "\" \"" + package + "\" --skip svg"), 2);
}
