/*
 * Checks what a property manager writes to an XML file and what a later load brings back. Most
 * tests load a file, change properties through the sets the manager holds, save, and then look at
 * the raw text or load the file into a second manager. The second manager matters because the
 * first still has its sets in memory and could answer even if nothing had been written. A Scratch
 * comes first in each test, before a relative path such as p.xml is touched, and a BoxCatcher must
 * be in place before the save whose message boxes it watches.
 */
#include "../orvex/popcap/DataTestSupport.h"

#include "orvex/popcap/PopCapPropertyManager.h"
#include "orvex/properties/PropertyHolder.h"

#include <m/error_report.h>
#include <win/user.h>

#include <filesystem>

#include <sys/stat.h>

using namespace orvex;
using namespace orvex::properties;
using datatest::read_file;
using datatest::write_file;

namespace {

// Joins the properties in list order, as in "a=2;b=3;", so one comparison covers names, values,
// order and count. The set must not be null.
std::string attrs(const Properties* set) {
    std::string out;
    for (const Property* p : set->property_list()) out += std::string(p->name()) + "=" + std::string(p->value()) + ";";
    return out;
}

// Captures message boxes instead of showing them.
struct BoxCatcher {
    BoxCatcher() {
        // The function set here holds this, so the catcher must stay where it was made until its
        // destructor puts the previous function back. It answers IDOK, so the code that asked goes
        // on without a user.
        previous = set_message_box_function([this](const std::string& caption, const std::string& text, int kind) {
            boxes.push_back(caption + ": " + text);
            buttons.push_back(kind);
            return IDOK;
        });
    }
    ~BoxCatcher() { set_message_box_function(previous); }
    MessageBoxFunction previous;
    std::vector<std::string> boxes;
    // Runs parallel to boxes: the entry at an index belongs to the text at the same index.
    std::vector<int> buttons;
};

} // namespace

TEST(PropertyFile, NumberedElementsLoadAndSaveBack) {
    datatest::Scratch scratch;
    // An element name that ends in a dot is numbered among its siblings, from 1 and with five
    // digits, so the second "item." becomes item.00002 in the path.
    write_file("p.xml", "<root><list><item. v=\"1\"/><item. v=\"2\"><sub a=\"x\"/></item.></list>"
                        "<gui><zeta z=\"1\"/><alpha a=\"2\" b=\"3\"/></gui></root>");
    popcap::PopCapPropertyManager m;
    m.load("p.xml");
    EXPECT_FALSE(m.modified());
    ASSERT_NE(m.find_properties("root/list/item.00001"), nullptr);
    ASSERT_NE(m.find_properties("root/list/item.00002/sub"), nullptr);
    EXPECT_EQ(m.find_properties("root/list"), nullptr); // no attributes, no set
    EXPECT_EQ(attrs(m.find_properties("root/gui/alpha")), "a=2;b=3;");

    m.find_properties("root/list/item.00002")->own_property("v")->set_value("two");
    ASSERT_TRUE(m.modified());
    m.save();
    EXPECT_FALSE(m.modified());
    const std::string text = read_file("p.xml");
    // The source file has zeta first, so the order seen here comes from the save and not from the
    // input.
    EXPECT_LT(text.find("<alpha"), text.find("<zeta")); // sets in name order
    // The first and the last match are the same place, so both items were put under one shared
    // parent.
    EXPECT_EQ(text.find("<list"), text.rfind("<list")); // one list element

    popcap::PopCapPropertyManager back;
    back.load("p.xml");
    EXPECT_EQ(attrs(back.find_properties("root/list/item.00001")), "v=1;");
    EXPECT_EQ(attrs(back.find_properties("root/list/item.00002")), "v=two;");
    EXPECT_EQ(attrs(back.find_properties("root/list/item.00002/sub")), "a=x;");
    EXPECT_TRUE(std::filesystem::exists("p.xml.bak"));
    EXPECT_FALSE(std::filesystem::exists("p.xml.tmp"));
    EXPECT_EQ(read_file("p.xml.bak").find("two"), std::string::npos); // the previous file
}

