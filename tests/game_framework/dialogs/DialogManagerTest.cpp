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
    void on_dialog_finished() override { ends.push_back(current() ? current()->name : "<none>"); }
};

class DialogManagerTest : public ::testing::Test {
protected:
    void SetUp() override { orvex::popcap::web_statistics().set_enabled(true); }
    void TearDown() override { orvex::popcap::web_statistics().set_enabled(false); }
    // The values of the queued events, without their session fields.
    static std::vector<std::string> events() {
        std::vector<std::string> values;
        for (const std::string& event : orvex::popcap::web_statistics().queued_events()) {
            const std::size_t at = event.find("&value=");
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
    EXPECT_EQ(manager.queue().size(), 1u);
}

TEST_F(DialogManagerTest, SignalEndsTheCurrentDialogAtTheNextUpdate) {
    manager.push_dialog("first", "hall");
    manager.push_dialog("second", "hall");
    manager.update(0.01f);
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
    const std::size_t before = events().size();
    manager.clear();
    EXPECT_FALSE(manager.current());
    EXPECT_TRUE(manager.queue().empty());
    manager.update(0.01f);
    EXPECT_TRUE(manager.ends.empty());
    EXPECT_EQ(events().size(), before);
}

} // namespace
