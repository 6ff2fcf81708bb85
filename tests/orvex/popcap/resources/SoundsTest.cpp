/*
 * Silent WAV files are loaded, played and released through the popcap sound functions, and the
 * effects are read from reference counts, instance ids and the bound SoundManager. Those functions
 * share state for the whole process, so the fixture resets them before it binds its own manager,
 * music and volume callbacks, and resets and unbinds them again while these still exist. A sound
 * id names loaded data and is counted by reference, with -1 for a failed load. An instance id
 * names one playback, with 0 for none.
 */
#include "orvex/popcap/resources/Sounds.h"

#include "PopcapResourceTestSupport.h"

#include "sexy/MusicInterface.h"
#include "sexy/SoundManager.h"

#include <filesystem>
#include <map>

namespace popcap = orvex::popcap;
using prtest::Scratch;
using prtest::write_file;

namespace {

// A mono 16-bit PCM WAV of n silent samples at 22050 Hz.
std::string wav(int samples) {
    auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    // Two bytes per sample. For 100 samples this is 200, and the RIFF size is 36 + 200 = 236,
    // where 36 covers the header bytes after the size field.
    const std::uint32_t data = samples * 2;
    return "RIFF" + u32(36 + data) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(22050) +
           u32(44100) + u16(2) + u16(16) + "data" + u32(data) + std::string(data, '\0');
}

struct Sounds : ::testing::Test {
    Scratch scratch;
    std::shared_ptr<Sexy::AudioDevice> device = Sexy::AudioDevice::Open(Sexy::NullSinkConfig());
    Sexy::SoundManager manager{device};
    Sexy::MusicInterface music{device};
    // Start below any volume the tests set, so a callback that never ran is noticed.
    double sfx = -1, song = -1;

