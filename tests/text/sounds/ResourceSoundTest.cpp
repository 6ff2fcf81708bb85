/*
 * Checks how sound files become shared handles, with and without the resource manager's sound
 * loader. The fixture binds a sound manager and a music interface on a null device to the global
 * sound system, then registers the loader and installs the manager. Tests write small silent WAV
 * files into a scratch folder, load them by path and look at the handle, the resource behind it
 * and the sound manager's count. A handle with id -1 stands for a sound that could not be loaded.
 */
#include "../../orvex/popcap/resources/PopcapResourceTestSupport.h"

#include <orvex/popcap/ResourceSound.h>
#include <resources/GroupResourceManager.h>

#include "sexy/MusicInterface.h"
#include "sexy/SoundManager.h"

#include <filesystem>

namespace popcap = orvex::popcap;
namespace resources = orvex::resources;

namespace {

// A mono 16-bit PCM WAV of n silent samples at 22050 Hz.
std::string wav(int samples) {
    // Copies the bytes in the machine's own order, so the header fields come out little-endian, as
    // RIFF wants them, on a little-endian machine.
    auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    // Two bytes per sample: 100 samples make 200 bytes of data and a RIFF size of 236. The byte
    // rate of 44100 is likewise 22050 times two.
    const std::uint32_t data = samples * 2;
    return "RIFF" + u32(36 + data) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(22050) +
           u32(44100) + u16(2) + u16(16) + "data" + u32(data) + std::string(data, '\0');
}

class ResourceSounds : public ::testing::Test {
protected:
    void SetUp() override {
        // The sound system is global, so leftovers of an earlier test are dropped before the new
        // managers are bound.
        popcap::detail::reset_sounds();
        popcap::bind_sound_system({&manager, &music, [](double) {}, [](double) {}});
        grm.add_loader(popcap::ResourceSound::type_name(), std::make_shared<popcap::ResourceSoundLoader>());
        grm.start("", "", 0, false);
        resources::set_resource_manager(&grm);
    }
    void TearDown() override {
        resources::set_resource_manager(nullptr);
        grm.stop();
        popcap::detail::reset_sounds();
        // The binding holds the addresses of two members, so it is emptied before they are
        // destroyed.
        popcap::bind_sound_system({});
    }
    std::shared_ptr<popcap::ResourceSound> resource(const std::string& path) {
        // Gives null when the load returns nothing or a resource of another type, hence the ASSERT
        // in the tests that use it.
        return std::dynamic_pointer_cast<popcap::ResourceSound>(
            grm.load(popcap::ResourceSound::type_name(), path, ""));
    }

    prtest::Scratch scratch;
    // Declared before the two managers that are built from it, so it exists first.
    std::shared_ptr<Sexy::AudioDevice> device = Sexy::AudioDevice::Open(Sexy::NullSinkConfig());
    Sexy::SoundManager manager{device};
    Sexy::MusicInterface music{device};
    resources::GroupResourceManager grm;
};

TEST_F(ResourceSounds, HandleKeptByACallerKeepsTheResourceInUse) {
    prtest::write_file("sfx/door.wav", wav(100));
    popcap::SoundPtr sound = popcap::load_resource_sound("sfx/door.wav", false);
    ASSERT_TRUE(sound);
    EXPECT_NE(sound->id(), -1);
    const auto held = resource("sfx/door.wav");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->sound(), sound); // one resource, one handle
    EXPECT_FALSE(held->is_empty());
    EXPECT_GT(held->size(), 0u);
    EXPECT_TRUE(held->is_in_use());
    // Asking for a placeholder makes no difference when the sound is there: the same handle comes
    // back.
    EXPECT_EQ(popcap::load_resource_sound("sfx/door.wav", true), sound);
    sound.reset();
    // The handle kept inside the resource does not count as use; only a caller's copy does.
    EXPECT_FALSE(held->is_in_use());
}

TEST_F(ResourceSounds, MissingSoundIsEmptyAndGetsAPlaceholderOnlyWhenAsked) {
    const int before = manager.GetNumSounds();
    popcap::SoundPtr plain = popcap::load_resource_sound("sfx/missing.wav", false);
    // A failed load still returns a handle, so callers must look at its id and not at the pointer.
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->id(), -1);
    EXPECT_EQ(manager.GetNumSounds(), before);
    const auto held = resource("sfx/missing.wav");
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->is_empty());
    EXPECT_EQ(held->size(), 0u);

    popcap::SoundPtr placeholder = popcap::load_resource_sound("sfx/gone.wav", true);
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->id(), -1); // this load still has no sound
    // The sound manager gains an entry even though the returned handle keeps the id -1.
    EXPECT_EQ(manager.GetNumSounds(), before + 1);
    // The placeholder lives in memory under the sound's name: nothing is
    // written, and asking again makes no second one.
    EXPECT_FALSE(std::filesystem::exists("sfx/gone.wav"));
    EXPECT_EQ(popcap::load_resource_sound("sfx/gone.wav", true)->id(), -1);
    EXPECT_EQ(manager.GetNumSounds(), before + 1);
}

TEST_F(ResourceSounds, WithoutTheLoaderSoundsLoadDirectly) {
    // A second manager without the sound loader takes over, so the load has to go past the
    // resources to the sound manager.
    resources::GroupResourceManager bare;
    bare.start("", "", 0, false);
    resources::set_resource_manager(&bare);
    prtest::write_file("click.wav", wav(10));
    const popcap::SoundPtr sound = popcap::load_resource_sound("click.wav", false);
    EXPECT_NE(sound->id(), -1);
    resources::set_resource_manager(nullptr);
    const popcap::SoundPtr again = popcap::load_resource_sound("click.wav", false);
    // Both direct loads, with a manager lacking the loader and with none, end at the same sound
    // for the same path.
    EXPECT_EQ(again->id(), sound->id());
    // The fixture's manager is put back before the local one stops, so the global pointer does not
    // outlive what it refers to.
    resources::set_resource_manager(&grm);
    bare.stop();
}

} // namespace
