// The game's dialog manager: dialogs are shown by the game's control, text
// hints by the default form, and the queue survives the scene's save.
#include "GameTestSupport.h"
#include "stream_test_support.h"

#include "orvex/brisvale/BVDialogControl.h"
#include "orvex/brisvale/BVDialogManager.h"
#include "orvex/brisvale/DialogGlue.h"

#include <orvex/popcap/WebStatistics.h>

using namespace game_test;
using orvex::test::Bytes;
namespace gui = orvex::popcap_game::gui;

namespace {

// Replaces the manager's effects with counters: created rises through the callback given to the
// base constructor, finished through the overridden hook, so a test can tell a control being made
// from a dialog ending.
class Finishing : public bv::BVDialogManager {
public:
    // The members are initialised after the base, so a count made while the base is still being
    // built would be reset to 0.
    Finishing() : BVDialogManager([this] { ++created; }, {}, {}) {}
    int created = 0, finished = 0;

protected:
    void on_dialog_finished() override { ++finished; }
};

class Dialogs : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // long gets three pages, which the page numbers in the tests rely on; short gives no
        // count.
        write_file("xml/levels/hall.xml",
                   "<root><scenes><hall><dialogs><long pages_count=\"3\"/><short/></dialogs></hall></scenes></root>");
        orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager("hall", "xml/levels/hall.xml");
        // The statistics are shared by the whole process, so the switch is turned back at
        // tear-down to keep it out of other tests.
        orvex::popcap::web_statistics().set_enabled(true);
    }
    void TearDown() override {
        orvex::popcap::web_statistics().set_enabled(false);
        GameFixture::TearDown();
    }
    // Earlier events may still be queued: compare a count with one taken before, not with zero.
    static std::size_t events() { return orvex::popcap::web_statistics().queued_events().size(); }
};

TEST_F(Dialogs, EveryDialogIsShownByTheGamesControl) {
    Finishing manager;
    manager.push_dialog({}, {}, "root/scenes/hall/dialogs/long", "hall");
    manager.push_dialog({}, {}, "root/scenes/hall/dialogs/short", "hall");
    manager.update(0.02f);
    ASSERT_TRUE(std::dynamic_pointer_cast<bv::BVDialogControl>(manager.current_control()));
    EXPECT_EQ(manager.created, 1);
    EXPECT_EQ(manager.current_control()->pages().size(), 3u);
    // Page 0 goes to 1, then 2; the third call steps past the last page and finishes the dialog.
    for (int i = 0; i < 3; ++i) manager.current_control()->next_page();
    EXPECT_TRUE(manager.current_control()->is_finished());
    // A single update both reports the finished dialog and shows the next one, hence finished 1
    // and created 2 below.
    manager.update(0.02f);
    EXPECT_EQ(manager.finished, 1);
    ASSERT_TRUE(manager.current());
    EXPECT_EQ(manager.current()->name, "root/scenes/hall/dialogs/short");
    EXPECT_TRUE(std::dynamic_pointer_cast<bv::BVDialogControl>(manager.current_control()));
    EXPECT_EQ(manager.created, 2);
}

TEST_F(Dialogs, TextHintsFillBalloonAndTextAndAreNoStoryDialogs) {
    Finishing manager;
    const std::size_t before = events();
    manager.push_dialog_default({}, "root/scenes/common_scene/dialogs/text_hint_dialog", "common_scene", "hint_7");
    ASSERT_EQ(manager.queue().size(), 1u);
    const auto& overrides = manager.queue().front().overrides;
    // One text fills both maps, each under its own key; the key is spelled baloon and has to match
    // exactly.
    EXPECT_EQ(overrides.balloon_texts, (std::map<std::string, std::string>{{"baloon", "hint_7"}}));
    EXPECT_EQ(overrides.text_texts, (std::map<std::string, std::string>{{"text", "hint_7"}}));
    EXPECT_FALSE(manager.queue().front().action_dispatcher);
    manager.update(0.02f);
    manager.current_control()->skip(true);
    manager.update(0.02f);
    EXPECT_EQ(events(), before);
}

TEST_F(Dialogs, ASavedSceneShowsTheDialogAgainFromItsPage) {
    std::string saved;
    {
        Finishing manager;
        const auto resources = boost::make_shared<bv::DialogResources>();
        manager.push_dialog(resources, {}, "root/scenes/hall/dialogs/long", "hall");
        manager.push_dialog(resources, {}, "root/scenes/hall/dialogs/short", "hall");
        manager.update(0.02f);
        // Two turns reach page 2, the last of three; one more would finish the dialog before the
        // save.
        manager.current_control()->next_page();
        manager.current_control()->next_page();
        saved = orvex::test::write_stream([&](orvex::io::OStream& os) { gui::write_dialog_manager(os, manager); });
    }
    Finishing manager;
    orvex::test::OpenedInput in(saved);
    gui::read_dialog_manager(in.is, manager);
    // The dialog on show was saved too: it returns to the front of the queue, ahead of short, with
    // its page as start_page.
    ASSERT_EQ(manager.queue().size(), 2u);
    EXPECT_EQ(manager.queue().front().name, "root/scenes/hall/dialogs/long");
    EXPECT_EQ(manager.queue().front().start_page, 2);
    manager.update(0.02f);
    // The hook has run once although no page was turned in this manager, so code behind it must
    // cope with such a call.
    EXPECT_EQ(manager.finished, 1);
    ASSERT_TRUE(manager.current_control());
    EXPECT_EQ(manager.current_control()->page_index(), 2);
    EXPECT_EQ(manager.queue().size(), 1u);
}

TEST_F(Dialogs, AVersionZeroRecordLoadsWithoutOverrides) {
    // Each reference is written to its own stream and loses its first 21 bytes, so that it can be
    // spliced in behind the one header the record below writes.
    const std::string null_ref = orvex::test::write_stream([](orvex::io::OStream& os) {
        orvex::io::write_shared(os, boost::shared_ptr<orvex::io::Object>());
    }).substr(21);
    const std::string resources_ref = orvex::test::write_stream([](orvex::io::OStream& os) {
        orvex::io::write_shared(os, boost::make_shared<bv::DialogResources>());
    }).substr(21);
    Bytes b;
    // The order of these calls is the byte layout the reader expects. The 4 comes back as
    // start_page, and no overrides are written.
    b.header().u32(0).u32(1).u32(0).raw(resources_ref).raw(null_ref).str("root/d").str("hall").str("old loaders").u32(4).u8(0);
    Finishing manager;
    orvex::test::OpenedInput in(b.s);
    gui::read_dialog_manager(in.is, manager);
    // Reading on for overrides would run past the end of these bytes and fail the stream.
    ASSERT_TRUE(in.is.good());
    ASSERT_EQ(manager.queue().size(), 1u);
    EXPECT_TRUE(manager.queue().front().overrides.empty());
    EXPECT_EQ(manager.queue().front().start_page, 4);
}

} // namespace
