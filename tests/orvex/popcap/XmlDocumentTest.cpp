/*
 * Checks the XML document tree: path lookup, adding nodes, the exact layout it writes, and what
 * survives a save and a load. Layout tests compare whole files byte for byte, so a change in
 * indentation or attribute order shows here. The last test covers the helpers that read one
 * attribute and write its default where it is missing.
 */
#include "DataTestSupport.h"

#include "orvex/popcap/xml/Document.h"

using namespace orvex::popcap;
using datatest::read_file;
using datatest::write_file;

TEST(XmlDocument, PathsAreExactAndAcceptBothSeparators) {
    datatest::Scratch scratch;
    write_file("a.xml", "<root><language lang=\"en\"/><x/><x n=\"2\"/></root>");
    xml::Document doc("a.xml");
    ASSERT_EQ(doc.roots.size(), 1u);
    EXPECT_NE(doc.find_node("root/language"), nullptr);
    // Either slash separates names, but otherwise a path must match exactly: a leading slash,
    // another letter case or an empty part finds nothing.
    EXPECT_NE(doc.find_node("root\\language"), nullptr);
    EXPECT_EQ(doc.find_node("/root/language"), nullptr);
    EXPECT_EQ(doc.find_node("Root/language"), nullptr);
    EXPECT_EQ(doc.find_node("root//language"), nullptr);
    EXPECT_EQ(doc.find_node("root/x")->attribute("n"), nullptr); // the first of two
    // add_node appends a new last element even when the path already exists, so the two x elements
    // become three; the parent root is reused.
    doc.add_node("root/x");
    int xs = 0;
    for (const auto& c : doc.find_node("root")->children) xs += c->name == "x";
    EXPECT_EQ(xs, 3);
    std::string lang;
    EXPECT_TRUE(xml::get_attribute(doc.find_node("root/language"), "lang", lang));
    EXPECT_EQ(lang, "en");
}

TEST(XmlDocument, WritesTheFixedLayout) {
    datatest::Scratch scratch;
    xml::Document doc;
    auto app = doc.add_node("root/app");
    xml::set_node_attribute(app, "title", "T");
    xml::set_node_attribute(app, "dt", "0.01");
    doc.add_node("root/a")->text = L"hello";
    doc.add_node("root/empty");
    ASSERT_TRUE(doc.save("out/doc.xml")); // folders are created
    // Attributes set by the program are sorted by name, so dt comes before title although it was
    // set second, while elements keep the order they were added in. An element with neither text
    // nor children closes itself, and no line feed ends the file.
    EXPECT_EQ(read_file("out/doc.xml"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n\n"
              "<root>\n"
              "  <app\n"
              "    dt=\"0.01\"\n"
              "    title=\"T\"\n"
              "  />\n"
              "  <a>\n"
              "    hello\n"
              "  </a>\n"
              "  <empty/>\n"
              "</root>");
}

TEST(XmlDocument, TrickyDocumentRoundTripsIdentically) {
    datatest::Scratch scratch;
    xml::Document doc;
    auto n = doc.add_node("root/node");
    // The last argument is the attribute's place in the file. The places run against the alphabet
    // (z is 0, a is 1), so a sort by name would show; m has no place and must come last.
    n->attributes.insert(xml::Attribute("z", L"\"a<b & c\"", 0));
    n->attributes.insert(xml::Attribute("a", L"line one\nline two\ttab 'q' >", 1));
    n->attributes.insert(xml::Attribute("m", L"added later"));
    // The outer blanks belong to the text. They must come back unchanged even though the layout
    // puts indentation around element text, and so must the text of blanks only below.
    n->text = L"  two\nlines & <tags> \u0416  ";
    doc.add_node("root/cyr")->text = L"\u041f\u0440\u0438\u0432\u0435\u0442";
    doc.add_node("root/blank")->text = L"   ";
    ASSERT_TRUE(doc.save("t.xml"));
    const std::string first = read_file("t.xml");
    EXPECT_NE(first.find("z=\"&quot;a&lt;b &amp; c&quot;\""), std::string::npos) << first;
    // Attributes read in file order z, a; the one added by the program after them.
    EXPECT_LT(first.find(" z="), first.find(" a="));
    EXPECT_LT(first.find(" a="), first.find(" m="));

    xml::Document back("t.xml");
    auto m = back.find_node("root/node");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->attribute("z")->value, L"\"a<b & c\"");
    EXPECT_EQ(m->attribute("a")->value, L"line one\nline two\ttab 'q' >");
    EXPECT_EQ(m->text, L"  two\nlines & <tags> \u0416  ");
    EXPECT_EQ(back.find_node("root/cyr")->text, L"\u041f\u0440\u0438\u0432\u0435\u0442");
    EXPECT_EQ(back.find_node("root/blank")->text, L"   ");
    // Saving what was loaded must give the same bytes, or files would drift a little with each
    // save.
    ASSERT_TRUE(back.save("t2.xml"));
    EXPECT_EQ(read_file("t2.xml"), first); // m now has a file order and stays last
}

