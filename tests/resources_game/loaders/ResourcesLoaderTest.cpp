/*
 * Exercises ResourcesLoader on hand-made walk results: a list goes in through take_walk_result,
 * and lookups, stepping, unloading and listing then work on the table it fills. Most tests use a
 * subclass that counts load calls instead of reading files, so they can tell when a load happens.
 * The last test uses the base class with a real music interface and follows a song's reference
 * count.
 */
#include "../GameResourcesTestSupport.h"

#include <orvex/popcap_game/ResourcesLoader.h>

#include <orvex/popcap/resources/Sounds.h>
#include <sexy/MemoryImage.h>
#include <sexy/MusicInterface.h>
#include <sexy/SoundManager.h>

using namespace orvex::popcap_game;

namespace {

// Counts the load operations and fills records with made-up objects.
class CountingLoader : public ResourcesLoader {
public:
    int images = 0, music = 0, sounds = 0;
    // The id that the next music load stores; -1 stands for a load that failed.
    std::int32_t next_song = 7;

protected:
    void load_image(ResourceData& record) override {
        ++images;
        record.image = std::make_shared<Sexy::MemoryImage>(2, 2);
    }
    void load_sound(ResourceData&) override { ++sounds; }
    void load_music(ResourceData& record) override {
        ++music;
        record.song_id = next_song;
    }
};

ResourcesWalker walker_of(const ResourceInfoList& list) {
    ResourcesWalker walker("data");
    // The list is set directly, without walking a folder, so a test decides the exact names, paths
    // and delay flags.
    walker.list() = list;
    return walker;
}

TEST(ResourcesLoader, NamesOfOnePathShareOneRecord) {
    CountingLoader loader;
    loader.take_walk_result(walker_of({{resource_image, "a", "data/pic", false},
                                       {resource_image, "b", "data/pic", true},
                                       {resource_sound, "c", "data/c.wav", false}}));
    EXPECT_TRUE(loader.filled());
    // Names are counted here, not records: a and b share one record, so three names stand for two
    // of them.
    ASSERT_EQ(loader.total_count(), 3);
    EXPECT_EQ(loader.table().at("a"), loader.table().at("b"));
    ResourceInfo info;
    // The lookup ignores case, and the returned name is the lower-case table key, not the text
    // that was asked for.
    ASSERT_TRUE(loader.find_info("B", info));
    // The record keeps the first entry's kind, path and delay flag.
    EXPECT_EQ(info, (ResourceInfo{resource_image, "b", "data/pic", false}));
    loader.unload("a");
    // Unloading under one name marks the shared record, so the change is seen under the other name
    // too.
    EXPECT_TRUE(loader.table().at("b")->pending);
    // Placed by hand as a marker in a record that is already pending; a second unload that did any
    // work would remove it.
    loader.table().at("a")->image = std::make_shared<Sexy::MemoryImage>(1, 1);
    loader.unload("b"); // pending already: nothing
    EXPECT_TRUE(loader.table().at("a")->image);
    // An unknown name must be ignored, so the call only has to return.
    loader.unload("nothing");
}

TEST(ResourcesLoader, GetImageLoadsEachTimeAndKeepsNothing) {
    CountingLoader loader;
    loader.take_walk_result(walker_of({{resource_image, "menu/start", "data/gui/menu/start", false}}));
    EXPECT_TRUE(loader.get_image("Menu/Start"));
    EXPECT_TRUE(loader.get_image("menu/start"));
    EXPECT_EQ(loader.images, 2);
    // The caller gets the image and the record stays empty, which is why the second lookup had to
    // load again.
    EXPECT_FALSE(loader.table().at("menu/start")->image);
    EXPECT_FALSE(loader.get_image("menu/quit"));
    EXPECT_EQ(loader.images, 2);
}

TEST(ResourcesLoader, SteppingCountsEntries) {
    CountingLoader empty;
    EXPECT_FALSE(empty.step());
    EXPECT_EQ(empty.loaded_count(), 0);
    EXPECT_EQ(empty.current_name(), "");

    CountingLoader loader;
    loader.take_walk_result(walker_of({{resource_image, "a", "p/a", false},
                                       {resource_image, "b", "p/b", false},
                                       {resource_image, "c", "p/c", false}}));
    EXPECT_EQ(loader.current_name(), "a");
    EXPECT_TRUE(loader.step());
    EXPECT_TRUE(loader.step());
    EXPECT_EQ(loader.current_name(), "c");
    // The result tells whether entries remain: three entries give true, true, false, and the third
    // step still counts.
    EXPECT_FALSE(loader.step());
    EXPECT_EQ(loader.loaded_count(), 3);
    EXPECT_EQ(loader.current_name(), "");
    // Stepping past the end must not raise the count above the total.
    EXPECT_FALSE(loader.step());
    EXPECT_EQ(loader.loaded_count(), 3);
    EXPECT_EQ(loader.images, 0); // stepping loads nothing
    loader.unload_all();
    EXPECT_EQ(loader.loaded_count(), 0);
    // Unloading everything also takes the stepping position back to the first name.
    EXPECT_EQ(loader.current_name(), "a");
}

TEST(ResourcesLoader, PendingMusicLoadsOnce) {
    CountingLoader loader;
    loader.take_walk_result(walker_of({{resource_music, "theme_music", "sounds/theme_music.ogg", true}}));
    EXPECT_EQ(loader.get_music("theme_music"), 7);
    EXPECT_FALSE(loader.table().at("theme_music")->pending);
    // The record already holds song 7, so this lookup returns it without a load and the counter
    // stays at 1.
    EXPECT_EQ(loader.get_music("THEME_MUSIC"), 7);
    EXPECT_EQ(loader.music, 1);
    EXPECT_EQ(loader.get_music("other"), -1);
}

TEST(ResourcesLoader, FailedMusicIsTriedAgain) {
    CountingLoader loader;
    loader.next_song = -1;
    loader.take_walk_result(walker_of({{resource_music, "m", "sounds/m_music.ogg", false}}));
    EXPECT_EQ(loader.get_music("m"), -1);
    EXPECT_EQ(loader.get_music("m"), -1);
    // A record left with -1 does not count as loaded, so two lookups make two attempts.
    EXPECT_EQ(loader.music, 2);
}

TEST(ResourcesLoader, LoadByKindCallsTheMatchingOperation) {
    CountingLoader loader;
    loader.take_walk_result(walker_of({{resource_sound, "s", "a/s", true}, {resource_none, "n", "a/n.doc", true}}));
    loader.load_by_kind(*loader.table().at("s"));
    loader.load_by_kind(*loader.table().at("n"));
    EXPECT_EQ(loader.sounds, 1);
    EXPECT_FALSE(loader.table().at("s")->pending);
    // No sound load is counted for resource_none, yet its pending flag is cleared like that of a
    // loaded record.
    EXPECT_FALSE(loader.table().at("n")->pending);
}

TEST(ResourcesLoader, UnknownSoundIsAHandleOfMinusOne) {
    CountingLoader loader;
    const SoundPtr sound = loader.get_sound("nothing");
    // An unknown name gives a real object and not null, so its id can be read without a check.
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->id(), -1);
}

