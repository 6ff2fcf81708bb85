// Every XML file of the demo read as a property file: the sets hold the
// file's attributed elements with their attribute bytes, a save reads back to
// the same sets, and saving what was read back writes the same bytes again.
// Documents with every kind of node read as pugixml's own tree shows them.
#include "../orvex/popcap/DataTestSupport.h"

#include "orvex/popcap/PopCapPropertyManager.h"

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace orvex;

namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;
using Sets = std::map<std::string, Attributes>;

Sets sets_of(const properties::PropertyManager& m) {
    Sets out;
    for (const properties::PropertiesPtr& set : m.sets()) {
        Attributes& a = out[std::string(set->name())];
        for (const auto& p : set->property_list())
            a.emplace_back(std::string(p->name()), std::string(p->value()));
    }
    return out;
}

// The sets a file's elements make, read straight from pugixml's tree: the
// first element of a path makes its set, "name." elements are numbered.
void walk(const pugi::xml_node& node, const std::string& parent, std::map<std::string, int>& counters, Sets& out) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        std::string path = parent.empty() ? child.name() : parent + "/" + child.name();
        if (path.back() == '.') {
            const std::string number = std::to_string(++counters[path]);
            path += std::string(5 - std::min<std::size_t>(5, number.size()), '0') + number;
        }
        if (child.first_attribute() && !out.count(path)) {
            Attributes& a = out[path];
            for (const pugi::xml_attribute& at : child.attributes()) {
                const bool seen = std::any_of(a.begin(), a.end(), [&](const auto& kv) { return kv.first == at.name(); });
                if (!seen) a.emplace_back(at.name(), at.value());
            }
        }
        walk(child, path, counters, out);
    }
}

// The sets of a file as pugixml's own tree shows them; none when it does not parse.
Sets pugixml_sets(const std::string& file) {
    pugi::xml_document doc;
    Sets sets;
    std::map<std::string, int> counters;
    EXPECT_TRUE(doc.load_file(file.c_str())) << file;
    walk(doc, "", counters, sets);
    return sets;
}

std::vector<std::string> demo_files() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(BV_DEMO_DIR))
        if (entry.is_regular_file() && entry.path().extension() == ".xml") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

TEST(PropertyDemoFiles, ReadWriteAndReadBackByteForByte) {
    const std::vector<std::string> files = demo_files();
    ASSERT_FALSE(files.empty()) << BV_DEMO_DIR;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        datatest::Scratch scratch;
        std::filesystem::copy_file(file, "original.xml");
        std::filesystem::copy_file(file, "first.xml");

        const Sets expected = pugixml_sets("original.xml");
        std::string first;
        {
            popcap::PopCapPropertyManager m;
            m.load("first.xml");
            EXPECT_EQ(sets_of(m), expected);
            m.set_modified();
            m.save();
            first = datatest::read_file("first.xml");
        }
        std::filesystem::copy_file("first.xml", "second.xml");
        popcap::PopCapPropertyManager back;
        back.load("second.xml");
        EXPECT_EQ(sets_of(back), expected);
        back.set_modified();
        back.save();
        EXPECT_EQ(datatest::read_file("second.xml"), first);
    }
}

TEST(PropertyDemoFiles, EveryKindOfNodeReadsAsPugixmlsTreeShowsIt) {
    // Texts, CDATA, comments, instructions and a doctype beside elements;
    // empty and escaped values; elements deep down and long runs of siblings.
    std::string deep = "<root>", deep_end;
    for (int i = 0; i < 40; ++i) {
        deep += "<d" + std::to_string(i) + " at=\"" + std::to_string(i) + "\">text " + std::to_string(i);
        deep_end = "</d" + std::to_string(i) + ">" + deep_end;
    }
    std::string siblings = "<root>";
    for (int i = 0; i < 300; ++i) siblings += "<s. n=\"" + std::to_string(i) + "\"/><!-- c --><t" + std::to_string(i % 3) + "/>";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"texts and CDATA", "<root>lead<a k=\"1\">in a<![CDATA[<b x=\"no\"/>]]></a>tail<b k=\"2\"/>end</root>"},
        {"comments, instructions and doctype",
         "<?xml version=\"1.0\"?><!DOCTYPE root [<!ELEMENT root ANY>]><?pi data?><root><!-- <c k=\"no\"/> -->"
         "<?inner x?><c k=\"3\"/></root>"},
        {"empty and escaped values",
         "<root><e empty=\"\" amp=\"a&amp;b\" quote='&quot;q&apos;' num=\"&#65;&#x42;\" ws=\"a\tb\nc\"/></root>"},
        {"deep", deep + deep_end + "</root>"},
        {"long runs", siblings + "</root>"},
        {"a document element alone", "<root/>"},
        {"attributes on the document element", "<root a=\"1\" b=\"2\"><x. y=\"3\"/><x. y=\"4\"/></root>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        datatest::Scratch scratch;
        datatest::write_file("p.xml", c.text);
        popcap::PopCapPropertyManager m;
        m.set_read_only();
        m.load("p.xml");
        EXPECT_EQ(sets_of(m), pugixml_sets("p.xml"));
    }
}
