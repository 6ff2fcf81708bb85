/*
 * Checks the language text document: reading keys, falling back or creating when a key is missing,
 * editing, saving to the right place, and the registry behind open_language_text. A key is a path
 * of element names, with a last part starting with "@" for an attribute. Most tests write the same
 * small document into a scratch folder, load it, change it and often load it again into a second
 * object, so that the file and not the memory is judged. Creation of missing texts is a
 * process-wide switch that tests must put back.
 */
#include "DataTestSupport.h"

#include "orvex/popcap/LanguageText.h"
#include "paklib/PakInterface.h"
#include "paklib/PakWriter.h"

#include <m/text.h>

#include <cstring>
#include <stdexcept>

using namespace orvex::popcap;
using datatest::read_file;
using datatest::write_file;

namespace {
// Both the element text and the title carry outer blanks, so trimming one but not the other can be
// seen. The title is the first of three attributes, so its move to the end shows too.
const char* kTexts =
    "<root><hints><default> \thello </default></hints>"
    "<screens><options title=\" Options \" a=\"1\" b=\"2\"/></screens></root>";

// The switch is set by a free function and outlives the LanguageText objects. The destructor turns
// it off even when a failed ASSERT leaves the test early, so later tests start with it off.
struct SwitchGuard {
    ~SwitchGuard() { set_create_missing_texts(false); }
};
} // namespace

TEST(LanguageText, GetTrimsElementTextNotAttributes) {
    datatest::Scratch scratch;
    write_file("en.xml", kTexts);
    LanguageText t;
    t.load("en.xml");
    EXPECT_EQ(t.get("root/hints/default"), L"hello");
    EXPECT_EQ(t.get("root/screens/options/@title"), L" Options ");
    EXPECT_TRUE(t.has("root/screens/options/@a"));
    EXPECT_FALSE(t.has("root/screens/options/@zz"));
}

TEST(LanguageText, MissingKeysFallBackOrAreCreated) {
    datatest::Scratch scratch;
    SwitchGuard guard;
    write_file("en.xml", kTexts);
    LanguageText t;
    t.load("en.xml");
    // With the switch off, a missing key comes back as its own text and the document counts as
    // unchanged.
    EXPECT_EQ(t.get("root/missing/text"), L"root/missing/text");
    EXPECT_FALSE(t.modified());
    set_create_missing_texts(true);
    // With the switch on, a missing attribute starts with its own name as text, here "title",
    // while a missing element starts empty.
    EXPECT_EQ(t.get("root/screens/credits/@title"), L"title");
    EXPECT_TRUE(t.modified());
    EXPECT_EQ(t.get("root/new/element"), L"");
    EXPECT_TRUE(t.has("root/new/element"));
}

TEST(LanguageText, SetMovesAnExistingAttributeToTheEnd) {
    datatest::Scratch scratch;
    write_file("en.xml", kTexts);
    LanguageText t;
    t.load("en.xml");
    t.set("root/screens/options/@title", L"Settings");
    const pugi::xml_node options = t.reader().find("root/screens/options");
    EXPECT_STREQ(options.last_attribute().name(), "title");
    EXPECT_EQ(t.get("root/screens/options/@title"), L"Settings");
    t.set("root/hints/default", L"\u041f\u0440\u0438\u0432\u0435\u0442");
    EXPECT_EQ(t.get("root/hints/default"), L"\u041f\u0440\u0438\u0432\u0435\u0442");
    // Keys that name no attribute, or nothing at all, must be taken without an exception.
    t.set("root/screens/options/@", L"ignored");
    t.set("", L"ignored");
    t.remove("root/screens/options/@a");
    EXPECT_FALSE(t.has("root/screens/options/@a"));
    t.remove("root/hints");
    EXPECT_FALSE(t.has("root/hints/default"));

    // The reload shows that the edits reached the file; removing root/hints took its child default
    // along.
    t.save();
    LanguageText back;
    back.load("en.xml");
    EXPECT_EQ(back.get("root/screens/options/@title"), L"Settings");
    EXPECT_FALSE(back.has("root/hints"));
}

