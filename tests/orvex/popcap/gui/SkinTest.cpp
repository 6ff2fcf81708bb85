/*
 * Exercises the skin: localized texts, typed values from its XML document, resource groups and
 * cached images. Each test works in a temporary directory of its own, writes small XML files
 * there, hands their names to the global path setters and only then calls create_skin, directly or
 * through document(). The skin, the paths and the property managers are shared by the whole
 * process, so TearDown or the test itself has to put back what it changed. Most expectations pin
 * down what a missing or malformed value yields: the key, a default, a zero value or an exception.
 */
#include "orvex/popcap/AnimationData.h"
#include "orvex/popcap/PropertyManagerSelecter.h"
#include "orvex/popcap/Skin.h"
#include "orvex/popcap/Config.h"
#include "orvex/popcap/ConfigValues.h"
#include "orvex/popcap/LanguageText.h"
#include "orvex/popcap/resources/ResourceManifest.h"

#include <appkit/AppKit.h>
#include <m/exception.h>
#include <sexy/MemoryImage.h>

#include <gtest/gtest.h>

#include "../../locale_test_support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>

#include <unistd.h>

namespace {

using namespace orvex::popcap;
namespace fs = std::filesystem;


// Relative names such as skin.xml resolve inside folder_, because SetUp makes it the working
// directory; previous_ remembers where to return. A test that changes global state not reset in
// TearDown, for example the configuration or the data folder, must restore it itself.
class SkinTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal. After the call it holds the real directory name.
        char pattern[] = "/tmp/popcap_skin_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        previous_ = fs::current_path();
        fs::current_path(folder_);
    }
    void TearDown() override {
        // The skins go first, while the language texts and the path settings they were created
        // from are still in place.
        destroy_skin();
        destroy_common_skin();
        detail::reset_language_texts();
        set_skin_document_path("");
        set_language_text_path("");
        set_resource_manifest_path("properties/resources.xml");
        set_skin_lookup_switch(false);
        // The error_code overloads do not throw, so a failed cleanup cannot end the test run with
        // an exception. The working directory moves back before the folder is removed, so the
        // process never stands in a deleted directory.
        std::error_code error;
        fs::current_path(previous_, error);
        fs::remove_all(folder_, error);
    }
    // Creates missing parent directories, so a test can write xml/resources.xml straight away; a
    // bare name such as skin.xml has no parent and skips that step. The stream is a temporary that
    // closes at the end of its statement, so the file is complete when a skin reads it.
    static void write(const fs::path& file, const std::string& text) {
        if (file.has_parent_path()) fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // Wraps the body in a root element, so a node written as <n f="1.5"/> is addressed as root/n.
    // The skin gets no resource manager. The reference returned is to the global skin and must not
    // be used after destroy_skin.
    Skin& document(const std::string& body) {
        write("skin.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>" + body + "</root>\n");
        set_skin_document_path("skin.xml");
        create_skin(nullptr);
        return *skin();
    }
    fs::path folder_, previous_;
};

// A key is a node path with the attribute after @. An absent key comes back as its own text, which
// keeps the gap visible on screen. text_exists also takes the node and the attribute as two
// arguments.
TEST_F(SkinTest, TextsComeFromTheLanguageFileAndMissingKeysShowThemselves) {
    write("xml_en/en.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><app title=\"Brisvale\"/></root>\n");
    set_language_text_path("xml_en/en.xml");
    create_skin(nullptr);
    ASSERT_NE(skin(), nullptr);
    EXPECT_EQ(skin()->text("root/app/@title"), L"Brisvale");
    EXPECT_EQ(skin()->text("root/app/@missing"), L"root/app/@missing");
    EXPECT_TRUE(skin()->text_exists("root/app", "title"));
}

// With the switch on, a missing key yields its attribute name, here title, and not the full path.
// The node chain screens/credits is created along with it and reaches the file through
// flush_texts.
TEST_F(SkinTest, TheConfigurationSwitchAddsMissingTextsToTheFile) {
    write("xml_en/en.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><app title=\"Brisvale\"/></root>\n");
    Config& config = app_config();
    config.set_text("debug/@create_path_in_language_xml", "true");
    // The switch is set as text and load_values follows each time, both when turning it on and
    // when turning it off.
    config.load_values();
    set_language_text_path("xml_en/en.xml");
    create_skin(nullptr);
    EXPECT_EQ(skin()->text("root/screens/credits/@title"), L"title");
    skin()->flush_texts();
    // app_config() is shared and TearDown does not touch it. The switch goes off before the file
    // is checked, so later tests see missing keys again as keys.
    config.set_text("debug/@create_path_in_language_xml", "false");
    config.load_values();
    std::ifstream in("xml_en/en.xml");
    const std::string saved((std::istreambuf_iterator<char>(in)), {});
    // The pattern stops before the end of the tag, so both ways of closing an empty element match.
    EXPECT_NE(saved.find("<credits title=\"title\""), std::string::npos) << saved;
}

