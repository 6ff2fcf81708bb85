// Music modes over a fake back end: the cycle of a mode's songs, the pause
// after each song, shuffling, and switching modes.
#include "GameTestSupport.h"

#include "orvex/brisvale/MusicModesManager.h"

#include <win/crt.h>

#include <set>

using namespace game_test;

namespace {

// Songs that exist by file name; a loaded song plays until the test ends it.
class FakeMusic : public bv::MusicBackEnd {
public:
    bool exists(const std::string& path) override { return files.count(path) != 0; }
    // Song ids count up from 1, so none can equal -1, which means a failed load. A failure uses up
    // no id.
    int load(const std::string& path) override {
        if (fail.count(path)) return -1;
        paths[next] = path;
        return next++;
    }
    void play(int song) override {
        playing.insert(song);
        // Records the song's number within its mode instead of its id, so tests can compare the
        // order played with plain numbers.
        started.push_back(number_of(paths[song]));
    }
    bool is_playing(int song) override { return playing.count(song) != 0; }
    // Only notes the request. The song goes on playing until finish, so the test decides when a
    // fade is over.
    void fade_out(int song, double speed) override { fades.push_back({song, speed}); }
    void unload(int song) override {
        unloaded.push_back(song);
        playing.erase(song);
    }
    // Ends whatever plays.
    void finish() { playing.clear(); }
    // Gets 3 from "data/musics/menu_3.ogg" and 0 from "data/musics/menu.ogg". An underscore in a
    // folder before "/musics/" does not count. Mode names used here must hold no underscore of
    // their own, since stoi throws on text that is not a number.
    static int number_of(const std::string& path) {
        const auto under = path.rfind('_');
        const auto dot = path.rfind('.');
        if (under == std::string::npos || path.find("/musics/") > under) return 0;
        return std::stoi(path.substr(under + 1, dot - under - 1));
    }

    std::set<std::string> files, fail;
    std::map<int, std::string> paths;
    std::set<int> playing;
    std::vector<int> started, unloaded;
    std::vector<std::pair<int, double>> fades;
    int next = 1;
};

class Music : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        write_file("xml/common.xml",
                   "<root><common><music>"
                   "<calm song_delay=\"2.0\"/><shuffled song_delay=\"0\" random_shuffle=\"true\"/>"
                   "</music></common></root>");
        // The settings are registered before a test sets a mode, because that is when the manager
        // reads them.
        orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager(
            orvex::popcap::common_property_manager_id, "xml/common.xml");
        back_end_ = std::make_shared<FakeMusic>();
        music_.set_back_end(back_end_);
    }
    void songs(const std::string& mode, std::initializer_list<int> numbers) {
        for (int n : numbers) back_end_->files.insert(bv::music_file_name(mode, n));
    }
    // Plays n songs, each ended at once, updating enough to pass the pauses.
    std::vector<int> play(int n, float step = 0.5f) {
        // Forgets earlier starts, so the returned order belongs to this call alone.
        back_end_->started.clear();
        // The limit stops the loop when no song ever starts. The longest use, 4000 songs, must fit
        // in 10000 updates, which leaves 2.5 updates for each song.
        for (int i = 0; i < 10000 && static_cast<int>(back_end_->started.size()) < n; ++i) {
            music_.update(step);
            back_end_->finish();
        }
        return back_end_->started;
    }

    std::shared_ptr<FakeMusic> back_end_;
    bv::MusicModesManager music_;
};

TEST_F(Music, SongFileNames) {
    // Number 0 is the file without a suffix.
    EXPECT_EQ(bv::music_file_name("menu", 0), "data/musics/menu.ogg");
    EXPECT_EQ(bv::music_file_name("menu", 3), "data/musics/menu_3.ogg");
}

