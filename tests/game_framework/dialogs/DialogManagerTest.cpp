/*
 * Tests how dialogs are queued, shown, ended and saved. A push only queues; an update takes the
 * front entry as the current dialog, and a completion signal sets a flag that the next update
 * serves by reporting the end, dropping the dialog and showing the next one. The first group
 * drives this with names alone, through a manager that records each end. The second adds
 * definitions, resources and a host callback, and covers page controls, streams, the editor
 * overlay and image overrides. The usage statistics are shared by the process, so tests compare
 * against the event count taken at their start.
 */
#include <orvex/popcap/WebStatistics.h>
#include <orvex/popcap_game/gui/DialogManager.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using orvex::popcap_game::gui::DialogManager;

namespace {

// Records, at each end, which dialog was still current.
class RecordingManager : public DialogManager {
public:
    std::vector<std::string> ends;

protected:
    // Reads current() during the call, so the recorded name shows that the end is reported before
    // the dialog is dropped.
    void on_dialog_finished() override { ends.push_back(current() ? current()->name : "<none>"); }
};

// Switches the shared statistics on for each test and off again after it, so that pushes here
// leave events to inspect.
class DialogManagerTest : public ::testing::Test {
protected:
    void SetUp() override { orvex::popcap::web_statistics().set_enabled(true); }
    void TearDown() override { orvex::popcap::web_statistics().set_enabled(false); }
    // The values of the queued events, without their session fields.
    static std::vector<std::string> events() {
        std::vector<std::string> values;
        for (const std::string& event : orvex::popcap::web_statistics().queued_events()) {
            const std::size_t at = event.find("&value=");
            // The marker "&value=" is 7 characters long, so the text after it is kept:
            // "x&value=dialog&base=d" becomes "dialog&base=d". An event without the marker is kept
            // whole.
            values.push_back(at == std::string::npos ? event : event.substr(at + 7));
        }
        return values;
    }
    static std::string name(const DialogManager& m) { return m.current() ? m.current()->name : ""; }

