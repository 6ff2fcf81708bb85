// Every XML file of the demo read as a property file: the sets hold the
// file's attributed elements with their attribute bytes, a save reads back to
// the same sets, and saving what was read back writes the same bytes again.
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

        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file("original.xml"));
        Sets expected;
        std::map<std::string, int> counters;
        walk(doc, "", counters, expected);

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
