// The game session: saves with ten rotating backups written crash-safely,
// loading that falls back to the backups, the save and load requests, demo
// playback, and the tutorial profile object.
#include "GameTestSupport.h"

#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/TutorialProfileObject.h"

#include <appkit/AppKit.h>
#include <m/file_system.h>
#include <m/stream_file.h>
#include <sexy/DemoFile.h>

#include <csignal>
#include <random>
#include <sys/wait.h>

using namespace game_test;

namespace {

// Fixture with one player whose saves are looked at as plain files. Number 0 stands for the save
// itself and 1 to 10 for the backups, with 1 the newest.
class Session : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        write_scenes({"hall", "garden"});
        user_ = boost::shared_ptr<logic::User>(new logic::User(L"Ann", "1"));
    }
    // A played game of the real scene classes, in "hall".
    boost::shared_ptr<bv::BrisvaleGame> played_game(bv::BrisvaleGameSession& session) {
        // Checks with EXPECT, since the ASSERT macros return without a value and cannot be used in
        // a function that returns the game. Whether the session has a user at this point matters:
        // with one, playing the game already writes a save.
        auto game = boost::shared_ptr<bv::BrisvaleGame>(new bv::BrisvaleGame());
        EXPECT_TRUE(game->set_scenario_path("root/brisvale/scenario"));
        EXPECT_TRUE(game->start_scene(0));
        session.attach_game(game, 0);
        session.update(0.02f);
        return game;
    }
    std::string file(int n) const { return bv::saved_game_file_name(*user_, n); }
    // Which of the save (0) and backups 1..10 exist, with their content.
    std::map<int, std::string> files() const {
        // A missing file has no entry, so comparing two of these maps checks at once which files
        // exist and what they hold.
        std::map<int, std::string> out;
        for (int n = 0; n <= 10; ++n)
            if (fs::exists(file(n))) out[n] = read_file(file(n));
        return out;
    }
    // Writes the save file alone and leaves its digest file as it is, so a planted change does not
    // match a digest written earlier.
    void plant(int n, const std::string& content) { write_file(file(n), content); }

    logic::UserPtr user_;
};

TEST_F(Session, FileNamesOfAPlayer) {
    const std::string profiles = orvex::popcap_game::profiles_folder();
    EXPECT_EQ(file(0), profiles + "/1/game.sav");
    EXPECT_EQ(file(1), profiles + "/1/game1.sav");
    EXPECT_EQ(file(10), profiles + "/1/game10.sav");
}

