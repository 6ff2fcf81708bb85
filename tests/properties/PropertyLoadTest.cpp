// Loading property files and looking sets and properties up: paths in and
// out of name order, repeated paths, lookups before and after a set indexes
// its properties, sets replaced or removed, loaded sets outliving their
// manager or the load, sets of one load growing on several threads, sets
// and names larger than the blocks of a load's memory, followers of a
// loaded set that goes, and files nested very deep.
#include "../orvex/popcap/DataTestSupport.h"

#include "orvex/popcap/PopCapPropertyManager.h"

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace orvex;
using namespace orvex::properties;
using datatest::write_file;

namespace {

std::string attrs(const Properties* set) {
    if (!set) return "(none)";
    std::string out;
    for (const Property* p : set->property_list()) out += std::string(p->name()) + "=" + std::string(p->value()) + ";";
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
        EXPECT_EQ(small.property_list().back(), first.get());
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

    // Sets made out of name order, one removed between them, go in name order.
    ASSERT_NE(m.create_properties("k"), nullptr);
    Properties* c = m.create_properties("c");
    m.remove_properties("k");
    m.remove_properties("k");
    ASSERT_NE(m.create_properties("z"), nullptr);
    ASSERT_NE(m.create_properties("d"), nullptr);
    EXPECT_EQ(m.find_properties("c"), c);
    EXPECT_EQ(m.find_properties("k"), nullptr);
    EXPECT_EQ(m.find_properties("e"), nullptr);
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

TEST(PropertyLoad, RepeatedNamesInOneElementAndInARow) {
    // The first attribute of a name stays, also among many (then found by
    // name through the index); of elements of one path in a row, the first.
    std::string many = "<wide";
    for (int i = 0; i < 12; ++i) many += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    many += " a3=\"again\"/>";
    const struct {
        const char* name;
        std::string text;
        const char* set;
        const char* expected;
    } cases[] = {
        {"repeated attribute", "<root><d x=\"1\" y=\"2\" x=\"3\"/></root>", "root/d", "x=1;y=2;"},
        {"among many", "<root>" + many + "</root>", "root/wide", "a0=0;a1=1;a2=2;a3=3;a4=4;a5=5;a6=6;a7=7;a8=8;a9=9;a10=10;a11=11;"},
        {"elements in a row", "<root><e k=\"1\"/><e k=\"2\" j=\"3\"/><f k=\"4\"/></root>", "root/e", "k=1;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        datatest::Scratch scratch;
        write_file("p.xml", c.text);
        popcap::PopCapPropertyManager m;
        m.set_read_only();
        m.load("p.xml");
        Properties* set = m.find_properties(c.set);
        EXPECT_EQ(attrs(set), c.expected);
        const std::vector<std::string> all = names(m);
        EXPECT_EQ(std::count(all.begin(), all.end(), c.set), 1);
        if (set && set->property_list().size() > 8) {
            EXPECT_EQ(set->own_property("a3")->value(), "3");
        }
    }
}

// Damaged or not, a file nested far deeper than any level file loads whole.
TEST(PropertyLoad, ADeeplyNestedFileLoadsWhole) {
    datatest::Scratch scratch;
    constexpr int depth = 200000;
    std::string text = "<root>", deep = "root";
    text.reserve(std::size_t(depth) * 7 + 64);
    for (int i = 0; i < depth; ++i) text += "<a>", deep += "/a";
    text += "<b k=\"deep\"/>";
    for (int i = 0; i < depth; ++i) text += "</a>";
    write_file("p.xml", text + "<c k=\"after\"/></root>");
    popcap::PopCapPropertyManager m;
    m.set_read_only();
    m.load_file("p.xml");
    EXPECT_EQ(attrs(m.find_properties(deep + "/b")), "k=deep;");
    EXPECT_EQ(attrs(m.find_properties("root/c")), "k=after;");
}

TEST(PropertyLoad, ALoadIntoAManagerThatHoldsSetsKeepsThem) {
    datatest::Scratch scratch;
    write_file("p.xml", "<root><a k=\"file\"/><b k=\"b\"/><c k=\"c\"/></root>");
    popcap::PopCapPropertyManager m;
    m.set_read_only();
    Properties* held = m.create_properties("root/b");
    held->add_property(std::make_shared<Property>("k", "held"));
    m.create_properties("root/d");
    m.load_file("p.xml");
    EXPECT_EQ(m.find_properties("root/b"), held);
    EXPECT_EQ(attrs(held), "k=held;");
    EXPECT_EQ(attrs(m.find_properties("root/a")), "k=file;");
    EXPECT_EQ(names(m), (std::vector<std::string>{"root/a", "root/b", "root/c", "root/d"}));
}

TEST(PropertyLoad, LoadedTextsLiveAsLongAsTheirSets) {
    datatest::Scratch scratch;
    write_file("p.xml", "<root><a name=\"first file\"/></root>");
    popcap::PopCapPropertyManager m;
    m.set_read_only();
    m.load("p.xml");
    const PropertiesPtr kept = m.sets().front();
    Property* p = kept->own_property("name");

    // A value set after the load is the property's own, not the caller's text.
    std::string text = "changed";
    p->set_value(text);
    text.assign("XXXXXXX");
    EXPECT_EQ(p->value(), "changed");
    EXPECT_EQ(p->name(), "name");

    // The file loaded again: the set held from the first load keeps its texts.
    write_file("p.xml", "<root><a name=\"second file, a longer value than the first\"/></root>");
    m.load("p.xml");
    std::vector<std::string> filler;
    for (int i = 0; i < 1000; ++i) filler.push_back(std::string(40, char('a' + i % 26)));
    EXPECT_EQ(kept->own_property("name")->value(), "changed");
    EXPECT_EQ(std::string(kept->name()), "root/a");
    EXPECT_EQ(m.find_properties("root/a")->own_property("name")->value(), "second file, a longer value than the first");
}

TEST(PropertyLoad, SetsOfOneLoadGrowOnSeveralThreads) {
    datatest::Scratch scratch;
    std::string text = "<root>";
    for (int i = 0; i < 400; ++i) text += "<s" + std::to_string(i) + " k=\"v\"/>";
    write_file("p.xml", text + "</root>");
    popcap::PopCapPropertyManager m;
    m.set_read_only();
    m.load("p.xml");
    // Each set on one thread, out of the manager (whose flags the threads
    // would share); the lists of the sets grow at once on four threads.
    const std::vector<PropertiesPtr> sets = m.sets();
    for (const PropertiesPtr& set : sets) set->set_manager(nullptr);
    constexpr std::size_t threads = 4, added = 64;
    std::vector<std::thread> running;
    for (std::size_t t = 0; t < threads; ++t)
        running.emplace_back([&sets, t] {
            for (std::size_t i = 0; i < added; ++i)
                for (std::size_t s = t; s < sets.size(); s += threads)
                    sets[s]->add_property(std::make_shared<Property>("p" + std::to_string(i), std::string(sets[s]->name())));
        });
    for (std::thread& t : running) t.join();
    for (const PropertiesPtr& set : sets) {
        ASSERT_EQ(set->property_list().size(), added + 1);
        EXPECT_EQ(set->property_list().front()->name(), "k");
        for (std::size_t i = 1; i <= added; ++i) {
            const Property* p = set->property_list()[i];
            ASSERT_EQ(p->owner(), set.get());
            ASSERT_EQ(p->value(), set->name());
        }
    }
}

TEST(PropertyLoad, SetsAndNamesLargerThanABlockOfTheLoadsMemory) {
    // Thousands of attributes on one element, one of them repeated at the
    // end, and a path longer than the blocks a load takes its memory from.
    std::string wide = "<wide";
    for (int i = 0; i < 7000; ++i) wide += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    wide += " a5=\"again\"/>";
    const std::string long_name(300 * 1024, 'n');
    datatest::Scratch scratch;
    write_file("p.xml", "<root><small k=\"1\"/>" + wide + "<" + long_name + " k=\"long\"/><last k=\"2\"/></root>");
    popcap::PopCapPropertyManager m;
    m.set_read_only();
    m.load("p.xml");
    Properties* set = m.find_properties("root/wide");
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->property_list().size(), 7000u);
    for (int i : {0, 5, 4096, 6999}) {
        const std::string name = "a" + std::to_string(i);
        ASSERT_NE(set->own_property(name), nullptr) << name;
        EXPECT_EQ(set->own_property(name)->value(), std::to_string(i));
        EXPECT_EQ(set->property_list()[std::size_t(i)]->name(), name);
    }
    EXPECT_EQ(attrs(m.find_properties("root/" + long_name)), "k=long;");
    EXPECT_EQ(attrs(m.find_properties("root/small")), "k=1;");
    EXPECT_EQ(attrs(m.find_properties("root/last")), "k=2;");
}

TEST(PropertyLoad, FollowersOfALoadedSetKeepTheirValueWhenItGoes) {
    datatest::Scratch scratch;
    write_file("p.xml", "<root><base k=\"from file\" j=\"other\"/></root>");
    auto loaded = std::make_unique<popcap::PopCapPropertyManager>();
    loaded->set_read_only();
    loaded->load("p.xml");
    PropertyManager own;
    Properties* derived = own.create_properties("derived");
    derived->add_property(std::make_shared<Property>("k", "own"));
    Property* follower = derived->own_property("k");
    follower->set_base(loaded->find_properties("root/base")->own_property("k"), nullptr, nullptr);
    ASSERT_EQ(follower->value(), "from file");
    // The loaded set goes with its manager: the follower shows what it showed.
    loaded.reset();
    EXPECT_EQ(follower->base(), nullptr);
    EXPECT_EQ(follower->value(), "from file");
}

TEST(PropertyLoad, ARemovedLoadedSetLivesWhileItIsHeld) {
    datatest::Scratch scratch;
    write_file("p.xml", "<root><a k=\"1\"/><b k=\"2\"/><c k=\"3\"/></root>");
    popcap::PopCapPropertyManager m;
    m.set_read_only();
    m.load("p.xml");
    struct Removed : PropertyManagerEvents {
        void properties_removed(Properties* set) override { held = set; }
        Properties* held = nullptr;
    } listener;
    m.add_listener(&listener);
    PropertiesPtr b;
    for (const PropertiesPtr& set : m.sets())
        if (set->name() == "root/b") b = set;
    ASSERT_TRUE(b);
    m.remove_properties("root/b");
    m.remove_listener(&listener);
    EXPECT_EQ(listener.held, b.get());
    EXPECT_EQ(m.find_properties("root/b"), nullptr);
    EXPECT_EQ(b->manager(), nullptr);
    EXPECT_EQ(names(m), (std::vector<std::string>{"root/a", "root/c"}));
    // Replacing a loaded set by one of the program's own.
    auto replacement = std::make_shared<Properties>("root/c");
    m.add_properties(replacement);
    EXPECT_EQ(m.find_properties("root/c"), replacement.get());
    // The manager loads again: the sets held keep their texts.
    write_file("p.xml", "<root><a k=\"new\"/></root>");
    m.load("p.xml");
    EXPECT_EQ(attrs(b.get()), "k=2;");
    EXPECT_EQ(attrs(m.find_properties("root/a")), "k=new;");
    EXPECT_EQ(replacement->manager(), nullptr);
}