TEST(PropertyFile, WhatIsLeftOut) {
    datatest::Scratch scratch;
    popcap::PopCapPropertyManager m;
    // The file does not exist yet. The load still gives the manager the name that save() writes
    // to.
    m.load("new.xml");
    auto base = std::make_shared<PropertyHolder>(&m, "root/base");
    base->property("alpha", "0.5");
    PropertyHolder follower(&m, "root/follower");
    follower.set_base_holder(base);
    // The given "1" is only a default. The property takes 0.5 from the base, so its set has no
    // value of its own to write and ends up as a bare element.
    follower.property("alpha", "1");
    // A set with no properties at all gets no element, unlike the follower's set, which has one
    // property.
    m.create_properties("root/empty");
    PropertyHolder skipped(&m, "root/skipped");
    skipped.property("k", "v");
    // Marks the whole set, while the call on "drop" below marks one property and leaves its
    // neighbour "keep" to be saved.
    skipped.properties()->set_unsaved();
    PropertyHolder partly(&m, "root/partly");
    partly.property("keep", "1");
    partly.find_or_create_property("drop", "2")->set_unsaved(true);
    // The double slash leaves an empty element name in the middle of the path, which XML cannot
    // express.
    PropertyHolder bad(&m, "root//bad");
    bad.property("x", "1");
    m.save();
    const std::string text = read_file("new.xml");
    EXPECT_NE(text.find("<follower />"), std::string::npos) << text; // follows its base
    EXPECT_EQ(text.find("empty"), std::string::npos);
    EXPECT_EQ(text.find("skipped"), std::string::npos);
    EXPECT_NE(text.find("keep=\"1\""), std::string::npos);
    EXPECT_EQ(text.find("drop"), std::string::npos);
    EXPECT_EQ(text.find("bad"), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // file begins with the UTF-8 byte order mark and the declaration.
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
}

TEST(PropertyFile, UnchangedAndReadOnlyManagersDoNotWrite) {
    datatest::Scratch scratch;
    write_file("p.xml", "<root><a x=\"1\"/></root>");
    {
        popcap::PopCapPropertyManager m;
        m.load("p.xml");
        EXPECT_TRUE(m.holds_file());
        // Nothing has changed since the load. A save that wrote anyway would have left a backup.
        m.save();
        EXPECT_FALSE(std::filesystem::exists("p.xml.bak"));
        m.set_read_only();
        EXPECT_FALSE(m.holds_file());
        // The value changes in memory, yet the manager does not count as modified after the save
        // and the file keeps "1".
        m.find_properties("root/a")->own_property("x")->set_value("2");
        m.save();
        EXPECT_FALSE(m.modified());
    } // the destructor saves nothing either
    EXPECT_EQ(read_file("p.xml"), "<root><a x=\"1\"/></root>");
}

// A file marked read-only is saved and is no longer read-only afterwards; the
// old content is the backup.
TEST(PropertyFile, ReadOnlyFileOnDiskIsSavedAndLeftWritable) {
    datatest::Scratch scratch;
    write_file("p.xml", "<root><a x=\"1\"/></root>");
    ::chmod("p.xml", 0444);
    popcap::PopCapPropertyManager m;
    m.load("p.xml");
    m.find_properties("root/a")->own_property("x")->set_value("2");
    m.save();
    popcap::PopCapPropertyManager back;
    back.load("p.xml");
    EXPECT_EQ(attrs(back.find_properties("root/a")), "x=2;");
    struct stat st {};
    ASSERT_EQ(::stat("p.xml", &st), 0);
    EXPECT_NE(st.st_mode & S_IWUSR, 0u) << "the read-only mark is gone";
    EXPECT_EQ(read_file("p.xml.bak"), "<root><a x=\"1\"/></root>");
}

TEST(PropertyFile, NamesThatAreNoXmlNamesAreLeftOutAndTheFileStillLoads) {
    datatest::Scratch scratch;
    BoxCatcher boxes;
    write_file("p.xml", "<root><a x=\"1\"/></root>");
    popcap::PopCapPropertyManager m;
    m.load("p.xml");
    m.find_properties("root/a")->add_property(std::make_shared<Property>("hit points", "3"));
    m.find_properties("root/a")->add_property(std::make_shared<Property>("speed", "4"));
    // Three names fail: a space, a leading digit, and a bad parent above a good last part. The
    // fourth is valid but has no item.00001 before it.
    for (const char* name : {"root/Old Barrel", "root/2nd", "root/bad list/item.00002", "root/list/item.00002"})
        m.create_properties(name)->add_property(std::make_shared<Property>("v", "1"));
    m.save();
    EXPECT_TRUE(boxes.boxes.empty()) << "the rest was saved";
    popcap::PopCapPropertyManager back;
    ASSERT_NO_THROW(back.load("p.xml")) << read_file("p.xml");
    EXPECT_EQ(attrs(back.find_properties("root/a")), "x=1;speed=4;");
    EXPECT_NE(back.find_properties("root/list/item.00002"), nullptr);
    // The number comes from the position in the file, so the save puts an empty element ahead of
    // item.00002. Without it the set would load back as item.00001.
    EXPECT_EQ(back.find_properties("root/list/item.00001"), nullptr) << "its stand-in has no attributes";
    for (const char* name : {"root/Old Barrel", "root/2nd", "root/bad list/item.00002"})
        EXPECT_EQ(back.find_properties(name), nullptr) << name;
    const std::string text = read_file("p.xml");
    EXPECT_EQ(text.find("bad"), std::string::npos) << "no stray elements: " << text;
    EXPECT_EQ(text.find("Old"), std::string::npos) << text;
}

TEST(PropertyFile, SavesToTheLoadedFileWhateverTheLetterCase) {
    datatest::Scratch scratch;
    write_file("Levels/Level1.xml", "<root><a x=\"1\"/></root>");
    popcap::PopCapPropertyManager m;
    m.load("levels/level1.xml");
    ASSERT_NE(m.find_properties("root/a"), nullptr);
    m.find_properties("root/a")->own_property("x")->set_value("2");
    m.save();
    // On a case-sensitive file system this folder would exist only if the save had used the
    // spelling passed to load().
    EXPECT_FALSE(std::filesystem::exists("levels")) << "no lower-case copy";
    popcap::PopCapPropertyManager back;
    back.load("Levels/Level1.xml");
    EXPECT_EQ(attrs(back.find_properties("root/a")), "x=2;");
}

TEST(PropertyFile, FailedSaveKeepsTheFileAndSaysSo) {
    datatest::Scratch scratch;
    BoxCatcher boxes;
    write_file("p.xml", "<root><a x=\"1\"/></root>");
    // The blocker makes p.xml.tmp a folder, so no file of that name can be opened.
    write_file("p.xml.tmp/blocker", ""); // the temporary file cannot be written
    popcap::PopCapPropertyManager m;
    m.load("p.xml");
    m.find_properties("root/a")->own_property("x")->set_value("2");
    m.save();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0], "Error: Properties was not saved: p.xml");
    EXPECT_EQ(boxes.buttons[0], win::windows_box_buttons(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(read_file("p.xml"), "<root><a x=\"1\"/></root>");
    // The temporary file comes before the backup, so a failure there leaves the original in place.
    EXPECT_FALSE(std::filesystem::exists("p.xml.bak"));
}

TEST(PropertyFile, TrickyValuesRoundTrip) {
    datatest::Scratch scratch;
    // Holds the characters XML reserves, both kinds of quotes and a two-byte UTF-8 character. An
    // XML parser turns a raw line break or tab in an attribute into a space, so those two survive
    // only if written as character references.
    const std::string tricky = "a & b <c> \"q\" 'x'\nline\ttab \xD0\x96";
    {
        popcap::PopCapPropertyManager m;
        m.load("t.xml");
        PropertyHolder h(&m, "root/texts");
        h.property("actions", tricky);
        m.save();
    }
    popcap::PopCapPropertyManager back;
    back.load("t.xml");
    ASSERT_NE(back.find_properties("root/texts"), nullptr);
    EXPECT_EQ(back.find_properties("root/texts")->own_property("actions")->value(), tricky);
}

TEST(PropertyFile, BrokenFileRaisesOnLoad) {
    datatest::Scratch scratch;
    // Both elements are left open. The load must throw instead of keeping the part it could read.
    write_file("bad.xml", "<root><a x=\"1\">");
    popcap::PopCapPropertyManager m;
    EXPECT_THROW(m.load("bad.xml"), std::runtime_error);
}

// A manager without sets saves a file with no element; it loads again as empty.
TEST(PropertyFile, SaveWithoutSetsLoadsAgain) {
    datatest::Scratch scratch;
    // Neither child has attributes, so the load makes no sets from them.
    write_file("empty.xml", "<root><objects/><sounds/></root>");
    {
        popcap::PopCapPropertyManager m;
        m.load_file("empty.xml");
        EXPECT_TRUE(m.sets().empty());
        m.save_file("empty.xml");
    }
    popcap::PopCapPropertyManager back;
    EXPECT_NO_THROW(back.load_file("empty.xml"));
    EXPECT_TRUE(back.sets().empty());
}
