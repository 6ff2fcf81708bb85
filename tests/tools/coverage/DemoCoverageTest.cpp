// The demo coverage check's pieces: the names a document uses, the objects'
// types, the exceptions file and the verdict.
#include "DemoCoverage.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>

using namespace coverage;

namespace {

// The kinds differ on purpose: "image" is an object but no spot, and "text" a spot but no object,
// so a name looked up under the wrong kind shows.
Catalogues small_catalogues() {
    return {{Kind::action, {"set_mark", "set_hint", "start_mini_game", "take_from_inventory", "show_dialog"}},
            {Kind::condition, {"have_marks", "random", "true"}},
            {Kind::object, {"image", "material", "item_by_name", "container"}},
            {Kind::mini_game, {"pipes", "default"}},
            {Kind::spot, {"text", "baloon", "button"}}};
}

// Parses the text and collects its names. Every place it records begins with "level.xml", the file
// name passed here.
Usage collect(const char* xml) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(xml));
    Usage usage;
    collect_document(document.document_element(), "level.xml", small_catalogues(), usage);
    return usage;
}

// The names come out in alphabetical order, not in document order, and the expected lists below
// are written that way. A kind with no use gives an empty list.
std::vector<std::string> names(const Usage& usage, Kind kind) {
    std::vector<std::string> out;
    if (const auto found = usage.used.find(kind); found != usage.used.end())
        for (const auto& [name, place] : found->second) out.push_back(name);
    return out;
}

TEST(DemoCoverage, ANodeNameStandsForItsTypeWithoutItsNumber) {
    // One underscore followed by digits is cut from the end, and only once: "x_1_2" becomes "x_1".
    // "set_hint2" has no underscore, "a_" has no digits, and "_3" would have nothing left, so
    // these stay whole.
    const std::pair<const char*, const char*> rows[] = {
        {"set_hint", "set_hint"},   {"set_hint_2", "set_hint"}, {"set_hint_12", "set_hint"},
        {"set_hint2", "set_hint2"}, {"true", "true"},           {"baloon_1", "baloon"},
        {"_3", "_3"},               {"a_", "a_"},               {"x_1_2", "x_1"},
    };
    for (const auto& [node, type] : rows) EXPECT_EQ(type_of(node), type) << node;
}

TEST(DemoCoverage, ReadsActionConditionSpotAndMiniGameListsAtAnyDepth) {
    // Actions appear in "actions" and "click_actions" lists and conditions in "conditions",
    // separated by semicolons. The mini game's name is the "type" of the start_mini_game node, not
    // its "name".
    const Usage usage = collect(R"(<root><scenes><hall><objects>
        <box><actions actions="start_mini_game; set_mark_2"><start_mini_game type="pipes" name="p"/><set_mark_2/>
          <conditions conditions="have_marks_1; random"/></actions></box>
        <coin><states><normal click_actions="take_from_inventory"/></states></coin>
      </objects>
      <dialogs><hello pages_count="1"><page_1 spots="baloon_1; button">
        <baloon_1 actions="show"/><button actions="show"><actions actions="show_dialog"/></button>
      </page_1></hello></dialogs></hall></scenes></root>)");
    EXPECT_EQ(names(usage, Kind::action),
              (std::vector<std::string>{"set_mark", "show_dialog", "start_mini_game", "take_from_inventory"}));
    EXPECT_EQ(names(usage, Kind::condition), (std::vector<std::string>{"have_marks", "random"}));
    // "baloon_1" loses its number here too. Its own actions="show" is a fade, so "show" is absent
    // from the actions above.
    EXPECT_EQ(names(usage, Kind::spot), (std::vector<std::string>{"baloon", "button"}));
    EXPECT_EQ(names(usage, Kind::mini_game), (std::vector<std::string>{"pipes"}));
    // The message is evaluated only if the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(usage.unknown.empty()) << usage.unknown.front();
    EXPECT_EQ(usage.used.at(Kind::action).at("set_mark"), "level.xml: root/scenes/hall/objects/box/actions/set_mark_2");
}

