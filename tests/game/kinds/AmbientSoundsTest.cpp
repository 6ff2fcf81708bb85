// The scene's ambient sounds from the level file, played by the real ambient
// manager over a sound system without an audio device: random waits,
// looping, group volumes and switches, edits, the fade-in window, saves and
// handing the ambients to the game.
#include "KindsTestSupport.h"

#include "orvex/brisvale/AmbientSoundsManager.h"
#include "orvex/brisvale/SoundsSceneObject.h"

#include <orvex/popcap/resources/Sounds.h>
#include <sexy/AudioDevice.h>
#include <sexy/SoundManager.h>
#include <win/crt.h>

#include <cmath>
#include <limits>

namespace {

using namespace kinds_test;

// A second of 16-bit mono silence at 22050 Hz.
std::string silent_wav() {
    // Each sample takes two bytes, so a second of sound is 44100 bytes of data.
    const std::uint32_t samples = 22050, data = samples * 2;
    std::string b;
    // WAV numbers are stored low byte first, so they are written byte by byte and don't depend on
    // the machine's own order.
    const auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF); };
    const auto u16 = [&](std::uint16_t v) { b += char(v & 0xFF); b += char(v >> 8); };
    b += "RIFF";
    // The RIFF size leaves out its own first 8 bytes. The remaining headers take 36 bytes (4 for
    // "WAVE", 24 for the format chunk, 8 for the data chunk's header), giving 44136.
    u32(36 + data);
    b += "WAVEfmt ";
    // The format chunk holds 16 bytes: uncompressed PCM, one channel, 22050 samples a second,
    // 44100 bytes a second, 2 bytes per sample frame and 16 bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    u32(44100);
    u16(2);
    u16(16);
    b += "data";
    u32(data);
    b.append(data, '\0');
    return b;
}

// A test opens the hall with a sounds node and then moves time on with update. Opening already
// runs one update of 0.02 seconds, which counts toward every wait. What plays is read from a
// sound's ambient_id, where -1 means none, and from the ambient manager that the scene object
// owns.
class Ambients : public KindsFixture {
protected:
    void SetUp() override {
        KindsFixture::SetUp();
        // The binding points at this fixture's sound manager, so it must be in place before a
        // scene plays anything and be gone before the fixture dies.
        orvex::popcap::bind_sound_system({&sounds_, nullptr, {}, {}});
        write_png("data/objects/hall/wall.png", 2, 2, 0xFFFFFFFF);
    }
    void TearDown() override {
        // The order matters: the scene with its playing ambients goes first, then the loaded
        // sounds, and last the binding they used.
        KindsFixture::TearDown();
        orvex::popcap::detail::reset_sounds();
        orvex::popcap::bind_sound_system({});
    }
    // The groups and sounds node of the level; every named sound gets a file.
    void open(const std::string& sounds_node, const std::vector<std::string>& files = {"tweet", "wind"}) {
        // Sound files have to exist before the hall opens and its sounds are looked up.
        for (const auto& name : files) write_file("data/objects/hall/sounds/" + name + ".wav", silent_wav());
        // The caller's text begins with the attributes and must close the opening tag itself; only
        // the end tag is added here.
        open_hall("<wall/>", "<sounds " + sounds_node + "</sounds>");
        sounds_object_ = find<bv::SoundsSceneObject>();
        ASSERT_TRUE(sounds_object_ && sounds_object_->ambients());
    }
    const bv::SoundsSceneObject::SoundGroupElement& sound(const std::string& group, const std::string& name) const {
        // A misspelt group or sound name makes at() throw, which fails the test rather than adding
        // an empty entry.
        return *sounds_object_->groups().at(group)->sounds.at(name);
    }
    // The playing ambient's volume, or -1.
    float volume_of(std::int32_t id) const {
        const auto& all = sounds_object_->ambients()->ambients();
        const auto found = all.find(id);
        // An id that isn't playing and an ambient of another type both give -1, a value no real
        // volume has.
        const auto* ambient = found == all.end() ? nullptr : dynamic_cast<bv::SoundAmbient*>(found->second.get());
        return ambient ? orvex::popcap::sound_volume(ambient->instance()) : -1.0f;
    }

