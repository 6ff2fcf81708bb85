// Songs streamed through the file hooks: offsets, fades, overlapping songs.

#include "SoundTestUtil.h"
#include "sexy/FileHooks.h"
#include "sexy/MusicInterface.h"

#include <gtest/gtest.h>

#include <cmath>

#include <atomic>

using namespace soundtest;

namespace {

// Stdio hooks that count the bytes read, from whichever thread.
class CountingHooks final : public Sexy::FileHooks {
public:
    std::atomic<long> bytes{0};
    std::atomic<int> opens{0};
    void* Open(const char* n, const char* m) override {
        // Counts attempts, so an open that fails is counted too.
        ++opens;
        return Sexy::StdioFileHooks().Open(n, m);
    }
    int Close(void* f) override { return Sexy::StdioFileHooks().Close(f); }
    int Seek(void* f, long o, int w) override { return Sexy::StdioFileHooks().Seek(f, o, w); }
    long Tell(void* f) override { return Sexy::StdioFileHooks().Tell(f); }
    size_t Read(void* b, size_t s, size_t c, void* f) override {
        size_t n = Sexy::StdioFileHooks().Read(b, s, c, f);
        // Read returns whole items, as fread does, so the bytes are items times item size. Using n
        // and not c counts what a short read at the end of the file really delivered.
        bytes += long(n * s);
        return n;
    }
    int Eof(void* f) override { return Sexy::StdioFileHooks().Eof(f); }
    bool Exists(const char* n) override { return Sexy::StdioFileHooks().Exists(n); }
};

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The two songs differ in pitch, length, rate and channel count, so a test can tell from
        // the output which one is sounding. Both peak at half of full scale, which leaves room to
        // mix them.
        WriteFile(dir.file("low.ogg"), OggBytes(Sine(220, 2.0, 44100, 2, 0.5f), 44100, 2));
        WriteFile(dir.file("high.ogg"), OggBytes(Sine(880, 3.0, 22050, 1, 0.5f), 22050, 1));
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on
        // songs 0 and 1 being loaded.
        ASSERT_TRUE(music.LoadMusic(0, dir.file("low.ogg")));
        ASSERT_TRUE(music.LoadMusic(1, dir.file("high.ogg")));
    }

    // Renders in 10 ms pieces until the song stops or `limit` passes.
    double RenderWhilePlaying(int song, double limit) {
        // 441 frames are 10 ms at 44.1 kHz, with two samples to a frame.
        std::vector<int16_t> buf(441 * 2);
        int pieces = 0;
        // The song is checked before each piece, so a stopped song gives 0, and an end inside a
        // piece counts as the whole piece. 200 pieces are returned as 2.0 s.
        while (music.IsPlaying(song) && pieces < limit * 100) {
            device->Render(buf.data(), 441);
            music.Update();
            ++pieces;
        }
        return pieces / 100.0;
    }

    ScratchDir dir;
    std::shared_ptr<Sexy::AudioDevice> device = ManualDevice();
    // Initialised from the device, so it must stay declared after it.
    Sexy::MusicInterface music{device};
};

TEST_F(MusicTest, LoadFailsForMissingAndDamagedFiles) {
    EXPECT_FALSE(music.LoadMusic(5, dir.file("none.ogg")));
    // The file opens with the mark of an Ogg page but holds no complete page, so it gets past a
    // check of the first four bytes alone.
    WriteFile(dir.file("bad.ogg"), "OggS but nothing more");
    EXPECT_FALSE(music.LoadMusic(5, dir.file("bad.ogg")));
    music.PlayMusic(5, 0, true); // unknown ids do nothing
    EXPECT_FALSE(music.IsPlaying(5));
}