TEST_F(Music, CyclesStopAtTheFirstGap) {
    struct Row {
        std::vector<int> files;
        std::vector<int> order;
    };
    // The cycle may begin at 0 or, when that file is missing, at 1. After that the first missing
    // number ends it: with 1 and 3 on disk, song 3 is never reached and 1 repeats.
    const std::vector<Row> rows = {
        {{0, 1, 2}, {0, 1, 2, 0, 1, 2}},
        {{1, 2}, {1, 2, 1, 2, 1, 2}},
        {{1, 3}, {1, 1, 1, 1, 1, 1}},
    };
    for (const Row& row : rows) {
        // Each row gets its own manager and back end, so no song or position carries over from the
        // row before.
        bv::MusicModesManager music;
        auto back_end = std::make_shared<FakeMusic>();
        music.set_back_end(back_end);
        for (int n : row.files) back_end->files.insert(bv::music_file_name("forest", n));
        music.set_mode("forest");
        for (int i = 0; i < 100 && back_end->started.size() < row.order.size(); ++i) {
            music.update(0.1f);
            back_end->finish();
        }
        EXPECT_EQ(back_end->started, row.order);
    }
}

TEST_F(Music, PausesSongDelayAfterEachSong) {
    songs("calm", {0, 1});
    music_.set_mode("calm");
    EXPECT_FLOAT_EQ(music_.song_delay(), 2.0f);
    music_.update(0.1f);
    ASSERT_EQ(back_end_->started, std::vector<int>{0});
    // Playing: the countdown waits.
    for (int i = 0; i < 50; ++i) music_.update(0.1f);
    EXPECT_EQ(back_end_->started.size(), 1u);
    back_end_->finish();
    // The update that unloads the ended song starts the pause.
    music_.update(0.1f);
    EXPECT_EQ(back_end_->unloaded.size(), 1u);
    EXPECT_EQ(music_.song_id(), -1);
    // The update that unloaded the song already counted 0.1 of the pause, so these 18 bring it to
    // 1.9 of 2.0 and nothing starts. The next 0.11 makes 2.01; the extra hundredth keeps float
    // rounding from deciding the result.
    for (int i = 0; i < 18; ++i) music_.update(0.1f);
    EXPECT_EQ(back_end_->started.size(), 1u);
    music_.update(0.11f);
    EXPECT_EQ(back_end_->started, (std::vector<int>{0, 1}));
}

TEST_F(Music, ShuffledCyclesNeverStartWithTheSongThatEndedTheLastOne) {
    songs("shuffled", {0, 1, 2, 3});
    // The seed is set before the mode, so any draw from this generator made during the switch is
    // repeatable too.
    win::crt::srand(7);
    music_.set_mode("shuffled");
    const auto order = play(4 * 1000);
    ASSERT_EQ(order.size(), 4000u);
    std::set<std::vector<int>> cycles;
    for (std::size_t c = 0; c < 1000; ++c) {
        std::vector<int> cycle(order.begin() + static_cast<long>(4 * c), order.begin() + static_cast<long>(4 * c + 4));
        // Four different numbers in a group of four mean that each song was played exactly once in
        // the cycle.
        EXPECT_EQ(std::set<int>(cycle.begin(), cycle.end()).size(), 4u);
        if (c > 0) {
            // The entry just before a cycle is the last song of the previous one. Without this
            // rule a song could be heard twice in a row across two shuffles.
            EXPECT_NE(cycle.front(), order[4 * c - 1]) << "cycle " << c;
        }
        cycles.insert(cycle);
    }
    // Four songs have 24 possible orders; more than 10 of them must turn up, so a fixed order or a
    // simple rotation would fail.
    EXPECT_GT(cycles.size(), 10u);
}

TEST_F(Music, ASingleShuffledSongRepeats) {
    // With one song, the rule against repeating across cycles can't be kept, and the shuffle must
    // give way instead of searching forever.
    songs("shuffled", {0});
    music_.set_mode("shuffled");
    EXPECT_EQ(play(3), (std::vector<int>{0, 0, 0}));
}

