/*
 * Exercises the property system from text conversion up to change notification. A manager owns
 * named sets of properties, and holders read and create properties in a set by name, giving a
 * default and an updater. Values reach a set in two ways: a set can inherit other sets, which it
 * searches after its own properties, and a holder can have a base holder, whose properties its own
 * ones follow until they are given a different value. Most tests write updater calls into a
 * journal, clear it after the setup, change one value and compare the lines, so both the receivers
 * and their order are checked. The rest remove sets, properties and bases and check what the
 * survivors still answer.
 */
#include "orvex/properties/PropertyHolder.h"

#include <gtest/gtest.h>

#include "../orvex/locale_test_support.h"

#include <locale>
#include <string>
#include <vector>

using namespace orvex::properties;

namespace {

// Records every call in one shared journal.
struct Journal {
    std::vector<std::string> lines;
    // The updater writes "tag=value" and keeps a pointer to this journal, so the journal must stay
    // in place for as long as the updater can be called.
    PropertyValueUpdaterPtr updater(const std::string& tag) {
        return make_property_value_updater<std::string>(
            [this, tag](std::string v) { lines.push_back(tag + "=" + v); });
    }
};

// Hears changes for the whole manager rather than for one property; its lines carry the name only,
// not the set or the value.
struct ManagerListener : PropertyManagerEvents {
    explicit ManagerListener(Journal& j) : journal(j) {}
    void property_value_changed(Property* p) override { journal.lines.push_back("manager:" + std::string(p->name())); }
    Journal& journal;
};

} // namespace

TEST(ValueText, TextFormsIgnoreTheProcessLocale) {
    // While this object lives the process locale writes decimals with a comma; the texts below
    // must still use a point and no digit grouping.
    orvex::test::CommaDecimalLocale comma;
    EXPECT_EQ(point_to_string(12345, -6789), "12345; -6789");
    EXPECT_EQ(color_to_string(Sexy::Color(255, 128, 0, 255)), "255; 128; 0; 255");
    EXPECT_EQ(float_to_string(1234.5f), "1234.5");
    // Leading blanks are skipped and reading stops at the first character that does not belong to
    // the number; text without a number gives 0.
    EXPECT_FLOAT_EQ(float_from_text("  2.25xyz"), 2.25f);
    EXPECT_FLOAT_EQ(float_from_text("+0.5"), 0.5f);
    EXPECT_FLOAT_EQ(float_from_text("abc"), 0.0f);
    EXPECT_EQ(parse_int_list("1000; 2000"), (std::vector<int>{1000, 2000}));
}