    RecordingManager manager;
};

TEST_F(DialogManagerTest, DialogsAreShownOneAtATimeInPushOrder) {
    manager.push_dialog("root/scenes/hall/dialogs/first", "hall");
    manager.push_dialog("root/scenes/hall/dialogs/second", "hall");
    EXPECT_FALSE(manager.current()); // nothing is shown by the push
    manager.update(0.01f);
    EXPECT_EQ(name(manager), "root/scenes/hall/dialogs/first");
    EXPECT_EQ(manager.current()->property_manager_id, "hall");
    EXPECT_EQ(manager.current()->start_page, 0);
    manager.update(0.01f);
    EXPECT_EQ(name(manager), "root/scenes/hall/dialogs/first"); // no signal: it stays
    // The shown dialog has left the queue, so just the second one is counted.
    EXPECT_EQ(manager.queue().size(), 1u);
}

TEST_F(DialogManagerTest, SignalEndsTheCurrentDialogAtTheNextUpdate) {
    manager.push_dialog("first", "hall");
    manager.push_dialog("second", "hall");
    manager.update(0.01f);
    // The first pair of parentheses fetches the callback, the second calls it; it has the same
    // effect as dialog_signalled().
    manager.completion_callback()();
    EXPECT_TRUE(manager.signalled());
    EXPECT_EQ(name(manager), "first"); // the signal alone drops nothing
    EXPECT_TRUE(manager.ends.empty());
    manager.update(0.01f);
    EXPECT_FALSE(manager.signalled());
    EXPECT_EQ(manager.ends, (std::vector<std::string>{"first"})); // reported before it is dropped
    EXPECT_EQ(name(manager), "second");                         // the next one follows in the same step
    manager.dialog_signalled();
    manager.update(0.01f);
    EXPECT_EQ(manager.ends, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(manager.current());
}

TEST_F(DialogManagerTest, SignalWithoutADialogStillReportsOnce) {
    // Signals set a flag and are not counted, so two before an update give one report, and the
    // second update finds nothing to do.
    manager.dialog_signalled();
    manager.dialog_signalled();
    manager.update(0.01f);
    manager.update(0.01f);
    EXPECT_EQ(manager.ends, (std::vector<std::string>{"<none>"}));
}

TEST_F(DialogManagerTest, StoryDialogsBeginAndEndInTheUsageEvents) {
    const std::size_t before = events().size();
    manager.push_dialog("root/d", "common_scene");
    manager.update(0.01f);
    manager.dialog_signalled();
    manager.update(0.01f);
    const std::vector<std::string> all = events();
    ASSERT_EQ(all.size(), before + 2);
    EXPECT_EQ(all[before], "dialog&base=root/d&action=begin");
    EXPECT_EQ(all[before + 1], "dialog&base=root/d&action=end");
}

TEST_F(DialogManagerTest, ClearDropsEverythingWithoutReports) {
    manager.push_dialog("first", "hall");
    manager.push_dialog("second", "hall");
    manager.update(0.01f);
    // Counted after the begin events, so the final check shows that clearing adds no end event.
    const std::size_t before = events().size();
    manager.clear();
    EXPECT_FALSE(manager.current());
    EXPECT_TRUE(manager.queue().empty());
    manager.update(0.01f);
    EXPECT_TRUE(manager.ends.empty());
    EXPECT_EQ(events().size(), before);
}

} // namespace

// ---- With definitions, resources and a host -----------------------------------------------

#include "DialogTestSupport.h"
#include "stream_test_support.h"

#include <m/factory.h>
#include <orvex/popcap/DesignMode.h>

// The saves below hold shared references to these two types, which a load has to create again from
// the stream.
ORVEX_REGISTER_CLASS(dialog_test::FakeResources);
ORVEX_REGISTER_CLASS(dialog_test::RecordingDispatcher);

namespace {

using namespace dialog_test;

class Hosted : public DialogManager {
public:
    // The callback captures this, and the counters are initialized only after the base constructor
    // has returned, so it may count only calls made later than that.
    explicit Hosted(gui::PlayPageSound sounds)
        : DialogManager([this] { ++created; }, page_reader(), std::move(sounds), false) {}
    int created = 0, finished = 0;

protected:
    void on_dialog_finished() override { ++finished; }
};

class HostedManagerTest : public DialogFixture {
protected:
    // Dialogs "d" (these attributes and pages) and "next".
    void dialogs(const std::string& attributes, const std::string& pages = "") {
        managers("", "");
        // "next" is left without attributes or pages; it serves as the plain dialog that has to
        // follow "d".
        orvex::test::write_file("hall.xml", "<root><scenes><hall><dialogs><d dimensions=\"800; 600\" " + attributes +
                                                ">" + pages + "</d><next/></dialogs></hall></scenes></root>");
        selecter_->register_property_manager("hall", "hall.xml");
    }
    void push(Hosted& m, const std::string& name) {
        m.push_dialog(resources_, dispatcher_, "root/scenes/hall/dialogs/" + name, "hall");
    }
    static std::string shown(const DialogManager& m) {
        // Keeps the part after the last slash. Without a slash rfind gives npos, and adding 1
        // wraps to 0, so the whole name is returned.
        return m.current() ? m.current()->name.substr(m.current()->name.rfind('/') + 1) : "";
    }
    std::string save(const DialogManager& m) {
        return orvex::test::write_stream([&](orvex::io::OStream& os) { write_dialog_manager(os, m); });
    }
    void load(const std::string& bytes, DialogManager& m) {
        orvex::test::OpenedInput in(bytes);
        read_dialog_manager(in.is, m);
        // A fatal assertion leaves only this helper; the calling test goes on.
        ASSERT_FALSE(in.is.fail());
    }
    // Returned as a temporary, so the object is built in the caller's variable. That matters
    // because the callback holds the address of the Hosted it was created in.
    Hosted make() { return Hosted(sounds_.player()); }
    // A shared reference in the stream's form, without the stream header.
    template <class T> static std::string stream_ref(const boost::shared_ptr<T>& object) {
        // Cutting the 21 header characters leaves the bare reference, which can then be placed
        // inside expected bytes that begin with a header of their own.
        return orvex::test::write_stream([&](orvex::io::OStream& os) { orvex::io::write_shared(os, object); })
            .substr(21);
    }
};

TEST_F(HostedManagerTest, NoDialogSoftLocks) {
    struct Row {
        const char* what;
        std::string attributes, pages;
        // Takes the owning pointer by reference, so a step can replace the manager with one loaded
        // from a save.
        std::function<void(std::unique_ptr<Hosted>&)> step;
    };
    const auto click_twice = [](std::unique_ptr<Hosted>& m) {
        // The skip delay is 0.49 after the first update of 0.01, so 0.6 more lets the clicks
        // through. No update runs between them, so the second click meets a page that is already
        // complete.
        m->update(0.6f);
        for (int i = 0; i < 2; ++i) DialogFixture::send<popcap::SelectPressEvent>(*m->current_control(), {5, 5});
    };
    const auto save_after_the_end = [this](std::unique_ptr<Hosted>& m) {
        // Ends the dialog and saves before an update has served the signal, the moment in which it
        // is over but still current.
        ASSERT_TRUE(m->current_control()->skip(true));
        const std::string bytes = save(*m);
        m = std::make_unique<Hosted>(sounds_.player());
        load(bytes, *m);
        EXPECT_EQ(m->queue().size(), 1u) << "the ended dialog is not saved as current";
    };
    const auto restored_past_the_end = [this](std::unique_ptr<Hosted>& m) {
        // Five steps from index 0 lead to index 5, the last of six pages. The count is then cut to
        // 3, so the saved index points past the end when the dialog is restored.
        for (int i = 0; i < 5; ++i) m->current_control()->next_page();
        dispatcher_->runs.clear();
        const std::string bytes = save(*m);
        edit("hall", dialog, "pages_count", "3");
        m = std::make_unique<Hosted>(sounds_.player());
        load(bytes, *m);
        m->update(0.01f);
        EXPECT_EQ(shown(*m), "d") << "restored at page index 5";
        EXPECT_TRUE(m->current_control()->pages().empty());
    };
    const std::vector<Row> rows{
        {"no pages", "pages_count=\"0\"", "", {}},
        {"negative pages", "pages_count=\"-3\"", "", {}},
        {"a start page past the count", "pages_count=\"6\"", "", restored_past_the_end},
        {"a completing sound that cannot play", "",
         "<page_1 can_skip=\"false\"><sounds sounds=\"voice\"><voice page_complete_on_play_over=\"true\"/>"
         "</sounds></page_1>",
         {}},
        {"a save between the end and the update", "", "", save_after_the_end},
        {"a second click after completion", "", "<page_1><actions actions=\"go\"/></page_1>", click_twice},
    };
    // The page with this sound cannot be skipped and is to complete when playing ends, so a sound
    // that does not play would otherwise hold it forever.
    sounds_.missing.insert("voice");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        dialogs(row.attributes, row.pages);
        dispatcher_->runs.clear();
        auto m = std::make_unique<Hosted>(sounds_.player());
        push(*m, "d");
        push(*m, "next");
        m->update(0.01f);
        ASSERT_EQ(shown(*m), "d");
        if (row.step) row.step(m);
        // Three updates are the limit for reaching "next"; a dialog that hangs fails the check
        // below instead of looping on.
        for (int i = 0; i < 3 && shown(*m) != "next"; ++i) m->update(0.01f);
        EXPECT_EQ(shown(*m), "next");
        EXPECT_LE(dispatcher_->runs.size(), 1u) << "a page's actions run once";
    }
}

TEST_F(HostedManagerTest, StatisticsOfStoryDialogsEscapeTheName) {
    orvex::popcap::web_statistics().set_enabled(true);
    dialogs("");
    Hosted m = make();
    const std::size_t before = orvex::popcap::web_statistics().queued_events().size();
    m.push_dialog(resources_, {}, "root/scenes/hall/dialogs/d", "hall");
    gui::DialogLoaders overrides;
    overrides.images["image"] = "pic";
    // The push with overrides adds no event, which is why three pushes give two. The begin event
    // is queued by the push itself, as no update runs here.
    m.push_dialog(resources_, {}, "root/scenes/hall/dialogs/next", "hall", &overrides);
    m.push_dialog(resources_, {}, "a&b=c", "hall");
    const std::vector<std::string> all = orvex::popcap::web_statistics().queued_events();
    // Switched off before the first assertion, so a failure cannot leave the statistics on for
    // later tests.
    orvex::popcap::web_statistics().set_enabled(false);
    ASSERT_EQ(all.size(), before + 2);
    EXPECT_NE(all[before].find("dialog&base=root/scenes/hall/dialogs/d&action=begin"), std::string::npos);
    // The characters that separate fields are escaped, "&" as %26 and "=" as %3D, so a name cannot
    // add fields to the event; slashes stay as they are.
    EXPECT_NE(all[before + 1].find("dialog&base=a%26b%3Dc&action=begin"), std::string::npos);
}

TEST_F(HostedManagerTest, ASaveOnPageThreeLoadsThereAheadOfTheQueue) {
    dialogs("pages_count=\"4\"");
    Hosted m = make();
    m.push_dialog(resources_, {}, "root/scenes/hall/dialogs/d", "hall");
    m.update(0.01f);
    m.current_control()->next_page();
    m.current_control()->next_page();
    const std::string bytes = save(m);
    const std::string resources_ref = stream_ref(resources_);
    const std::string null_ref = stream_ref(boost::shared_ptr<orvex::io::Object>());
    orvex::test::Bytes golden;
    golden.header().u32(0).u32(0).u8(1).u32(1).raw(resources_ref).raw(null_ref).str("root/scenes/hall/dialogs/d");
    // The closing 2 is the page index reached by two steps from 0, so the load resumes on page_3.
    golden.str("hall").u32(0).u32(0).u32(0).u32(0).u32(2);
    EXPECT_EQ(bytes, golden.s);

    Hosted loaded = make();
    // Gives the loading manager a dialog of its own, which the load has to replace.
    push(loaded, "next");
    loaded.update(0.01f);
    load(bytes, loaded);
    loaded.update(0.01f);
    EXPECT_EQ(loaded.finished, 1) << "the dialog shown before the load was dropped";
    EXPECT_EQ(shown(loaded), "d");
    EXPECT_EQ(loaded.current_control()->page_index(), 2);
    EXPECT_EQ(page_path(*loaded.current_control()), std::string(dialog) + "/page_3");
    EXPECT_TRUE(loaded.queue().empty());

    Hosted idle = make();
    load(bytes, idle);
    idle.update(0.01f);
    idle.update(0.01f);
    EXPECT_EQ(idle.finished, 1) << "once after every load, also with nothing shown";
}

TEST_F(HostedManagerTest, ASavedNegativeStartPageShowsTheFirstPage) {
    dialogs("pages_count=\"2\"");
    const std::string resources_ref = stream_ref(resources_);
    const std::string null_ref = stream_ref(boost::shared_ptr<orvex::io::Object>());
    orvex::test::Bytes damaged;
    damaged.header().u32(0).u32(1).u32(1).raw(resources_ref).raw(null_ref).str("root/scenes/hall/dialogs/d");
    // 0xFFFFFFFE read as a signed 32-bit number is -2, a start page before the first one; it is
    // shown as index 0 with both pages present.
    damaged.str("hall").u32(0).u32(0).u32(0).u32(0).u32(0xFFFFFFFEu).u8(0);
    Hosted m = make();
    load(damaged.s, m);
    m.update(0.01f);
    ASSERT_EQ(shown(m), "d");
    EXPECT_EQ(m.current_control()->page_index(), 0);
    EXPECT_EQ(m.current_control()->pages().size(), 2u);
    EXPECT_EQ(page_path(*m.current_control()), std::string(dialog) + "/page_1");
}

TEST_F(HostedManagerTest, ASavedDialogWithoutResourcesIsDropped) {
    dialogs("");
    Hosted m = make();
    // Both dialogs are still queued when saved, as no update has run; after the round trip only
    // the one with resources is left.
    m.push_dialog({}, {}, "root/scenes/hall/dialogs/d", "hall");
    push(m, "next");
    Hosted loaded = make();
    load(save(m), loaded);
    ASSERT_EQ(loaded.queue().size(), 1u);
    EXPECT_EQ(loaded.queue().front().name, "root/scenes/hall/dialogs/next");
}

TEST_F(HostedManagerTest, TheEditorOverlayFreezesTheDialog) {
    dialogs("", "<page_1 duration=\"1\"/>");
    Hosted m = make();
    push(m, "d");
    m.update(0.01f);
    popcap::PopCapVisualHoldersManager editor;
    // The instance is a pointer to a local object, so it is set back to null below, before that
    // object is destroyed.
    popcap::PopCapVisualHoldersManager::set_instance(&editor);
    editor.show();
    // Longer than the page's duration of 1, so a dialog that was not frozen would have finished.
    // The clock stays at 0.01 and the skip delay at 0.49.
    m.update(5.0f);
    EXPECT_FLOAT_EQ(m.current_control()->pages().front()->clock(), 0.01f);
    EXPECT_EQ(m.current_control()->skip_delay(), 0.49f);
    editor.hide();
    // With the editor hidden time runs on from where it stopped: 0.01 + 0.5 = 0.51, without the 5
    // seconds.
    m.update(0.5f);
    popcap::PopCapVisualHoldersManager::set_instance(nullptr);
    EXPECT_FLOAT_EQ(m.current_control()->pages().front()->clock(), 0.51f);
}

TEST_F(HostedManagerTest, OverridesReachTheMatchingSpotsOfEveryPage) {
    dialogs("pages_count=\"2\"", "<page_1 spots=\"image; image_2\"><image image=\"a\"/></page_1>"
                                 "<page_2 spots=\"image\"/>");
    Hosted m = make();
    gui::DialogLoaders overrides;
    // Overrides match by the whole spot name: "image" changes on both pages, though page 2 has no
    // node for it, while "image_2" stays empty. The entry "missing" fits no spot and has no
    // effect.
    overrides.images = {{"image", "override"}, {"missing", "x"}};
    m.push_dialog(resources_, {}, "root/scenes/hall/dialogs/d", "hall", &overrides);
    m.update(0.01f);
    // The host callback runs once for the dialog, not once for each of its two pages.
    EXPECT_EQ(m.created, 1);
    for (const auto& page : m.current_control()->pages()) {
        auto* image = dynamic_cast<gui::DialogPageImageSpot*>(page->spots().at("image").get());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->image_name(), "override");
    }
    auto* other = dynamic_cast<gui::DialogPageImageSpot*>(m.current_control()->pages().front()->spots().at("image_2").get());
    EXPECT_EQ(other->image_name(), "");
}

} // namespace
