// Fades, positions, looping, auto-release and the channel counts, in audio
// time: rendered into a buffer, or advanced by an injected clock.

#include "SoundTestUtil.h"
#include "sexy/SoundManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

using namespace soundtest;

namespace {

// A constant level makes the output equal to the gain: 16384 x gain.
Sexy::PcmBuffer Dc(double seconds, int rate = 44100, int16_t level = 16384) {
    Sexy::PcmBuffer b;
    b.rate = rate;
    b.channels = 1;
    // A fraction of a frame is dropped: 0.1 s at 44100 Hz is 4410 samples.
    b.samples.assign(size_t(seconds * rate), level);
    return b;
}

class TimingTest : public ::testing::Test {
protected:
    std::shared_ptr<Sexy::AudioDevice> device = ManualDevice();
    // Built from the device, so it must be declared after it.
    Sexy::SoundManager manager{device};

    // Renders in frames of 1/updateHz seconds, calling Update after each,
    // until `done` holds or `limit` seconds pass. Returns the seconds rendered.
    template <class Done>
    double RenderUntil(double updateHz, double limit, Done done, std::vector<int16_t>* all = nullptr) {
        // Frames per update, rounded: 1470 at 30 Hz, and 368 for the 367.5 at 120 Hz.
        const int step = int(std::lround(44100 / updateHz));
        std::vector<int16_t> buf(size_t(step) * 2);
        int rendered = 0;
        // The condition is checked before each step, so one that already holds gives 0, and the
        // result is otherwise a whole number of steps, up to one step late.
        while (!done() && rendered < limit * 44100) {
            device->Render(buf.data(), step);
            if (all) all->insert(all->end(), buf.begin(), buf.end());
            rendered += step;
            manager.Update();
        }
        return double(rendered) / 44100;
    }
};

// One fade and its expected length. seconds is 0.01 / speed, so 0.008 gives 1.25 and 0.002 gives
// 5.0; updateHz must have no influence on it.
struct FadeCase {
    bool fadeIn;
    double speed;
    double seconds;
    double updateHz;
};

class FadeTiming : public TimingTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(FadeTiming, TakesOneOverSpeedStepsOfTenMilliseconds) {
    const FadeCase c = GetParam();
    int id = manager.AddSound("dc", Dc(1.0));
    auto* inst = manager.GetSoundInstance(id);
    // Looped, because the sound lasts 1.0 s and the fades up to 5 s.
    inst->Play(true, false);
    if (c.fadeIn) {
        inst->FadeIn(c.speed);
        std::vector<int16_t> out;
        // The condition never holds, so this renders the whole fade and 0.5 s at full level.
        RenderUntil(c.updateHz, c.seconds + 0.5, [&] { return false; }, &out);
        // Searches for the first frame at the full 16384. If none gets there the index ends at the
        // frame count, 0.5 s too late, and the check below fails.
        size_t full = 0;
        while (full < out.size() / 2 && out[full * 2] < 16384) ++full;
        EXPECT_NEAR(double(full + 1) / 44100, c.seconds, 0.010);
        EXPECT_LT(out[0], 16384 * 0.01);
        EXPECT_TRUE(inst->IsPlaying());
    } else {
        inst->FadeOut(true, c.speed);
        std::vector<int16_t> out;
        double until = RenderUntil(c.updateHz, c.seconds + 1, [&] { return !inst->IsPlaying(); }, &out);
        // Read from the samples, so it is exact to a frame and bound only by the 10 ms fade step.
        EXPECT_NEAR(AudibleSeconds(out, 44100), c.seconds, 0.010);
        // IsPlaying is looked at once per update, so the end may be seen up to one update later,
        // 33 ms at 30 Hz.
        EXPECT_NEAR(until, c.seconds, 0.010 + 1.0 / c.updateHz);
        EXPECT_FALSE(inst->IsPlaying());
        // Half way through the level is about one half.
        const size_t mid = size_t(c.seconds / 2 * 44100);
        // The gain falls in a straight line, so half the time leaves half of 16384; 1 percent,
        // about 164, covers a fade step either way.
        EXPECT_NEAR(out[mid * 2], 8192, 16384 * 0.01);
    }
    inst->Release();
}

// The same fade runs at a slow and a fast update rate, which would show a fade driven by Update
// calls and not by audio time.
INSTANTIATE_TEST_SUITE_P(Speeds, FadeTiming,
                         ::testing::Values(FadeCase{false, 0.008, 1.25, 30}, FadeCase{false, 0.008, 1.25, 120},
                                           FadeCase{false, 0.004, 2.5, 30}, FadeCase{false, 0.004, 2.5, 120},
                                           FadeCase{true, 0.002, 5.0, 30}, FadeCase{true, 0.002, 5.0, 120},
                                           FadeCase{true, 0.008, 1.25, 60}),
                         [](const ::testing::TestParamInfo<FadeCase>& i) {
                             // Test names allow only letters, digits and underscores and must be
                             // unique, so 0.008 becomes 8 permille: out_8permille_update30Hz.
                             return std::string(i.param.fadeIn ? "in_" : "out_") +
                                    std::to_string(int(i.param.speed * 1000)) + "permille_update" +
                                    std::to_string(int(i.param.updateHz)) + "Hz";
                         });

TEST_F(TimingTest, FadesAtSpeedsThatCannotAdvanceEndAtOnce) {
    // These speeds give no positive number of steps, so a fade jumps straight to its end state:
    // full level for a fade in, stopped for this fade out.
    for (double speed : {0.0, -0.01, std::nan("")}) {
        auto* inst = manager.GetSoundInstance(manager.AddSound("dc", Dc(1.0)));
        inst->Play(true, false);
        inst->FadeIn(speed);
        std::vector<int16_t> out;
        RenderUntil(100, 0.05, [] { return false; }, &out);
        EXPECT_EQ(out[0], 16384) << "in at full level at once, speed " << speed;
        // The second last sample is the left channel of the last frame.
        EXPECT_EQ(out[out.size() - 2], 16384) << speed;
        inst->FadeOut(true, speed);
        EXPECT_FALSE(inst->IsPlaying()) << "stopped at once, speed " << speed;
        inst->Release();
    }
}

TEST_F(TimingTest, FadeOutWithoutStopKeepsPlayingSilently) {
    auto* inst = manager.GetSoundInstance(manager.AddSound("dc", Dc(1.0)));
    inst->Play(true, false);
    inst->FadeOut(false, 0.05);
    std::vector<int16_t> out;
    // At speed 0.05 the fade takes 20 steps, 0.2 s, so the end of the 0.5 s is at zero gain.
    RenderUntil(100, 0.5, [] { return false; }, &out);
    EXPECT_TRUE(inst->IsPlaying());
    EXPECT_EQ(out[out.size() - 2], 0);
    inst->FadeIn(0.05); // and comes back
    // RenderUntil appends to the vector, so the silent part is removed first.
    out.clear();
    RenderUntil(100, 0.5, [] { return false; }, &out);
    EXPECT_EQ(out[out.size() - 2], 16384);
    inst->Release();
}

TEST_F(TimingTest, SetPositionNearTheEndEndsSoon) {
    auto* inst = manager.GetSoundInstance(manager.AddSound("two", Dc(2.0)));
    inst->Play(false, false);
    inst->SetPosition(1.5);
    double took = RenderUntil(100, 3, [&] { return !inst->IsPlaying(); });
    // 2.0 - 1.5 = 0.5 s are left; the tolerance is one 10 ms step and a little.
    EXPECT_NEAR(took, 0.5, 0.011);
    inst->Release();
}

TEST_F(TimingTest, SetPositionPastTheEnd) {
    int id = manager.AddSound("two", Dc(2.0));
    auto* once = manager.GetSoundInstance(id);
    once->Play(false, false);
    once->SetPosition(2.5);
    // A sound that does not loop ends within the SetPosition call, with nothing rendered.
    EXPECT_FALSE(once->IsPlaying());
    auto* looped = manager.GetSoundInstance(id);
    looped->Play(true, false);
    looped->SetPosition(4.5);
    // 4.5 s is two passes of 2.0 s and 0.5 s more.
    EXPECT_NEAR(looped->GetPosition(), 0.5, 1e-3);
    once->Release();
    looped->Release();
}

TEST_F(TimingTest, LoopingSoundWraps) {
    // A ramp makes the wrap visible: the level falls back to the start.
    Sexy::PcmBuffer ramp;
    ramp.rate = 44100;
    ramp.channels = 1;
    // 4410 frames are 0.1 s, rising by 7 a frame from 0 to 30863, which still fits 16 bits.
    for (int i = 0; i < 4410; ++i) ramp.samples.push_back(int16_t(i * 7));
    auto* inst = manager.GetSoundInstance(manager.AddSound("ramp", ramp));
    inst->Play(true, false);
    auto out = Render(*device, 0.35);
    EXPECT_TRUE(inst->IsPlaying());
    int wraps = 0;
    // Within a pass the level only rises, so a fall of more than 1000 can only be the jump from
    // the end to the start.
    for (size_t f = 1; f < out.size() / 2; ++f) wraps += out[f * 2] < out[(f - 1) * 2] - 1000;
    // 0.35 s holds three and a half passes of 0.1 s, so the end is crossed three times.
    EXPECT_EQ(wraps, 3);
    // Frame 10 of the second pass should be 10 x 7 = 70; the margin of 8 allows about one frame of
    // shift.
    EXPECT_NEAR(out[4410 * 2 + 10 * 2], 70, 8);
    inst->Release();
}

TEST_F(TimingTest, AutoReleaseFreesTheChannelAndCountsFollow) {
    int id = manager.AddSound("short", Dc(0.1));
    auto counts = [&] {
        int a, p, f;
        manager.GetChannelCounts(a, p, f);
        return std::vector<int>{a, p, f};
    };
    EXPECT_EQ(counts(), (std::vector<int>{0, 0, 64}));
    auto* held = manager.GetSoundInstance(id);
    auto* fire = manager.GetSoundInstance(id);
    fire->Play(false, true);
    // Two channels are allocated but only one is playing. A channel counts as taken from
    // GetSoundInstance on, not from Play.
    EXPECT_EQ(counts(), (std::vector<int>{2, 1, 62}));
    Render(*device, 0.2);
    // The ended instance gives its channel back here, not at the moment its sound runs out.
    manager.Update();
    EXPECT_EQ(counts(), (std::vector<int>{1, 0, 63}));
    held->Release();
    EXPECT_EQ(counts(), (std::vector<int>{0, 0, 64}));
}

TEST_F(TimingTest, NoFreeChannelGivesNull) {
    int id = manager.AddSound("s", Dc(0.1));
    std::vector<Sexy::SoundInstance*> all;
    // Takes every channel without playing anything; holding an instance is enough to use one up.
    for (int i = 0; i < Sexy::SoundManager::MAX_CHANNELS; ++i) all.push_back(manager.GetSoundInstance(id));
    EXPECT_EQ(manager.GetSoundInstance(id), nullptr);
    EXPECT_EQ(manager.GetSoundInstance(-1), nullptr);
    EXPECT_EQ(manager.GetSoundInstance(400), nullptr); // empty id
    all.back()->Release();
    EXPECT_NE(manager.GetSoundInstance(id), nullptr);
}

TEST_F(TimingTest, StopRewindsAndPlayStartsAgain) {
    auto* inst = manager.GetSoundInstance(manager.AddSound("two", Dc(2.0)));
    inst->Play(false, false);
    Render(*device, 0.5);
    inst->Stop();
    EXPECT_FALSE(inst->IsPlaying());
    // Stop sets the position to exactly 0, so the next Play lasts the full 2.0 s and not the 1.5 s
    // that were left.
    EXPECT_EQ(inst->GetPosition(), 0.0);
    inst->Play(false, false);
    EXPECT_NEAR(RenderUntil(100, 3, [&] { return !inst->IsPlaying(); }), 2.0, 0.011);
    inst->Release();
}

// The null sink on a clock the test moves.
std::shared_ptr<Sexy::AudioDevice> ClockedDevice(double& now) {
    Sexy::AudioConfig config;
    config.output = Sexy::AudioOutput::Null;
    // The clock reads the caller's variable by reference, so that variable must outlive the
    // device. Tests move time by assigning to it, without calling Render.
    config.clock = [&now] { return now; };
    return Sexy::AudioDevice::Open(config);
}

TEST(NullSinkTest, PlayingEndsWithTheClockWithoutADevice) {
    // Starts away from 0, so the test also shows that the time passed counts and not the clock's
    // own value.
    double now = 100.0;
    Sexy::SoundManager manager(ClockedDevice(now));
    EXPECT_EQ(manager.Device().DriverName(), "null");
    auto* inst = manager.GetSoundInstance(manager.AddSound("one", Dc(1.0)));
    inst->Play(false, false);
    now += 0.5;
    manager.Update();
    EXPECT_TRUE(inst->IsPlaying());
    now += 0.49;
    // 0.99 s have passed. From here on there is no Update, so IsPlaying has to catch up with the
    // clock by itself.
    EXPECT_TRUE(inst->IsPlaying());
    now += 0.02;
    EXPECT_FALSE(inst->IsPlaying());
    inst->Release();
}

TEST(NullSinkTest, ChangesApplyFromWhenTheyAreMade) {
    // Audio due before a change is mixed before it, not after.
    double now = 0.0;
    Sexy::SoundManager manager(ClockedDevice(now));
    auto* inst = manager.GetSoundInstance(manager.AddSound("loop", Dc(0.3)));
    inst->Play(true, false);
    now = 1.0;
    // The second already due is mixed at full level first, and the fade of 1.25 s then runs from
    // 1.0 to 2.25. If it were applied to the waiting audio it would end at 1.25, and the check at
    // 2.2 would fail.
    inst->FadeOut(true, 0.008);
    now = 2.2;
    EXPECT_TRUE(inst->IsPlaying());
    now = 2.3;
    EXPECT_FALSE(inst->IsPlaying());
    inst->Release();
}

TEST(DummyDriverTest, AutomaticOutputWorksUnderTheDummyDriver) {
    // The tests run with SDL_AUDIODRIVER=dummy: a device opens (or the null
    // sink stands in) and a sound still ends after its length.
    Sexy::SoundManager manager;
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // The driver name is checked only when the environment asks for the dummy driver; the rest of
    // the test runs with any output.
    if (driver && std::string(driver) == "dummy") {
        EXPECT_EQ(manager.Device().DriverName(), "dummy");
    }
    auto* inst = manager.GetSoundInstance(manager.AddSound("s", Dc(0.05)));
    ASSERT_NE(inst, nullptr);
    inst->Play(false, false);
    // This device runs in real time, so the test waits for it: up to 200 x 10 ms = 2 s for a sound
    // of 0.05 s, leaving as soon as it ends.
    for (int i = 0; i < 200 && inst->IsPlaying(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(inst->IsPlaying());
    inst->Release();
}

} // namespace