TEST(ValueText, NumberListsAndColours) {
    // A point separates numbers just as a semicolon does, so "1.5; 2" gives 1, 5 and 2. A blank
    // does not: "10 20" gives 10 and then 0. A trailing semicolon adds no number, and text that
    // starts with no number gives an empty list.
    const std::pair<const char*, std::vector<int>> lists[] = {
        {"10; 20", {10, 20}}, {"10;20", {10, 20}}, {"5;", {5}}, {"10 20", {10, 0}},
        {"1.5; 2", {1, 5, 2}}, {"", {}},       {"-3; +4", {-3, 4}}, {"x", {}},
    };
    for (const auto& [text, numbers] : lists) EXPECT_EQ(parse_int_list(text), numbers) << text;
    EXPECT_EQ(color_from_text("10; 20; 30"), Sexy::Color(10, 20, 30, 255));
    // Fewer than three numbers give opaque black rather than a partly filled colour. Three numbers
    // get alpha 255, and a fifth is ignored.
    EXPECT_EQ(color_from_text("10; 20"), Sexy::Color(0, 0, 0, 255));
    EXPECT_EQ(color_from_text("1; 2; 3; 4; 5"), Sexy::Color(1, 2, 3, 4));
    EXPECT_EQ(color_to_string(Sexy::Color(255, 128, 0, 255)), "255; 128; 0; 255");
    // A point needs both numbers; a single 7 gives 0,0 and not 7,0.
    EXPECT_EQ(point_from_text("7"), (orvex::math::Point2<int>{0, 0}));
    EXPECT_EQ(point_to_string(10, -20), "10; -20");
    EXPECT_EQ(float_to_string(0.5f), "0.5");
    EXPECT_EQ(float_to_string(2.0f), "2");
    // Six significant digits are kept, so such a value does not read back exactly.
    EXPECT_EQ(float_to_string(1.0f / 3.0f), "0.333333");
    EXPECT_TRUE(bool_from_text("true"));
    // Only the exact lower-case spelling counts as true here.
    EXPECT_FALSE(bool_from_text("True"));
    EXPECT_EQ(split_list("a;  b ; c"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(split_list("").empty());
}

TEST(Properties, SplitListKeepsInnerEmptyItemsAndDropsABlankRest) {
    using List = std::vector<std::string>;
    // Each piece that ends at a semicolon is kept, trimmed, even when empty, so ";" gives one
    // empty item. What follows the last semicolon counts only if it is not blank, so "a;  " gives
    // just "a".
    const std::vector<std::pair<std::string, List>> rows = {
        {"a; ;b", {"a", "", "b"}}, {"a;", {"a"}},      {"a;  ", {"a"}},     {";", {""}},
        {"", {}},                  {" a ; b ", {"a", "b"}}, {";;b", {"", "", "b"}}, {"a\t;b", {"a", "b"}},
    };
    for (const auto& [text, items] : rows) EXPECT_EQ(split_list(text), items) << "\"" << text << "\"";
}

TEST(Properties, SettingTheShownTextChangesNothing) {
    PropertyManager m;
    PropertyHolder base(&m, "base");
    auto base_holder = std::make_shared<PropertyHolder>(&m, "base");
    base_holder->property("alpha", "0.5");
    PropertyHolder derived(&m, "derived");
    derived.set_base_holder(base_holder);
    Journal j;
    // The default "1" loses to the base's "0.5": the new property of the derived set starts out
    // following the base.
    derived.property("alpha", "1", j.updater("d"));
    EXPECT_EQ(j.lines, (std::vector<std::string>{"d=0.5"})); // called at once with the base value
    Property* p = m.find_properties("derived")->own_property("alpha");
    ASSERT_TRUE(p->follows_base());
    // Setting the text already shown neither cuts the link to the base nor calls the updater, so
    // the journal stays at one line.
    p->set_value("0.5");
    EXPECT_TRUE(p->follows_base());
    EXPECT_EQ(j.lines.size(), 1u);

    m.find_properties("base")->own_property("alpha")->set_value("0.7");
    EXPECT_EQ(j.lines.back(), "d=0.7"); // the follower hears its base
    // A different text makes the value the property's own, and the base's later change to "0.1" no
    // longer arrives.
    p->set_value("0.9");
    EXPECT_FALSE(p->follows_base());
    m.find_properties("base")->own_property("alpha")->set_value("0.1");
    EXPECT_EQ(p->value(), "0.9");
    EXPECT_EQ(j.lines.back(), "d=0.9");
}

TEST(Properties, NotificationOrder) {
    PropertyManager m;
    Journal j;
    ManagerListener listener(j);
    m.add_listener(&listener);
    PropertyHolder a(&m, "a");
    a.property("v", "1", j.updater("own1"));
    a.property("v", "1", j.updater("own2"));
    // A second holder on the same set "a", used as the base through which the follower is linked.
    auto base = std::make_shared<PropertyHolder>(&m, "a");
    PropertyHolder follower(&m, "f");
    follower.set_base_holder(base);
    follower.property("v", "x", j.updater("follower"));
    PropertyHolder heir(&m, "heir");
    ASSERT_NE(heir.properties()->add_inherited("a"), nullptr);
    // The set "heir" has no "v" of its own; the listener is registered under the name and hears
    // the inherited value.
    heir.properties()->add_own_listener("v", &heir, j.updater("heir"));
    // Updaters are already called while they are registered; those lines are dropped so that only
    // the change below is compared.
    j.lines.clear();

    m.find_properties("a")->own_property("v")->set_value("2");
    // The changed property's own updaters come first, in the order they were added, then
    // followers, then inheriting sets. The manager is told last, and twice: two properties named
    // "v" exist, in "a" and in "f".
    EXPECT_EQ(j.lines, (std::vector<std::string>{"own1=2", "own2=2", "follower=2", "heir=2",
                                                 "manager:v", "manager:v"}));
    EXPECT_TRUE(m.modified());
}

TEST(Properties, InheritanceLookupAndOwnValuesWin) {
    PropertyManager m;
    Properties* base = m.create_properties("style");
    base->add_property(std::make_shared<Property>("color", "red"));
    base->add_property(std::make_shared<Property>("size", "3"));
    Properties* set = m.create_properties("button");
    set->add_property(std::make_shared<Property>("size", "5"));
    EXPECT_EQ(set->add_inherited("style"), base);
    // Inheriting the same set again returns it without adding a second link, so the single removal
    // below is enough to lose "color".
    EXPECT_EQ(set->add_inherited("style"), base);
    // An unknown name gives null; no set is created for it.
    EXPECT_EQ(set->add_inherited("missing"), nullptr);
    EXPECT_EQ(set->property("color"), base->own_property("color"));
    EXPECT_EQ(set->property("size")->value(), "5");
    EXPECT_EQ(set->property("none"), nullptr);
    EXPECT_EQ(set->remove_inherited("style"), base);
    EXPECT_EQ(set->property("color"), nullptr);
}

TEST(Properties, CyclesAreRefused) {
    PropertyManager m;
    Properties* a = m.create_properties("a");
    Properties* b = m.create_properties("b");
    Properties* c = m.create_properties("c");
    ASSERT_EQ(a->add_inherited("b"), b);
    ASSERT_EQ(b->add_inherited("c"), c);
    // a inherits b and b inherits c, so this link would close a ring. It is refused with null, as
    // is a set inheriting itself, and leaves nothing behind in c.
    EXPECT_EQ(c->add_inherited("a"), nullptr);
    EXPECT_EQ(a->add_inherited("a"), nullptr);
    EXPECT_TRUE(c->inherited().empty());
    EXPECT_EQ(c->property("nothing"), nullptr); // terminates
    c->add_property(std::make_shared<Property>("x", "1"));
    c->own_property("x")->set_value("2");        // notification terminates too
    // The new value is visible two levels up, through b.
    EXPECT_EQ(a->property("x")->value(), "2");
}

namespace {

// A button set whose "style" property links it to style_a (red, size 1);
// style_b is blue, size 9.
struct StyledButton {
    // Members are initialised in this order, so the manager must stay first: the sets and the
    // holder are made from it. The holder is also destroyed before it.
    PropertyManager m;
    Properties* a = m.create_properties("style_a");
    Properties* b = m.create_properties("style_b");
    PropertyHolder h{&m, "button"};
    Property* link = nullptr;
    StyledButton() {
        a->add_property(std::make_shared<Property>("color", "red"));
        a->add_property(std::make_shared<Property>("size", "1"));
        b->add_property(std::make_shared<Property>("color", "blue"));
        b->add_property(std::make_shared<Property>("size", "9"));
        link = h.find_or_create_property("style", "style_a");
        // Marks the property as one whose value names an inherited set: a later set_value on it
        // swaps that set. The first link is made by hand below.
        link->set_inherit_link(true);
        EXPECT_EQ(h.properties()->add_inherited("style_a"), a);
    }
};

} // namespace

TEST(Properties, InheritLinkSwitchesAndAnnouncesTheNewSet) {
    StyledButton s;
    Journal j;
    s.h.properties()->add_own_listener("color", &s.h, j.updater("color"));
    s.h.properties()->add_own_listener("size", &s.h, j.updater("size"));

    s.link->set_value("style_b");
    // The old set is replaced, not kept beside the new one.
    EXPECT_EQ(s.h.properties()->inherited(), (std::set<Properties*>{s.b}));
    // No property of style_b was changed; the listeners are called because the values seen through
    // the button are now different ones.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"color=blue", "size=9"}));
}

TEST(Properties, AnOwnValueKeepsItsListenersFromInheritedChanges) {
    StyledButton s;
    Journal j;
    // The button has a colour of its own; its size comes from the style.
    s.h.properties()->add_property(std::make_shared<Property>("color", "green"));
    // The own "green" wins over both the style's "red" and the default, while "size" is found in
    // the style as "1".
    EXPECT_EQ(s.h.property("color", "white", j.updater("color")), "green");
    EXPECT_EQ(s.h.property("size", "0", j.updater("size")), "1");
    // A child of the button, without properties of its own.
    PropertyHolder child(&s.m, "button/child");
    // Makes a chain of style, button and child, in which the child sees the button's own colour.
    ASSERT_NE(child.properties()->add_inherited("button"), nullptr);
    child.properties()->add_own_listener("color", &child, j.updater("child color"));
    j.lines.clear();

    // The button's own colour hides this change from the button's listener and also from the child
    // behind it.
    s.a->own_property("color")->set_value("black");
    s.a->own_property("size")->set_value("3");
    s.link->set_value("style_b");
    // "size=3" comes from the changed value and "size=9" from the switch of style; neither "black"
    // nor "blue" is announced.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"size=3", "size=9"}));
    EXPECT_EQ(s.h.property("color", "white"), "green");
}

TEST(Properties, RemovingAPropertyDropsItsListeners) {
    PropertyManager m;
    PropertyHolder h(&m, "set");
    Journal j;
    h.property("x", "1", j.updater("x"));
    h.properties()->remove_property("x");
    EXPECT_EQ(h.properties()->own_listener_count("x"), 0u);
    // A new property under the old name must not bring the removed listeners back.
    h.properties()->add_property(std::make_shared<Property>("x", "1"));
    j.lines.clear();
    h.properties()->own_property("x")->set_value("2");
    EXPECT_TRUE(j.lines.empty());
}

TEST(Properties, FollowersOfUnsavedAndRemovedBases) {
    PropertyManager m;
    auto base = std::make_shared<PropertyHolder>(&m, "base");
    base->property("alpha", "0.5");
    PropertyHolder derived(&m, "derived");
    derived.set_base_holder(base);
    derived.property("alpha", "1");
    Property* p = derived.properties()->own_property("alpha");
    ASSERT_TRUE(p->follows_base());
    // An unsaved base property or base set is not in the file: its follower
    // no longer counts as following, so the file writes it.
    Property* alpha = m.find_properties("base")->own_property("alpha");
    alpha->set_unsaved(true);
    EXPECT_FALSE(p->follows_base());
    alpha->set_unsaved(false);
    EXPECT_TRUE(p->follows_base());
    m.find_properties("base")->remove_property("alpha");
    // The follower outlives the property it followed: it has no base any more and keeps the last
    // value, "0.5", not its default "1".
    EXPECT_EQ(p->base(), nullptr);
    EXPECT_EQ(p->value(), "0.5");

    auto base2 = std::make_shared<PropertyHolder>(&m, "base2");
    base2->property("beta", "b");
    // Only properties asked for after this take the new base; "beta" starts as "b" instead of "x".
    derived.set_base_holder(base2);
    derived.property("beta", "x");
    Property* q = derived.properties()->own_property("beta");
    ASSERT_TRUE(q->follows_base());
    m.find_properties("base2")->set_unsaved();
    EXPECT_FALSE(q->follows_base());
    // With the local pointer gone, the derived holder is the last to keep base2 alive, so clearing
    // its base below destroys it.
    base2.reset();
    derived.set_base_holder(nullptr); // the base holder goes: its followers go with it
    EXPECT_EQ(derived.properties()->own_property("beta"), nullptr);
    // "alpha" stays because it had already lost its base and follows nothing.
    EXPECT_NE(derived.properties()->own_property("alpha"), nullptr);
}

TEST(Properties, RemovedSetDetachesHoldersAndInheritance) {
    PropertyManager m;
    PropertyHolder h(&m, "gone");
    h.property("x", "1");
    Properties* heir = m.create_properties("heir");
    ASSERT_NE(heir->add_inherited("gone"), nullptr);
    // The set goes while a holder and an heir still refer to it; both must let go of it.
    m.remove_properties("gone");
    EXPECT_EQ(h.properties(), nullptr);
    // A holder without a set answers with the given default: the "1" stored earlier went with the
    // set.
    EXPECT_EQ(h.property("x", "default"), "default");
    EXPECT_EQ(h.int_property("n", 4), 4);
    EXPECT_TRUE(heir->inherited().empty());
    EXPECT_EQ(h.properties_name(), "");
}

TEST(Properties, ChildNames) {
    PropertyManager m;
    // Only the first name part below "root/gui/" counts: "b/c" gives "b", "root/gui" itself is no
    // child, "root/guix/d" merely starts with the same letters, and "root/gui//e" has an empty
    // part and gives nothing.
    for (const char* n : {"root/gui/a", "root/gui/b/c", "root/gui", "root/guix/d", "root/gui//e"})
        m.create_properties(n);
    std::set<std::string> names;
    m.child_names("root/gui", names);
    EXPECT_EQ(names, (std::set<std::string>{"a", "b"}));
}

TEST(Properties, FollowersOfAnInheritedBaseSurviveItsRemoval) {
    PropertyManager m;
    Properties* style = m.create_properties("style");
    style->add_property(std::make_shared<Property>("alpha", "0.5"));
    auto base = std::make_shared<PropertyHolder>(&m, "base");
    // The base set has no "alpha" of its own and only inherits it from the style.
    ASSERT_NE(base->properties()->add_inherited("style"), nullptr);
    auto derived = std::make_unique<PropertyHolder>(&m, "derived");
    derived->set_base_holder(base);
    float seen = 0;
    derived->float_property("alpha", 1.0f, make_value_updater(&seen));
    Property* p = derived->properties()->own_property("alpha");
    // The follower is linked to the style's property itself, not to a copy in the base set.
    ASSERT_EQ(p->base(), style->own_property("alpha"));
    style->own_property("alpha")->set_value("0.25");
    EXPECT_FLOAT_EQ(seen, 0.25f); // heard through the base holder's set
    style->remove_property("alpha");
    EXPECT_EQ(p->base(), nullptr);
    // The last value heard is kept, as with a directly owned base property.
    EXPECT_EQ(p->value(), "0.25");
    derived->set_base_holder(nullptr);
    base.reset();
    // The set is removed while its holder still exists, and the style only after all its users are
    // gone, so each step meets partners that have already left.
    m.remove_properties("derived");
    derived.reset();
    m.remove_properties("style");
}
