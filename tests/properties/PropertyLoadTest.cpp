// Loading property files and looking sets and properties up: paths in and
// out of name order, repeated paths, lookups before and after a set indexes
// its properties, sets replaced or removed, and loaded sets outliving their
// manager.
#include "../orvex/popcap/DataTestSupport.h"

#include "orvex/popcap/PopCapPropertyManager.h"

#include <set>
#include <string>
#include <vector>

using namespace orvex;
using namespace orvex::properties;
using datatest::write_file;

namespace {

std::string attrs(const Properties* set) {
    if (!set) return "(none)";
    std::string out;
    for (const PropertyPtr& p : set->property_list()) out += p->name() + "=" + p->value() + ";";
    return out;
}

std::vector<std::string> names(const PropertyManager& m) {
    std::vector<std::string> out;
    for (const PropertiesPtr& set : m.sets()) out.push_back(set->name());
    return out;
}

struct AddedSets : PropertyManagerEvents {
    void properties_added(Properties* set) override { added.push_back(set->name()); }
    std::vector<std::string> added;
};

} // namespace

TEST(PropertyLoad, PathsInAndOutOfNameOrderAndRepeatedOnes) {
    datatest::Scratch scratch;
    write_file("p.xml",
               "<root><s_9 a=\"9\"><i. v=\"1\"/><i. v=\"2\"/></s_9><s_10 a=\"10\"><i. v=\"3\"/></s_10>"
               "<s_2 a=\"2\"/><s_9 a=\"again\" b=\"x\"><i. v=\"4\"/></s_9><m><deep k=\"d\"/></m></root>");
    popcap::PopCapPropertyManager m;
    AddedSets listener;
    m.add_listener(&listener);
    m.load("p.xml");
    m.remove_listener(&listener);
    // The first element of a path makes its set; a repeated one adds nothing,
    // its children still count on.
    EXPECT_EQ(attrs(m.find_properties("root/s_9")), "a=9;");
    EXPECT_EQ(attrs(m.find_properties("root/s_9/i.00003")), "v=4;");
    EXPECT_EQ(attrs(m.find_properties("root/s_10/i.00001")), "v=3;");
    EXPECT_EQ(attrs(m.find_properties("root/m/deep")), "k=d;");
    EXPECT_EQ(m.find_properties("root/m"), nullptr);
    const std::vector<std::string> expected = {"root/m/deep",    "root/s_10",       "root/s_10/i.00001",
                                               "root/s_2",       "root/s_9",        "root/s_9/i.00001",
                                               "root/s_9/i.00002", "root/s_9/i.00003"};
    EXPECT_EQ(names(m), expected);
    const std::vector<std::string> in_file_order = {"root/s_9",          "root/s_9/i.00001", "root/s_9/i.00002",
                                                    "root/s_10",         "root/s_10/i.00001", "root/s_2",
                                                    "root/s_9/i.00003", "root/m/deep"};
    EXPECT_EQ(listener.added, in_file_order);
    std::set<std::string> children;
    m.child_names("root/s_9", children);
    EXPECT_EQ(children, (std::set<std::string>{"i.00001", "i.00002", "i.00003"}));
}

TEST(PropertyLoad, LookupsBeforeAndAfterASetIndexesItsProperties) {
    Properties set("s");
    std::vector<PropertyPtr> added;
    for (int i = 0; i < 20; ++i) {
        added.push_back(std::make_shared<Property>("p" + std::to_string(i), std::to_string(i)));
        set.add_property(added.back());
        for (int k = 0; k <= i; ++k) ASSERT_EQ(set.own_property("p" + std::to_string(k)), added[k].get()) << i;
        EXPECT_EQ(set.own_property("missing"), nullptr);
    }
    set.remove_property("p3");
    EXPECT_EQ(set.own_property("p3"), nullptr);
    EXPECT_EQ(set.own_property("p4"), added[4].get());
    EXPECT_EQ(set.property_list().size(), 19u);

    // A repeated name shadows the first; removing it leaves the first listed
    // but not found by name.
    for (int many : {2, 12}) {
        Properties small("t");
        for (int i = 0; i < many; ++i) small.add_property(std::make_shared<Property>("q" + std::to_string(i), "x"));
        auto first = std::make_shared<Property>("dup", "1");
        auto second = std::make_shared<Property>("dup", "2");
        small.add_property(first);
        small.add_property(second);
        EXPECT_EQ(small.own_property("dup"), second.get()) << many;
        small.remove_property("dup");
        EXPECT_EQ(small.own_property("dup"), nullptr) << many;
        ASSERT_EQ(small.property_list().size(), std::size_t(many + 1));
        EXPECT_EQ(small.property_list().back(), first);
        EXPECT_EQ(small.own_property("q0")->value(), "x");
    }
}

TEST(PropertyLoad, ReplacedAndRemovedSetsLeaveNoStaleNames) {
    PropertyManager m;
    m.create_properties("a/b");
    auto replacement = std::make_shared<Properties>("a/b");
    m.add_properties(replacement); // the first set goes
    EXPECT_EQ(m.find_properties("a/b"), replacement.get());
    EXPECT_EQ(names(m), std::vector<std::string>{"a/b"});
    std::set<std::string> children;
    m.child_names("a", children);
    EXPECT_EQ(children, std::set<std::string>{"b"});

    // A loader's set placed before another that is then removed.
    ASSERT_NE(m.create_missing_properties("k"), nullptr);
    ASSERT_NE(m.create_missing_properties("c"), nullptr);
    m.remove_properties("k");
    ASSERT_NE(m.create_missing_properties("z"), nullptr);
    ASSERT_NE(m.create_missing_properties("d"), nullptr);
    EXPECT_EQ(m.create_missing_properties("c"), nullptr);
    EXPECT_EQ(names(m), (std::vector<std::string>{"a/b", "c", "d", "z"}));
}

TEST(PropertyLoad, LoadedSetsOutliveTheirManager) {
    datatest::Scratch scratch;
    std::string text = "<root>";
    for (int i = 0; i < 300; ++i)
        text += "<e" + std::to_string(i) + " long_name_of_a_value=\"a value longer than sixteen " + std::to_string(i) +
                "\"/>";
    write_file("p.xml", text + "</root>");
    std::vector<PropertiesPtr> kept;
    {
        popcap::PopCapPropertyManager m;
        m.set_read_only();
        m.load("p.xml");
        kept = m.sets();
    }
    ASSERT_EQ(kept.size(), 300u);
    std::set<std::string> values;
    for (const PropertiesPtr& set : kept) values.insert(set->own_property("long_name_of_a_value")->value());
    EXPECT_EQ(values.size(), 300u);
    EXPECT_EQ(values.count("a value longer than sixteen 299"), 1u);
}