TEST(XmlDocument, ByteOrderMarkIsKept) {
    datatest::Scratch scratch;
    // This file has a byte order mark and no declaration; the mark alone sets the encoding that
    // save keeps.
    write_file("bom.xml", "\xEF\xBB\xBF<root a=\"1\"/>");
    xml::Document doc("bom.xml");
    EXPECT_EQ(doc.encoding, xml::Document::encoding_utf8_bom);
    ASSERT_TRUE(doc.save("bom2.xml"));
    EXPECT_EQ(read_file("bom2.xml").substr(0, 3), "\xEF\xBB\xBF");
    xml::Document fresh;
    fresh.add_node("root");
    ASSERT_TRUE(fresh.save("new.xml"));
    const std::string text = read_file("new.xml");
    // rfind from position 0 can match only at the very start, so this also shows that a new
    // document gets no mark.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
}

TEST(XmlDocument, Windows1251FileReads) {
    datatest::Scratch scratch;
    // "Привет" in windows-1251.
    write_file("cp.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                         "<root><t v=\"\xCF\xF0\xE8\xE2\xE5\xF2\"/></root>");
    xml::Document doc("cp.xml");
    std::string value;
    ASSERT_TRUE(xml::get_attribute(doc.find_node("root/t"), "v", value));
    // Six one-byte letters become twelve bytes, two for each Cyrillic letter.
    EXPECT_EQ(value, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"); // UTF-8
}

TEST(XmlDocument, MissingOrBadFilesGiveFalseOrWhatWasRead) {
    datatest::Scratch scratch;
    xml::Document doc;
    // A missing file and an empty path both return false and leave no roots.
    EXPECT_FALSE(doc.load("nothing.xml"));
    EXPECT_FALSE(doc.load(""));
    EXPECT_TRUE(doc.roots.empty());
    // No folder can be made under /proc, not even by root, so this save fails for whoever runs the
    // test.
    EXPECT_FALSE(doc.save("/proc/forbidden/x.xml"));
    write_file("older.xml", "<root t=\"a&cr;b\"/>"); // line feeds as older files wrote them
    ASSERT_TRUE(doc.load("older.xml"));
    EXPECT_EQ(doc.find_node("root")->attribute("t")->value, L"a\nb");
}

TEST(XmlDocument, FileAttributeHelpers) {
    datatest::Scratch scratch;
    // The file does not exist yet: the call returns the default and also writes it, making the
    // folder and the nodes on the way.
    EXPECT_EQ(read_file_attribute("xml/app.xml", "root/app", "product", "UnnamedProduct"),
              "UnnamedProduct");
    xml::Document written("xml/app.xml"); // created with the default
    std::string product;
    EXPECT_TRUE(xml::get_attribute(written.find_node("root/app"), "product", product));
    EXPECT_EQ(product, "UnnamedProduct");
    set_document_attribute(written, "root/app", "product", "Brisvale");
    ASSERT_TRUE(written.save("xml/app.xml"));
    // The default "x" must lose to the value now in the file.
    EXPECT_EQ(read_file_attribute("xml/app.xml", "root/app", "product", "x"), "Brisvale");

    xml::Document doc;
    std::string lang = "en";
    // The value passes both ways. The first call finds nothing and adds "en" to the document; in
    // the second the document's "en" wins over "de" and is copied back into lang.
    EXPECT_EQ(read_or_add_attribute(doc, "root/language", "lang", lang), "en");
    lang = "de";
    EXPECT_EQ(read_or_add_attribute(doc, "root/language", "lang", lang), "en");
    EXPECT_EQ(lang, "en");
}
