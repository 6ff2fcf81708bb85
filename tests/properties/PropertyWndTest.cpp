/*
 * Exercises the property window and its callback object against a scripted library hooked in under
 * the name property_wnd, with two small XML files as the known sets. The fixture writes the files,
 * registers one manager for the common sets and one for the language sets, and drops the window's
 * single instance around each test. Calls go from the window into the script, whose log the tests
 * read back as text lines. Tests of the callback object reach it through impl() and work with the
 * library switched off. A test that wants the library has to switch it on before it first asks for
 * the window.
 */
#include "../orvex/popcap/DataTestSupport.h"

#include "orvex/popcap/PopCapPropertyHolder.h"
#include "orvex/popcap/PropertyManagerSelecter.h"
#include "orvex/popcap/PropertyWndCallback.h"

#include "../kit/DeveloperLibraryHook.h"
#include "property_wnd/PropertyWndScript.h"

#include <win/loader.h>

#include <stdexcept>

using namespace orvex;
using namespace orvex::popcap;
using datatest::write_file;

namespace {

class Bridge : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook gets the addresses of script_ and its log, so a test changes the library's
        // answers through the fields of script_ and reads its calls from the log.
        hook_.script("property_wnd", &script_, &script_.log);
        external(false);
        PropertyWnd::release_instance();
        // The common sets are chosen for the copy test: b lies below a, ab merely begins with the
        // same letter, and c already has an x of its own. Only root/a has a partner in the
        // language file.
        write_file("common.xml", "<root><a x=\"1\"><b y=\"2\"/></a><ab z=\"3\"/><c old=\"0\" x=\"9\"/></root>");
        write_file("lang.xml", "<root><a t=\"hello\"/></root>");
        selecter_ = std::make_shared<PropertyManagerSelecter>();
        PropertyManagerSelecter::set_instance(selecter_);
        selecter_->register_property_manager(common_property_manager_id, "common.xml");
        selecter_->register_property_manager(lang_property_manager_id, "lang.xml");
    }
    void TearDown() override {
        PropertyWnd::release_instance();
        PropertyManagerSelecter::set_instance(nullptr);
        selecter_.reset();
        // Released again once the managers are gone, so that no handle reaches the next test even
        // if taking them down asked for the window.
        PropertyWnd::release_instance();
    }
    static void external(bool on) { win::set_external_libraries_enabled(on); }
    // Whole log lines are compared, arguments included: "show 1" does not count a "show 12".
    std::size_t count(const std::string& call) const {
        return static_cast<std::size_t>(std::count(script_.log.begin(), script_.log.end(), call));
    }

    devlib_test::Hook hook_;
    devlib_test::PropertyWndScript script_;
    datatest::Scratch scratch_;
    std::shared_ptr<PropertyManagerSelecter> selecter_;
};

// Gives null when the common manager has no set at that path; the copy and remove tests rely on
// this to prove absence.
properties::Properties* common_set(const std::string& path) { return common_property_manager()->find_properties(path); }

} // namespace

TEST_F(Bridge, WithoutExternalLibrariesTheLoaderIsNeverCalled) {
    PropertyWnd& wnd = PropertyWnd::instance();
    EXPECT_FALSE(wnd.is_available());
    // With the switch off, show() is accepted but opens nothing, and the question for the
    // selection answers false.
    wnd.show();
    EXPECT_FALSE(wnd.is_shown());
    std::list<properties::Properties*> sets;
    EXPECT_FALSE(wnd.selected_sets(sets));
    EXPECT_EQ(hook_.loads("property_wnd"), 0);
}

TEST_F(Bridge, WithTheLibraryShowReadsTheSetsFirstAndUnloadDetachesBeforeFreeing) {
    external(true);
    PropertyWnd& wnd = PropertyWnd::instance();
    ASSERT_TRUE(wnd.is_available());
    // The callback is handed over when the library is loaded, once and before the first show().
    EXPECT_EQ(count("set_callback"), 1u);
    EXPECT_FALSE(wnd.is_shown());
    wnd.show();
    EXPECT_TRUE(wnd.is_shown());
    // The window saw the known sets already counted when it opened.
    const std::string shown = "show " + std::to_string(wnd.impl()->set_count());
    // The expected line is built from the same count, so without this check a window opened on no
    // sets would match with "show 0".
    EXPECT_GT(wnd.impl()->set_count(), 0);
    EXPECT_EQ(count(shown), 1u);
    wnd.hide();
    EXPECT_FALSE(wnd.is_shown());
    EXPECT_EQ(script_.log.back(), "hide");
    wnd.is_available();
    // Asking again after a hide reuses the loaded library.
    EXPECT_EQ(hook_.loads("property_wnd"), 1);
    PropertyWnd::release_instance();
    ASSERT_GE(script_.log.size(), 2u);
    // The last two entries fix the order: the library gives up its pointer to the callback first
    // and is freed after that.
    EXPECT_EQ(script_.log[script_.log.size() - 2], "set_callback null");
    EXPECT_EQ(script_.log.back(), "free");
    // A manager unregistered after the release makes no new handle.
    selecter_->unregister_property_manager(lang_property_manager_id);
    EXPECT_EQ(PropertyWnd::existing(), nullptr);
}

