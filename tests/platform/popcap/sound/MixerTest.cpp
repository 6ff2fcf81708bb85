// Levels, pan, clamping and resampling of the mixer, rendered into a buffer
// without a device.

#include "SoundTestUtil.h"
#include "sexy/SoundManager.h"

#include <gtest/gtest.h>

using namespace soundtest;

namespace {

// Loads generated tones into a SoundManager, renders them by hand and compares the measured level,
// length or pitch with the value the arithmetic predicts. Most level checks render a plain
// reference first and look at the difference in dB, so the source's own level drops out. LoadTone
// writes a file and gives back its sound id, and PlayAndRender takes an instance through setup,
// play, render and release. The manager is built from the device, so the device has to be declared
// before it. Time passes only when a test renders.
class MixerTest : public ::testing::Test {
protected:
    ScratchDir dir;
    std::shared_ptr<Sexy::AudioDevice> device = ManualDevice();
    Sexy::SoundManager manager{device};

    int LoadTone(const std::string& name, double hz, double seconds, int rate, int channels = 1) {
        // The file gets the ending .wav, but LoadSound is given the name without it and finds the
        // file itself.
        WriteFile(dir.file(name + ".wav"), WavBytes(Sine(hz, seconds, rate, channels), rate, channels, 16));
        return manager.LoadSound(dir.file(name));
    }

