// Running action lists read from a level file against a running scene:
// other scenes' actions stored, once-only actions once, delays at the next
// update, else lists under their own conditions, and the result.
#include "ActionsTestSupport.h"

#include "orvex/brisvale/CustomActions.h"

using namespace actions_test;

namespace {

// Each child of lists is one independent case, picked by its name through list(). The name
// attributes differ within a case, so a recorded line such as "hide_object instead" shows which
// node ran. Conditions are constant true or false to keep the outcome free of game state.
const char* const hall_level = R"(<?xml version="1.0" encoding="utf-8"?>
<root><scenes><hall><params visit_once="false"/><lists>
<same actions="show_object; show_object_2"><show_object name="here" scene_name="hall"/>
  <show_object_2 name="there" scene_name="garden"/></same>
<once actions="show_object"><show_object name="once" execute_once="true"/></once>
<delayed actions="show_object; hide_object"><show_object name="later" action_delay="-1"/>
  <hide_object name="now"/></delayed>
<else_one actions="show_object"><show_object name="never"><conditions conditions="false"/>
  <else_actions actions="hide_object"><hide_object name="instead"><conditions conditions="true"/></hide_object>
  </else_actions></show_object></else_one>
<lonely actions="show_object"><show_object name="never"><conditions conditions="false"/></show_object></lonely>
<pair actions="show_object; hide_object"><show_object name="first"/>
  <hide_object name="second"><conditions conditions="false"/>
  <else_actions actions="play_sound"><play_sound name="no"><conditions conditions="false"/></play_sound>
  </else_actions></hide_object></pair>
<deep actions="show_object"><show_object name="a"><conditions conditions="false"/>
  <else_actions actions="show_object"><show_object name="b"><conditions conditions="false"/>
  <else_actions actions="show_object; hide_object"><show_object name="c"/><hide_object name="d" action_delay="0.5"/>
  </else_actions></show_object></else_actions></show_object></deep>
<elsewhere actions="show_object; hide_object"><show_object name="first"/><hide_object name="a">
  <conditions conditions="false"/>
  <else_actions actions="show_object"><show_object name="for_garden" scene_name="garden"/></else_actions>
  </hide_object></elsewhere>
<empty_else actions="show_object; hide_object"><show_object name="first"/><hide_object name="a">
  <conditions conditions="false"/><else_actions actions=""/></hide_object></empty_else>
<two actions="show_object; hide_object"><show_object name="first"/><hide_object name="second"/></two>
</lists></hall></scenes></root>
)";

class Runner : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        start(hall_level);
    }
    // Reads a list the way the game's data holds it: the actions attribute gives the node names,
    // and the same path serves as their base. Reading a list twice therefore gives new records
    // with equal prop_base values.
    bv::ActionVector list(const std::string& name) {
        const std::string set = "root/scenes/hall/lists/" + name;
        orvex::popcap::PopCapPropertyHolder holder(set, "hall");
        return read_actions(holder.property("actions", ""), set, "hall");
    }
    std::vector<std::string> stored(const std::string& scene) const {
        std::vector<std::string> names;
        // A scene with nothing stored has no entry in the map, and at() would throw for it. Such a
        // scene gives an empty list here.
        if (game_->stored_actions().count(scene))
            for (const auto& a : game_->stored_actions().at(scene)) names.push_back(param(*a, "name"));
        return names;
    }
    using Names = std::vector<std::string>;
};