    void SetUp() override {
        popcap::detail::reset_sounds();
        // The callbacks capture this fixture, so they must not stay bound after the test; TearDown
        // replaces them.
        popcap::bind_sound_system({&manager, &music, [this](double v) { sfx = v; },
                                   [this](double v) { song = v; }});
    }
    void TearDown() override {
        popcap::detail::reset_sounds();
        popcap::bind_sound_system({});
    }
};

// A backslash for the slash and a missing extension still lead to the same sound. Each load adds a
// reference, and the manager frees the sound only when the second release brings the count to 0.
TEST_F(Sounds, SameNameSharesOneIdCountedTwice) {
    write_file("snd/click.wav", wav(100));
    const int a = popcap::load_sound("snd/click.wav", false);
    const int b = popcap::load_sound("snd\\click", false);
    ASSERT_GE(a, 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(2, popcap::sound_ref_count(a));
    // 100 samples of two bytes; the header is not counted.
    EXPECT_EQ(200, popcap::sound_data_size(a));
    popcap::release_sound(a);
    EXPECT_EQ(1, manager.GetNumSounds());
    popcap::release_sound(a);
    EXPECT_EQ(0, manager.GetNumSounds());
    EXPECT_EQ(0, popcap::sound_ref_count(a));
    popcap::release_sound(-1); // nothing
}

// The Sound object owns one reference. Copies of the shared pointer add none, so the sound is
// released once, when the last pointer goes.
TEST_F(Sounds, SharedHolderReleasesOnLastDrop) {
    write_file("a.wav", wav(10));
    auto holder = std::make_shared<popcap::Sound>(popcap::load_sound("a", false));
    auto copy = holder;
    holder.reset();
    EXPECT_EQ(1, manager.GetNumSounds());
    copy.reset();
    EXPECT_EQ(0, manager.GetNumSounds());
}

TEST_F(Sounds, MissingWithoutPlaceholderIsRememberedWithoutRetry) {
    EXPECT_EQ(-1, popcap::load_sound("gone/step.ogg", false));
    write_file("gone/step.wav", wav(10)); // appears later: the failure is remembered
    EXPECT_EQ(-1, popcap::load_sound("gone/step.ogg", false));
    EXPECT_GE(popcap::load_sound("gone/step.ogg", true), 0); // a placeholder request tries again
}

// The placeholder is a real entry with its own id, a length between 0 and 10 ms and a working
// playback, so callers need no special case. Asking again returns the same id.
TEST_F(Sounds, MissingWithPlaceholderPlaysSilenceAndWritesNothing) {
    const int id = popcap::load_sound("data/sfx/missing.ogg", true);
    ASSERT_GE(id, 0);
    EXPECT_GT(popcap::sound_length(id), 0.0f);
    EXPECT_LT(popcap::sound_length(id), 0.01f);
    EXPECT_FALSE(std::filesystem::exists("data"));
    EXPECT_EQ(id, popcap::load_sound("data/sfx/missing.ogg", true));
    EXPECT_NE(0, popcap::play_sound(id, false));
}

// The refused play of -1 uses up no number, so the first real instance is still 1. This also
// relies on the reset in SetUp.
TEST_F(Sounds, InstanceIdsStartAtOneAndUnknownIdsAreHarmless) {
    write_file("loop.wav", wav(2000));
    EXPECT_EQ(0, popcap::play_sound(-1, false));
    const int id = popcap::load_sound("loop", false);
    const int first = popcap::play_sound(id, true);
    const int second = popcap::play_sound(id, true);
    EXPECT_EQ(1, first);
    EXPECT_EQ(2, second);
    EXPECT_TRUE(popcap::is_sound_playing(first));
    // Percent in, fraction out: 40 is read back as 0.4. After the stop the volume of the same
    // instance reads 0.
    popcap::set_sound_volume_percent(first, 40);
    EXPECT_FLOAT_EQ(0.4f, popcap::sound_volume(first));
    popcap::stop_sound(first);
    EXPECT_FALSE(popcap::is_sound_playing(first));
    EXPECT_EQ(0.0f, popcap::sound_volume(first));
    // 77 was never handed out; these calls must simply return.
    popcap::stop_sound(77);
    popcap::fade_in_sound(77, 0.1);
    popcap::set_sound_position(77, 1.0f);
    EXPECT_FALSE(popcap::is_sound_playing(77));
}

TEST_F(Sounds, UnbindingTheManagerGivesBackItsPlayingInstances) {
    write_file("loop.wav", wav(2000));
    const int id = popcap::load_sound("loop", false);
    const int first = popcap::play_sound(id, true);
    const int second = popcap::play_sound(id, true);
    int allocated = 0, playing = 0, free = 0;
    manager.GetChannelCounts(allocated, playing, free);
    ASSERT_EQ(allocated, 2);
    // Binding an empty system releases both channels at once, which has to happen while the
    // manager is alive.
    popcap::bind_sound_system({});
    manager.GetChannelCounts(allocated, playing, free);
    EXPECT_EQ(allocated, 0) << "released while the manager still exists";
    // Calls after the manager has gone reach no instance of it.
    for (const int instance : {first, second}) {
        EXPECT_FALSE(popcap::is_sound_playing(instance));
        EXPECT_EQ(popcap::sound_volume(instance), 0.0f);
        popcap::fade_out_sound(instance, true, 0.1);
        popcap::stop_sound(instance);
    }
    // Binding the same manager again keeps what plays on it.
    popcap::bind_sound_system({&manager, &music, nullptr, nullptr});
    // The sound id loaded before the unbinding still works once the same manager is bound again.
    const int again = popcap::play_sound(id, true);
    popcap::bind_sound_system({&manager, &music, nullptr, nullptr});
    EXPECT_TRUE(popcap::is_sound_playing(again));
}

// Each pick loads its variant and so leaves one reference behind, which makes the reference counts
// a tally of the picks. The fixed seed keeps the result repeatable.
TEST_F(Sounds, VariantsAreChosenUniformly) {
    for (int k = 0; k < 3; ++k) write_file("step_" + std::to_string(k) + ".wav", wav(10 + k));
    popcap::seed_sound_variants(7);
    std::map<int, int> picks; // by data size, which tells the variants apart
    for (int i = 0; i < 3000; ++i) {
        const int instance = popcap::load_sound_variants("step", false);
        ASSERT_NE(0, instance);
        // Ends the playback so that 3000 instances do not pile up; the reference to the sound data
        // remains.
        popcap::stop_sound(instance);
    }
    for (int k = 0; k < 3; ++k) {
        const int id = popcap::load_sound("step_" + std::to_string(k), false);
        // Takes off the reference that the load_sound call just above added.
        picks[k] = popcap::sound_ref_count(id) - 1;
    }
    for (int k = 0; k < 3; ++k) {
        // 3000 picks over three files give about 1000 each with a standard deviation near 26, so
        // the limits of 150 either way are wide.
        EXPECT_GT(picks[k], 850) << k;
        EXPECT_LT(picks[k], 1150) << k;
    }
}

TEST_F(Sounds, VariantsInAFolderKeepTheirExtension) {
    write_file("sfx/door_0.ogg.wav", wav(10)); // not a variant of door.ogg
    write_file("sfx/door_0.wav", wav(30));
    write_file("sfx/door.wav", wav(20));
    EXPECT_NE(0, popcap::load_sound_variants("sfx/door.wav", false));
    // One reference from the variant pick and one from this load. The next check finds none left
    // for door.wav itself: when a numbered variant exists, the plain file is not played.
    EXPECT_EQ(2, popcap::sound_ref_count(popcap::load_sound("sfx\\door_0", false)));
    EXPECT_EQ(0, popcap::sound_ref_count(popcap::load_sound("sfx/door", false)) - 1);
}

TEST_F(Sounds, WithoutVariantsTheNameItselfPlays) {
    write_file("door.wav", wav(10));
    // The first instance after the reset, hence 1.
    EXPECT_EQ(1, popcap::load_sound_variants("door", false));
    EXPECT_EQ(1, popcap::sound_ref_count(popcap::load_sound("door", false)) - 1);
}

// A failed load uses up no id, and loading the same song again gives a new id, unlike sounds,
// which share one.
TEST_F(Sounds, SongIdsCountSuccessfulLoadsOnly) {
    write_file("m.wav", wav(500));
    EXPECT_EQ(0, popcap::load_music("m.wav"));
    EXPECT_EQ(-1, popcap::load_music("nothing.ogg"));
    EXPECT_EQ(1, popcap::load_music("m.wav"));
    EXPECT_EQ(2, popcap::load_music("m.wav"));
}

// The percentages reach the bound callbacks as fractions, 25 as 0.25.
TEST_F(Sounds, MasterVolumesArePercent) {
    popcap::set_sfx_volume(25);
    popcap::set_music_volume(80);
    EXPECT_DOUBLE_EQ(0.25, sfx);
    EXPECT_DOUBLE_EQ(0.8, song);
}

// Runs without the fixture, so it unbinds for itself. Even a request with a placeholder gives -1
// here, since there is no manager to hold one, and setting the volume has no callback to call.
TEST(SoundsUnbound, EverythingFailsQuietlyWithoutASoundSystem) {
    popcap::bind_sound_system({});
    EXPECT_EQ(-1, popcap::load_sound("x", true));
    EXPECT_EQ(-1, popcap::load_music("x"));
    EXPECT_FALSE(popcap::is_music_playing(0));
    popcap::set_sfx_volume(10);
}

} // namespace