TEST_F(Session, RotationOfTheBackups) {
    struct Row {
        const char* what;
        std::map<int, std::string> before;
        std::map<int, std::string> after; // without the new save (0)
    };
    bv::BrisvaleGameSession session;
    auto game = played_game(session);
    // A save that reads (one from before digests were kept), and one that does not.
    bv::save_game(game, user_);
    // The content of a real save is needed here, because save_game() turns the old save into a
    // backup only if it can be read.
    const std::string s = read_file(file(0)), damaged = "damaged";
    std::map<int, std::string> full, shifted;
    for (int n = 1; n <= 10; ++n) full[n] = "b" + std::to_string(n);
    full[0] = s;
    shifted[1] = s;
    // Each backup moves up by one: b1 goes to 2 and b9 to 10, while b10 drops out.
    for (int n = 2; n <= 10; ++n) shifted[n] = "b" + std::to_string(n - 1);
    full.erase(0);
    // Copied while entry 0 is absent, so it holds the ten backups alone. Both maps then get their
    // own save, a good one and a damaged one.
    std::map<int, std::string> kept_aside = full;
    full[0] = s;
    kept_aside[0] = damaged;
    // Gaps move along and are not closed: backups 1 and 5 become 2 and 6. With an unreadable save
    // nothing rotates, so ten good backups do not lose their oldest to a damaged file.
    const std::vector<Row> rows = {
        {"first save", {}, {}},
        {"second save", {{0, s}}, {{1, s}}},
        {"ten backups", full, shifted},
        {"backups 1 and 5", {{0, s}, {1, "b1"}, {5, "b5"}}, {{1, s}, {2, "b1"}, {6, "b5"}}},
        {"unreadable save", {{0, damaged}, {1, "b1"}}, {{1, "b1"}}},
        {"unreadable save, ten backups", kept_aside, [&] { auto a = kept_aside; a.erase(0); return a; }()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Clears the whole folder of the player, including digests and damaged files of the row
        // before. The planted saves thus have no digest and are judged by reading alone.
        fs::remove_all(fs::path(file(0)).parent_path());
        for (const auto& [n, content] : row.before) plant(n, content);
        bv::save_game(game, user_);
        auto after = files();
        ASSERT_EQ(after.count(0), 1u);
        // The new save starts with the 17 characters of the stream header, so it is a written game
        // and not the planted text.
        EXPECT_EQ(after[0].substr(0, 17), "orvex::io::Stream");
        after.erase(0);
        EXPECT_EQ(after, row.after);
        EXPECT_FALSE(fs::exists(file(0) + ".tmp"));
        const bool unreadable = row.before.count(0) && row.before.at(0) == damaged;
        // The damaged save is kept under its own name with its content unchanged. In the other
        // rows there is no such file, which read_file() reports as an empty string.
        EXPECT_EQ(read_file(file(0) + ".damaged"), unreadable ? damaged : "");
    }
    session.detach_game();
}

TEST_F(Session, SavedGameLoadsBackWithItsScenes) {
    bv::BrisvaleGameSession session;
    session.set_user(user_);
    auto game = played_game(session);
    // No explicit save has been made yet: with a user set, starting to play has already written
    // one.
    ASSERT_TRUE(bv::has_saved_game(user_));
    // The mark is set after that first save, so finding it in the loaded game proves that the
    // second save is the one that was read.
    dispatch_custom(session, action("set_global_mark", {{"name", "lamp"}}));
    bv::save_game(game, user_);
    session.detach_game();
    auto loaded = boost::dynamic_pointer_cast<bv::BrisvaleGame>(bv::load_game(user_));
    ASSERT_TRUE(loaded);
    EXPECT_NE(loaded, game);
    EXPECT_TRUE(loaded->has_global_mark("lamp"));
    ASSERT_TRUE(loaded->current_scene());
    EXPECT_EQ(loaded->current_scene()->name(), "hall");
    EXPECT_TRUE(boost::dynamic_pointer_cast<bv::BrisvaleScene>(loaded->current_scene()));
    // The current scene and its cache entry have to be one object after reading, as they were
    // before saving. Two separate copies would drift apart.
    EXPECT_EQ(loaded->scene_cache().at("hall").scene, loaded->current_scene());
    EXPECT_TRUE(bv::find_game_object<bv::HintGameObject>(*loaded));
    // The resources object of a read scene is prepared again.
    auto resources = bv::get_scene_resources(*loaded->current_scene());
    ASSERT_TRUE(resources);
    EXPECT_TRUE(resources->has_loader());
}

// A save changed after it was written (a name in it overwritten) reads, but
// not as the game that was saved: its digest passes it over for the newest
// backup that matches, and the next save keeps it aside instead of making it
// a backup. A damaged digest file leaves its save readable.
TEST_F(Session, ASaveThatFailsItsDigestIsPassedOverAndNeverBecomesABackup) {
    bv::BrisvaleGameSession session;
    auto game = played_game(session);
    bv::save_game(game, user_);
    // The second save moves the first to backup 1, and the digest has to move with it, or the
    // backup could not be checked later.
    bv::save_game(game, user_);
    ASSERT_TRUE(fs::exists(bv::saved_game_digest_name(file(1))));
    std::string changed = read_file(file(0));
    const std::size_t at = changed.find("hall");
    ASSERT_NE(at, std::string::npos);
    // Turns the first "hall" into "hell". The length stays the same, so the stream still parses
    // and nothing but the digest can tell the difference.
    changed[at + 1] = 'e';
    plant(0, changed);
    bv::SavedGameReport report;
    ASSERT_TRUE(bv::load_game(user_, &report));
    // The report gives the number of the file that was loaded and lists those passed over on the
    // way: backup 1 was used and save 0 rejected.
    EXPECT_EQ(report.number, 1);
    EXPECT_EQ(report.unreadable, std::vector<int>{0});

    const std::string backup = read_file(file(1));
    bv::save_game(game, user_);
    EXPECT_EQ(read_file(file(0) + ".damaged"), changed);
    EXPECT_EQ(read_file(file(1)), backup);
    // No backup 2 means that nothing was rotated, so the good backup 1 is still the newest.
    EXPECT_FALSE(fs::exists(file(2)));

    write_file(bv::saved_game_digest_name(file(0)), "0123 damaged\n");
    // Clears the result of the first load, so the checks below cannot pass or fail on old values.
    report = {};
    ASSERT_TRUE(bv::load_game(user_, &report));
    EXPECT_EQ(report.number, 0);
    EXPECT_TRUE(report.unreadable.empty());
    session.detach_game();
}

// Lets the first bytes of every write through, then fails.
int write_budget = 0;
// The budget is shared by all calls and not renewed. With 20 bytes left, a write of 100 returns 20
// and the next fails with ENOSPC, so the saving code meets a short write first and an error
// afterwards.
long failing_write(int fd, const void* data, std::size_t size) {
    if (write_budget <= 0) {
        errno = ENOSPC;
        return -1;
    }
    const std::size_t n = std::min<std::size_t>(size, static_cast<std::size_t>(write_budget));
    write_budget -= static_cast<int>(n);
    return orvex::system_file_calls().write(fd, data, n);
}

TEST_F(Session, AFailedWriteKeepsThePreviousSaveAndEveryBackup) {
    bv::BrisvaleGameSession session;
    auto game = played_game(session);
    bv::save_game(game, user_);
    // With all ten places taken, a rotation done too early would be visible at once, since b10
    // would be lost.
    for (int n = 1; n <= 10; ++n) plant(n, "b" + std::to_string(n));
    const auto before = files();
    // Starts from the system's calls and replaces a single one, so opening, closing and renaming
    // work as usual.
    orvex::FileCalls calls = orvex::system_file_calls();
    calls.write = &failing_write;
    write_budget = 20;
    const orvex::FileCalls* previous = orvex::set_file_calls(&calls);
    bv::save_game(game, user_);
    // Restored before the checks, which use files themselves. The table is a local variable, so it
    // must not stay installed beyond this test either.
    orvex::set_file_calls(previous);
    EXPECT_EQ(files(), before);
    EXPECT_FALSE(fs::exists(file(0) + ".tmp"));
    EXPECT_TRUE(bv::has_saved_game(user_));
    EXPECT_TRUE(bv::load_game(user_));
    session.detach_game();
}

// Lets all data be written and fails when the finished file is to be renamed, which is a later
// point of failure than a full disk.
int failing_rename(const char*, const char*) {
    errno = EIO;
    return -1;
}

// The save stays under its own name until the new one replaces it, so the
// menu still offers to continue it.
TEST_F(Session, AFailedLastStepKeepsThePreviousSaveInPlace) {
    bv::BrisvaleGameSession session;
    auto game = played_game(session);
    bv::save_game(game, user_);
    const std::string saved = read_file(file(0));
    orvex::FileCalls calls = orvex::system_file_calls();
    calls.rename = &failing_rename;
    const orvex::FileCalls* previous = orvex::set_file_calls(&calls);
    bv::save_game(game, user_);
    orvex::set_file_calls(previous);
    EXPECT_TRUE(bv::has_saved_game(user_));
    // Compares inside EXPECT_TRUE, so a mismatch does not print two binary files.
    EXPECT_TRUE(read_file(file(0)) == saved);
    EXPECT_FALSE(fs::exists(file(0) + ".tmp"));
    session.detach_game();
}

TEST_F(Session, AGameKilledWhileSavingAlwaysLeavesALoadableGame) {
    bv::BrisvaleGameSession session;
    auto game = played_game(session);
    // A first complete save, so that a child killed before it has written anything still leaves a
    // game to load.
    bv::save_game(game, user_);
    // The fixed seed gives the same delays in every run, though the exact moment of the kill still
    // depends on scheduling.
    std::mt19937 random(20);
    for (int round = 0; round < 20; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child has its own copy of the game and saves without pause until it is killed,
            // so the signal is likely to fall within a save. It never returns into the test
            // framework.
            for (;;) bv::save_game(game, user_);
        }
        // Waits 500 to 20499 microseconds, which spreads the kills over different steps of a save
        // and its rotation. The files are not reset between rounds, so each child also starts from
        // what the last kill left behind.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child has been waited for by now, so nothing else writes while the parent reads.
        ASSERT_TRUE(bv::load_game(user_)) << "round " << round;
    }
    session.detach_game();
}