TEST_F(MusicTest, OffsetsStartAtTheBeginningAtSecondsOrWhereLeft) {
    music.PlayMusic(0, 0, true);
    EXPECT_TRUE(music.IsPlaying(0));
    // The third argument, true, plays the song once, so it ends by itself after its 2.0 s.
    EXPECT_NEAR(RenderWhilePlaying(0, 5), 2.0, 0.03);
    EXPECT_FALSE(music.IsPlaying(0));

    music.PlayMusic(0, 1.5, true);
    // Starting at 1.5 s leaves 2.0 - 1.5 = 0.5 s.
    EXPECT_NEAR(RenderWhilePlaying(0, 5), 0.5, 0.03);

    music.PlayMusic(0, 0, true);
    Render(*device, 0.8);
    music.StopMusic(0);
    EXPECT_FALSE(music.IsPlaying(0));
    // Stopping a song keeps its position, unlike Stop on a sound instance, which rewinds. The
    // offset -1 below depends on this: 2.0 - 0.8 = 1.2 s are left.
    EXPECT_NEAR(music.GetPosition(0), 0.8, 0.02);
    music.PlayMusic(0, -1, true);
    EXPECT_NEAR(RenderWhilePlaying(0, 5), 1.2, 0.03);
    // A song that ran to its end starts again from the beginning with -1.
    music.PlayMusic(0, -1, true);
    EXPECT_NEAR(RenderWhilePlaying(0, 5), 2.0, 0.03);
}

TEST_F(MusicTest, OffsetPastTheEnd) {
    music.PlayMusic(0, 5.0, true);
    // Up to two 10 ms pieces may pass before the end is noticed.
    EXPECT_LE(RenderWhilePlaying(0, 5), 0.02); // nothing to play
    music.PlayMusic(0, 5.0, false);                 // a looping song wraps
    // 5.0 s is two whole passes of the 2.0 s song and 1.0 s more.
    EXPECT_NEAR(music.GetPosition(0), 1.0, 0.01);
    EXPECT_TRUE(music.IsPlaying(0));
}

TEST_F(MusicTest, LoopingSongGoesOn) {
    music.PlayMusic(0, 0, false);
    // The song never stops, so the limit ends the rendering after 450 pieces.
    EXPECT_NEAR(RenderWhilePlaying(0, 4.5), 4.5, 0.01);
    EXPECT_TRUE(music.IsPlaying(0));
    // 4.5 s is two passes of 2.0 s and 0.5 s of the third, which leaves 1.5 s for the run below.
    EXPECT_NEAR(music.GetPosition(0), 0.5, 0.03);
    // Played on from where it is (-1) without looping, it ends at its end.
    music.PlayMusic(0, -1, true);
    EXPECT_NEAR(RenderWhilePlaying(0, 5), 1.5, 0.03);
    EXPECT_FALSE(music.IsPlaying(0));
}

TEST_F(MusicTest, FadeOutOverlapsTheNextSong) {
    music.PlayMusic(0, 0, false);
    Render(*device, 0.2);
    // The gain moves by 0.008 every 10 ms, so the fade takes 1 / 0.008 = 125 steps, or 1.25 s, and
    // then stops the song.
    music.FadeOut(0, true, 0.008);
    music.PlayMusic(1, 0, true);
    std::vector<int16_t> buf(441 * 2);
    int bothPlaying = 0;
    // 150 pieces are 1.5 s: longer than the fade, but short enough that the 3.0 s song is still
    // playing for the pitch check.
    for (int i = 0; i < 150; ++i) {
        device->Render(buf.data(), 441);
        music.Update();
        bothPlaying += music.IsPlaying(0) && music.IsPlaying(1);
    }
    EXPECT_NEAR(bothPlaying, 125, 2); // 1.25 s of overlap
    EXPECT_FALSE(music.IsPlaying(0));
    EXPECT_TRUE(music.IsPlaying(1));
    // Only the high song is left: its pitch shows through.
    auto out = Render(*device, 0.5);
    EXPECT_NEAR(ZeroCrossingHz(out, 0, 44100), 880.0, 3.0);
}