TEST_F(Bridge, AnEntryAnsweringNullIsTriedOnceAndEveryOperationDoesNothing) {
    external(true);
    // Has to be set before the first question, because the entry is asked once and its null answer
    // is remembered: the five calls below cause one load.
    script_.answer_null = true;
    PropertyWnd& wnd = PropertyWnd::instance();
    EXPECT_FALSE(wnd.is_available());
    wnd.show();
    wnd.select_sets(common_set("root/a"));
    wnd.on_empty_right_click();
    EXPECT_FALSE(wnd.is_shown());
    EXPECT_EQ(hook_.loads("property_wnd"), 1);
    EXPECT_EQ(count("set_callback"), 0u);
    EXPECT_EQ(count("show 0"), 0u);
}

TEST_F(Bridge, ASelectionCarriesThePartnerSetOfTheSamePath) {
    external(true);
    PropertyWnd& wnd = PropertyWnd::instance();
    wnd.select_sets(common_set("root/a"));
    // root/a is in both managers, so two sets are sent; root/ab is in the common one alone, so the
    // next call sends one.
    EXPECT_EQ(script_.log.back(), "select_sets 2");
    wnd.extend_selection(common_set("root/ab"));
    EXPECT_EQ(script_.log.back(), "extend_selection 1");
    // The partner is found from the language side too: passing the language set still sends two.
    wnd.show_context_menu(lang_property_manager()->find_properties("root/a"), 5, 6);
    EXPECT_EQ(script_.log.back(), "show_context_menu 2 5 6");
    std::list<properties::Properties*> sets;
    ASSERT_TRUE(wnd.selected_sets(sets));
    // Two sets of root/a and one of root/ab.
    EXPECT_EQ(sets.size(), 3u);
}

TEST_F(Bridge, HandlersAreNumberedFromZeroAndEveryRunReachesEachInOrder) {
    PropertyWnd& wnd = PropertyWnd::instance();
    std::vector<std::string> runs;
    const int first = wnd.add_context_menu_handler(
        [](const std::string&, std::vector<std::string>& entries) { entries.push_back("one"); },
        [&](const std::string& entry, const std::string&) { runs.push_back("0:" + entry); });
    const int second = wnd.add_context_menu_handler(
        [](const std::string&, std::vector<std::string>& entries) { entries.push_back("two"); },
        [&](const std::string& entry, const std::string&) { runs.push_back("1:" + entry); });
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(wnd.impl()->menu_entries("p"), (std::vector<std::string>{"one", "two"}));
    // Both handlers are run, also the one that did not offer "two", so a handler has to look at
    // the entry's name before acting on it.
    wnd.impl()->run_menu_entry("two", "p");
    EXPECT_EQ(runs, (std::vector<std::string>{"0:two", "1:two"}));
    wnd.remove_context_menu_handler(first);
    EXPECT_EQ(wnd.impl()->menu_entries("p"), (std::vector<std::string>{"two"}));
    // Pair handlers share the numbers.
    EXPECT_EQ(wnd.add_pair_menu_handler({}, {}), 2);
}

TEST_F(Bridge, AHeldHandlerGoesWithItsHandleAndAMovedFromHandleRemovesNothing) {
    PropertyWnd& wnd = PropertyWnd::instance();
    auto hold = [&wnd](const char* entry) {
        return wnd.hold_context_menu_handler(
            [entry](const std::string&, std::vector<std::string>& entries) { entries.push_back(entry); }, {});
    };
    using Entries = std::vector<std::string>;
    std::vector<ContextMenuHandle> held;
    ContextMenuHandle kept;
    {
        ContextMenuHandle one = hold("one");
        ContextMenuHandle two = hold("two");
        ContextMenuHandle three = hold("three");
        EXPECT_EQ(wnd.context_menu_entries("p"), (Entries{"one", "two", "three"}));
        // At the end of this block one and two are empty, since their handlers moved to held and
        // kept, while three still owns its handler and takes it along.
        held.push_back(std::move(one));
        kept = std::move(two);
    }
    EXPECT_EQ(wnd.context_menu_entries("p"), (Entries{"one", "two"})) << "only the handle still holding went";
    // The new handler is registered before the assignment drops the old one, so "four" lands
    // behind "one" and "two" goes.
    kept = hold("four");
    EXPECT_EQ(wnd.context_menu_entries("p"), (Entries{"one", "four"})) << "a handle given another drops its own";
    held.clear();
    EXPECT_EQ(wnd.context_menu_entries("p"), (Entries{"four"}));
    // A handle outliving the window makes no new one for its removal.
    PropertyWnd::release_instance();
    kept.reset();
    // A number of -1 marks a handle that holds nothing.
    EXPECT_EQ(kept.number(), -1);
    EXPECT_EQ(PropertyWnd::existing(), nullptr);
}

