/*
 * Checks where the program's paths point: the product folder, the lower-case path below a language
 * folder, the localizer's choice of a language folder on disk or in a package, and the language
 * code kept in language_id.xml. The AppPaths fixture points XDG_DATA_HOME into a scratch folder
 * and resets the remembered paths around each test, because the first computed product folder
 * stays in force. The parameterized suites build on that fixture and take their rows from case
 * tables. LanguageCode also resets the remembered language code, which is read from the file only
 * once.
 */
#include "orvex/popcap/paths/AppPaths.h"
#include "orvex/popcap/paths/Language.h"

#include <orvex/popcap/xml/Document.h>
#include <paklib/PakInterface.h>

#include "../DataTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace popcap = orvex::popcap;
namespace fs = std::filesystem;

namespace {

struct AppPaths : ::testing::Test {
    datatest::Scratch scratch;
    fs::path root = scratch.path();
    void SetUp() override {
        fs::create_directories(root / "appdata");
        ::setenv("XDG_DATA_HOME", (root / "appdata").c_str(), 1);
        // Drops what an earlier test in this process computed, so that the next product_path call
        // works from the new XDG_DATA_HOME.
        popcap::detail::reset_paths();
        popcap::set_language("en");
    }
    void TearDown() override { popcap::detail::reset_paths(); }
    // Works on Linux only, where /proc/self/exe links to the running program. parent_path gives no
    // trailing slash, so one is added for the tests to append a bare name.
    std::string exe_folder() {
        return fs::read_symlink("/proc/self/exe").parent_path().string() + "/";
    }
};

TEST_F(AppPaths, PostfixBeforeFirstComputationMakesTheProductFolder) {
    popcap::set_path_postfix("Orvexworks/Brisvale/pellark");
    const std::string expected = (root / "appdata").string() + "/Orvexworks/Brisvale/pellark/";
    EXPECT_EQ(expected + "grm.dat", popcap::product_path("grm.dat"));
    // The fixture creates only appdata, so the three folder levels below it come from the calls
    // above.
    EXPECT_TRUE(fs::is_directory(expected));
}

TEST_F(AppPaths, PostfixEndingInSlashGetsNoSecondSlash) {
    popcap::set_path_postfix("Co/Game/");
    EXPECT_EQ((root / "appdata").string() + "/Co/Game/x", popcap::product_path("x"));
}

TEST_F(AppPaths, WithoutPostfixTheExecutablesFolderStaysForTheRun) {
    // This first call fixes the folder. The postfix set after it comes too late, and the second
    // call gives the same answer.
    EXPECT_EQ(exe_folder() + "profiles", popcap::product_path("profiles"));
    popcap::set_path_postfix("Co/Game");
    EXPECT_EQ(exe_folder() + "profiles", popcap::product_path("profiles"));
}

struct LocalCase {
    const char* name;
    const char* language;
    const char* path;
    const char* expected;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the struct's raw bytes.
void PrintTo(const LocalCase& c, std::ostream* os) { *os << c.name; }

class ResourceLocalPath : public AppPaths, public ::testing::WithParamInterface<LocalCase> {};

TEST_P(ResourceLocalPath, MapsBelowTheLanguageFolder) {
    popcap::set_language(GetParam().language);
    EXPECT_EQ(GetParam().expected, popcap::resource_local_path(GetParam().path));
}

// What stands before the data folder is dropped, so /opt/Game/Data/snd/Click.ogg gives
// data/en/snd/click.ogg, and a path without a data folder gets data/en/ in front. Separators after
// the language stay as given: data\Fonts\A.TXT gives data/de\fonts\a.txt.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceLocalPath,
    ::testing::Values(LocalCase{"MixedCase", "en", "Data/Gui/Panel.PNG", "data/en/gui/panel.png"},
                      LocalCase{"SeparatorsKept", "de", "data\\Fonts\\A.TXT", "data/de\\fonts\\a.txt"},
                      LocalCase{"AbsolutePath", "en", "/opt/Game/Data/snd/Click.ogg", "data/en/snd/click.ogg"},
                      LocalCase{"NoDataFolder", "en", "Snd/Click.ogg", "data/en/snd/click.ogg"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LocalizeCase {
    const char* name;
    const char* folder; // created on disk
    const char* path;
    const char* expected;
};

void PrintTo(const LocalizeCase& c, std::ostream* os) { *os << c.name; }

class Localizer : public AppPaths, public ::testing::WithParamInterface<LocalizeCase> {};

TEST_P(Localizer, ReplacesTheFirstDataFolder) {
    // An empty folder name creates nothing, which is the row where the path has to come back
    // unchanged.
    if (*GetParam().folder) fs::create_directories(GetParam().folder);
    popcap::PathLocalizer localizer("fr");
    EXPECT_EQ(GetParam().expected, localizer.localize(GetParam().path));
}

// The language folder may be written data_fr, data-fr or data/fr. Only the data component and the
// separator after it change: data\img\a.png becomes data-fr/img\a.png, with the later backslash
// kept, and gfx/ in front of data survives.
INSTANTIATE_TEST_SUITE_P(
    Cases, Localizer,
    ::testing::Values(LocalizeCase{"UnderscoreFolder", "data_fr", "data/img/a.png", "data_fr/img/a.png"},
                      LocalizeCase{"InsideAPath", "data_fr", "gfx/data/x.png", "gfx/data_fr/x.png"},
                      LocalizeCase{"SubFolderFirst", "data/fr", "data/img/a.png", "data/fr/img/a.png"},
                      LocalizeCase{"Backslash", "data-fr", "data\\img\\a.png", "data-fr/img\\a.png"},
                      LocalizeCase{"NoFolderNoChange", "", "data/img/a.png", "data/img/a.png"}),
    [](const auto& info) { return std::string(info.param.name); });

// The language folder of a packaged installation: the built demo package
// holds files below "data_en" and no entry for the folder itself.
TEST_F(AppPaths, LocalizerFindsTheLanguageFolderInsideThePackages) {
    const fs::path packages = fs::read_symlink("/proc/self/exe").parent_path() / "packages";
    paklib::PakInterface pak;
    // Needs the demo package in a packages folder beside the test program; if it cannot be added,
    // the test stops here.
    ASSERT_TRUE(pak.add_pak_file((packages / "data_en.pak").string()));
    // With no such folder on disk, the match below can come only from the package.
    ASSERT_FALSE(fs::exists("data_en"));
    popcap::PathLocalizer localizer("en");
    EXPECT_EQ(localizer.localize("data/gui/common.xml"), "data_en/gui/common.xml");
    EXPECT_TRUE(pak_file_exists(localizer.localize("data/gui/common.xml").c_str()));
    // No folder for this language is found, so the path comes back as it was.
    EXPECT_EQ(popcap::PathLocalizer("de").localize("data/gui/common.xml"), "data/gui/common.xml");
}

// ---- language_id.xml -------------------------------------------------------------

// The attribute at a node path of the file, "<none>" when absent.
std::string file_attribute(const std::string& node_path, const std::string& name) {
    orvex::popcap::xml::Document doc;
    if (!doc.load("language_id.xml")) return "<unreadable>";
    std::string value = "<none>";
    // A missing node skips the lookup and leaves the default in place.
    if (auto node = doc.find_node(node_path)) orvex::popcap::xml::get_attribute(node, name, value);
    return value;
}

std::string slurp(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct LanguageCode : AppPaths {
    void SetUp() override {
        AppPaths::SetUp();
        // Without this reset a test would get the language an earlier test had read, and its own
        // file would never be looked at.
        popcap::detail::reset_language_code();
    }
    void TearDown() override {
        popcap::detail::reset_language_code();
        AppPaths::TearDown();
    }
};

TEST_F(LanguageCode, MissingFileGivesEnAndWritesIt) {
    EXPECT_EQ("en", popcap::language_code());
    EXPECT_EQ("en", popcap::language());
    EXPECT_EQ("en", file_attribute("root/language", "lang"));
}

TEST_F(LanguageCode, MissingAttributeIsAddedAndTheRestKept) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before language_code() reads it.
    std::ofstream("language_id.xml") << "<root><language other=\"1\"/><keep a=\"b\"/></root>";
    EXPECT_EQ("en", popcap::language_code());
    EXPECT_EQ("en", file_attribute("root/language", "lang"));
    EXPECT_EQ("1", file_attribute("root/language", "other"));
    EXPECT_EQ("b", file_attribute("root/keep", "a"));
}

TEST_F(LanguageCode, NamedLanguageIsReadOnceAndFileLeftAlone) {
    const std::string original = "<root><language lang=\"de\"/></root>";
    std::ofstream("language_id.xml") << original;
    EXPECT_EQ("de", popcap::language_code());
    EXPECT_EQ(original, slurp("language_id.xml"));
    std::ofstream("language_id.xml") << "<root><language lang=\"it\"/></root>";
    // The file now says it, but the remembered de wins; only set_language_code changes the answer
    // after the first read.
    EXPECT_EQ("de", popcap::language_code());
    popcap::set_language_code("fr");
    EXPECT_EQ("fr", popcap::language_code());
}

TEST_F(LanguageCode, DamagedFileIsReplacedWithEn) {
    // The text breaks off inside an attribute, so it cannot be parsed. The lookup below succeeds
    // only if a complete file has been written in its place.
    std::ofstream("language_id.xml") << "<root><language lang=";
    EXPECT_EQ("en", popcap::language_code());
    EXPECT_EQ("en", file_attribute("root/language", "lang"));
}

} // namespace
