/*
 * Builds small file trees and checks which resources the walker lists, with their kind, name, path
 * and delayed flag. A walk takes a sub-folder, a list of exclusions and a pattern; it applies the
 * naming rules to the files it meets, and a list file such as common.xml adds the resources it
 * declares. The language variant also brings in files from a second folder, spelled with the
 * common path. The free functions behind these rules are tested directly, and the last test mixes
 * a package with loose files.
 */
#include "GameResourcesTestSupport.h"

#include <orvex/popcap_game/ResourcesWalker.h>

#include <algorithm>
#include <map>

using namespace orvex::popcap_game;

namespace {

class ResourcesWalkerTest : public game_resources_test::ScratchFolder {
protected:
    // Makes comparison independent of the list's order. If a name occurs twice the later entry
    // wins, so a repeated entry stays hidden unless the list's size is checked as well.
    static std::map<std::string, ResourceInfo> by_name(const ResourceInfoList& list) {
        std::map<std::string, ResourceInfo> m;
        for (const ResourceInfo& info : list) m[info.name] = info;
        return m;
    }
};

TEST_F(ResourcesWalkerTest, FolderRulesOverAFixtureTree) {
    // Each name stands for one rule, and many share a stem on purpose: title.txt beside title.png
    // and _title.png, button.jpg beside button_.png, and a door folder holding door.a3d.
    for (const char* f : {"data/gui/Menu.PNG", "data/gui/texture_1.png", "data/gui/texture_a.png",
                          "data/gui/texture.png", "data/gui/click.wav", "data/gui/music_theme.ogg",
                          "data/gui/readme", "data/gui/notes.doc", "data/gui/button.jpg",
                          "data/gui/button_.png", "data/gui/title.txt", "data/gui/_title.png",
                          "data/gui/title.png", "data/gui/door/door.a3d", "data/gui/door/door.png",
                          "data/gui/door/sub/x.png", "data/gui/.hidden.png", "data/gui/thumbs.db",
                          "data/gui/layer_positions.xml", "data/gui/Panels/Big/Frame.jpg"})
        write(f);
    ResourcesWalker walker("Data/GUI");
    walker.walk("", "layer_positions.xml", "*");
    // Images lose their extension, while sounds, music, fonts and animations keep theirs. Files
    // missing here were passed over: texture_1.png for its number, button_.png, both title
    // pictures beside the font, and in the door folder all but door.a3d. notes.doc is still
    // listed, with kind resource_none.
    const std::map<std::string, ResourceInfo> expected = {
        {"menu", {resource_image, "menu", "data/gui/menu", false}},
        {"texture_a", {resource_image, "texture_a", "data/gui/texture_a", false}},
        {"texture", {resource_image, "texture", "data/gui/texture", false}},
        {"click", {resource_sound, "click", "data/gui/click.wav", false}},
        {"music_theme", {resource_music, "music_theme", "data/gui/music_theme.ogg", false}},
        {"readme", {resource_image, "readme", "data/gui/readme", false}},
        {"notes", {resource_none, "notes", "data/gui/notes.doc", false}},
        {"button", {resource_image, "button", "data/gui/button", false}},
        {"title", {resource_font, "title", "data/gui/title.txt", false}},
        {"door/door", {resource_animation, "door/door", "data/gui/door/door.a3d", false}},
        {"panels/big/frame", {resource_image, "panels/big/frame", "data/gui/panels/big/frame", false}},
    };
    EXPECT_EQ(by_name(walker.list()), expected);
    // The map has one entry for each name, so equal sizes prove that nothing was listed twice.
    EXPECT_EQ(walker.list().size(), expected.size());
}

TEST_F(ResourcesWalkerTest, SubFolderAndExclusionListNarrowTheWalk) {
    for (const char* f : {"data/objects/hall/a.png", "data/objects/hall/back_layer.png",
                          "data/objects/hall/Sounds/b.wav", "data/objects/other.png"})
        write(f);
    ResourcesWalker walker("data/objects");
    // The folder name matches whatever its case. Exclusions are split at semicolons and trimmed,
    // and " back " then rejects back_layer.png because it is found inside that name.
    walker.walk("Hall", " back ; nothing", "*");
    // Names are relative to the walker's folder and so still begin with hall. Sounds on disk is
    // reported in lower case.
    const std::map<std::string, ResourceInfo> expected = {
        {"hall/a", {resource_image, "hall/a", "data/objects/hall/a", false}},
        {"hall/sounds/b", {resource_sound, "hall/sounds/b", "data/objects/hall/sounds/b.wav", false}},
    };
    EXPECT_EQ(by_name(walker.list()), expected);
}

TEST_F(ResourcesWalkerTest, ListFileSectionsDeclareResources) {
    // The attribute is the resource's name and its value the path. Some values are there to be
    // refused: evil, abs and drive point outside the data, while bare, folder, up, quiet and here
    // have no usable file name before the extension. For example, ...png without .png leaves only
    // two dots.
    write("data/scene/common.xml",
          "<root>"
          "<objects Door=\"data/gui/Door.png\" anim=\"data/a/door.a3d\" bare=\".png\" folder=\"data/gui/.jpg\" "
          "up=\"data/gui/...png\"/>"
          "<delay_load_objects late=\"data/gui/late.jpg\"/>"
          "<sounds theme_music=\"sounds/theme_music.mp3\" hit=\"sounds/hit.wav\" "
          "quiet_music=\"sounds/quiet_music.wav\" evil=\"../../etc/passwd\" abs=\"/etc/x.wav\" "
          "drive=\"c:/x.wav\" quiet=\"sounds/.ogg\" here=\"sounds/..ogg\"/>"
          "<delay_load_sounds later=\"sounds/later.ogg\"/>"
          "</root>");
    // Both forms exist, yet the declared .mp3 is listed as .ogg, so the .ogg file has precedence.
    // quiet_music has no .ogg beside it and keeps its declared .wav path.
    write("sounds/theme_music.ogg");
    write("sounds/theme_music.mp3");
    ResourcesWalker walker("data/scene");
    walker.walk("", "", "*");
    // Sounds declared in a list lose their extension, unlike those found by walking a folder, and
    // music keeps it. The two delay_load sections set the last field to true.
    const std::map<std::string, ResourceInfo> expected = {
        {"door", {resource_image, "door", "data/gui/door", false}},
        {"anim", {resource_animation, "anim", "data/a/door.a3d", false}},
        {"late", {resource_image, "late", "data/gui/late", true}},
        {"theme_music", {resource_music, "theme_music", "sounds/theme_music.ogg", false}},
        {"quiet_music", {resource_music, "quiet_music", "sounds/quiet_music.wav", false}},
        {"hit", {resource_sound, "hit", "sounds/hit", false}},
        {"later", {resource_sound, "later", "sounds/later", true}},
    };
    EXPECT_EQ(by_name(walker.list()), expected);
    // The list file itself is no resource, and nothing was written for the
    // missing music file.
    EXPECT_FALSE(std::filesystem::exists("sounds/quiet_music.wav"));
}

TEST_F(ResourcesWalkerTest, LanguageFolderAddsOnlyItsOwnFilesWithCommonPaths) {
    for (const char* f : {"data/gui/menu/start.png", "data/gui/menu/quit.png",
                          "data_de/gui/menu/start.png", "data_de/gui/menu/start_de.png",
                          "data_de/gui/about.txt"})
        write(f);
    // The second and third arguments are the common prefix and the language prefix, so data/gui is
    // also looked for as data_de/gui.
    ResourcesWalkerUseLang walker("data/gui", "data", "data_de");
    walker.walk("", "", "*");
    const ResourceInfoList& list = walker.list();
    // Five files give four entries, because start.png is in both folders and is listed once under
    // its common path.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], (ResourceInfo{resource_image, "menu/quit", "data/gui/menu/quit", false}));
    EXPECT_EQ(list[1], (ResourceInfo{resource_image, "menu/start", "data/gui/menu/start", false}));
    // Language-only entries follow in name order, spelled in the common folder.
    EXPECT_EQ(list[2], (ResourceInfo{resource_font, "about", "data/gui/about.txt", false}));
    EXPECT_EQ(list[3], (ResourceInfo{resource_image, "menu/start_de", "data/gui/menu/start_de", false}));
}

TEST_F(ResourcesWalkerTest, SameDataAndLanguageFolderWalksOnce) {
    write("data/gui/a.png");
    // With equal prefixes the language folder is the common folder itself, and its file must not
    // appear a second time.
    ResourcesWalkerUseLang walker("data/gui", "data", "data");
    walker.walk("", "", "*");
    ASSERT_EQ(walker.list().size(), 1u);
    EXPECT_EQ(walker.list()[0].path, "data/gui/a");
}

TEST_F(ResourcesWalkerTest, MissingFolderGivesAnEmptyList) {
    // Neither folder exists; the walk ends quietly with nothing listed.
    ResourcesWalkerUseLang walker("data/nothing", "data", "data_en");
    walker.walk("", "", "*");
    EXPECT_TRUE(walker.list().empty());
}

TEST(ResourceRules, ClassifyByExtension) {
    // The word music in the path, whether in the file name or a folder, turns a sound into music.
    // A name without an extension is an image, and the dot in dir.v2 belongs to the folder, so it
    // does not count. Extensions are compared in lower case only: a.PNG is resource_none, although
    // the walk above lists Menu.PNG as an image.
    const std::pair<const char*, int> cases[] = {
        {"a.txt", resource_font},        {"a.a3d", resource_animation}, {"a.webp", resource_image},
        {"a.ilnk", resource_image},      {"a.png", resource_image},     {"a.jpg", resource_image},
        {"a.gif", resource_image},       {"readme", resource_image},    {"a.wav", resource_sound},
        {"my_music.mp3", resource_music}, {"music/x.ogg", resource_music}, {"a.doc", resource_none},
        {"dir.v2/readme", resource_image}, {"a.PNG", resource_none},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(classify_resource(name), kind) << name;
}

TEST(ResourceRules, AcceptFileNames) {
    // The empty exclusion must be ignored: every name contains an empty string, so taking it as a
    // match would reject all files.
    const std::vector<std::string> exclusions = {"layer_positions.xml", "tmp", ""};
    // An underscore followed by a number is refused, as in texture_1.png, but a letter or nothing
    // after it is accepted. Exclusions match anywhere in the name, so tmp rejects a_tmp_b.png.
    const std::pair<const char*, bool> cases[] = {
        {".", false}, {"..", false}, {"thumbs.db", false}, {"texture_1.png", false},
        {"texture_a.png", true}, {"texture_", true}, {"texture.png", true},
        {"layer_positions.xml", false}, {"a_tmp_b.png", false}, {"ok.png", true},
    };
    for (const auto& [name, accepted] : cases)
        EXPECT_EQ(accept_file_name(name, exclusions), accepted) << name;
}

TEST(ResourceRules, FolderPrefixReplacement) {
    EXPECT_EQ(replace_folder_prefix("data/gui", "data", "data_de"), "data_de/gui");
    EXPECT_EQ(replace_folder_prefix("data", "data", "data_de"), "data_de");
    EXPECT_EQ(replace_folder_prefix("data\\gui", "data", "data_de"), "data_de\\gui");
    // The prefix has to end at a separator or at the end of the path, so database does not match
    // data. Either slash counts as a separator and is kept as written.
    EXPECT_EQ(replace_folder_prefix("database/gui", "data", "data_de"), "database/gui");
    EXPECT_EQ(replace_folder_prefix("other/data/gui", "data", "data_de"), "other/data/gui");
}

} // namespace

#include <paklib/PakInterface.h>
#include <paklib/PakWriter.h>

namespace {

TEST_F(ResourcesWalkerTest, PackagedFilesComeFirstAndFilesInBothAreListedTwice) {
    // The package holds both.png and packed.png; both.png is also written as a loose file below.
    std::vector<paklib::PakSource> sources(2);
    sources[0].name = "data\\gui\\Packed.png";
    sources[0].data = {1, 2, 3};
    sources[1].name = "data\\gui\\both.png";
    sources[1].data = {4};
    ASSERT_TRUE(paklib::write_package("test.pak", sources, paklib::scramble_key()));
    ASSERT_NE(paklib::g_pak_interface, nullptr);
    // The program's reader is replaced by a fresh one afterwards, so the
    // package stays out of the other tests.
    struct FreshReaderAfterwards {
        // Being a destructor, this also runs when an ASSERT leaves the test early. The object is
        // declared before the package is added, so a failure in that step is covered too.
        ~FreshReaderAfterwards() {
            paklib::delete_program_pak_interface();
            paklib::g_pak_interface = new paklib::PakInterface;
        }
    } fresh_reader;
    ASSERT_TRUE(paklib::g_pak_interface->add_pak_file("test.pak"));
    write("data/gui/both.png");
    write("data/gui/loose.png");
    ResourcesWalker walker("data/gui");
    walker.walk("", "", "*");
    std::vector<std::string> names;
    for (const ResourceInfo& info : walker.list()) names.push_back(info.name);
    // Two packaged and two loose entries are expected. Each group is sorted by itself, so both
    // appears once in either group instead of the whole list being sorted together.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 2),
              (std::vector<std::string>{"both", "packed"}));
    EXPECT_EQ(std::vector<std::string>(names.begin() + 2, names.end()),
              (std::vector<std::string>{"both", "loose"}));
}

} // namespace
