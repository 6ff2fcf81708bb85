/*
 * Feeds small XML texts to the parser and compares the items it hands out with expected lists. The
 * helpers open a buffer, drain it through NextElement and flatten the items into lines of text, so
 * a whole document is checked in one comparison. A caller that passes its own parser can then ask
 * it for state left after the last item, such as failure, line number or byte order mark. The last
 * two tests call NextElement themselves, because they look at single items or switch between two
 * parsers.
 */
#include <sexy/XMLParser.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One line per item: "S section|name a=1 b=2", "E section|name", "T section|text",
// "C ...", "I ...".
std::vector<std::wstring> items(Sexy::XMLParser& p) {
    std::vector<std::wstring> out;
    Sexy::XMLElement e;
    while (p.NextElement(&e)) {
        // mType is the index into this string, so the letters must stay in the order of the
        // parser's type values.
        static const wchar_t kinds[] = L"?SETCI";
        std::wstring line(1, kinds[e.mType]);
        line += L" " + e.mSection + L"|" + e.mValue;
        for (const auto& [name, value] : e.mAttributes) line += L" " + name + L"=" + value;
        if (!e.mInstruction.empty()) line += L" [" + e.mInstruction + L"]";
        out.push_back(line);
    }
    return out;
}

// Pass "keep" to examine the parser afterwards; without it a local one is used and dropped. A
// failed open is recorded but does not stop the helper.
std::vector<std::wstring> parse(const std::string& text, Sexy::XMLParser* keep = nullptr) {
    Sexy::XMLParser local;
    Sexy::XMLParser& p = keep ? *keep : local;
    EXPECT_TRUE(p.OpenBuffer(text, "test.xml"));
    return items(p);
}

using Lines = std::vector<std::wstring>;

} // namespace

TEST(SexyXMLParser, ItemsSectionsAndAttributesInFileOrder) {
    Sexy::XMLParser p;
    Lines got = parse("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<!-- c -->\n"
                      "<root>\n"
                      "  <options z=\"1\" a=\"2\" m='3'/>\n"
                      "  <a><b x=\"&lt;&amp;&quot;\">  text &#65;  </b></a>\n"
                      "  <?tool run now?>\n"
                      "</root>\n",
                      &p);
    // A section is the path of the elements around an item, so an element's start and end carry
    // the same one, without its own name. A self-closed element gives both a start and an end,
    // white space between tags gives no item, and text loses its outer spaces: "  text &#65;  "
    // becomes "text A".
    EXPECT_EQ(got, (Lines{L"I |xml version=1.0 encoding=utf-8", L"C | c ", L"S |root", L"S root|options z=1 a=2 m=3",
                          L"E root|options", L"S root|a", L"S root/a|b x=<&\"", L"T root/a/b|text A",
                          L"E root/a|b", L"E root|a", L"I root|tool [run now]", L"E |root"}));
    EXPECT_FALSE(p.HasFailed());
    EXPECT_TRUE(p.EndOfFile());
    EXPECT_FALSE(p.HasUTF8BOM());
    EXPECT_EQ(p.GetFileName(), "test.xml");
}

TEST(SexyXMLParser, LegacyCrEntityAndEncodings) {
    struct Case {
        const char* what;
        std::string bytes;
        Lines expected;
        // Expected only for the UTF-8 mark; the UTF-16 case starts with a mark too and still
        // expects false.
        bool bom;
    };
    const std::string cyr_1251 = "\xCF\xF0\xE8\xE2\xE5\xF2"; // "Привет" in windows-1251
    // "&cr;" becomes a line break, but "&amp;cr;" ends as the literal "&cr;", since replaced text
    // is not scanned again. The UTF-16 bytes contain zeros, so that string is built with its
    // length: a 2 byte mark and four characters of 2 bytes make 10.
    std::vector<Case> cases = {
        {"&cr; in text and attributes", "<a t=\"x&cr;y\">one&cr;two&amp;cr;</a>",
         {L"S |a t=x\ny", L"T a|one\ntwo&cr;", L"E |a"}, false},
        {"windows-1251 converted",
         "<?xml version=\"1.0\" encoding=\"windows-1251\"?><a n=\"" + cyr_1251 + "\">" + cyr_1251 + "</a>",
         {L"I |xml version=1.0 encoding=windows-1251", L"S |a n=Привет", L"T a|Привет", L"E |a"}, false},
        {"windows-1251 declared over UTF-8 text",
         "<?xml version=\"1.0\" encoding=\"windows-1251\"?><a n=\"Привет\"/>",
         {L"I |xml version=1.0 encoding=windows-1251", L"S |a n=Привет", L"E |a"}, false},
        {"UTF-8 mark", "\xEF\xBB\xBF<a n=\"ё\"/>", {L"S |a n=ё", L"E |a"}, true},
        {"UTF-16 little-endian", std::string("\xFF\xFE<\0a\0/\0>\0", 10), {L"S |a", L"E |a"}, false},
        {"empty file", "", {}, false},
    };
    for (const Case& c : cases) {
        Sexy::XMLParser p;
        EXPECT_EQ(parse(c.bytes, &p), c.expected) << c.what;
        EXPECT_EQ(p.HasUTF8BOM(), c.bom) << c.what;
        EXPECT_FALSE(p.HasFailed()) << c.what;
    }
}