// The revision of the texts moves with every load and change, never back to
// one seen before, and stands while texts are only read.
TEST_F(SkinTest, TheTextsRevisionMovesWithEveryChange) {
    write("xml_en/en.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><app title=\"Brisvale\"/></root>\n");
    set_language_text_path("xml_en/en.xml");
    create_skin(nullptr);
    // The 0 is listed from the start, so a revision of 0 would count as already seen. Comparing
    // with the whole list, not just the last entry, also catches a number that returns to an
    // earlier value.
    std::vector<std::uint64_t> seen{0, skin()->texts_revision()};
    const auto moved = [&] {
        const std::uint64_t now = skin()->texts_revision();
        const bool fresh = std::find(seen.begin(), seen.end(), now) == seen.end();
        seen.push_back(now);
        return fresh;
    };
    EXPECT_NE(seen.back(), 0u);
    EXPECT_EQ(skin()->text("root/app/@title"), L"Brisvale");
    EXPECT_TRUE(skin()->text_exists("root/app/@title"));
    EXPECT_EQ(skin()->texts_revision(), seen.back()) << "reading changes nothing";
    skin()->set_text("root/app/@title", L"Vale");
    EXPECT_TRUE(moved()) << "set";
    skin()->remove_text("root/app/@title");
    EXPECT_TRUE(moved()) << "removed";
    // Loading the same path again counts as a change too.
    language_text()->load("xml_en/en.xml");
    EXPECT_TRUE(moved()) << "loaded";
    create_skin(nullptr);
    EXPECT_TRUE(moved()) << "another document";
}

TEST_F(SkinTest, UnreadableTextsGiveTheKeys) {
    // The document breaks off inside an attribute. create_skin must still produce a skin, which
    // then answers as if the key were missing.
    write("xml_en/en.xml", "<root><app title=");
    set_language_text_path("xml_en/en.xml");
    create_skin(nullptr);
    EXPECT_EQ(skin()->text("root/app/@title"), L"root/app/@title");
}

// A position needs exactly two numbers: 12;34;56 and 12 both give (0, 0), not a partial point. A
// colour of three numbers gets alpha 255, and one of two numbers falls back to opaque black. A
// blank after the separator does no harm, and a comma separates as well as a semicolon.
TEST_F(SkinTest, PositionsSizesAndColoursFollowTheIntegerListRule) {
    Skin& s = document(
        "<a position=\"12; 34\" dimensions=\"10 20\" color=\"255;0;0\"/>"
        "<b position=\"12;34;56\" dimensions=\"7,8\" color=\"255;0;0;128\"/>"
        "<c position=\"12\" color=\"1;2\"/><d position=\"\"/>");
    EXPECT_EQ(s.position("root/a"), orvex::math::Point2<int>(12, 34));
    EXPECT_EQ(s.position("root/b"), orvex::math::Point2<int>(0, 0));
    EXPECT_EQ(s.position("root/c"), orvex::math::Point2<int>(0, 0));
    EXPECT_EQ(s.position("root/d"), orvex::math::Point2<int>(0, 0));
    EXPECT_EQ(s.position("root/missing"), orvex::math::Point2<int>(0, 0));
    // The first digit of the second number is taken as the separator.
    EXPECT_EQ(s.dimensions("root/a"), orvex::math::Dimensions2<int>(10, 0));
    EXPECT_EQ(s.dimensions("root/b"), orvex::math::Dimensions2<int>(7, 8));
    EXPECT_EQ(s.color("root/a"), Sexy::Color(255, 0, 0, 255));
    EXPECT_EQ(s.color("root/b"), Sexy::Color(255, 0, 0, 128));
    EXPECT_EQ(s.color("root/c"), Sexy::Color(0, 0, 0, 255));
}

