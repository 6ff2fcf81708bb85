// Ambient sounds: ids never reused, stopped ambients forgotten at the next
// update, volumes in hundredths, a sound's linear fade over the parameter in
// seconds and the music's fade speed of parameter / 100.
#include "orvex/brisvale/AmbientSoundsManager.h"

#include <orvex/popcap/resources/Sounds.h>
#include <sexy/AudioDevice.h>
#include <sexy/SoundManager.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace bv = orvex::brisvale;

namespace {

// Stands in for a real sound and notes what the manager does to it. The log lies outside the
// probe, so a test can still read it after the manager has destroyed the probe.
struct Probe : bv::AmbientSoundsManager::Ambient {
    struct Log {
        bool playing = true;
        // The -1 marks a volume or fade that was not asked for, as the tests pass no negative
        // value to a probe.
        float volume = -1.0f, fade = -1.0f, updated = 0.0f;
        bool loop = false, destroyed = false;
    };
    Probe(bool starts, Log* log) : starts(starts), log(log) {}
    ~Probe() override { log->destroyed = true; }
    void update(float seconds) override { log->updated += seconds; }
    // The result is chosen by the test, which lets it play an ambient that cannot start.
    bool start(bool loop) override {
        log->loop = loop;
        return starts;
    }
    void set_volume(float volume) override { log->volume = volume; }
    void fade_out(float parameter) override { log->fade = parameter; }
    bool is_playing() const override { return log->playing; }
    bool starts;
    Log* log;
};

TEST(Ambients, IdsAreNeverReusedAndStoppedAmbientsAreForgotten) {
    bv::AmbientSoundsManager manager;
    Probe::Log failed, first, second;
    // An ambient that fails to start is destroyed at once and answered with -1. It uses up no id,
    // so the next one still gets 0.
    EXPECT_EQ(manager.add(std::make_unique<Probe>(false, &failed), true), -1);
    EXPECT_TRUE(failed.destroyed);
    EXPECT_EQ(manager.add(std::make_unique<Probe>(true, &first), true), 0);
    EXPECT_TRUE(first.loop);
    EXPECT_EQ(manager.add(std::make_unique<Probe>(true, &second), false), 1);
    manager.set_volume(1, 0.5f);
    // An id the manager does not know is ignored, and the volume of ambient 1 stays as set.
    manager.set_volume(7, 0.5f);
    EXPECT_FLOAT_EQ(second.volume, 0.5f);
    manager.fade_out_all(2.0f);
    EXPECT_FLOAT_EQ(first.fade, 2.0f);
    EXPECT_FLOAT_EQ(second.fade, 2.0f);
    first.playing = false;
    EXPECT_FALSE(manager.is_playing(0));
    EXPECT_TRUE(manager.is_playing(1));
    EXPECT_FALSE(manager.is_playing(9));
    // The stopped ambient is dropped before the others are stepped, so its own update is not
    // called and its logged time stays 0.
    manager.update(0.25f);
    EXPECT_TRUE(first.destroyed);
    EXPECT_FLOAT_EQ(first.updated, 0.0f);
    EXPECT_FLOAT_EQ(second.updated, 0.25f);
    // Unlike an ambient that ended by itself, one stopped by id is destroyed right away, with no
    // update needed.
    manager.stop(1);
    EXPECT_TRUE(second.destroyed);
    EXPECT_FALSE(manager.has_ambients());
    Probe::Log third;
    {
        // Ids are counted per manager, so a new one begins at 0 again. Leaving the block shows
        // that the manager destroys the ambients it still holds.
        bv::AmbientSoundsManager scoped;
        EXPECT_EQ(scoped.add(std::make_unique<Probe>(true, &third), false), 0);
    }
    EXPECT_TRUE(third.destroyed);
    Probe::Log fourth;
    // The manager is empty here, yet the id is 2: the count goes on and is not taken from the size
    // of the list.
    EXPECT_EQ(manager.add(std::make_unique<Probe>(true, &fourth), false), 2);
}

TEST(Ambients, VolumesAreHundredthsAndMusicFadesAtAHundredthOfTheParameter) {
    // The volume is clamped to 0 to 1 and rounded to hundredths: 0.125 is 12.5 hundredths, which
    // becomes 13 and so 0.13.
    for (const auto& [volume, expected] :
         std::vector<std::pair<float, float>>{{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.125f, 0.13f}, {0.5f, 0.5f}})
        EXPECT_FLOAT_EQ(bv::ambient_volume(volume), expected) << volume;
    EXPECT_DOUBLE_EQ(bv::MusicAmbient::fade_speed(2.0f), 0.02);
    // A song id of -1 never starts.
    bv::AmbientSoundsManager manager;
    EXPECT_EQ(manager.add(std::make_unique<bv::MusicAmbient>(-1), true), -1);
}

TEST(Ambients, ASoundFadesLinearlyOverTheParameterInSeconds) {
    const auto device = Sexy::AudioDevice::Open(Sexy::NullSinkConfig());
    Sexy::SoundManager sounds{device};
    // The sound system is bound for the whole program and points at the local SoundManager. It has
    // to be unbound at the end of the test, before that manager goes out of scope.
    orvex::popcap::bind_sound_system({&sounds, nullptr, {}, {}});
    const int id = orvex::popcap::load_sound("ambient_test_wind", true);
    ASSERT_NE(id, -1);
    {
        bv::AmbientSoundsManager manager;
        auto owned = std::make_unique<bv::SoundAmbient>(id);
        // Ownership moves into the manager, so this pointer is good only until the manager forgets
        // the ambient. That is why is_playing() is asked before the last update.
        bv::SoundAmbient* wind = owned.get();
        ASSERT_EQ(manager.add(std::move(owned), true), 0);
        ASSERT_NE(wind->instance(), 0);
        manager.set_volume(0, 0.125f);
        EXPECT_NEAR(orvex::popcap::sound_volume(wind->instance()), 0.13f, 1e-6f);
        manager.set_volume(0, 1.0f);
        manager.fade_out_all(2.0f);
        // The fade falls from 1 to 0 in 2 seconds, so it stands at 0.5 after one and the sound
        // stops after two.
        manager.update(1.0f);
        EXPECT_NEAR(orvex::popcap::sound_volume(wind->instance()), 0.5f, 1e-6f);
        manager.update(1.0f);
        EXPECT_FALSE(wind->is_playing());
        manager.update(0.1f);
        EXPECT_FALSE(manager.has_ambients());
    }
    // The block above has ended the ambients while the system was still bound. Only then are the
    // loaded sounds reset and the binding cleared.
    orvex::popcap::detail::reset_sounds();
    orvex::popcap::bind_sound_system({});
}

TEST(Ambients, FadeTimesThatWouldNeverEndStopTheSoundAtTheNextUpdate) {
    const auto device = Sexy::AudioDevice::Open(Sexy::NullSinkConfig());
    Sexy::SoundManager sounds{device};
    orvex::popcap::bind_sound_system({&sounds, nullptr, {}, {}});
    const int id = orvex::popcap::load_sound("ambient_test_wind", true);
    ASSERT_NE(id, -1);
    const float inf = std::numeric_limits<float>::infinity();
    // None of these values gives a usable fade length: 0 and -1 leave no time to fade, and NaN and
    // infinity would never count down to an end.
    for (float parameter : {0.0f, -1.0f, std::nanf(""), inf}) {
        bv::AmbientSoundsManager manager;
        auto owned = std::make_unique<bv::SoundAmbient>(id);
        bv::SoundAmbient* wind = owned.get();
        ASSERT_EQ(manager.add(std::move(owned), true), 0);
        manager.update(0.5f);
        EXPECT_TRUE(wind->is_playing()) << "no fade asked yet";
        manager.fade_out_all(parameter);
        // The stop comes with the update after the request, and the following update removes the
        // ambient, the same two steps as after an ordinary fade.
        manager.update(0.01f);
        EXPECT_FALSE(wind->is_playing()) << parameter;
        manager.update(0.01f);
        EXPECT_FALSE(manager.has_ambients()) << parameter;
    }
    orvex::popcap::detail::reset_sounds();
    orvex::popcap::bind_sound_system({});
}

} // namespace
