// The mini-game host: opening and closing pictures, the order of the action
// lists, priorities, the skip time from the common node, and its record of
// every version.
#include "HostTestSupport.h"

#include "stream_test_support.h"

#include <m/stream.h>

using namespace host_test;

namespace {

// Takes a mini-game host through opening, closing, parking, restarting and saving, with a fake
// board in place of a puzzle. The level below gives each stage its own action name, so the order
// of entries in log shows the order of the stages. A test starts a host, lets update() make the
// board, and moves the running picture on with play(). The host reacts to a finished picture at
// the next update(), so the two calls alternate. Record tests work without a scene, on bytes built
// by hand.
const char* const puzzle_level =
    "<mini_games><puzzle overed_objects=\"a;b\">"
    "<on_complete actions=\"done\"><done/></on_complete>"
    "<on_begin_leave actions=\"closing\"><closing/></on_begin_leave>"
    "<on_leave actions=\"left\"><left/></on_leave></puzzle></mini_games>";

class Host : public HostFixture {};

TEST_F(Host, ACompletedBoardClosesAtTheNextUpdateFadesHalfASecondThenRunsOnlyItsCompletion) {
    world(puzzle_level);
    const auto host = start(boost::make_shared<FakeBoardHost>("puzzle"));
    update();
    ASSERT_TRUE(host->board);
    // The board hides under its snapshot fading in, both at -1.
    EXPECT_EQ(attaches(), (std::vector<std::string>{"attach_control 1 -1", "attach_control 1 -1"}));
    EXPECT_EQ(log, (std::vector<std::string>{"show_object name=a;b show_time=0.50"}));
    EXPECT_FALSE(host->board->is_visible());
    ASSERT_TRUE(host->control_renderable());
    EXPECT_EQ(host->control_renderable()->position(), (Point{5, 7}));
    EXPECT_EQ(host->control_renderable()->dimensions(), (Size{40, 30}));
    // The end of the picture shows the board at once; the host clears its closing state at the
    // following update.
    play(*host, 0.5f);
    EXPECT_TRUE(host->board->is_visible());
    update();
    EXPECT_FALSE(host->is_closing());

    host->set_complete(true);
    // Completion alone makes the host leave: this update sets the leave flag, runs the begin-leave
    // actions, hides the listed objects and attaches a third control, the closing picture.
    update();
    EXPECT_TRUE(host->is_leave());
    EXPECT_TRUE(host->is_closing());
    EXPECT_EQ(log, (std::vector<std::string>{"show_object name=a;b show_time=0.50", "closing",
                                             "hide_object hide_time=0.50 name=a;b"}));
    EXPECT_EQ(attaches().size(), 3u);
    // 0.4 s is short of the half-second fade, so the host stays; the further 0.1 s completes it.
    play(*host, 0.4f);
    update();
    EXPECT_TRUE(in_scene(host));
    play(*host, 0.1f);
    update();
    EXPECT_FALSE(in_scene(host));
    EXPECT_EQ(log.back(), "done");
    // The four entries are show_object, closing, hide_object and done; "left" is absent because a
    // completed host skips its leave actions.
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(Host, AnUnfinishedLeaveRunsItsLeaveActionsAfterTheFadeAndARestartFadesInAgain) {
    world(puzzle_level);
    const auto host = start(boost::make_shared<FakeBoardHost>("puzzle"));
    update();
    play(*host, 0.5f);
    update();
    log.clear();
    host->set_leave(true);
    update();
    EXPECT_EQ(log, (std::vector<std::string>{"closing", "hide_object hide_time=0.50 name=a;b"}));
    play(*host, 0.5f);
    update();
    EXPECT_EQ(log.back(), "left");
    // An unfinished host is kept under its name instead of being dropped, with its shown flag
    // cleared so that it fades in again.
    EXPECT_EQ(scene_->parked_mini_games().at("puzzle"), host);
    EXPECT_FALSE(host->is_shown());

    // The start action finds the parked object by name and reuses it, clearing its leave flag; no
    // new host is made.
    dispatch(action("start_mini_game", {{"type", "default"}, {"name", "puzzle"}}));
    EXPECT_EQ(scene_->active_mini_game(), host);
    EXPECT_FALSE(host->is_leave());
    update();
    // is_closing() is true during an opening fade too: it tells that a picture is running, in
    // either direction.
    EXPECT_TRUE(host->is_closing());
    EXPECT_FALSE(host->board->is_visible());
}

TEST_F(Host, ABoardGoneWhenLeaveIsSeenFinishesInTheSameFrame) {
    world(puzzle_level);
    const auto host = start(boost::make_shared<FakeBoardHost>("puzzle"));
    update();
    play(*host, 0.5f);
    host->board.reset();
    host->set_leave(true);
    update();
    EXPECT_FALSE(in_scene(host));
    // No picture, so neither the begin-leave actions nor "hide_object".
    EXPECT_EQ(log, (std::vector<std::string>{"show_object name=a;b show_time=0.50", "left"}));
}

TEST_F(Host, ASavedShownHostOpensWithoutAFade) {
    world();
    const auto first = start(boost::make_shared<FakeBoardHost>("puzzle"));
    update();
    ASSERT_TRUE(first->is_shown());
    const std::string bytes = orvex::test::write_stream([&](orvex::io::OStream& os) { first->write(os); });
    // The first host leaves the scene and the active slot, so the copy can be started under the
    // same name.
    scene_->remove_object(first.get());
    scene_->set_active_mini_game({}, {});
    recorder_->events.clear();

    const auto copy = boost::make_shared<FakeBoardHost>();
    orvex::test::OpenedInput in(bytes);
    copy->read(in.is);
    EXPECT_EQ(copy->name(), "puzzle");
    start(copy);
    update();
    // One attach means the board alone; a fade would have added its picture as a second.
    EXPECT_EQ(attaches(), (std::vector<std::string>{"attach_control 1 -1"}));
    EXPECT_TRUE(copy->board->is_visible());
    EXPECT_FALSE(copy->is_closing());
}

TEST_F(Host, AHostThatIsNotTheActiveMiniGameIsAttachedBelowAndShownAtOnce) {
    world();
    const auto host = start(boost::make_shared<FakeBoardHost>("side"), false);
    update();
    // Priority -2 puts this board below the -1 of an active mini-game, and the empty log shows
    // that no show_object was run.
    EXPECT_EQ(attaches(), (std::vector<std::string>{"attach_control 1 -2"}));
    EXPECT_TRUE(host->board->is_visible());
    EXPECT_TRUE(log.empty());
}

TEST_F(Host, TheSkipTimeComesFromTheCommonNodeUnlessTheObjectHasOne) {
    // The common node gives 0 and "plain" has no node of its own, so it takes 0 and enters no skip
    // block. "timed" overrides it with 30 and enters the block "mini_game_timed".
    write_common("<mini_games time_to_skip=\"0\"/>");
    world("<mini_games><timed time_to_skip=\"30\"/></mini_games>");
    const auto plain = start(boost::make_shared<FakeBoardHost>("plain"));
    update();
    EXPECT_FLOAT_EQ(plain->time_to_skip(), 0.0f);
    EXPECT_FALSE(scene_->skipable_blocks().is_entered("mini_game_plain"));
    scene_->remove_object(plain.get());
    scene_->set_active_mini_game({}, {});
    const auto timed = start(boost::make_shared<FakeBoardHost>("timed"));
    update();
    EXPECT_FLOAT_EQ(timed->time_to_skip(), 30.0f);
    EXPECT_TRUE(scene_->skipable_blocks().is_entered("mini_game_timed"));
}

// Little-endian u32.
std::string u32(std::uint32_t v) {
    // The lowest byte goes first: 4 becomes 04 00 00 00. The last shift leaves eight bits, so it
    // needs no mask.
    return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}
// The stream's own header, before every record.
std::string header() {
    return orvex::test::write_stream([](orvex::io::OStream&) {});
}
// The size is passed because the flag strings contain zero bytes: "\1\1\0" read as a plain C
// string would end after two.
std::string bytes(const char* text, std::size_t size) { return std::string(text, size); }

TEST_F(Host, RecordsOfEveryVersionReadTheFieldsTheyHold) {
    struct Case {
        std::uint32_t version;
        std::string bytes; // after the version
        bool leave, complete, ready, shown;
    };
    // A string is stored as its length and then its characters, here 2, 'm', 'g'.
    const std::string name = u32(2) + "mg";
    const std::string base = u32(0);
    // From version 2 on a zero u32 stands before the name. The flags follow in the order leave,
    // complete, ready, shown, and each version ends where its fields end. A field not held reads
    // as false, except ready, which reads as true; versions 3 and 4 therefore store ready as 0, to
    // differ from that default.
    const Case cases[] = {
        {0, name, false, false, true, false},
        {1, name + bytes("\1\1", 2), true, true, true, false},
        {2, base + name + bytes("\1\1", 2), true, true, true, false},
        {3, base + name + bytes("\1\1\0", 3), true, true, false, false},
        {4, base + name + bytes("\1\1\0\1", 4), true, true, false, true},
    };
    for (const Case& c : cases) {
        bv::BaseMiniGameSceneObject host;
        orvex::test::OpenedInput in(header() + u32(c.version) + c.bytes);
        host.read(in.is);
        EXPECT_EQ(host.name(), "mg") << c.version;
        EXPECT_EQ(host.is_leave(), c.leave) << c.version;
        EXPECT_EQ(host.is_complete(), c.complete) << c.version;
        EXPECT_EQ(host.is_ready(), c.ready) << c.version;
        EXPECT_EQ(host.is_shown(), c.shown) << c.version;
        // The skip time is not part of the record, so it stays at 120 in each case.
        EXPECT_FLOAT_EQ(host.time_to_skip(), 120.0f);
    }
    bv::BaseMiniGameSceneObject fresh("mg");
    fresh.set_leave(true);
    // A host is written as version 4; the flags 1, 0, 1, 0 are leave as set, not complete, ready
    // by default and not shown.
    EXPECT_EQ(orvex::test::write_stream([&](orvex::io::OStream& os) { fresh.write(os); }),
              header() + u32(4) + base + name + bytes("\1\0\1\0", 4));
}

TEST_F(Host, ThePictureControlSwallowsEveryEvent) {
    bv::BaseMiniGameSceneObject::ControlRenderable picture(boost::make_shared<orvex::popcap_game::BaseRenderable>());
    orvex::popcap::Input input;
    const orvex::popcap::SelectPressEvent press(&input);
    EXPECT_TRUE(picture.filter_event(press));
    EXPECT_TRUE(picture.process_event(press));
}

} // namespace
