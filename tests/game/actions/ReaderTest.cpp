// Reading action lists: node names and types, splitting, the common keys,
// extra readers for unknown types and the design-mode registrations.
#include "ActionsTestSupport.h"

#include "orvex/brisvale/ValueSelecters.h"

#include <fstream>
#include <sstream>

using namespace actions_test;

namespace {

// Every node path in these tests is this base plus a slash and the node name, for example
// root/scenes/hall/objects/door/play_sound2. It has to match the nesting of the XML registered in
// SetUp, otherwise the reader meets empty nodes and only defaults come back.
const std::string base = "root/scenes/hall/objects/door";

class Reader : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The four nodes cover both ways of numbering a node, with and without an underscore, one
        // node with condition children, and a change_scene that carries a scene_name on purpose so
        // that its removal can be checked.
        register_manager("hall", "<scenes><hall><objects><door actions=\"\">"
                                 "<show_object_12 name=\"a\" show_time=\"0.333\"/>"
                                 "<show_object12 name=\"b\" execute_once=\"true\" action_delay=\"-1\"/>"
                                 "<play_sound2 name=\"knock\" scene_name=\"garden\">"
                                 "<conditions conditions=\"have_marks; random_2\"/>"
                                 "<marked_for_hint conditions=\"true\"/></play_sound2>"
                                 "<change_scene name=\"garden\" scene_name=\"cellar\"/>"
                                 "</door></objects></hall></scenes>");
    }
    void TearDown() override {
        // The reader list outlives a single test, and the lambdas pushed into it capture that
        // test's locals by reference. Left in place, they would be called by a later test with
        // dangling references.
        bv::custom_action_readers().clear();
        GameFixture::TearDown();
    }
};

// The type is the node name without its trailing digits and the one underscore before them:
// show_object_12 and show_object12 both give show_object. With no digits the underscore stays, and
// a name made of digits alone is kept whole, so 123 does not become an empty type.
TEST_F(Reader, NodeNamesGiveTheirTypes) {
    const auto records = read_actions("show_object_12;show_object12;show_object_;123;play_sound2", base, "hall");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"show_object", "show_object_12"}, {"show_object", "show_object12"}, {"show_object_", "show_object_"},
        {"123", "123"},                    {"play_sound", "play_sound2"}};
    // This has to stop the test on a mismatch, because the loop indexes expected by the position
    // in records.
    ASSERT_EQ(records.size(), expected.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i]->name(), expected[i].first);
        // The path keeps the full node name although the type loses its number. That is what tells
        // two actions of the same type in one list apart.
        EXPECT_EQ(param(*records[i], "prop_base"), base + "/" + expected[i].second);
    }
    // The node's own keys.
    EXPECT_EQ(param(*records[0], "name"), "a");
    EXPECT_EQ(param(*records[1], "name"), "b");
    EXPECT_EQ(param(*records[4], "name"), "knock");
}