TEST(ResourcesLoader, ListsInNameOrder) {
    CountingLoader loader;
    loader.take_walk_result(walker_of({{resource_image, "b", "p/b", false}, {resource_font, "a", "p/a.txt", true}}));
    // The stale entry must vanish, since listing replaces the content. The entries went in as b, a
    // and come back as a, b.
    ResourceInfoList list{{resource_none, "stale", "", false}};
    loader.list_resources(list);
    EXPECT_EQ(list, (ResourceInfoList{{resource_font, "a", "p/a.txt", true}, {resource_image, "b", "p/b", false}}));
}

} // namespace

// The base loader's music: a song id counted while a record holds it, and
// unloaded from the music interface with the last record.
class LoaderMusic : public game_resources_test::ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        // The sound state lives outside the fixture, so what an earlier test left is dropped
        // before the new members are bound.
        orvex::popcap::detail::reset_sounds();
        orvex::popcap::bind_sound_system({&manager, &music, {}, {}});
    }
    void TearDown() override {
        // The reset runs while the manager and the music interface are still bound; the empty
        // binding then lets go of their addresses before the members are destroyed.
        orvex::popcap::detail::reset_sounds();
        orvex::popcap::bind_sound_system({});
        ScratchFolder::TearDown();
    }
    // Declared before the two members built from it, because members are constructed in this order
    // and destroyed in reverse. The null sink lets the test run without audio hardware.
    std::shared_ptr<Sexy::AudioDevice> device = Sexy::AudioDevice::Open(Sexy::NullSinkConfig());
    Sexy::SoundManager manager{device};
    Sexy::MusicInterface music{device};
};

TEST_F(LoaderMusic, ASongIsCountedUntilItsRecordUnloads) {
    // A mono 16-bit PCM WAV of four silent samples.
    auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    // The sizes depend on each other: 4 samples of 2 bytes are 8 data bytes, the RIFF size is 36 +
    // 8 = 44, and 22050 samples of 2 bytes make 44100 bytes per second.
    write("sounds/theme_music.wav", "RIFF" + u32(44) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) +
                                        u32(22050) + u32(44100) + u16(2) + u16(16) + "data" + u32(8) +
                                        std::string(8, '\0'));
    ResourcesLoader loader;
    loader.take_walk_result(walker_of({{resource_music, "theme_music", "sounds/theme_music.wav", false}}));
    const std::int32_t song = loader.get_music("theme_music");
    ASSERT_NE(song, -1);
    EXPECT_EQ(music_song_ref_count(song), 1);
    loader.unload("theme_music");
    // The record held the only reference, so unloading it takes the count from 1 to 0 and puts -1
    // back into the record.
    EXPECT_EQ(music_song_ref_count(song), 0);
    EXPECT_EQ(loader.table().at("theme_music")->song_id, -1);
}
