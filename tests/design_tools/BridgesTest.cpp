// The bridges to the developer libraries, against test libraries built from
// the public headers: what is loaded when, what each library is told and in
// which order, and that every release detaches before it frees.
#include "ActionsTestSupport.h"
#include "libraries/LibraryScripts.h"

#include "orvex/brisvale/ActionsDebugger.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/MfcExtentions.h"

#include "../kit/DeveloperLibraryHook.h"

#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/properties/Properties.h>

using namespace actions_test;
using Log = std::vector<std::string>;

namespace {

// Puts scripted libraries behind both bridges and turns design mode on before each test. The
// scripts log the calls they receive, and the tests compare those logs to check what was called
// and in which order. Most tests use the fixture's own hook and scripts; those about failed loads
// set up fresh ones for each case.
class Bridges : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        hook_.script("actions_debugger", &debugger_, &debugger_.log);
        hook_.script("mfc_extentions", &dialogs_, &dialogs_.log);
        set_design_mode(true);
    }
    void TearDown() override {
        // The bridges are shared instances that outlast a test. They are released here, while
        // hook_ and the scripts still exist, because detaching and freeing are logged there.
        bv::ActionsDebugger::release_instance();
        bv::MfcExtentions::release_instance();
        orvex::popcap::PropertyWnd::release_instance();
        set_design_mode(false);
        PlayFixture::TearDown();
    }
    // The min keeps the start inside the log: one shorter than n entries comes back whole.
    static Log tail(const Log& log, std::size_t n) { return Log(log.end() - std::min(n, log.size()), log.end()); }

    devlib_test::Hook hook_;
    devlib_test::ActionsDebuggerScript debugger_;
    devlib_test::DialogScript dialogs_;
};

TEST_F(Bridges, TheActionsDebuggerIsToldItsCallbackAndTheSevenParametersInOrder) {
    bv::ActionsDebugger* debugger = bv::ActionsDebugger::instance();
    ASSERT_TRUE(debugger);
    // The whole log is compared, so an extra, missing or moved call fails the test.
    EXPECT_EQ(debugger_.log, (Log{"actions_debugger_interface", "set_callback", "declare scene_name",
                                  "declare conditions", "declare marked_for_hint_conditions",
                                  "declare conditions_prop_base", "declare marked_for_hint_conditions_prop_base",
                                  "declare prop_base", "declare property_manager_id"}));
    EXPECT_EQ(bv::ActionsDebugger::instance(), debugger) << "decided once";
    EXPECT_EQ(hook_.loads("actions_debugger"), 1);

    debugger_.log.clear();
    // is_shown stands twice in the log below because each query goes through to the library
    // instead of being answered from a remembered state.
    EXPECT_FALSE(debugger->is_shown());
    debugger->show();
    EXPECT_TRUE(debugger->is_shown());
    debugger->hide();
    orvex::popcap_game::NamedProperties record("show_object");
    record.set_param("name", "door");
    debugger->trace_action(record);
    EXPECT_EQ(debugger_.log, (Log{"is_shown", "show", "is_shown", "hide", "trace show_object name=door"}));

    bv::ActionsDebugger::release_instance();
    // The callback has to be withdrawn first, while the library is still loaded and can be called.
    EXPECT_EQ(tail(debugger_.log, 2), (Log{"set_callback null", "free"}));
    EXPECT_TRUE(bv::ActionsDebugger::instance()) << "a release lets the next call decide again";
    EXPECT_EQ(hook_.loads("actions_debugger"), 2);
}

TEST_F(Bridges, OutsideDesignModeNothingLoadsAndThereIsNoBridge) {
    // SetUp left design mode on, but no bridge has been asked for yet, so this comes before the
    // first decision.
    set_design_mode(false);
    EXPECT_FALSE(bv::ActionsDebugger::instance());
    EXPECT_FALSE(bv::MfcExtentions::instance());
    EXPECT_EQ(hook_.total_loads(), 0);
}

TEST_F(Bridges, WithoutItsInterfaceTheDebuggerIsTriedOnceAndFreed) {
    struct Case {
        const char* name;
        bool hide_export;
        bool answer_null;
    };
    for (const Case& c : {Case{"missing export", true, false}, Case{"null interface", false, true}}) {
        SCOPED_TRACE(c.name);
        // Forgets the decision of the previous case. Without this, instance() would repeat the
        // earlier refusal and the new hook would count no load.
        bv::ActionsDebugger::release_instance();
        devlib_test::Hook hook;
        devlib_test::ActionsDebuggerScript script;
        script.answer_null = c.answer_null;
        hook.script("actions_debugger", &script, &script.log);
        if (c.hide_export) hook.hide("actions_debugger_interface");
        // Asked twice on purpose: the second call has to repeat the refusal without another load,
        // so the count stays at 1.
        EXPECT_FALSE(bv::ActionsDebugger::instance());
        EXPECT_FALSE(bv::ActionsDebugger::instance());
        EXPECT_EQ(hook.loads("actions_debugger"), 1);
        // A null answer means the export was found and called, so the call is logged before the
        // free. With the export hidden there was nothing to call, and only the free remains.
        EXPECT_EQ(script.log, c.answer_null ? (Log{"actions_debugger_interface", "free"}) : Log{"free"});
    }
}

