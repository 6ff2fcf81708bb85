/*
 * Checks the pugixml-based reader: loading, finding and creating nodes by path, editing attributes
 * and saving. A missing file counts as an empty document, while a malformed one throws. Calls that
 * create nodes refuse a bad path by returning an empty node, which tests as false, so callers have
 * to check the result.
 */
#include "DataTestSupport.h"

#include "orvex/popcap/xml/PugiXmlNodeReader.h"

#include <stdexcept>

using namespace orvex::popcap::xml;
using datatest::read_file;
using datatest::write_file;

TEST(XmlNodeReader, MissingFileIsNotAnError) {
    datatest::Scratch scratch;
    PugiXmlNodeReader reader;
    // Load returns true here, so only the empty root tells the caller that nothing was read.
    EXPECT_TRUE(reader.load("missing.xml"));
    EXPECT_FALSE(reader.root().first_child());
}

TEST(XmlNodeReader, ParseErrorNamesPathAndOffset) {
    datatest::Scratch scratch;
    // The text ends inside a tag, which makes it malformed and not merely short.
    write_file("cut.xml", "<root><a b=\"1\"/><c");
    try {
        PugiXmlNodeReader reader("cut.xml");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.rfind("Error loading cut.xml error offset: ", 0), 0u) << what;
        EXPECT_NE(what.find(" error description: "), std::string::npos) << what;
    }
}

TEST(XmlNodeReader, AddElementAndSetAttribute) {
    PugiXmlNodeReader reader;
    reader.add_element("root/a/b");
    // Parents are reused but the last element is always added, so the two calls give one a with
    // two b children. Back slashes work as separators here too.
    reader.add_element("root\\a\\b");
    const pugi::xml_node a = reader.find("root/a");
    ASSERT_TRUE(a);
    EXPECT_EQ(std::distance(a.children("b").begin(), a.children("b").end()), 2);
    // An empty part in the middle, at the front or at the end of a path is refused.
    EXPECT_FALSE(reader.add_element("root//b"));
    EXPECT_FALSE(reader.add_element("/root"));
    EXPECT_FALSE(reader.add_element("root/"));
    // Neither x nor y exists yet; setting the attribute creates them.
    reader.set_attribute("root/x/y", "title", L"\u0416 & co");
    std::wstring value;
    ASSERT_TRUE(reader.get_attribute("root/x/y", "title", value));
    EXPECT_EQ(value, L"\u0416 & co");
    EXPECT_FALSE(reader.get_attribute("root/x/y", "other", value));
    reader.remove_attribute("root/x/y", "title");
    EXPECT_FALSE(reader.get_attribute("root/x/y", "title", value));
}

TEST(XmlNodeReader, FindOrCreateAppendsUpToThePosition) {
    datatest::Scratch scratch;
    write_file("i.xml", "<root><items><item n=\"1\"/></items></root>");
    PugiXmlNodeReader reader("i.xml");
    // Positions count from 1. One item exists, so asking for the third appends two and returns the
    // last, which the attribute set on it confirms below.
    pugi::xml_node third = reader.find_or_create("root/items/item[3]");
    ASSERT_TRUE(third);
    third.append_attribute("n").set_value("3");
    const pugi::xml_node items = reader.find("root/items");
    EXPECT_EQ(std::distance(items.children("item").begin(), items.children("item").end()), 3);
    EXPECT_STREQ(items.last_child().attribute("n").value(), "3");
    // Position 0 does not exist, and a filter on an attribute value that matches nothing is not
    // turned into a new element.
    EXPECT_FALSE(reader.find_or_create("root/items/item[0]"));
    EXPECT_FALSE(reader.find_or_create("root/items/item[@n='9']"));
    EXPECT_FALSE(reader.find_or_create("root//item"));
    EXPECT_TRUE(reader.find_or_create("root/new/deep"));
}

TEST(XmlNodeReader, FindOrCreateThatFailsLeavesNothingBehind) {
    datatest::Scratch scratch;
    write_file("i.xml", "<root><items><item n=\"1\"/></items></root>");
    PugiXmlNodeReader reader("i.xml");
    // These paths start with parts that could be created (extra, item[3], list) and end in one
    // that cannot: a name with a space, a filter, a name starting with a digit. The counts below
    // show that the good first parts are not left behind: root still has one child, and so has
    // items.
    for (const char* path : {"root/extra/bad name", "root/items/item[3]/sub[@x]", "root/list/2nd"})
        EXPECT_FALSE(reader.find_or_create(path)) << path;
    const pugi::xml_node root = reader.find("root");
    EXPECT_EQ(std::distance(root.children().begin(), root.children().end()), 1);
    const pugi::xml_node items = reader.find("root/items");
    EXPECT_EQ(std::distance(items.children().begin(), items.children().end()), 1);
}

TEST(XmlNodeReader, SaveWritesUtf8WithMarkAndReadsBack) {
    datatest::Scratch scratch;
    write_file("cp.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                         "<root><t v=\"\xCF\xF0\xE8\xE2\xE5\xF2\"/></root>");
    PugiXmlNodeReader reader("cp.xml");
    std::wstring value;
    ASSERT_TRUE(reader.get_attribute("root/t", "v", value));
    EXPECT_EQ(value, L"\u041f\u0440\u0438\u0432\u0435\u0442");
    ASSERT_TRUE(reader.save("out.xml"));
    const std::string text = read_file("out.xml");
    // The output is UTF-8 with a byte order mark, and its declaration says so, whatever encoding
    // was read. A declaration still naming windows-1251 would contradict the bytes.
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n  <t v=", 0), 0u)
        << text;
    PugiXmlNodeReader back("out.xml");
    ASSERT_TRUE(back.get_attribute("root/t", "v", value));
    EXPECT_EQ(value, L"\u041f\u0440\u0438\u0432\u0435\u0442");
    EXPECT_FALSE(reader.save("/proc/nowhere/x.xml"));
}

TEST(XmlNodeReader, FormatIndex5) {
    // Five is a least width, not a limit: 123456 keeps its six digits. The minus sign takes one of
    // the five places, so -3 gets three zeros.
    EXPECT_EQ(format_index5(7), "00007");
    EXPECT_EQ(format_index5(123456), "123456");
    EXPECT_EQ(format_index5(0), "00000");
    EXPECT_EQ(format_index5(12345), "12345");
    EXPECT_EQ(format_index5(-3), "-0003");
}