    // The device is declared before the manager built from it, so it is created first and
    // destroyed last. Its null sink needs no audio hardware.
    std::shared_ptr<Sexy::AudioDevice> device_ = Sexy::AudioDevice::Open(Sexy::NullSinkConfig());
    Sexy::SoundManager sounds_{device_};
    boost::shared_ptr<bv::SoundsSceneObject> sounds_object_;
};

// Equal bounds make a wait exact: the sound starts after one second, and its zero delay makes it
// loop.
const char* const birds =
    "groups=\"birds\"><birds sounds=\"tweet\"><tweet start_delay=\"1; 1\" delay=\"0; 0\"/></birds>";

TEST(RandomDelay, DrawsFallInsideTheRangeAndAnEmptyRangeDrawsNothing) {
    // A fixed seed repeats the same draws on every run, so the checks on the extremes can't fail
    // by chance.
    win::crt::srand(7);
    float low = 100.0f, high = -100.0f;
    for (int i = 0; i < 1000; ++i) {
        const float d = bv::random_delay({2, 5});
        low = std::min(low, d);
        high = std::max(high, d);
    }
    // Draws for {2, 5} run from 1.5 to 4.49 rather than from 2 to 5. A thousand of them come close
    // enough to both ends to show it.
    EXPECT_GE(low, 1.5f);
    EXPECT_LE(high, 4.49f + 1e-5f);
    EXPECT_LT(low, 1.6f);
    EXPECT_GT(high, 4.4f);
    // A range that is empty or reversed returns its first bound and must not use up a random
    // number, or later draws would shift.
    const std::uint32_t state = win::crt::rand_state();
    EXPECT_FLOAT_EQ(bv::random_delay({3, 3}), 3.0f);
    EXPECT_FLOAT_EQ(bv::random_delay({4, 2}), 4.0f);
    EXPECT_EQ(win::crt::rand_state(), state);
}

TEST_F(Ambients, ASoundWithoutDelayStartsLoopingOnce) {
    open(birds);
    // With the opening update 0.52 seconds have passed, short of the one second wait. The next
    // half second brings it to 1.02 and starts the sound.
    update(0.5f);
    EXPECT_EQ(sound("birds", "tweet").ambient_id, -1);
    update(0.5f);
    const std::int32_t id = sound("birds", "tweet").ambient_id;
    ASSERT_NE(id, -1);
    // Ten more seconds pass over a file one second long. The same id shows that the loop was not
    // started anew.
    for (int i = 0; i < 20; ++i) update(0.5f);
    EXPECT_EQ(sound("birds", "tweet").ambient_id, id) << "a loop never restarts";
    EXPECT_EQ(sounds_object_->ambients()->ambients().size(), 1u);
    EXPECT_FLOAT_EQ(volume_of(id), 1.0f);
}

