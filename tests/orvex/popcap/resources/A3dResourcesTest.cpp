/*
 * Tests animations loaded through the group resource manager, and the localized sound paths of the
 * framework's own resource manager. A text backend stands in for the 3D subsystem: it accepts a
 * file whose text starts with "a3d" and counts the loads into each object. The A3dResources
 * fixture installs the backend, registers the loader and localizer, starts the manager and then
 * makes it the global one; tear-down goes the other way. LocalSounds writes a manifest with one
 * sound, loads its group and looks at the path recorded for it.
 */
#include "orvex/popcap/resources/A3dResources.h"

#include "PopcapResourceTestSupport.h"

#include "orvex/popcap/paths/Language.h"
#include "orvex/popcap/resources/ImageResources.h"
#include "sexy/SoundManager.h"

#include <fstream>

// A stand-in for the 3D animation subsystem's model: the file's text.
namespace orvex::popcap::a3d {
// This definition has the full name of the real type, so linking another definition into the same
// program would break the one-definition rule.
class Animation {
public:
    std::string content;
    // Counts the successful loads into this one object, so a reload in place shows as 2, while a
    // newly made object would show 1.
    int loads = 0;
};
} // namespace orvex::popcap::a3d

namespace popcap = orvex::popcap;
using prtest::Scratch;
using prtest::write_file;

namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Loads files whose text starts with "a3d"; flags must be those of the resource.
class TextA3dBackend : public popcap::A3dAnimationBackend {
public:
    std::shared_ptr<orvex::popcap::a3d::Animation> load_animation(const std::string& path, int flags) override {
        auto animation = std::make_shared<orvex::popcap::a3d::Animation>();
        // Other flags or a refused text give null, which the tests see as an empty animation.
        if (flags != 2 || !load_with_default_loader(*animation, path, flags)) return nullptr;
        return animation;
    }
    bool load_with_default_loader(orvex::popcap::a3d::Animation& animation, const std::string& path, int) override {
        const std::string text = read_text(path);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. It comes before any change to the animation, so a refused text leaves the
        // old content and count alone.
        if (text.rfind("a3d", 0) != 0) return false;
        animation.content = text;
        ++animation.loads;
        return true;
    }
    std::uint32_t memory_size(const orvex::popcap::a3d::Animation& animation) override {
        // A fixed 272 plus the length of the text: "a3d first" has 9 characters and counts as 281,
        // the sum the size test expects.
        return 272 + static_cast<std::uint32_t>(animation.content.size());
    }
};

struct A3dResources : ::testing::Test {
    Scratch scratch;
    resources::GroupResourceManager grm;
    void SetUp() override {
        popcap::set_a3d_animation_backend(std::make_shared<TextA3dBackend>());
        popcap::register_a3d_loader_and_localizer(grm, "de");
        grm.start("", "", 0, false);
        resources::set_resource_manager(&grm);
    }
    void TearDown() override {
        resources::set_resource_manager(nullptr);
        grm.stop();
        popcap::set_a3d_animation_backend(nullptr);
    }
};

TEST_F(A3dResources, LoadsSizesAndReloadsIntoTheSameObject) {
    write_file("anim/cat.a3d", "a3d first");
    auto animation = popcap::load_resource_a3d("anim/cat.a3d");
    ASSERT_TRUE(animation);
    EXPECT_EQ("a3d first", animation->content);
    // The key is built from type, path and a third, empty part; all three have to agree with those
    // of the load for the cached entry to be found.
    auto resource = grm.find_loaded(resources::ResourceDesc("a3d::animation", "anim/cat.a3d", "").key);
    EXPECT_EQ(272u + 9u, resource->size());
    EXPECT_TRUE(resource->is_in_use());

    write_file("anim/cat.a3d", "a3d second");
    prtest::touch_later("anim/cat.a3d");
    grm.check_and_reload();
    // The reload fills the object already handed out, so the pointer held since the first load
    // shows the new text.
    EXPECT_EQ(animation.get(), popcap::load_resource_a3d("anim/cat.a3d").get());
    EXPECT_EQ("a3d second", animation->content);
    EXPECT_EQ(2, animation->loads);
}

TEST_F(A3dResources, UnloadableFileIsEmptyAndDroppedByCheckAndReload) {
    write_file("bad.a3d", "not an animation");
    EXPECT_FALSE(popcap::load_resource_a3d("bad.a3d"));
    // A failed load still leaves an entry in the cache, and it stays there until check_and_reload
    // removes it.
    EXPECT_EQ(1u, grm.cached_count());
    grm.check_and_reload();
    EXPECT_EQ(0u, grm.cached_count());
}