TEST(SexyXMLParser, ErrorsStopAfterTheItemsBeforeThemWithTheirLine) {
    struct Case {
        const char* what;
        std::string bytes;
        Lines expected;
        int line;
    };
    std::vector<Case> cases = {
        {"mismatched end", "<root>\n  <a/>\n  <b>\n  </c>\n</root>\n",
         {L"S |root", L"S root|a", L"E root|a", L"S root|b"}, 4},
        {"unclosed at the end", "<root>\n<a x=\"1\">\n", {L"S |root", L"S root|a x=1"}, 2},
        {"broken attribute", "<root>\n<ok/>\n<bad x=1/>\n<never/>\n</root>", {L"S |root", L"S root|ok", L"E root|ok"}, 3},
        {"closed then junk", "<a></a>\n</b>", {L"S |a", L"E |a"}, 2},
        // "<!-->" opens a comment that the next "-->" closes; both elements stay open.
        {"comment opened as <!-->", "<s><!--></--><a>x", {L"S |s", L"C s|></", L"S s|a"}, 1},
    };
    for (const Case& c : cases) {
        Sexy::XMLParser p;
        EXPECT_EQ(parse(c.bytes, &p), c.expected) << c.what;
        EXPECT_TRUE(p.HasFailed()) << c.what;
        EXPECT_FALSE(p.GetErrorText().empty()) << c.what;
        EXPECT_EQ(p.GetCurrentLineNum(), c.line) << c.what;
        Sexy::XMLElement e;
        EXPECT_FALSE(p.NextElement(&e)) << "stays stopped: " << c.what;
    }
}

TEST(SexyXMLParser, LinesOfItems) {
    Sexy::XMLParser p;
    ASSERT_TRUE(p.OpenBuffer("<root>\n\n  <a/>\n  <b>\n  x\n  </b>\n</root>"));
    std::vector<int> lines;
    Sexy::XMLElement e;
    while (p.NextElement(&e)) {
        lines.push_back(e.mLine);
        EXPECT_EQ(p.GetCurrentLineNum(), e.mLine);
    }
    EXPECT_EQ(lines, (std::vector<int>{1, 3, 3, 4, 4, 4, 1}));
}

TEST(SexyXMLParser, FilesThroughTheHooksAndIndependentInstances) {
    // The process id keeps test runs going on at the same time from sharing the file.
    std::string path = std::filesystem::temp_directory_path() / ("bv-xml-parser-test_" + std::to_string(::getpid()) + ".xml");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the parser opens it.
    std::ofstream(path) << "<root><options sfx_volume=\"0.5\"/></root>";
    Sexy::XMLParser one, two;
    ASSERT_TRUE(one.OpenFile(path));
    ASSERT_TRUE(two.OpenBuffer("<other/>"));
    Sexy::XMLElement e;
    ASSERT_TRUE(one.NextElement(&e));
    EXPECT_EQ(e.mValue, L"root");
    // Reading from the second parser between two reads of the first would show up below if they
    // shared a position or a section.
    ASSERT_TRUE(two.NextElement(&e));
    EXPECT_EQ(e.mValue, L"other");
    ASSERT_TRUE(one.NextElement(&e));
    EXPECT_EQ(e.mSection, L"root");
    ASSERT_NE(e.GetAttribute(L"sfx_volume"), nullptr);
    EXPECT_EQ(*e.GetAttribute(L"sfx_volume"), L"0.5");
    EXPECT_EQ(e.GetAttribute(L"absent"), nullptr);
    // Also sets up the next check, which opens the same path and needs it to be absent.
    std::remove(path.c_str());

    Sexy::XMLParser missing;
    EXPECT_FALSE(missing.OpenFile(path));
    EXPECT_TRUE(missing.HasFailed());
    EXPECT_EQ(missing.GetErrorText(), L"Unable to open file");
    EXPECT_FALSE(missing.NextElement(&e));
}