TEST_F(Music, TheSameModeChangesNothingAndAnotherFadesOut) {
    songs("calm", {0});
    songs("forest", {1});
    music_.set_mode("calm");
    music_.update(0.1f);
    const int song = music_.song_id();
    ASSERT_NE(song, -1);
    // Setting the current mode again must not fade or restart the song, so callers can repeat the
    // call freely.
    music_.set_mode("calm");
    EXPECT_TRUE(back_end_->fades.empty());
    EXPECT_EQ(music_.song_id(), song);
    music_.set_mode("forest");
    ASSERT_EQ(back_end_->fades.size(), 1u);
    EXPECT_EQ(back_end_->fades[0].first, song);
    EXPECT_DOUBLE_EQ(back_end_->fades[0].second, 0.008);
    // The new mode starts with no countdown, so only the fading song holds it back.
    EXPECT_FLOAT_EQ(music_.countdown(), 0.0f);
    // Nothing new starts while the old song fades.
    music_.update(0.1f);
    EXPECT_EQ(back_end_->started.size(), 1u);
    back_end_->finish();
    // Two updates are needed once the fade is over: the first unloads the old song, the second
    // starts song 1 of the new mode.
    music_.update(0.1f);
    music_.update(0.1f);
    EXPECT_EQ(back_end_->started, (std::vector<int>{0, 1}));
}

TEST_F(Music, SilenceFadesTheSongAndNothingFollows) {
    songs("calm", {0});
    music_.set_mode("calm");
    music_.update(0.1f);
    music_.set_mode("");
    EXPECT_EQ(back_end_->fades.size(), 1u);
    back_end_->finish();
    // Ten seconds are far longer than calm's pause of 2, so a cycle that was still alive would
    // have started its song again.
    for (int i = 0; i < 100; ++i) music_.update(0.1f);
    EXPECT_EQ(back_end_->started.size(), 1u);
}

TEST_F(Music, SettingsAreReadOncePerMode) {
    music_.set_mode("calm");
    EXPECT_FLOAT_EQ(music_.song_delay(), 2.0f);
    auto* manager = orvex::popcap::PropertyManagerSelecter::instance()->find(orvex::popcap::common_property_manager_id);
    ASSERT_NE(manager, nullptr);
    // Changes the stored value after calm has been read. On the return to calm the old 2.0 must
    // still hold: settings are kept per mode, and later changes do not reach a mode already used.
    manager->find_properties("root/common/music/calm")->property("song_delay")->set_value("9");
    // Another mode has to come between, since setting the same mode again does nothing and would
    // prove nothing.
    music_.set_mode("shuffled");
    EXPECT_TRUE(music_.random_shuffle());
    music_.set_mode("calm");
    EXPECT_FLOAT_EQ(music_.song_delay(), 2.0f);
    // A mode without settings gets the defaults.
    music_.set_mode("unknown");
    EXPECT_FLOAT_EQ(music_.song_delay(), 0.0f);
    EXPECT_FALSE(music_.random_shuffle());
}

TEST_F(Music, ASongThatFailsToLoadIsSkipped) {
    songs("forest", {0, 1});
    back_end_->fail.insert(bv::music_file_name("forest", 0));
    music_.set_mode("forest");
    music_.update(0.1f);
    // The failed load takes up this whole update. No song id is kept, and the next update moves on
    // to song 1 instead of trying 0 again.
    EXPECT_TRUE(back_end_->started.empty());
    EXPECT_EQ(music_.song_id(), -1);
    music_.update(0.1f);
    EXPECT_EQ(back_end_->started, std::vector<int>{1});
}

TEST_F(Music, AModeWithoutSongsPlaysNothing) {
    music_.set_mode("empty");
    // The cycle has no entries here, so update must cope with having nothing to pick, time after
    // time.
    for (int i = 0; i < 10; ++i) music_.update(0.1f);
    EXPECT_TRUE(back_end_->started.empty());
}

} // namespace