// Pieces are trimmed, and an empty piece between two semicolons still yields a record with an
// empty type. Nothing is added after a closing semicolon, even with a space behind it. An empty
// list gives no records, while a list of blanks gives one with an empty name.
TEST_F(Reader, ListsAreCutAtSemicolons) {
    struct Case {
        const char* list;
        std::vector<std::string> types;
    };
    const Case cases[] = {
        {" play_sound ;;hide_object; ", {"play_sound", "", "hide_object"}},
        {"", {}},
        {"  ", {""}},
        {"hide_object;", {"hide_object"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> types;
        for (const auto& r : read_actions(c.list, base, "hall")) types.push_back(r->name());
        EXPECT_EQ(types, c.types) << '"' << c.list << '"';
    }
    // The output is emptied first, in both forms.
    bv::ActionList list{std::make_shared<orvex::popcap_game::NamedProperties>("stale")};
    // Called directly to cover the form that fills a caller's list. Were the stale record kept,
    // the size would be 2 and the front would still be named stale.
    bv::enum_actions("hide_object", base, "hall", list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front()->name(), "hide_object");
}

// Numbers are normalised to text with two decimals: show_time 0.333 becomes 0.33, action_delay -1
// becomes -1.00, and a missing delay becomes 0.00. Comparisons against these parameters must
// therefore use the formatted text and not the text of the file.
TEST_F(Reader, CommonKeys) {
    const auto records = read_actions("show_object_12; show_object12; play_sound2; change_scene", base, "hall");
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(param(*records[0], "action_delay"), "0.00");
    EXPECT_EQ(param(*records[0], "execute_once"), "false");
    EXPECT_EQ(param(*records[0], "show_time"), "0.33");
    EXPECT_EQ(param(*records[1], "action_delay"), "-1.00");
    EXPECT_EQ(param(*records[1], "execute_once"), "true");
    EXPECT_EQ(param(*records[0], "scene_name"), "");

    // The condition text comes from child nodes and is copied unsplit, with its semicolon. The two
    // prop_base parameters hold the paths of those children, so the conditions can be traced back
    // to their nodes.
    const auto& sound = *records[2];
    EXPECT_EQ(param(sound, "scene_name"), "garden");
    EXPECT_EQ(param(sound, "conditions"), "have_marks; random_2");
    EXPECT_EQ(param(sound, "marked_for_hint_conditions"), "true");
    EXPECT_EQ(param(sound, "conditions_prop_base"), base + "/play_sound2/conditions");
    EXPECT_EQ(param(sound, "marked_for_hint_conditions_prop_base"), base + "/play_sound2/marked_for_hint");
    EXPECT_EQ(param(sound, "property_manager_id"), "hall");

    // "change_scene" never carries "scene_name"; the scene to go to is "name".
    EXPECT_FALSE(records[3]->has_param("scene_name"));
    // The node also has scene_name="cellar", so the absence checked above is a deliberate drop and
    // not just a missing attribute.
    EXPECT_EQ(param(*records[3], "name"), "garden");
}

// Neither node exists in the level, so both values are pure defaults. The default depends on the
// type: "false" for set_hint, empty for show_object.
TEST_F(Reader, HintConditionsDefaultToFalseForSomeTypes) {
    const auto records = read_actions("set_hint; show_object", base, "hall");
    EXPECT_EQ(param(*records[0], "marked_for_hint_conditions"), "false");
    EXPECT_EQ(param(*records[1], "marked_for_hint_conditions"), "");
}

// The whole parameter map is compared, so a new common key, or a key leaking in from a known type,
// fails here. Add any new common key to this list as well.
TEST_F(Reader, UnknownTypeGetsTheCommonKeysOnly) {
    const auto records = read_actions("wave_hand_3", base, "hall");
    ASSERT_EQ(records.size(), 1u);
    const std::string node = base + "/wave_hand_3";
    EXPECT_EQ(records[0]->name(), "wave_hand");
    EXPECT_EQ(params_of(*records[0]), (Params{{"action_delay", "0.00"},
                                              {"execute_once", "false"},
                                              {"scene_name", ""},
                                              {"conditions", ""},
                                              {"marked_for_hint_conditions", ""},
                                              {"conditions_prop_base", node + "/conditions"},
                                              {"marked_for_hint_conditions_prop_base", node + "/marked_for_hint"},
                                              {"prop_base", node},
                                              {"property_manager_id", "hall"}}));
}

TEST_F(Reader, ExtraReadersAreAskedForUnknownTypesOnly) {
    std::vector<std::string> asked;
    bv::custom_action_readers().push_back([&](const std::string& type, orvex::popcap::PopCapPropertyHolder& node,
                                              orvex::popcap_game::NamedProperties& record) {
        asked.push_back("first " + type);
        // Returning false passes the type on to the next reader, and returning true ends the
        // search. The name is logged before this test so that refusals are seen too.
        if (type != "wave_hand") return false;
        // The door has no wave_hand node, so the default "left" is what reaches the record.
        record.set_param("hand", node.property("hand", "left"));
        return true;
    });
    bv::custom_action_readers().push_back(
        [&](const std::string& type, orvex::popcap::PopCapPropertyHolder&, orvex::popcap_game::NamedProperties&) {
            // This reader accepts whatever reaches it, so its entries in the log show exactly
            // which types the first one refused.
            asked.push_back("second " + type);
            return true;
        });
    const auto records = read_actions("wave_hand; show_object; nod", base, "hall");
    // wave_hand stops at the first reader, nod goes through both in the order they were added, and
    // show_object reaches neither because its type is known.
    EXPECT_EQ(asked, (std::vector<std::string>{"first wave_hand", "first nod", "second nod"}));
    EXPECT_EQ(param(*records[0], "hand"), "left");
    EXPECT_FALSE(records[2]->has_param("hand"));
}

// Reading is not free of side effects: the node hide_object_7 is absent from the level, yet
// afterwards it exists in the manager with remove_on_hide and a conditions child. The returned
// records are of no interest here.
TEST_F(Reader, ReadingCreatesMissingKeysWithTheirDefaults) {
    read_actions("hide_object_7", base, "hall");
    auto* manager = orvex::popcap::PropertyManagerSelecter::instance()->find("hall");
    const auto* node = manager->find_properties(base + "/hide_object_7");
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->property("remove_on_hide"));
    EXPECT_TRUE(manager->find_properties(base + "/hide_object_7/conditions"));
}

TEST_F(Reader, DesignModeRegistersSelectersAndDropsMarkForHint) {
    register_manager("cellar", "<n><a mark_for_hint=\"x\"/><b mark_for_hint=\"y\"/></n>");
    auto* manager = orvex::popcap::PropertyManagerSelecter::instance()->find("cellar");
    // Node a is read before design mode is switched on and node b within it, so one manager holds
    // both outcomes for the comparison of the saved file.
    read_actions("a", "root/n", "cellar");
    // Outside design mode the property stays in the file and nothing registers.
    EXPECT_EQ(manager->find_properties("root/n/a")->property("mark_for_hint")->flags(), 0);
    {
        DesignMode design;
        read_actions("b; change_scene", "root/n", "cellar");
        auto* selecters = orvex::properties::property_value_selecters();
        // The list itself is registered on the parent node under "actions", while the selecters
        // checked next belong to the single action nodes and their condition children.
        EXPECT_EQ(selecters->get("root/n", "actions"), bv::ActionsPropertyValueSelecter::instance());
        EXPECT_EQ(selecters->get("root/n/b/conditions", "conditions"), bv::ConditionsPropertyValueSelecter::instance());
        EXPECT_EQ(selecters->get("root/n/b/marked_for_hint", "conditions"),
                  bv::ConditionsPropertyValueSelecter::instance());
        EXPECT_EQ(selecters->get("root/n/b", "scene_name"), bv::ScenesPropertyValueSelecter::instance());
        // change_scene has no scene_name parameter, so no selecter is offered for it. The scene
        // selecter sits on "name" instead.
        EXPECT_FALSE(selecters->get("root/n/change_scene", "scene_name"));
        EXPECT_EQ(selecters->get("root/n/change_scene", "name"), bv::ScenesPropertyValueSelecter::instance());
        // The registry hands out a base pointer. The cast yields null for any other kind of
        // selecter, which the ASSERT catches before size and value are used.
        const auto effect = std::dynamic_pointer_cast<orvex::properties::StringListPropertyValueSelecter>(
            selecters->get("root/n/change_scene", "effect"));
        ASSERT_TRUE(effect);
        ASSERT_EQ(effect->size(), 4u);
        EXPECT_EQ(effect->value(3), "none");
        // A flag value of 1 goes with a property that stays in memory but is skipped when the
        // manager saves, as the file check below shows.
        EXPECT_EQ(manager->find_properties("root/n/b")->property("mark_for_hint")->flags(), 1);
    }
    // The next save leaves it out of the file.
    manager->save();
    std::ifstream saved("xml/test_cellar.xml");
    std::stringstream text;
    text << saved.rdbuf();
    // The value x belongs to node a and must survive the save. The value y belongs to node b and
    // must be gone. Different values let a plain text search tell the two apart.
    EXPECT_NE(text.str().find("mark_for_hint=\"x\""), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("mark_for_hint=\"y\""), std::string::npos) << text.str();
}

} // namespace