TEST_F(A3dResources, LanguageFolderIsTriedFirst) {
    write_file("data/anim/door.a3d", "a3d common");
    EXPECT_EQ("a3d common", popcap::load_resource_a3d("data/anim/door.a3d")->content);
    write_file("data_de/anim/gate.a3d", "a3d german");
    write_file("data/anim/gate.a3d", "a3d common");
    // A second manager is used because the fixture registered its localizer before data_de was
    // there. It is never started, and load still works on it directly.
    resources::GroupResourceManager fresh;
    popcap::register_a3d_loader_and_localizer(fresh, "de"); // data_de exists now
    EXPECT_EQ("data_de/anim/gate.a3d", fresh.load("a3d::animation", "data/anim/gate.a3d", "")->path());
}

TEST_F(A3dResources, WithoutBackendEveryAnimationIsEmpty) {
    // The file below has acceptable text, so the empty result comes from the missing backend
    // alone.
    popcap::set_a3d_animation_backend(nullptr);
    write_file("x.a3d", "a3d ok");
    EXPECT_FALSE(popcap::load_resource_a3d("x.a3d"));
}

// ---- sounds of the makers' framework resource manager ------------------------------

std::string wav() {
    // Copies the number as it lies in memory, which gives the little-endian order of a WAV file
    // only on a little-endian machine.
    auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size of 44 is 4 for "WAVE", 24 for the fmt chunk and 16 for the data chunk. One
    // channel of 16-bit samples at 22050 per second makes 44100 bytes per second, and the 8 data
    // bytes are four silent samples.
    return "RIFF" + u32(44) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(22050) + u32(44100) + u16(2) +
           u16(16) + "data" + u32(8) + std::string(8, '\0');
}

struct LocalSounds : ::testing::Test {
    Scratch scratch;
    // The order of these members matters: sounds is built from device and rm takes the address of
    // sounds, and they are destroyed in reverse.
    std::shared_ptr<Sexy::AudioDevice> device = Sexy::AudioDevice::Open(Sexy::NullSinkConfig());
    Sexy::SoundManager sounds{device};
    popcap::ResourceManager rm{&sounds};
    void SetUp() override { popcap::set_language("de"); }
    void TearDown() override { popcap::set_language(""); }
    std::string loaded_path(const std::string& sound_path) {
        write_file("res.xml", "<ResourceManifest><Resources id=\"s\"><Sound id=\"a\" path=\"" + sound_path +
                                  "\"/></Resources></ResourceManifest>");
        EXPECT_TRUE(rm.parse_manifest_file("res.xml"));
        // The result is not looked at here; the tests ask has_failed() afterwards.
        rm.load_group("s");
        return rm.sound_record("a")->path;
    }
};

TEST_F(LocalSounds, LocalizedFileWithAnyExtensionIsUsed) {
    write_file("data/snd/click.wav", wav());
    write_file("data/de/snd/click.ogg.wav", wav()); // a longer name does not count
    write_file("data/de/snd/click.wav", wav());
    // The recorded path is in lower case, lies below the language folder and still has no
    // extension.
    EXPECT_EQ("data/de/snd/click", loaded_path("Data/Snd/Click"));
    EXPECT_FALSE(rm.has_failed());
}

TEST_F(LocalSounds, FolderOfThatNameDoesNotCount) {
    write_file("data/snd/click.wav", wav());
    std::filesystem::create_directories("data/de/snd/click.dir");
    std::filesystem::create_directories("data/de/snd/click");
    // Both click.dir and click fit by name, but they are folders, so the common path is kept.
    EXPECT_EQ("data/snd/click", loaded_path("data/snd/click"));
    EXPECT_FALSE(rm.has_failed());
}

TEST(DiskFileMatches, ExtensionAndFolders) {
    Scratch scratch;
    write_file("a/b.txt", "x");
    std::filesystem::create_directories("a/c.d");
    EXPECT_TRUE(popcap::disk_file_matches("a/b.txt"));
    // A backslash counts as a separator, and a name without extension is matched by b.txt.
    EXPECT_TRUE(popcap::disk_file_matches("a\\b"));
    // Only the folder c.d would fit this name, and folders are not counted.
    EXPECT_FALSE(popcap::disk_file_matches("a/c"));
    EXPECT_FALSE(popcap::disk_file_matches("a/c.d"));
    EXPECT_FALSE(popcap::disk_file_matches("nothing/at/all"));
}

} // namespace