TEST_F(SkinTest, BooleansStringsPathsAndFloats) {
    Skin& s = document("<n flag=\"TRUE\" other=\"yes\" name=\"Box\" f=\"1.5\" bad=\"1.5x\" i=\"-2.7\"/>"
                       "<img path=\"ui/%a%.png\"/>");
    // Comparison with true ignores case. Any other value present, such as yes, reads as false even
    // when the default is true; the default serves only a missing attribute.
    EXPECT_TRUE(s.boolean("root/n", "flag", false));
    EXPECT_FALSE(s.boolean("root/n", "other", true));
    EXPECT_TRUE(s.boolean("root/n", "missing", true));
    EXPECT_EQ(s.string("root/n", "name", "x"), "Box");
    EXPECT_EQ(s.string("root/n", "none", "x"), "x");
    // Without a path attribute only the data folder is returned.
    EXPECT_EQ(s.path("root/n"), "data/");
    // Replacements run in the order given, each on the result of the one before: %a% becomes %b%,
    // which then becomes fire.
    EXPECT_EQ(s.path("root/img", {{"%a%", "%b%"}, {"%b%", "fire"}}), "data/ui/fire.png");
    EXPECT_FLOAT_EQ(s.float_variator("root/n", "f"), 1.5f);
    // -2.7 is cut towards zero, not rounded to -3.
    EXPECT_EQ(s.int_variator("root/n", "i"), -2);
    // From the document: the default when one is given, an error otherwise.
    EXPECT_FLOAT_EQ(s.float_variator("root/n", "bad", 3.0f), 3.0f);
    // Here the whole node is absent; with no default that is an error as well.
    EXPECT_THROW(s.float_variator("root/n2", "bad"), std::exception);
    try {
        s.float_variator("root/n", "bad");
        // Reached only if nothing was thrown, so the message check below cannot be skipped
        // unnoticed.
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Attempt to read incorrect value of parameter 'bad' on a path 'root/n'");
    }
}

TEST_F(SkinTest, FloatsParseInTheCLocaleWhateverTheGlobalLocale) {
    // Has to stay in scope during all the reads below. With a comma as decimal sign, a parser
    // using the global locale would accept 2,25 and stop at the point in 2.25, the reverse of what
    // is expected.
    orvex::test::CommaDecimalLocale comma;
    Skin& s = document("<n f=\"2.25\" g=\"2,25\" position=\"12; 34\"/>");
    EXPECT_FLOAT_EQ(s.float_variator("root/n", "f"), 2.25f);
    EXPECT_FLOAT_EQ(s.float_variator("root/n", "g", -1.0f), -1.0f);
    EXPECT_EQ(s.position("root/n"), orvex::math::Point2<int>(12, 34));
}

// A path without an @ part is a misuse and throws, while a missing attribute is simply false.
// try_string leaves its output alone on failure, so a caller can put a default there beforehand.
TEST_F(SkinTest, ValueExistNeedsAnAttributePath) {
    Skin& s = document("<n align=\"center\"/>");
    EXPECT_TRUE(s.value_exist("root/n/@align"));
    EXPECT_FALSE(s.value_exist("root/n/@position"));
    EXPECT_THROW(s.value_exist("root/n"), std::exception);
    std::string out = "untouched";
    EXPECT_FALSE(s.try_string("root/n", "missing", out));
    EXPECT_EQ(out, "untouched");
    EXPECT_TRUE(s.try_string("root/n", "align", out));
    EXPECT_EQ(out, "center");
}

TEST_F(SkinTest, LanguageVariantOfTheManifestAndPathHelpers) {
    EXPECT_EQ(language_variant_path("xml/resources.xml", "en"), "xml/resources_en.xml");
    EXPECT_EQ(language_variant_path("resources", "en"), "");
    EXPECT_EQ(node_of_path("root/gui/tooltip/@color"), "root/gui/tooltip");
    EXPECT_EQ(attribute_of_path("root/gui/tooltip/@color"), "color");
    std::string p = "Data\\UI\\Fire.PNG";
    // Works in place: lower-cases the path and turns backslashes into forward slashes.
    normalize_resource_path(p);
    EXPECT_EQ(p, "data/ui/fire.png");
    set_skin_data_folder("gfx\\");
    EXPECT_EQ(skin_data_folder(), "gfx/");
    set_skin_data_folder("gfx");
    EXPECT_EQ(skin_data_folder(), "gfx/");
    // The folder is global and TearDown leaves it alone; other tests expect paths that begin with
    // data/.
    set_skin_data_folder("data/");
}

TEST_F(SkinTest, ParsesTheManifestAndItsLanguageVariantAndLoadsGroups) {
    write("xml/resources.xml", "<?xml version=\"1.0\"?>\n<ResourceManifest><Resources id=\"Common\">"
                               "<SetDefaults path=\"data/gui\" idprefix=\"IMAGE_\"/></Resources></ResourceManifest>\n");
    write("xml/resources_en.xml", "<?xml version=\"1.0\"?>\n<ResourceManifest><Resources id=\"Lang\">"
                                  "</Resources></ResourceManifest>\n");
    // The manifest path and the language are set before create_skin, which reads the manifests.
    // The group Lang stands only in resources_en.xml, so loading it without an exception shows
    // that the variant was parsed too.
    set_resource_manifest_path("xml/resources.xml");
    set_language("en");
    Sexy::ResourceManager manager;
    create_skin(&manager);
    EXPECT_NO_THROW(skin()->load_resources("Common"));
    EXPECT_TRUE(manager.is_group_loaded("Common"));
    EXPECT_NO_THROW(skin()->load_resources("Lang"));
    EXPECT_THROW(skin()->image("IMAGE_NONE"), std::exception);
    try {
        skin()->image("IMAGE_NONE");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Image resource not found: IMAGE_NONE");
    }
    // find_image reports an unknown name with null where image throws.
    EXPECT_EQ(skin()->find_image("IMAGE_NONE"), nullptr);
}