TEST(LanguageText, KeysWithNamesAnXmlFileCannotHoldAreNotAdded) {
    datatest::Scratch scratch;
    SwitchGuard guard;
    write_file("en.xml", kTexts);
    LanguageText t;
    t.load("en.xml");
    set_create_missing_texts(true);
    // XML names may hold no space and may not start with a digit. Even with creation on, such keys
    // only fall back to their own text: once added, they would make a saved file that no longer
    // parses, which the reload below checks.
    for (const char* key : {"root/Old Barrel/@title", "root/hints/@hit points", "root/2nd/text"})
        EXPECT_EQ(t.get(key), orvex::widen(key)) << key;
    EXPECT_FALSE(t.modified());
    t.set("root/hints/@ok", L"fine");
    EXPECT_TRUE(t.save());
    LanguageText back;
    ASSERT_NO_THROW(back.load("en.xml"));
    EXPECT_EQ(back.get("root/hints/@ok"), L"fine");
}

TEST(LanguageText, PackagedDocumentIsNeverSaved) {
    datatest::Scratch scratch;
    // No xml_en/en.xml exists on disk, so the text can come only from the package. The document is
    // never handed pak, yet its load finds the entry.
    paklib::PakSource s;
    s.name = "xml_en/en.xml";
    s.data.assign(kTexts, kTexts + std::strlen(kTexts));
    ASSERT_TRUE(paklib::write_package("xml_en.pak", {s}, paklib::scramble_key()));
    paklib::PakInterface pak;
    ASSERT_TRUE(pak.add_pak_file("xml_en.pak"));
    LanguageText t;
    t.load("xml_en/en.xml");
    EXPECT_EQ(t.get("root/hints/default"), L"hello");
    // A packaged text has no disk file to hold, so the save below must not create one.
    EXPECT_FALSE(t.file_held());
    t.set("root/hints/default", L"changed");
    t.save();
    EXPECT_FALSE(std::filesystem::exists("xml_en/en.xml"));
}

TEST(LanguageText, ParseErrorPropagates) {
    datatest::Scratch scratch;
    write_file("bad.xml", "<root><a>");
    EXPECT_THROW(open_language_text("bad.xml"), std::runtime_error);
}

TEST(LanguageText, SaveGoesToTheLoadedFileWhateverTheLetterCase) {
    datatest::Scratch scratch;
    write_file("XML_EN/En.xml", kTexts);
    LanguageText t;
    // The asked path differs from the disk only in letter case. Save must follow the file that was
    // found: writing to the asked path would leave a second folder beside XML_EN on a
    // case-sensitive disk.
    t.load("xml_en/en.xml");
    ASSERT_TRUE(t.file_held());
    t.set("root/hints/default", L"changed");
    EXPECT_TRUE(t.save());
    EXPECT_FALSE(std::filesystem::exists("xml_en")) << "no lower-case copy";
    LanguageText back;
    back.load("XML_EN/En.xml");
    EXPECT_EQ(back.get("root/hints/default"), L"changed");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("XML_EN"), {}), 1) << "no temporary file left";
}

TEST(LanguageText, AFailedSaveIsReportedAndLeavesNoPartialFile) {
    datatest::Scratch scratch;
    write_file("xml_en/en.xml", kTexts);
    LanguageText t;
    t.load("xml_en/en.xml");
    t.set("root/hints/default", L"changed");
    // The file's place is taken by a folder that holds something: the
    // replacing rename cannot succeed.
    std::filesystem::rename("xml_en/en.xml", "xml_en/old.xml");
    // write_file makes parent folders, so en.xml itself becomes a folder here.
    write_file("xml_en/en.xml/keep", "k");
    EXPECT_FALSE(t.save());
    EXPECT_EQ(read_file("xml_en/en.xml/keep"), "k");
    // The two entries are old.xml and the folder en.xml.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("xml_en"), {}), 2) << "no temporary file left";
}

TEST(LanguageText, DestroyedRegistryIsGoneUntilReset) {
    datatest::Scratch scratch;
    write_file("en.xml", kTexts);
    LanguageTextPtr t = open_language_text("en.xml");
    ASSERT_NE(language_texts(), nullptr);
    // Opening a text puts it at the back of the registry.
    EXPECT_EQ(language_texts()->back(), t);
    destroy_language_texts();
    EXPECT_EQ(language_texts(), nullptr);
    // After destruction, opening throws instead of quietly building a new registry; only the reset
    // allows it again. The last reset leaves no text of this test to later ones.
    EXPECT_THROW(open_language_text("en.xml"), std::logic_error);
    detail::reset_language_texts();
    EXPECT_NE(open_language_text("en.xml"), nullptr);
    detail::reset_language_texts();
}