TEST_F(Bridge, CopySetsTakesTheSubtreeAndKeepsLanguageSetsInTheLanguageManager) {
    PropertyWndCallback& callback = *PropertyWnd::instance().impl();
    // The copy works on the sets the callback knows, so they are read in first.
    callback.refresh_sets();
    // In the common manager x of root/c goes from 9 to 1, old stays, and root/a/b arrives as
    // root/c/b. The language manager has no root/c yet and gets one.
    callback.copy_sets("root/a", "root/c");
    properties::Properties* copy = common_set("root/c");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->own_property("x")->value(), "1"); // an existing property gets the value
    EXPECT_EQ(copy->own_property("old")->value(), "0");
    ASSERT_TRUE(common_set("root/c/b"));
    EXPECT_EQ(common_set("root/c/b")->own_property("y")->value(), "2");
    // Matching the path by its letters alone would turn root/ab into root/cb.
    EXPECT_FALSE(common_set("root/cb")) << "root/ab is not below root/a";
    ASSERT_TRUE(lang_property_manager()->find_properties("root/c"));
    EXPECT_EQ(lang_property_manager()->find_properties("root/c")->own_property("t")->value(), "hello");
    // Without a known set under the destination no manager takes the common sets.
    callback.copy_sets("root/a", "root/none");
    EXPECT_FALSE(common_set("root/none"));
    EXPECT_FALSE(common_set("root/none/b"));
    EXPECT_TRUE(lang_property_manager()->find_properties("root/none"));
}

TEST_F(Bridge, RemoveSetsAsksEveryManagerAndHolderCountsFollowTheHolders) {
    PropertyWndCallback& callback = *PropertyWnd::instance().impl();
    callback.refresh_sets();
    const int known = callback.set_count();
    // Valid indexes run from 0 to set_count() - 1.
    EXPECT_THROW(callback.set_at(known), std::out_of_range);
    EXPECT_THROW(callback.set_at(-1), std::out_of_range);
    properties::Properties* a = common_set("root/a");
    EXPECT_FALSE(callback.set_has_holders(a));
    {
        PopCapPropertyHolder one("root/a", true), two("root/a", true);
        EXPECT_EQ(callback.holder_count(a), 2);
    }
    EXPECT_FALSE(callback.set_has_holders(a));
    callback.remove_sets("root/a");
    EXPECT_FALSE(common_set("root/a"));
    EXPECT_FALSE(lang_property_manager()->find_properties("root/a"));
    // The removed sets must also leave the callback's own list, or it would keep pointers to sets
    // the managers no longer have.
    for (int i = 0; i < callback.set_count(); ++i) EXPECT_NE(callback.set_at(i)->name(), "root/a");
    // A set made after the refresh joins the known ones.
    common_property_manager()->create_properties("root/new");
    EXPECT_EQ(callback.set_at(callback.set_count() - 1)->name(), "root/new");
}

TEST_F(Bridge, ARefreshRebuildsTheSetsAndCountsTheHoldersAlreadyThere) {
    PropertyWndCallback& callback = *PropertyWnd::instance().impl();
    properties::Properties* a = common_set("root/a");
    PopCapPropertyHolder before("root/a", true);
    callback.refresh_sets();
    // The holder is older than the refresh, and a refresh counts from nothing: the second one
    // below must give 1 again, not 2.
    EXPECT_EQ(callback.holder_count(a), 1);
    const int known = callback.set_count();
    callback.refresh_sets();
    EXPECT_EQ(callback.set_count(), known);
    EXPECT_EQ(callback.holder_count(a), 1);
    PopCapPropertyHolder after("root/a", true);
    EXPECT_EQ(callback.holder_count(a), 2);
}

TEST_F(Bridge, TheWindowQuestionsAnswerFromTheGame) {
    PropertyWndCallback& callback = *PropertyWnd::instance().impl();
    // 1024 x 768 is 4:3, about 1.33; 1280 x 720 is 16:9, about 1.78.
    PropertyWnd::set_window_size(1024, 768);
    EXPECT_FALSE(callback.is_wide_screen());
    PropertyWnd::set_window_size(1280, 720);
    EXPECT_TRUE(callback.is_wide_screen());
    EXPECT_EQ(callback.value_selecter("root/a", "x"), nullptr); // no registry outside design mode
    EXPECT_EQ(callback.view_type("root/a", "x"), nullptr);
    EXPECT_EQ(callback.object_kind("root/a"), nullptr);
    EXPECT_EQ(callback.image_info_kind("a", 1, 2, 3), 0);
    properties::Properties* a = common_set("root/a");
    callback.set_value(a->own_property("x"), "7");
    EXPECT_EQ(a->own_property("x")->value(), "7");
}