TEST_F(Ambients, GroupVolumesChangeAtOnceOrLinearlyAndApplyToLaterSounds) {
    open(birds);
    update(1.0f);
    const std::int32_t id = sound("birds", "tweet").ambient_id;
    sounds_object_->set_group_volume("birds", 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(volume_of(id), 0.5f);
    sounds_object_->set_group_volume("birds", 1.0f, 2.0f);
    // Going from 0.5 to 1.0 in two seconds gives 0.75 after the first.
    update(1.0f);
    EXPECT_NEAR(volume_of(id), 0.75f, 0.006f);
    update(1.0f);
    EXPECT_FLOAT_EQ(volume_of(id), 1.0f);
    EXPECT_TRUE(sounds_object_->fades().empty());
    // Unknown group names are ignored: no group is created and the playing one keeps its volume.
    sounds_object_->set_group_volume("nowhere", 0.1f, 0.0f);
    sounds_object_->enable_group("nowhere", false);
    EXPECT_EQ(sounds_object_->groups().count("nowhere"), 0u);
    EXPECT_FLOAT_EQ(volume_of(id), 1.0f);

    sounds_object_->set_group_volume("birds", 0.25f, 0.0f);
    // Switching off stops the ambient, so switching on leads to a new one. It has to take the
    // group's 0.25 instead of starting at full volume.
    sounds_object_->enable_group("birds", false);
    sounds_object_->enable_group("birds", true);
    update(0.1f);
    update(0.1f);
    EXPECT_FLOAT_EQ(volume_of(sound("birds", "tweet").ambient_id), 0.25f) << "a sound started later";
}

TEST_F(Ambients, ASwitchedOffGroupStopsAndItsWaitsStandStill) {
    open("groups=\"birds\"><birds sounds=\"tweet\"><tweet start_delay=\"1; 1\" delay=\"3; 3\"/></birds>");
    update(1.0f);
    ASSERT_NE(sound("birds", "tweet").ambient_id, -1);
    dispatch("enable_sound_group", {{"name", "birds"}, {"enable", "false"}});
    // The event has already switched the group off, so this second call checks that repeating it
    // changes nothing.
    sounds_object_->enable_group("birds", false);
    EXPECT_EQ(sound("birds", "tweet").ambient_id, -1);
    EXPECT_FALSE(sounds_object_->ambients()->has_ambients());
    EXPECT_FLOAT_EQ(sound("birds", "tweet").time_left, 3.0f);
    // Five seconds are longer than the whole wait of 3, so a clock that kept running would show
    // here.
    update(5.0f);
    EXPECT_FLOAT_EQ(sound("birds", "tweet").time_left, 3.0f);
    sounds_object_->enable_group("birds", true);
    // The wait goes on from the full 3 seconds: after 2 the sound is still silent, and the third
    // starts it.
    update(2.0f);
    EXPECT_EQ(sound("birds", "tweet").ambient_id, -1);
    update(1.0f);
    EXPECT_NE(sound("birds", "tweet").ambient_id, -1);
}

TEST_F(Ambients, EditingTheGroupsKeepsTheNamedOnesWithTheirVolumeAndSwitch) {
    open("groups=\"birds; wind\"><birds sounds=\"tweet\"><tweet start_delay=\"1; 1\"/></birds>"
         "<wind sounds=\"wind\"><wind start_delay=\"1; 1\"/></wind>");
    update(1.0f);
    ASSERT_TRUE(sounds_object_->ambients()->has_ambients());
    sounds_object_->set_group_volume("birds", 0.5f, 0.0f);
    sounds_object_->enable_group("birds", false);
    // This holder opens the same level node that the scene object reads, so setting its property
    // acts as a live edit.
    orvex::popcap::PopCapPropertyHolder node("root/scenes/hall/sounds", "hall");
    // Dropping "wind" from the list removes that group. The birds group stays and keeps both its
    // volume of 0.5 and its switched-off state.
    node.properties()->own_property("groups")->set_value("birds");
    EXPECT_FALSE(sounds_object_->ambients()->has_ambients()) << "every ambient stops";
    ASSERT_EQ(sounds_object_->groups().size(), 1u);
    EXPECT_FLOAT_EQ(sounds_object_->groups().at("birds")->volume, 0.5f);
    EXPECT_FALSE(sounds_object_->groups().at("birds")->enabled);
}

TEST_F(Ambients, WaitsResumeFromASave) {
    open("groups=\"birds\"><birds sounds=\"tweet\"><tweet start_delay=\"4; 4\" delay=\"2; 2\"/></birds>");
    update(1.5f);
    sounds_object_->set_group_volume("birds", 0.5f, 0.0f);
    const std::string bytes = saved_bytes(*sounds_object_);
    bv::SoundsSceneObject copy;
    // The copy is a bare object outside any scene, so what it holds afterwards comes from the
    // saved bytes.
    ASSERT_TRUE(read_bytes(copy, bytes));
    ASSERT_EQ(copy.groups().count("birds"), 1u);
    EXPECT_FLOAT_EQ(copy.groups().at("birds")->volume, 0.5f);
    EXPECT_FLOAT_EQ(copy.groups().at("birds")->sounds.at("tweet")->time_left, 2.48f) << "4 less the opening 0.02 and 1.5";
    EXPECT_EQ(copy.groups().at("birds")->sounds.at("tweet")->ambient_id, -1);
    // A damaged count fails the read instead of making groups.
    std::string damaged = bytes.substr(0, 4) + std::string("\xFF\xFF\xFF\x0F", 4);
    // Read low byte first, the new count is 0x0FFFFFFF, over 268 million groups with no data
    // behind them.
    bv::SoundsSceneObject broken;
    EXPECT_FALSE(read_bytes(broken, damaged));
}

TEST_F(Ambients, SoundsStartingInTheFadeInWindowFadeIn) {
    write_file("xml/properties.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><common><params "
                                     "attach_scene_ambients_fade_in_time=\"1\"/></common></root>\n");
    // The property file is registered before the hall opens, because the fade-in window is already
    // counting down in the opening update.
    orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager(
        orvex::popcap::common_property_manager_id, "xml/properties.xml");
    open("groups=\"birds\"><birds sounds=\"tweet\"><tweet start_delay=\"1; 1\"/></birds>");
    EXPECT_NEAR(sounds_object_->fade_in_time_left(), 0.98f, 1e-5f) << "the first update ran";
    // The remaining 0.98 seconds close the window in the same update that ends the one second
    // wait, so the sound starts at full volume without a fade.
    update(0.98f);
    const std::int32_t id = sound("birds", "tweet").ambient_id;
    ASSERT_NE(id, -1);
    EXPECT_EQ(sounds_object_->fades().size(), 0u) << "the window had closed";

    // The first scene is detached before a second hall opens, which begins a new window. With no
    // start delay, its sound begins in the opening update while that window is still open.
    detach(scene_);
    open("groups=\"birds\"><birds sounds=\"tweet\"><tweet start_delay=\"0; 0\"/></birds>");
    ASSERT_EQ(sounds_object_->fades().size(), 1u);
    EXPECT_FLOAT_EQ(sounds_object_->fades().front().duration, 1.0f);
    update(0.5f);
    // Started in the opening update; 0.52 of the second faded since.
    EXPECT_NEAR(volume_of(sound("birds", "tweet").ambient_id), 0.52f, 0.006f);
}

TEST_F(Ambients, FadeTimesThatWouldNeverEndChangeTheVolumeAtOnce) {
    write_file("xml/properties.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><common><params "
                                     "attach_scene_ambients_fade_in_time=\"inf\"/></common></root>\n");
    orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager(
        orvex::popcap::common_property_manager_id, "xml/properties.xml");
    open(birds);
    EXPECT_EQ(sounds_object_->fade_in_time_left(), 0.0f) << "an endless fade-in window is none";
    update(1.0f);
    const std::int32_t id = sound("birds", "tweet").ambient_id;
    ASSERT_NE(id, -1);
    EXPECT_TRUE(sounds_object_->fades().empty());
    EXPECT_FLOAT_EQ(volume_of(id), 1.0f);
    const float volumes[] = {0.5f, 0.25f};
    // Neither infinity nor NaN could ever count down to an end. Each time is paired with its own
    // volume, so the second check can't pass on what the first left behind.
    const float times[] = {std::numeric_limits<float>::infinity(), std::nanf("")};
    for (int i = 0; i < 2; ++i) {
        sounds_object_->set_group_volume("birds", volumes[i], times[i]);
        EXPECT_TRUE(sounds_object_->fades().empty()) << times[i];
        EXPECT_FLOAT_EQ(volume_of(id), volumes[i]) << times[i];
    }
}

TEST_F(Ambients, TakenAmbientsLeaveTheObjectSilent) {
    open(birds);
    update(1.0f);
    const auto taken = sounds_object_->take_ambients();
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->has_ambients());
    EXPECT_FALSE(sounds_object_->ambients());
    // With the manager handed over, updates and volume changes must manage without it. The group
    // still records 0.5 at once although a one second fade was asked for.
    update(1.0f);
    sounds_object_->set_group_volume("birds", 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(sounds_object_->groups().at("birds")->volume, 0.5f);
}

TEST_F(Ambients, AMissingSoundInDesignModeWritesNoFile) {
    set_design_mode(true);
    // No wave file is written for this sound. Design mode is on, yet opening must not create one,
    // and the sound has to stay silent after its wait.
    open("groups=\"birds\"><birds sounds=\"missing\"/>", {});
    EXPECT_FALSE(fs::exists("data/objects/hall/sounds/missing.wav"));
    update(1.0f);
    EXPECT_EQ(sound("birds", "missing").ambient_id, -1);
}

} // namespace