TEST(DemoCoverage, NamesOutsideTheCataloguesAreUnknown) {
    // A spot's fades are not scenario actions; the same list elsewhere is.
    const Usage usage = collect(R"(<root>
        <page_1 spots="text"><text actions="show; hide"/><other actions="show"/></page_1>
        <a actions="set_mrak"/><b conditions="have_mark"/><c><start_mini_game type="chess"/></c>
        <page_2 spots="image"/><d attached_mini_game_type="pipes"/></root>)");
    // The fades of the "text" spot add nothing; counted as actions, "show" and "hide" would make
    // it seven.
    ASSERT_EQ(usage.unknown.size(), 5u);
    // Searches all the lines, so the checks below don't depend on their order.
    const auto mentions = [&](const std::string& text) {
        return std::any_of(usage.unknown.begin(), usage.unknown.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    // "other" is not in the page's spots list, so its "show" is taken for an action, which the
    // catalogue lacks.
    EXPECT_TRUE(mentions("root/page_1/other/show: action \"show\""));
    EXPECT_TRUE(mentions("action \"set_mrak\""));
    EXPECT_TRUE(mentions("condition \"have_mark\""));
    EXPECT_TRUE(mentions("mini_game \"chess\""));
    EXPECT_TRUE(mentions("spot \"image\""));
    // Unknown names are kept out of the used ones: "chess" is missing, and "pipes" comes from the
    // attached_mini_game_type attribute.
    EXPECT_EQ(names(usage, Kind::mini_game), (std::vector<std::string>{"pipes"}));
    EXPECT_EQ(names(usage, Kind::spot), (std::vector<std::string>{"text"}));
}

TEST(DemoCoverage, AnObjectTypeComesFromTheLevelFileThenTheLayerRecordThenIsAnImage) {
    pugi::xml_document level;
    ASSERT_TRUE(level.load_string(R"(<root><scenes><hall><objects>
        <cabinet object_type="container"/><ring/><lamp object_type="material"/>
      </objects><sub_scenes><alcove><objects><ring object_type="item_by_name"/></objects></alcove></sub_scenes>
      </hall></scenes></root>)"));
    // Each row holds the sub scene, the object's name, the type in the layer record and the
    // language folder. The cabinet is a container, as the level file wins over the record; the
    // hall's ring has no type there and takes "material" from its record; the background has
    // neither and is an image.
    const std::vector<FolderObject> objects = {
        {"", "cabinet", "item_by_name", ""},
        {"", "ring", "material", ""},
        {"", "background", std::nullopt, ""},
        {"alcove", "ring", std::nullopt, ""},
    };
    Usage usage;
    collect_scene_objects("hall", level.document_element(), objects, "hall.xml", small_catalogues(), usage);
    // The lamp has no picture in the folder: it is no object.
    EXPECT_EQ(names(usage, Kind::object), (std::vector<std::string>{"container", "image", "item_by_name", "material"}));
    // The two rings share a name, and the sub scene tells them apart: the one in the alcove has
    // its type from the level file.
    EXPECT_EQ(usage.used.at(Kind::object).at("item_by_name"), "hall.xml: hall/sub_scenes/alcove/ring");
    EXPECT_EQ(usage.used.at(Kind::object).at("material"), "hall.xml: hall/ring");

    // An object only a language's folder holds says so in its place.
    Usage german;
    collect_scene_objects("hall", level.document_element(), {{"", "cabinet", std::nullopt, "data_de"}}, "hall.xml",
                          small_catalogues(), german);
    // Only the place changes; the type still comes from the common level file.
    EXPECT_EQ(german.used.at(Kind::object).at("container"), "hall.xml: hall/cabinet (data_de)");

    Usage unknown;
    // The level file has no "x", so the record's type is used, and the catalogue doesn't know it.
    collect_scene_objects("hall", level.document_element(), {{"", "x", "statue", ""}}, "hall.xml", small_catalogues(),
                          unknown);
    ASSERT_EQ(unknown.unknown.size(), 1u);
    EXPECT_NE(unknown.unknown[0].find("object \"statue\""), std::string::npos);
}

TEST(DemoCoverage, ReadsExceptionsAndNamesEachBadLine) {
    const Exceptions e = parse_exceptions("# comment\n\n"
                                          "action survey: the survey flag is never set\n"
                                          "  spot text :  drawn by the intro  \n"
                                          "gizmo x: no such kind\n"
                                          "action survey\n"
                                          "action two words: reason\n"
                                          "condition random:\n");
    // A bad line doesn't stop the reading; good entries and errors are gathered side by side.
    ASSERT_EQ(e.entries.size(), 2u);
    EXPECT_EQ(e.entries[0].kind, Kind::action);
    EXPECT_EQ(e.entries[0].name, "survey");
    EXPECT_EQ(e.entries[0].reason, "the survey flag is never set");
    EXPECT_EQ(e.entries[0].line, 3);
    // Spaces before the kind, around the name and at both ends of the reason are cut off.
    EXPECT_EQ(e.entries[1].kind, Kind::spot);
    EXPECT_EQ(e.entries[1].name, "text");
    EXPECT_EQ(e.entries[1].reason, "drawn by the intro");
    // One error for each bad line, in file order: an unknown kind, no colon, a name of two words,
    // an empty reason.
    ASSERT_EQ(e.errors.size(), 4u);
    EXPECT_NE(e.errors[0].find("line 5: unknown kind \"gizmo\""), std::string::npos);
    EXPECT_NE(e.errors[1].find("line 6:"), std::string::npos);
    EXPECT_NE(e.errors[2].find("line 7: the name must be one word"), std::string::npos);
    EXPECT_NE(e.errors[3].find("line 8: \"random\" has no reason"), std::string::npos);
}

TEST(DemoCoverage, PassesOnlyWhenEveryNameIsUsedOrExceptedOnce) {
    const Catalogues known = {{Kind::action, {"set_mark", "survey", "set_hint"}}, {Kind::spot, {"text"}}};
    Usage usage;
    usage.add(Kind::action, "set_mark", "a.xml: root/x");
    usage.add(Kind::spot, "text", "a.xml: root/page_1/text");

    // Of the three actions "set_mark" is used and the other two are excepted; the only spot is
    // used. Nothing is left over.
    const Report passing = check(known, usage, parse_exceptions("action survey: r\naction set_hint: r\n"));
    EXPECT_TRUE(passing.failures.empty()) << passing.failures.front();
    // Each pair holds the used names first and the excepted ones second: 1 and 2 for the three
    // actions.
    EXPECT_EQ(passing.counts.at(Kind::action), (std::pair<std::size_t, std::size_t>{1, 2}));
    EXPECT_EQ(passing.counts.at(Kind::spot), (std::pair<std::size_t, std::size_t>{1, 0}));

    struct Row {
        const char* exceptions;
        const char* failure;
    };
    // Each row breaks one rule only: a name left uncovered, an exception for a used name, a name
    // not in the catalogue, a known name under the wrong kind, a repeated entry, and a line that
    // can't be read.
    const Row rows[] = {
        {"action survey: r\n", "action \"set_hint\" is never used"},
        {"action survey: r\naction set_hint: r\naction set_mark: r\n", "\"set_mark\" is used (a.xml: root/x)"},
        {"action survey: r\naction set_hint: r\naction lantern: r\n", "\"lantern\" is not one the code knows"},
        {"action survey: r\naction set_hint: r\nspot survey: r\n", "spot \"survey\" is not one the code knows"},
        {"action survey: r\naction set_hint: r\naction survey: again\n", "\"survey\" is listed twice"},
        {"action survey: r\naction set_hint: r\nbroken\n", "line 3: not"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.exceptions);
        const Report report = check(known, usage, parse_exceptions(row.exceptions));
        // Exactly one, so a fault must not cause follow-up failures. The assertion also guards the
        // index below.
        ASSERT_EQ(report.failures.size(), 1u);
        EXPECT_NE(report.failures[0].find(row.failure), std::string::npos) << report.failures[0];
    }

    // Added after the rows, as it would give each of them a second failure. The exceptions here
    // are the passing ones, so the unknown name alone fails the check.
    usage.unknown.push_back("a.xml: root/y: action \"set_mrak\" is not one the code knows");
    const Report unknown = check(known, usage, parse_exceptions("action survey: r\naction set_hint: r\n"));
    ASSERT_EQ(unknown.failures.size(), 1u);
    EXPECT_NE(unknown.failures[0].find("set_mrak"), std::string::npos);
}

} // namespace