TEST_F(SkinTest, DelayedLoadingLoadsNoGroup) {
    write("xml/resources.xml", "<?xml version=\"1.0\"?>\n<ResourceManifest><Resources id=\"Common\">"
                               "</Resources></ResourceManifest>\n");
    set_resource_manifest_path("xml/resources.xml");
    // With the switch on, load_resources returns normally but leaves the group unloaded. TearDown
    // turns the switch off again.
    set_skin_lookup_switch(true);
    Sexy::ResourceManager manager;
    create_skin(&manager);
    skin()->load_resources("Common");
    EXPECT_FALSE(manager.is_group_loaded("Common"));
}

// Values already in the skin's property manager win and are parsed strictly;
// values read from the document are registered there.
TEST_F(SkinTest, ValuesGoThroughTheLanguagePropertyManager) {
    write("lang.xml", "<root><n f=\"1.5x\" position=\"7; 8\"/></root>");
    write("common.xml", "<root/>");
    auto selecter = std::make_shared<PropertyManagerSelecter>();
    PropertyManagerSelecter::set_instance(selecter);
    selecter->register_property_manager(common_property_manager_id, "common.xml");
    selecter->register_property_manager(lang_property_manager_id, "lang.xml");
    Skin& s = document("<n f=\"2.5\" position=\"1; 2\" g=\"0.25\"/>");
    // The manager's 1.5x hides the document's valid 2.5, and the default of 3 does not help
    // either. A bad value in the document itself would have given the default.
    EXPECT_THROW(s.float_variator("root/n", "f", 3.0f), std::exception);
    EXPECT_EQ(s.position("root/n"), orvex::math::Point2<int>(7, 8));
    // lang.xml has no g, so the value comes from the document and is registered as the text 0.25,
    // which is checked next.
    EXPECT_FLOAT_EQ(s.float_variator("root/n", "g"), 0.25f);
    orvex::properties::Properties* set = lang_property_manager()->find_properties("root/n");
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->property("g"), nullptr);
    EXPECT_EQ(set->property("g")->value(), "0.25");
    // The skin goes before the selecter whose managers it used, so this does not wait for
    // TearDown.
    destroy_skin();
    PropertyManagerSelecter::set_instance(nullptr);
}

// One lookup may try several file names, so the counts are compared with those of the first lookup
// and not with a fixed number. A failure is remembered just like a success.
TEST_F(SkinTest, AMissingImageIsLookedForOnce) {
    appkit::FakeApp app;
    std::vector<std::string> loads;
    auto picture = std::make_shared<Sexy::MemoryImage>(2, 2);
    Sexy::SexyAppBase::sLoadImage = [&](const std::string& path, bool) -> std::shared_ptr<Sexy::Image> {
        loads.push_back(path);
        return path == "data/ui/fire.png" ? picture : nullptr;
    };
    Skin& s = document("");
    EXPECT_EQ(s.get_image("data/none.png"), nullptr);
    const std::size_t first = loads.size();
    EXPECT_GE(first, 1u);
    EXPECT_EQ(s.get_image("data/none.png"), nullptr);
    EXPECT_EQ(loads.size(), first);
    // Without caching nothing is kept: every call loads.
    EXPECT_EQ(s.get_image("data/other.png", true), nullptr);
    EXPECT_EQ(s.get_image("data/other.png", true), nullptr);
    // One cached miss plus two uncached ones makes three rounds of attempts.
    EXPECT_EQ(loads.size(), 3 * first);
    EXPECT_EQ(s.get_image("data/ui/fire.png"), picture);
    loads.clear();
    EXPECT_EQ(s.get_image("data/ui/fire.png"), picture);
    EXPECT_TRUE(loads.empty());
    // The loader is static and refers to local variables, so it must be cleared before they go out
    // of scope.
    Sexy::SexyAppBase::sLoadImage = nullptr;
}

// Locking holds back even a change made before the lock. The file is compared byte for byte, so
// rewriting it with equal content in another layout would fail too.
TEST_F(SkinTest, LockedTextsAreNotWrittenBack) {
    const std::string original = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><app title=\"Old\"/></root>\n";
    write("xml_en/en.xml", original);
    set_language_text_path("xml_en/en.xml");
    create_skin(nullptr);
    skin()->set_text("root/app/@title", L"New");
    skin()->lock_texts();
    skin()->flush_texts();
    std::ifstream in("xml_en/en.xml", std::ios::binary);
    // Without the inner parentheses this line would declare a function instead of a string.
    const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(now, original);
}

} // namespace