TEST_F(Bridges, TheDebuggersCallbackSelectsOnlyWhileThePropertyWindowIsShown) {
    write_file("common.xml", "<root><a x=\"1\"><b y=\"2\"/></a></root>");
    orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager(
        orvex::popcap::common_property_manager_id, "common.xml");
    ASSERT_TRUE(bv::ActionsDebugger::instance());
    ASSERT_TRUE(debugger_.callback);
    auto* callback = debugger_.callback;
    orvex::popcap::PropertyWnd& window = orvex::popcap::PropertyWnd::instance();
    // Gives the name of the selected set if there is exactly one, otherwise the number of sets as
    // text, so a failed comparison shows for example "0" or "2".
    const auto selection = [&window] {
        std::list<orvex::properties::Properties*> sets;
        window.selected_sets(sets);
        return sets.size() == 1 ? sets.front()->name() : std::to_string(sets.size());
    };
    // Selected directly, without the callback, so that a callback that is ignored shows up as an
    // unchanged root/a.
    window.select_sets(orvex::popcap::common_property_manager()->find_properties("root/a"));
    ASSERT_EQ(selection(), "root/a");
    callback->select_property("root/a/b", orvex::popcap::common_property_manager_id);
    EXPECT_FALSE(window.is_shown());
    EXPECT_EQ(selection(), "root/a") << "the window was not shown";
    window.show();
    ASSERT_TRUE(window.is_shown());
    // The window is shown by now, so an unchanged selection comes from the failed lookups and not
    // from the window check.
    callback->select_property("root/a/none", orvex::popcap::common_property_manager_id);
    callback->select_property("root/a/b", "no_such_manager");
    EXPECT_EQ(selection(), "root/a") << "no set, no manager";
    callback->select_property("root/a/b", orvex::popcap::common_property_manager_id);
    EXPECT_EQ(selection(), "root/a/b");

    // The window position is kept as the application's setting says.
    namespace cv = orvex::popcap::config_values;
    for (const bool keep : {true, false}) {
        orvex::popcap::app_config().set(cv::app_save_window_pos.path(), keep);
        cv::app_save_window_pos.load();
        EXPECT_EQ(callback->save_window_pos(), keep);
    }
}

// Four actions are listed but three records are expected. show_object runs; hide_object fails its
// condition, so its else list runs "instead"; play_sound is traced although its delay of 0.5 has
// not passed. show_object_2 names the scene garden while the list is dispatched for hall, and
// leaves no trace.
TEST_F(Bridges, DispatchedActionListsTraceEveryExecutedRecord) {
    start(R"(<root><scenes><hall><params visit_once="false"/><lists>
<run actions="show_object; hide_object; play_sound; show_object_2"><show_object name="here"/>
  <hide_object name="no"><conditions conditions="false"/>
    <else_actions actions="hide_object"><hide_object name="instead"/></else_actions></hide_object>
  <play_sound name="later" action_delay="0.5"/><show_object_2 name="there" scene_name="garden"/></run>
</lists></hall></scenes></root>)");
    ASSERT_TRUE(bv::ActionsDebugger::instance());
    // Drops the calls made while the library was being set up, so that index 0 is the first trace.
    debugger_.log.clear();
    const std::string set = "root/scenes/hall/lists/run";
    orvex::popcap::PopCapPropertyHolder holder(set, "hall");
    bv::dispatch_custom_actions(read_actions(holder.property("actions", ""), set, "hall"), hall());
    ASSERT_EQ(debugger_.log.size(), 3u) << ::testing::PrintToString(debugger_.log);
    // A search by rfind from position 0 can match only at the start, which makes this a prefix
    // check.
    EXPECT_EQ(debugger_.log[0].rfind("trace show_object ", 0), 0u);
    EXPECT_NE(debugger_.log[0].find("name=here"), std::string::npos);
    EXPECT_NE(debugger_.log[1].find("name=instead"), std::string::npos) << "the else list's record";
    EXPECT_NE(debugger_.log[2].find("name=later"), std::string::npos) << "a delayed record when it is queued";
}