TEST_F(Session, ADamagedSaveFallsBackToTheNewestReadableBackup) {
    bv::BrisvaleGameSession session;
    auto game = played_game(session);
    bv::save_game(game, user_);
    bv::save_game(game, user_);
    ASSERT_TRUE(fs::exists(file(1)));
    const std::string good = read_file(file(0));
    // An empty file, one cut in half and one that is no stream at all. Loading changes no files,
    // so backup 1 is there for every round.
    for (const std::string& damage : {std::string(), good.substr(0, good.size() / 2), std::string("junk")}) {
        plant(0, damage);
        EXPECT_TRUE(bv::load_game(user_));
    }
    // A bombed count in the save: skipped as well.
    std::string bombed = good;
    // Overwrites four bytes with four others, which keeps the file size. Read as a little-endian
    // number they are 2147483647, a count that must not lead to a huge allocation or a crash.
    bombed.replace(bombed.size() / 3, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    plant(0, bombed);
    EXPECT_TRUE(bv::load_game(user_));
    // Nothing readable at all.
    for (int n = 0; n <= 10; ++n) fs::remove(file(n));
    plant(0, "junk");
    EXPECT_FALSE(bv::load_game(user_));
    session.detach_game();
}

TEST_F(Session, RemovingTheSaveKeepsTheBackups) {
    bv::BrisvaleGameSession session;
    auto game = played_game(session);
    bv::save_game(game, user_);
    bv::save_game(game, user_);
    bv::remove_saved_game(user_);
    // has_saved_game() looks at the save alone, whereas load_game() still falls back to backup 1.
    // The two can therefore disagree after a removal.
    EXPECT_FALSE(bv::has_saved_game(user_));
    EXPECT_TRUE(fs::exists(file(1)));
    EXPECT_TRUE(bv::load_game(user_));
    // Removing a save that is already gone has to be harmless.
    bv::remove_saved_game(user_);
    session.detach_game();
}

TEST_F(Session, SaveAndLoadRequestsRunAtTheNextUpdateSaveFirst) {
    bv::BrisvaleGameSession session;
    session.set_user(user_);
    auto game = played_game(session);
    // Playing with a user has already written a save. It is removed so that a save found later
    // must come from the request.
    bv::remove_saved_game(user_);
    // The load is requested before the save on purpose of the check: the update must save first
    // regardless of the order of the requests.
    session.action_dispatcher().dispatch(logic::BaseAction(logic::events::load_game));
    session.action_dispatcher().dispatch(logic::BaseAction(logic::events::save_game));
    EXPECT_TRUE(session.save_requested());
    EXPECT_TRUE(session.load_requested());
    // Dispatching just sets the two flags; the files are untouched until update().
    EXPECT_FALSE(bv::has_saved_game(user_));
    session.update(0.02f);
    EXPECT_FALSE(session.save_requested());
    EXPECT_FALSE(session.load_requested());
    EXPECT_TRUE(bv::has_saved_game(user_));
    // The game read back replaced the one that was playing.
    ASSERT_TRUE(session.game());
    // The local pointer keeps the old game alive, so its address cannot be reused and the
    // comparison is reliable.
    EXPECT_NE(session.game(), game);
    session.detach_game();
}

TEST_F(Session, ALoadWithNothingToReadKeepsTheCurrentGame) {
    bv::BrisvaleGameSession session;
    auto game = played_game(session);
    session.set_user(user_);
    bv::remove_saved_game(user_);
    // The backups have to go as well, as loading would otherwise fall back to one of them.
    for (int n = 1; n <= 10; ++n) fs::remove(file(n));
    session.action_dispatcher().dispatch(logic::BaseAction(logic::events::load_game));
    session.update(0.02f);
    // The current game is replaced only once another has been read, so a failed load leaves the
    // same object in play.
    EXPECT_EQ(session.game(), game);
    session.detach_game();
}

TEST_F(Session, NewUsersGetATutorialObjectAndKeepTheirOwn) {
    bv::BrisvaleGameSession session;
    session.set_user(user_);
    auto first = user_->find_profile_object("tutorial");
    ASSERT_TRUE(boost::dynamic_pointer_cast<bv::TutorialProfileObject>(first));
    auto other = boost::shared_ptr<logic::User>(new logic::User(L"Bob", "2"));
    session.set_user(other);
    session.set_user(user_);
    // Returning to the first user finds the very same object, so set_user() adds one only where it
    // is missing and tutorial progress is not reset.
    EXPECT_EQ(user_->find_profile_object("tutorial"), first);
    session.set_user(nullptr);
}

// ---- Demo playback ---------------------------------------------------------------------

std::string read_all(const std::string& path) {
    orvex::popcap::DemoIFStream in(path);
    // The marker separates a file that cannot be opened from one that opens and has no content,
    // which gives an empty string.
    if (!in.is_open()) return "<closed>";
    std::string out;
    char c;
    while (in.read_bytes(&c, 1)) out += c;
    return out;
}

TEST_F(Session, ADemoNumbersFilesMissingWhileRecording) {
    write_file("b.dat", "");
    // Opening and closing the stream leaves a file that opens properly but holds no data to read.
    orvex::io::OFStream("b.dat").close();
    const std::string b = read_file("b.dat");
    {
        appkit::FakeApp app;
        app.UseDemo(Sexy::DEMO_RECORDING, "demo.dmo");
        // The failed opening is part of the recording too. Playback goes through the openings in
        // the same order, so if this one were left out, the entry of b.dat would be handed to
        // a.dat.
        EXPECT_EQ(read_all("a.dat"), "<closed>");
        EXPECT_EQ(read_all("b.dat"), "");
        ASSERT_TRUE(app.write_demo_file());
    }
    // With the file gone, what is read for b.dat during playback can come from the demo alone.
    fs::remove("b.dat");
    appkit::FakeApp app;
    app.UseDemo(Sexy::DEMO_PLAYING, "demo.dmo");
    std::string error;
    ASSERT_TRUE(app.read_demo_file(error)) << error;
    EXPECT_EQ(read_all("a.dat"), "<closed>");
    EXPECT_EQ(read_all("b.dat"), "");
}

TEST_F(Session, APlayedDemoSavesNothingAndLoadsPastAMissingSave) {
    bv::BrisvaleGameSession session;
    auto game = played_game(session);
    bv::save_game(game, user_);
    bv::save_game(game, user_);
    // Two saves and one removal leave just backup 1, so the recorded load tries a missing save
    // first and then reads the backup.
    bv::remove_saved_game(user_);
    {
        appkit::FakeApp app;
        app.UseDemo(Sexy::DEMO_RECORDING, "demo.dmo");
        EXPECT_TRUE(bv::load_game(user_));
        ASSERT_TRUE(app.write_demo_file());
    }
    // Now the disk holds neither save nor backup, and the load below can succeed only from the
    // recorded data.
    for (int n = 1; n <= 10; ++n) fs::remove(file(n));
    appkit::FakeApp app;
    app.UseDemo(Sexy::DEMO_PLAYING, "demo.dmo");
    std::string error;
    ASSERT_TRUE(app.read_demo_file(error)) << error;
    EXPECT_TRUE(bv::is_playing_demo());
    bv::save_game(game, user_);
    // Saving is a no-op during playback, so replaying a demo cannot overwrite the player's files.
    EXPECT_TRUE(files().empty());
    // The recorded backup 1 is read from the demo, the missing save skipped.
    EXPECT_TRUE(bv::load_game(user_));
    session.detach_game();
}

} // namespace