    // Plays one instance set up by `setup` and renders `seconds`.
    template <class Setup>
    std::vector<int16_t> PlayAndRender(int id, double seconds, Setup setup) {
        Sexy::SoundInstance* inst = manager.GetSoundInstance(id);
        EXPECT_NE(inst, nullptr);
        setup(*inst);
        // Not auto-released, because this function releases the instance itself once the rendering
        // is done.
        inst->Play(false, false);
        auto out = Render(*device, seconds);
        inst->Release();
        return out;
    }
};

// An instance the caller holds (not auto-released) outlives its end and the
// manager's updates; an auto-released one goes at the update after its end.
TEST_F(MixerTest, OnlyAutoReleasedInstancesGoWhenTheyEnd) {
    int id = LoadTone("short", 500, 0.05, 44100);
    ASSERT_GE(id, 0);
    Sexy::SoundInstance* held = manager.GetSoundInstance(id);
    Sexy::SoundInstance* dropped = manager.GetSoundInstance(id);
    ASSERT_TRUE(held && dropped);
    held->Play(false, false);
    dropped->Play(false, true);
    // 0.2 s runs well past the 0.05 s tone, so both instances have ended before the update.
    Render(*device, 0.2);
    manager.Update();
    int allocated = 0, playing = 0, free = 0;
    manager.GetChannelCounts(allocated, playing, free);
    // The one channel still allocated is the held instance, whose end has not freed it.
    EXPECT_EQ(allocated, 1);
    EXPECT_FALSE(held->IsPlaying());
    held->Play(false, false); // still usable
    EXPECT_TRUE(held->IsPlaying());
    held->Release();
}

TEST_F(MixerTest, HalfVolumeIsSixDecibelsDown) {
    int id = LoadTone("tone", 1000, 0.5, 44100);
    ASSERT_GE(id, 0);
    auto full = PlayAndRender(id, 0.4, [](Sexy::SoundInstance&) {});
    // Halving the amplitude gives 20 x log10(0.5) = -6.02 dB.
    auto half = PlayAndRender(id, 0.4, [](Sexy::SoundInstance& i) { i.SetVolume(0.5); });
    for (int ch : {0, 1}) EXPECT_NEAR(RmsDb(full, ch) - RmsDb(half, ch), 6.02, 0.05);
    // A sine's RMS is its peak divided by the square root of 2, which is -3.01 dB. Meeting it also
    // shows that a centred voice at default volumes is not attenuated.
    EXPECT_NEAR(RmsDb(full, 0), -3.01, 0.05); // a full-scale sine
}

TEST_F(MixerTest, PanAttenuatesTheOtherSideInHundredthsOfADecibel) {
    int id = LoadTone("tone", 1000, 0.5, 44100);
    auto centre = PlayAndRender(id, 0.4, [](Sexy::SoundInstance&) {});
    struct Case { int pan; double leftDb, rightDb; };
    // A pan of -600 leaves the left side alone and takes 600 / 100 = 6 dB off the right; positive
    // values do the reverse.
    for (const Case& c : {Case{-600, 0.0, -6.0}, Case{600, -6.0, 0.0}, Case{-2000, 0.0, -20.0}}) {
        auto out = PlayAndRender(id, 0.4, [&](Sexy::SoundInstance& i) { i.SetPan(c.pan); });
        EXPECT_NEAR(RmsDb(out, 0) - RmsDb(centre, 0), c.leftDb, 0.05) << c.pan;
        EXPECT_NEAR(RmsDb(out, 1) - RmsDb(centre, 1), c.rightDb, 0.05) << c.pan;
    }
    // Hard left: the right channel is 100 dB down, below one step of 16 bits.
    auto left = PlayAndRender(id, 0.4, [](Sexy::SoundInstance& i) { i.SetPan(-10000); });
    // 32767 scaled down by 100 dB is about 0.33, so rounding can leave at most 1.
    EXPECT_LE(Peak(left, 1), 1);
    EXPECT_NEAR(RmsDb(left, 0), RmsDb(centre, 0), 0.01);
}

TEST_F(MixerTest, BaseVolumeInstanceVolumeAndMasterMultiply) {
    int id = LoadTone("tone", 1000, 0.5, 44100);
    auto reference = PlayAndRender(id, 0.4, [](Sexy::SoundInstance&) {});
    struct Case { double base, instance, master; };
    for (const Case& c : {Case{0.5, 1, 1}, Case{1, 1, 0.25}, Case{0.5, 0.5, 0.5}, Case{0.8, 0.25, 0.5}}) {
        // Base and master volume stay set in the manager from one case to the next, so each case
        // sets both, and the reference is rendered before either is touched.
        manager.SetBaseVolume(id, c.base);
        manager.SetVolume(c.master);
        auto out = PlayAndRender(id, 0.4, [&](Sexy::SoundInstance& i) { i.SetVolume(c.instance); });
        // Gains multiply, so their decibels add: 0.5 x 0.5 x 0.5 = 0.125 is -18.06 dB, and 0.8 x
        // 0.25 x 0.5 = 0.1 is -20 dB.
        const double expected = 20.0 * std::log10(c.base * c.instance * c.master);
        EXPECT_NEAR(RmsDb(out, 0) - RmsDb(reference, 0), expected, 0.05)
            << c.base << " " << c.instance << " " << c.master;
    }
}

TEST_F(MixerTest, BasePanAddsToTheInstancePan) {
    int id = LoadTone("tone", 1000, 0.5, 44100);
    auto centre = PlayAndRender(id, 0.4, [](Sexy::SoundInstance&) {});
    manager.SetBasePan(id, -300);
    auto out = PlayAndRender(id, 0.4, [](Sexy::SoundInstance& i) { i.SetPan(-300); });
    // -300 from the sound and -300 from the instance make -600, which is 6 dB off the right side.
    EXPECT_NEAR(RmsDb(out, 1) - RmsDb(centre, 1), -6.0, 0.05);
}

TEST_F(MixerTest, TwoFullScaleVoicesClampWithoutWrapping) {
    int id = LoadTone("tone", 1000, 0.5, 44100);
    auto* a = manager.GetSoundInstance(id);
    auto* b = manager.GetSoundInstance(id);
    // Nothing is rendered between the two starts, so the voices run in phase and their sum is
    // exactly twice the source.
    a->Play(false, false);
    b->Play(false, false);
    auto out = Render(*device, 0.2);
    auto source = Sine(1000, 0.2, 44100);
    int clipped = 0;
    for (size_t f = 0; f < source.size(); ++f) {
        const int x = out[f * 2];
        // A sum that wrapped would change sign: 0.8 + 0.8 of full scale would come out negative.
        // Samples near zero are left out, since rounding may make them 0.
        if (source[f] > 0.1f) {
            EXPECT_GT(x, 0) << f;
        }
        if (source[f] < -0.1f) {
            EXPECT_LT(x, 0) << f;
        }
        clipped += (x == 32767 || x == -32768);
    }
    // Twice a sine passes full scale wherever the sine is beyond 0.5, which is two thirds of the
    // time, so a quarter is an easy lower bound.
    EXPECT_GT(clipped, int(source.size() / 4));
    a->Release();
    b->Release();
}

TEST_F(MixerTest, LowerRateMonoKeepsLengthAndPitch) {
    int id = LoadTone("low", 1000, 1.0, 22050);
    ASSERT_GE(id, 0);
    auto out = PlayAndRender(id, 1.5, [](Sexy::SoundInstance&) {});
    // Rendering 1.5 s of a 1.0 s tone leaves silence behind it, which shows where the sound really
    // ended. Played without resampling it would last 0.5 s.
    EXPECT_NEAR(AudibleSeconds(out, 44100), 1.0, 0.002);
    // Keeps the first second, 44100 stereo frames, so that the pitch is measured within the tone.
    out.resize(44100 * 2);
    EXPECT_NEAR(ZeroCrossingHz(out, 0, 44100), 1000.0, 0.5);
    EXPECT_NEAR(ZeroCrossingHz(out, 1, 44100), 1000.0, 0.5);
}

TEST_F(MixerTest, StereoSoundKeepsItsChannelsApart) {
    std::vector<float> samples = Sine(1000, 0.3, 44100, 2);
    // Scales the right channel alone; a quarter of the amplitude is 12.04 dB down.
    for (size_t f = 0; f < samples.size() / 2; ++f) samples[f * 2 + 1] *= 0.25f;
    WriteFile(dir.file("st.wav"), WavBytes(samples, 44100, 2, 16));
    int id = manager.LoadSound(dir.file("st"));
    // Stops short of the 0.3 s the sound lasts, so no silence enters the RMS.
    auto out = PlayAndRender(id, 0.25, [](Sexy::SoundInstance&) {});
    EXPECT_NEAR(RmsDb(out, 0) - RmsDb(out, 1), 12.04, 0.05);
}

TEST_F(MixerTest, MixesAtTheDeviceRate) {
    auto device48 = ManualDevice(48000);
    Sexy::SoundManager m48(device48);
    WriteFile(dir.file("t.wav"), WavBytes(Sine(1000, 0.5, 44100), 44100, 1, 16));
    auto* inst = m48.GetSoundInstance(m48.LoadSound(dir.file("t")));
    ASSERT_NE(inst, nullptr);
    // Auto-released, so the test does not release the instance itself.
    inst->Play(false, true);
    auto out = Render(*device48, 0.75);
    EXPECT_NEAR(AudibleSeconds(out, 48000), 0.5, 0.002);
    // 24000 samples are 12000 stereo frames, the first 0.25 s at 48 kHz and well inside the tone.
    out.resize(48000 * 2 / 4);
    EXPECT_NEAR(ZeroCrossingHz(out, 0, 48000), 1000.0, 0.5);
}

} // namespace