TEST_F(Bridges, TheDialogLibraryNeedsBothInterfaces) {
    bv::MfcExtentions* dialogs = bv::MfcExtentions::instance();
    ASSERT_TRUE(dialogs);
    // The callback is handed over between the two lookups, before it is known whether the second
    // interface exists.
    EXPECT_EQ(dialogs_.log, (Log{"game_conditions_dialog_interface", "set_callback", "enter_text_dialog_interface"}));
    EXPECT_TRUE(dialogs_.callback);
    bv::MfcExtentions::release_instance();
    EXPECT_EQ(tail(dialogs_.log, 2), (Log{"set_callback null", "free"}));

    for (const char* missing : {"game_conditions_dialog_interface", "enter_text_dialog_interface"}) {
        SCOPED_TRACE(missing);
        devlib_test::Hook hook;
        devlib_test::DialogScript script;
        hook.script("mfc_extentions", &script, &script.log);
        hook.hide(missing);
        EXPECT_FALSE(bv::MfcExtentions::instance());
        EXPECT_FALSE(bv::MfcExtentions::instance());
        EXPECT_EQ(hook.loads("mfc_extentions"), 1);
        EXPECT_EQ(script.log.back(), "free");
        // With the first interface missing no callback was set and there is nothing to detach.
        // With the second missing the callback is already in place, so it must be withdrawn before
        // the free.
        if (std::string(missing) == "enter_text_dialog_interface") {
            EXPECT_EQ(tail(script.log, 2), (Log{"set_callback null", "free"})) << "detached before freed";
        }
        // Clears this refusal so that the next name starts undecided; the first pass relies on the
        // release before the loop.
        bv::MfcExtentions::release_instance();
    }
}

TEST_F(Bridges, TheDialogsEditTheirArgumentsInPlace) {
    bv::MfcExtentions* dialogs = bv::MfcExtentions::instance();
    ASSERT_TRUE(dialogs);
    using Entry = orvex::popcap_game::mfc_extentions::ConditionEntry;
    std::vector<Entry> entries{{true, "marks", "open"}, {false, "global_marks", "day"}};
    // The answer is written into the caller's vector: "open" goes from set to unset and "day" the
    // other way, while the kind stays as it was.
    EXPECT_TRUE(dialogs->edit_conditions(entries));
    EXPECT_FALSE(entries[0].set);
    EXPECT_TRUE(entries[1].set);
    EXPECT_EQ(entries[1].kind, "global_marks");
    dialogs_.confirm_conditions = false;
    EXPECT_FALSE(dialogs->edit_conditions(entries));

    // Each pair is one scripted answer: the result to return and the text to leave behind. The
    // second dialog opens with the "chair" left by the first, and its text is written back
    // although it returns false.
    dialogs_.texts = {{true, "chair"}, {false, "table"}};
    std::string text = "empty";
    EXPECT_TRUE(dialogs->enter_text(text));
    EXPECT_EQ(text, "chair");
    EXPECT_FALSE(dialogs->enter_text(text));
    EXPECT_EQ(text, "table");
    EXPECT_EQ(tail(dialogs_.log, 2), (Log{"enter_text empty", "enter_text chair"}));
}

// The door's have_global_marks condition is what puts "lit" into the dialog.
TEST_F(Bridges, RestartingWithConditionsRunsTheDialogAndAppliesAConfirmedAnswer) {
    start(R"(<root><scenes><hall><params visit_once="false"/><objects>
<door><have_global_marks keys="lit"/></door></objects></hall></scenes></root>)");
    struct Case {
        bool ask;
        bool confirm;
        bool lit;
    };
    // The order of the rows matters, because the mark carries over between restarts. It begins
    // unset and stays so after a restart that does not ask and after a refused dialog; the
    // confirmed one then flips it to set. Both rows that ask therefore log the same unset entry.
    for (const Case& c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
        SCOPED_TRACE(::testing::Message() << c.ask << c.confirm);
        dialogs_.log.clear();
        dialogs_.confirm_conditions = c.confirm;
        session_->action_dispatcher().dispatch(bv::RestartCurrentSceneAction(c.ask));
        // The count turns into a bool, so one matching entry or more reads as asked.
        const bool asked = std::count(dialogs_.log.begin(), dialogs_.log.end(), "edit_conditions -global_marks:lit");
        EXPECT_EQ(asked, c.ask) << ::testing::PrintToString(dialogs_.log);
        EXPECT_EQ(game_->has_global_mark("lit"), c.lit);
    }
}

} // namespace