// A failed condition hands the decision to the else list. In "pair" the else action fails too, so
// the result is false although "first" ran. In "deep" the second nested else list runs, and the
// result is true. An else list that only stores for another scene gives false in "elsewhere",
// while one that is present but empty leaves "empty_else" true.
TEST_F(Runner, Rules) {
    struct Case {
        const char* list;
        bool result;
        Names now;
        Names after_update;
        Names stored_for_garden;
    };
    const Case cases[] = {
        {"same", true, {"show_object here"}, {}, {"there"}},
        {"delayed", true, {"hide_object now"}, {"show_object later"}, {}},
        {"else_one", true, {"hide_object instead"}, {}, {}},
        {"lonely", false, {}, {}, {}},
        {"pair", false, {"show_object first"}, {}, {}},
        {"deep", true, {"show_object c"}, {}, {}},
        {"elsewhere", false, {"show_object first"}, {}, {"for_garden"}},
        {"empty_else", true, {"show_object first"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // All cases share one game, and stored actions pile up from case to case. Only the growth
        // is compared, so the order of the cases does not matter for this check.
        const Names stored_before = stored("garden");
        recorder_->clear();
        EXPECT_EQ(bv::dispatch_custom_actions(list(c.list), hall()), c.result);
        EXPECT_EQ(recorder_->custom(), c.now);
        recorder_->clear();
        // A single step is enough for a delay of -1, which runs at the next update. The 0.5 second
        // action of "deep" is not due yet: that case and the two after it advance the session by
        // only 0.06 seconds. Adding more cases behind it brings that action closer to firing in
        // one of them.
        session_->update(0.02f);
        EXPECT_EQ(recorder_->custom(), c.after_update);
        Names expected_stored = stored_before;
        expected_stored.insert(expected_stored.end(), c.stored_for_garden.begin(), c.stored_for_garden.end());
        EXPECT_EQ(stored("garden"), expected_stored);
    }
}

// Once-only is remembered by prop_base and not by the record object, so both a fresh read and the
// old vector are refused. The recorder is not cleared in between, and the single entry at the end
// covers all three calls.
TEST_F(Runner, OnceOnlyActionsRunOnce) {
    const auto once = list("once");
    EXPECT_TRUE(bv::dispatch_custom_actions(once, hall()));
    // The record read again is the same action: its "prop_base" is known.
    EXPECT_FALSE(bv::dispatch_custom_actions(list("once"), hall()));
    EXPECT_FALSE(bv::dispatch_custom_actions(once, hall()));
    EXPECT_EQ(recorder_->custom(), Names{"show_object once"});
}

TEST_F(Runner, ElseActionsKeepTheirDelays) {
    bv::dispatch_custom_actions(list("deep"), hall());
    // Drops "show_object c", which runs at once, so that the loop waits for the delayed action
    // alone.
    recorder_->clear();
    // Half a second at 0.02 per update takes about 25 steps. The limit of 30 leaves room for
    // rounding and still ends the loop if the action never comes.
    for (int i = 0; i < 30 && recorder_->custom().empty(); ++i) session_->update(0.02f);
    EXPECT_EQ(recorder_->custom(), Names{"hide_object d"});
}

TEST_F(Runner, ListFormRunsAlike) {
    // This list has both an action that runs and one that fails together with its else list, so
    // the two container forms are compared on more than the plain path.
    const auto records = list("pair");
    const bv::ActionList as_list(records.begin(), records.end());
    EXPECT_FALSE(bv::dispatch_custom_actions(as_list, hall()));
    EXPECT_EQ(recorder_->custom(), Names{"show_object first"});
}

TEST_F(Runner, RecordsMadeInCodeRunAtOnce) {
    auto record = std::make_shared<orvex::popcap_game::NamedProperties>("set_mark");
    record->set_param("name", "lit");
    // The null entry must be skipped without spoiling the result. The record has no scene_name,
    // delay or conditions, and their absence means that it runs here and now.
    EXPECT_TRUE(bv::dispatch_custom_actions(bv::ActionVector{record, nullptr}, hall()));
    EXPECT_EQ(recorder_->custom(), Names{"set_mark lit"});
    // An "execute_once" record without "prop_base" never runs.
    record->set_param("execute_once", "true");
    EXPECT_FALSE(bv::dispatch_custom_actions(bv::ActionVector{record}, hall()));
    EXPECT_FALSE(bv::dispatch_custom_actions(bv::ActionVector{}, hall()));
}

// A handler may change the very list being run (an object's after-play list
// is rebuilt when its state changes): the run covers the records it was
// given, each once.
TEST_F(Runner, HandlersChangingTheListRunDoNotChangeTheRun) {
    struct Case {
        const char* change;
        // Lambdas without captures convert to this plain function pointer. The list comes in by
        // reference, so the change hits the same object that is being run.
        void (*apply)(bv::ActionList&);
    };
    const Case cases[] = {
        {"adds", [](bv::ActionList& l) { l.push_back(std::make_shared<orvex::popcap_game::NamedProperties>("set_mark")); }},
        {"drops the rest", [](bv::ActionList& l) { l.pop_back(); }},
        {"empties", [](bv::ActionList& l) { l.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const auto records = list("two");
        bv::ActionList running(records.begin(), records.end());
        // Only the first action's handler changes the list. Otherwise the second event would apply
        // the change again.
        bool changed = false;
        const auto subscription = session_->action_dispatcher().subscribe(
            orvex::popcap_game::logic::events::custom_action, [&](const orvex::popcap_game::logic::BaseAction&) {
                if (changed) return;
                changed = true;
                c.apply(running);
            });
        recorder_->clear();
        // The list holds two records, so pop_back removes "second" while "first" is still being
        // handled. "second" must run all the same.
        EXPECT_TRUE(bv::dispatch_custom_actions(running, hall()));
        // The handler refers to running, changed and c, which end with this iteration, so it must
        // be gone before the next case starts.
        session_->action_dispatcher().unsubscribe(subscription);
        EXPECT_EQ(recorder_->custom(), (Names{"show_object first", "hide_object second"}));
    }
}

} // namespace