TEST_F(MusicTest, AFadeOutAtASpeedThatCannotAdvanceStopsAtOnce) {
    // None of these speeds gives a positive number of steps to fade over, so the fade has to
    // finish at once and not leave the song playing on.
    for (double speed : {0.0, -0.01, std::nan("")}) {
        music.PlayMusic(0, 0, false);
        Render(*device, 0.05);
        music.FadeOut(0, true, speed);
        // Checked before anything is rendered or updated, so the stop must happen within the
        // FadeOut call.
        EXPECT_FALSE(music.IsPlaying(0)) << speed;
        EXPECT_LT(RenderWhilePlaying(0, 2), 0.02) << speed;
    }
}

TEST_F(MusicTest, FadeInRisesFromSilenceAndResumesAfterFadeOut) {
    // 1 / 0.002 = 500 steps of 10 ms make a fade of 5 s. The song lasts 3.0 s, so it has to loop
    // to reach the full level.
    music.FadeIn(1, 0, 0.002, false);
    auto start = Render(*device, 0.1);
    // After 0.1 s the gain is near 10 x 0.002 = 0.02. The song peaks at 16384, so about 328 is
    // expected and 491 allowed.
    EXPECT_LT(Peak(start, 0), 16384 * 0.03);
    Render(*device, 4.9);
    auto later = Render(*device, 0.1);
    // Half amplitude is -6.02 dB and a sine's RMS is 3.01 dB under its peak, together -9.03 dB.
    EXPECT_NEAR(RmsDb(later, 0), 20 * std::log10(0.5) - 3.01, 0.2);
    // The menu's pattern: fade out with stop, later fade back in from there.
    music.PlayMusic(0, 0, false);
    Render(*device, 0.5);
    music.FadeOut(0, true, 0.05);
    EXPECT_GT(RenderWhilePlaying(0, 1), 0.15);
    const double left = music.GetPosition(0);
    // The song moves on while it fades: 0.5 s before the fade and 20 steps of 10 ms during it make
    // 0.7 s.
    EXPECT_NEAR(left, 0.7, 0.03);
    music.FadeIn(0, -1, 0.05, false);
    EXPECT_TRUE(music.IsPlaying(0));
    EXPECT_NEAR(music.GetPosition(0), left, 0.01);
}

TEST_F(MusicTest, SongAndMasterVolumesMultiply) {
    music.PlayMusic(1, 0, false);
    auto full = Render(*device, 0.3);
    music.SetSongVolume(1, 0.5);
    music.SetVolume(0.5);
    auto quiet = Render(*device, 0.3);
    // 0.5 x 0.5 = 0.25, which is 12.04 dB down.
    EXPECT_NEAR(RmsDb(full, 0) - RmsDb(quiet, 0), 12.04, 0.1);
}

TEST_F(MusicTest, StreamsThroughTheFileHooksWhilePlaying) {
    CountingHooks hooks;
    Sexy::SetFileHooks(&hooks);
    {
        // Noise does not compress: a file large enough to be read piecewise.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        std::vector<float> samples(22050 * 40);
        for (float& x : samples) x = noise(rng);
        WriteFile(dir.file("noise.ogg"), OggBytes(samples, 22050, 1));
        Sexy::MusicInterface streamed(device);
        ASSERT_TRUE(streamed.LoadMusic(3, dir.file("noise.ogg")));
        // Drops what loading has read, so that atStart holds the bytes taken by PlayMusic alone.
        hooks.bytes = 0;
        streamed.PlayMusic(3, 0, true);
        const long atStart = hooks.bytes;
        const long fileSize = long(std::filesystem::file_size(dir.path() / "noise.ogg"));
        EXPECT_LT(atStart, fileSize / 2); // not read whole up front
        // 2.9 s of a 40 s song, so more data has to be read while it plays.
        Render(*device, 2.9);
        EXPECT_GT(hooks.bytes.load(), atStart);
        // The open count was not reset, so it covers loading as well as playing.
        EXPECT_GE(hooks.opens.load(), 2);
        streamed.UnloadMusic(3);
        EXPECT_FALSE(streamed.IsPlaying(3));
    }
    // The block above ends first, so the interface is destroyed while its hooks are still
    // installed. Resetting them here keeps later tests from reaching a hooks object that is gone.
    Sexy::SetFileHooks(nullptr);
}

} // namespace
