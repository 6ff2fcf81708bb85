/*
 * Checks what the application does around its start and end: registering level files, mounting
 * packages, opening link files, reading the publisher file, and emptying the image link registry
 * at shutdown. Each test builds its files in a ScratchFolder and uses names relative to it, so the
 * current folder matters. The language is state shared by the tests, and those reading the
 * publisher file clear it first. Where a file must stay untouched, its time is set two days back
 * so that a rewrite would show.
 */
#include "WindowTestSupport.h"

#include "orvex/popcap/App.h"
#include "orvex/popcap/PropertyManagerSelecter.h"
#include "orvex/popcap/Startup.h"
#include "orvex/popcap/paths/Language.h"
#include "orvex/popcap/resources/ImageResources.h"

#include <sexy/ImageLib.h>
#include <sexy/MemoryImage.h>

#include <win/shell.h>

#include <paklib/PakInterface.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <vector>

namespace {

using namespace orvex::popcap;
namespace fs = std::filesystem;

TEST(LevelFiles, NameIsCutAtTheLastDot) {
    // Only the last dot counts, so "a.b.xml" keeps its inner dot. A name without a dot stays
    // whole, and ".xml" leaves an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"a.b.xml", "a.b"}, {"common_scene.xml", "common_scene"}, {"plain", "plain"}, {".xml", ""}};
    for (const auto& [file, name] : cases) EXPECT_EQ(level_name_of(file), name) << file;
}

TEST(LevelFiles, EveryLevelFileOfTheFolderIsRegisteredAndABrokenOneIsSkipped) {
    ScratchFolder scratch;
    ScratchFolder::write("xml/levels/a.b.xml", "<root><scenes><a.b x=\"1\"/></scenes></root>\n");
    ScratchFolder::write("xml/levels/hall.xml", "<root><scenes><hall y=\"2\"/></scenes></root>\n");
    ScratchFolder::write("xml/levels/notes.txt", "not a level");
    ScratchFolder::write("xml/levels/broken.xml", "<root><scenes><broken y=\"2\"");
    PropertyManagerSelecter selecter;
    // Of the four files, notes.txt has the wrong ending and broken.xml stops in the middle of a
    // tag, which leaves two. Each is registered under its file name without the ending.
    EXPECT_EQ(register_level_files(selecter, "xml/levels"), 2);
    EXPECT_NE(selecter.find("a.b"), nullptr);
    EXPECT_NE(selecter.find("hall"), nullptr);
    EXPECT_EQ(selecter.find("notes"), nullptr);
    EXPECT_EQ(selecter.find("broken"), nullptr);
}

TEST(Packages, TheLanguagesPackagesAreMountedAndADamagedOneIsSkipped) {
    const std::vector<std::string> expected = {"packages\\xml.pak", "packages\\xml_de.pak", "packages\\data.pak",
                                               "packages\\data_de.pak", "packages\\data_logo.pak"};
    // The general package comes before the one of the language, for xml as for data, and the logo
    // package comes last.
    EXPECT_EQ(game_package_names("de"), expected);
    ScratchFolder scratch;
    const fs::path bin = BRISVALE_BIN_DIR;
    fs::create_directories("packages");
    fs::copy_file(bin / "packages" / "xml.pak", "packages/xml.pak");
    fs::copy_file(bin / "packages" / "data.pak", "packages/data.pak");
    // Forty equal bytes do not make a package. The names data_en.pak and data_logo.pak are not
    // created at all, so both a damaged and an absent package are passed over.
    ScratchFolder::write("packages/xml_en.pak", std::string(40, '\x13'));
    paklib::PakInterface reader;
    const std::vector<std::string> mounted = mount_game_packages(reader, "en");
    EXPECT_EQ(mounted, (std::vector<std::string>{"packages\\xml.pak", "packages\\data.pak"}));
    EXPECT_NE(reader.find_entry("XML/APP.XML"), nullptr);
    EXPECT_NE(reader.find_entry("data/gui/common.xml"), nullptr);
}

TEST(LinkFiles, OnlyAgreedWebAddressesOfUrlFilesAreOpenedAndProgramsNeverStart) {
    ScratchFolder scratch;
    const fs::path mark = scratch.path() / "started";
    ScratchFolder::write("play.url", "[InternetShortcut]\nURL=https://example.org/play\n");
    ScratchFolder::write("Homepage.url", "[InternetShortcut]\nURL=file:///etc/passwd\n");
    ScratchFolder::write("fscommand/wgame.exe", "#!/bin/sh\ntouch '" + mark.string() + "'\n");
    // Executable, so that the missing mark below shows the program was not started, rather than
    // that it could not start.
    fs::permissions("fscommand/wgame.exe", fs::perms::owner_all);
    std::vector<std::string> asked, opened;
    // Agrees to every address, so an address that is not opened was turned down before the
    // question. The file: address never gets as far as being asked.
    auto previous_question = win::set_open_url_question([&](const std::string& url) {
        asked.push_back(url);
        return true;
    });
    auto previous_opener = win::set_url_opener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    const std::vector<std::string> present = open_link_files("Brisvale");
    // The former handlers go back before the checks, because these two refer to local variables of
    // this test.
    win::set_open_url_question(previous_question);
    win::set_url_opener(previous_opener);
    // All three files are reported as present, including the two that lead to nothing being
    // opened.
    EXPECT_EQ(present, link_file_names());
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/play"});
    EXPECT_EQ(asked, std::vector<std::string>{"https://example.org/play"});
    EXPECT_FALSE(fs::exists(mark));
}

TEST(LinkFiles, NothingHappensWithoutLinkFiles) {
    ScratchFolder scratch;
    EXPECT_TRUE(open_link_files("Brisvale").empty());
}

using TestApp = ScreenlessApp;

TEST(PublisherFile, IsCreatedWithTheDefaultsAndNotRewrittenWhenItHoldsThem) {
    ScratchFolder scratch;
    const fs::path file = scratch.path() / "publisher" / "app.xml";
    // Cleared so that the "en" expected below must come from reading the publisher file.
    set_language("");
    fs::file_time_type old_time;
    std::string before;
    {
        TestApp app; // enters the program's folder
        fs::current_path(scratch.path());
        app.read_publisher_file();
        EXPECT_EQ(language(), "en");
        EXPECT_EQ(app.publisher(), "orvexworks");
        before = ScratchFolder::read(file);
        EXPECT_NE(before.find("language=\"en\""), std::string::npos) << before;
        EXPECT_NE(before.find("publisher=\"orvexworks\""), std::string::npos) << before;
        // An old time makes a rewrite visible: the second application must leave both the time and
        // the text as they are.
        old_time = fs::file_time_type::clock::now() - std::chrono::hours(48);
        fs::last_write_time(file, old_time);
    }
    set_language("");
    TestApp second;
    fs::current_path(scratch.path());
    second.read_publisher_file();
    EXPECT_EQ(second.publisher(), "orvexworks");
    EXPECT_EQ(fs::last_write_time(file), old_time);
    EXPECT_EQ(ScratchFolder::read(file), before);
}

TEST(PublisherFile, KnownValuesAreTakenFromTheFile) {
    set_language("");
    TestApp app;
    ScratchFolder scratch;
    ScratchFolder::write("publisher/app.xml", "<app language=\"de\" publisher=\"north\"/>\n");
    const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time("publisher/app.xml", old_time);
    app.read_publisher_file();
    EXPECT_EQ(language(), "de");
    EXPECT_EQ(app.publisher(), "north");
    // Both attributes were given, so nothing had to be filled in and the file was not written.
    EXPECT_EQ(fs::last_write_time("publisher/app.xml"), old_time);
}

TEST(Shutdown, TheImageLinkRegistryIsEmptiedWithTheApplication) {
    ScratchFolder scratch;
    // Declared outside the block so that the view is still held when the application ends.
    std::shared_ptr<Sexy::MemoryImage> view;
    {
        TestApp app; // enters the program's folder
        fs::current_path(scratch.path());
        const std::vector<std::uint32_t> pixels(16 * 16, 0xFF336699u);
        ASSERT_TRUE(ImageLib::WritePNGImage("atlas.png", pixels.data(), 16, 16, 16 * 4));
        ScratchFolder::write("button.ilnk", "rect=0 0 8 8\r\ntexture=atlas.png");
        // Only button.ilnk exists; asking for button.png finds the link, which names a rectangle
        // of 8 by 8 in atlas.png.
        view = Sexy::resolve_image_link(Sexy::image_link_registry(), "button.png");
        ASSERT_TRUE(view);
        ASSERT_TRUE(Sexy::image_link_registry().has_texture("atlas.png"));
    }
    EXPECT_FALSE(Sexy::image_link_registry().has_texture("atlas.png")) << "a view outliving the application";
    // The registry has let go of the texture, yet the view still reaches it: the parent is the
    // full 16 wide atlas, not the 8 wide part.
    EXPECT_EQ(view->mParent->GetWidth(), 16) << "the view keeps its texture";
    view.reset();
}

} // namespace
