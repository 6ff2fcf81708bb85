// Loading: the entry points, textures through the cache, videos, sounds.
#include "A3dTestSupport.h"

#include "../platform/popcap/sound/SoundTestUtil.h"

#include <appkit/AppKit.h>
#include <d3d/framework/VideoImage.h>
#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap/resources/Sounds.h>
#include <sexy/SoundManager.h>

#include <m/log.h>

#include <limits>

namespace a3dtest {
namespace {

namespace popcap = orvex::popcap;
namespace cv = orvex::popcap::config_values;

// A video image that only remembers what it was asked.
class FakeVideo : public Sexy::VideoImage {
public:
    float duration() override { return 4.5f; }
    void open(const std::string& path) override { opened = path; }
    void close() override {}
    void update_frame(float previous) override { updates.push_back(previous); }
    void refresh() override {}
    void set_play_state(int) override {}
    std::string opened;
    std::vector<float> updates;
};

// Members are built in the order they are declared, and `sounds` is constructed from `device`, so
// `device` has to stay above it.
struct Load : ::testing::Test {
    Scratch scratch;
    std::shared_ptr<Sexy::AudioDevice> device = Sexy::AudioDevice::Open(Sexy::NullSinkConfig());
    Sexy::SoundManager sounds{device};
    appkit::ScriptedMessageBox boxes;
    FakeLoader loader;

    // The texture cache, the sound binding, the design-mode value and the log settings live
    // outside the fixture, so what one test leaves behind would reach the next. That is why the
    // same state is reset here and again in TearDown.
    void SetUp() override {
        popcap::detail::reset_sounds();
        // The binding holds the address of a fixture member, which is valid only as long as this
        // fixture is.
        popcap::bind_sound_system({&sounds, nullptr, nullptr, nullptr});
        a3d::texture_cache_clear();
        boxes.mEcho = false;
        orvex::global_log_settings().suspension = 1;
    }
    // The test framework calls this before the members are destroyed, so the binding to `sounds`
    // is dropped while `sounds` still exists. The video makers are removed because the video test
    // registers one that refers to a local variable of its own body.
    void TearDown() override {
        orvex::global_log_settings().suspension = 0;
        set_design_mode(false);
        a3d::register_video_image_maker(".ogv", nullptr);
        a3d::register_video_image_maker(".ivf", nullptr);
        a3d::texture_cache_clear();
        popcap::detail::reset_sounds();
        popcap::bind_sound_system({});
    }
    // The value goes into the configuration first and `load()` comes second, so that the config
    // value picks up what was just stored. Setting without loading would leave the order of the
    // two steps, and so the mode seen by the test, wrong.
    static void set_design_mode(bool on) {
        popcap::app_config().set(cv::debug_design_mode.path(), on);
        cv::debug_design_mode.load();
    }
    // An animation file of the objects, written as the writer does.
    static void save(const std::string& path, const std::vector<a3d::ObjectPtr>& objects) {
        a3d::Animation a;
        a.objects = objects;
        write_file(path, orvex::a3d_tools::animation_bytes(a));
    }
    // The quad is given no image, only a name, so a picture on the map after loading must have
    // come through the loader.
    static a3d::ObjectPtr textured(const std::string& texture) {
        auto object = screen_quad(nullptr, 0, 0, 4, 4, texture);
        object->material.diffuse_map.texture_name = texture;
        return object;
    }
    // The assertion returns from this helper only, which is why the helper returns void; the
    // calling test carries on after a failure here.
    static void save_sounds(const std::string& path, std::vector<std::string> names) {
        a3d::Animation a;
        for (std::string& name : names) {
            auto info = std::make_shared<a3d::Animation::SoundInfo>();
            info->name = std::move(name);
            a.sounds.push_back(info);
        }
        std::string error;
        ASSERT_TRUE(orvex::a3d_tools::save_animation_sounds(path, a, &error)) << error;
    }
    static std::string wav() { return soundtest::WavBytes(soundtest::Sine(440, 0.1, 8000, 1), 8000, 1, 16); }
};

TEST_F(Load, AMissingPathGivesNothingAndNoBoxInAnyMode) {
    // Design mode together with mode 1 is the pair that raises a box for a missing picture. It is
    // switched on here to show that a missing animation file raises none even then.
    set_design_mode(true);
    for (int mode : {0, 1, 2})
        EXPECT_FALSE(a3d::load_animation_with_loader("anim/none.a3d", mode, loader)) << mode;
    EXPECT_FALSE(a3d::load_animation("anim/none.a3d"));
    EXPECT_TRUE(boxes.mCalls.empty());
    EXPECT_TRUE(loader.requests.empty());
}

TEST_F(Load, ADamagedFileGivesNothing) {
    save("anim/cut.a3d", {textured("wall.png")});
    std::string bytes;
    {
        // The inner scope closes the reader before the same path is written again.
        std::ifstream in("anim/cut.a3d", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Half of a valid file still begins correctly, so the loader has to fail on data that ends too
    // early and not on a bad start. The empty file below covers the case with no start at all.
    write_file("anim/cut.a3d", bytes.substr(0, bytes.size() / 2));
    EXPECT_FALSE(a3d::load_animation_with_loader("anim/cut.a3d", 2, loader));
    write_file("anim/empty.a3d", "");
    EXPECT_FALSE(a3d::load_animation_with_loader("anim/empty.a3d", 2, loader));
}

TEST_F(Load, MissingTexturesLoadAndDrawNothing) {
    save("anim/bare.a3d", {textured("wall.png"), textured("floor")});
    const a3d::AnimationPtr a = a3d::load_animation_with_loader("anim/bare.a3d", 2, loader);
    ASSERT_TRUE(a);
    // The requested name is the folder of the animation plus the texture name without its
    // extension: "anim/" and "wall.png" give "anim/wall". Both misses are asked for, in object
    // order, and the load still succeeds.
    EXPECT_EQ(loader.requests, (std::vector<std::string>{"anim/wall", "anim/floor"}));
    EXPECT_EQ(a->objects[0]->material.diffuse_map.texture_name, "wall"); // the extension is cut
    EXPECT_EQ(a->objects[0]->material.diffuse_map.folder, "anim/");
    EXPECT_TRUE(a->get_render_chunks(0).empty());
    EXPECT_TRUE(a->sounds.empty());
    // A file at the root loads its textures without a folder.
    save("top.a3d", {textured("sky")});
    ASSERT_TRUE(a3d::load_animation_with_loader("top.a3d", 2, loader));
    EXPECT_EQ(loader.requests.back(), "sky");
}

TEST_F(Load, MemorySizeCountsObjectsAndTheirNames) {
    a3d::Animation a;
    EXPECT_EQ(a.memory_size(), 272u);
    auto object = textured("abc");
    object->name = "hero";
    object->link_name = "hand";
    object->material.second_map.texture_name = "mask";
    object->material.diffuse_map.video_name = "abc.ogv";
    a.objects.push_back(object);
    // The lengths of the strings are added to fixed amounts: 4 + 4 for "hero" and "hand", 3 + 7
    // for "abc" and "abc.ogv", 4 for "mask". The 218 is counted once for each of the two maps, and
    // the total is 2240. A change to what is counted has to change this sum.
    EXPECT_EQ(a.memory_size(), 272u + 1030 + 4 + 4 + 480 + (218 + 3 + 7) + (218 + 4));
}

TEST_F(Load, TexturesAreSharedByNormalisedKeyWhileAnyoneHoldsThem) {
    auto picture = solid_image(4, 4, 0xFFFFFFFF);
    loader.images["anim/wall"] = picture;
    save("Anim/twice.a3d", {textured("Wall.PNG"), textured("wall.jpg")});
    a3d::AnimationPtr a = a3d::load_animation_with_loader("Anim/twice.a3d", 2, loader);
    ASSERT_TRUE(a);
    // "Wall.PNG" and "wall.jpg" in folder "Anim" both normalise to "anim/wall", so the second
    // object is served from the cache and the loader is asked once.
    EXPECT_EQ(loader.requests, (std::vector<std::string>{"anim/wall"}));
    EXPECT_EQ(a->objects[0]->material.diffuse_map.texture, picture);
    EXPECT_EQ(a->objects[1]->material.diffuse_map.texture, picture);
    // The name comes first and the folder second. Backslashes become slashes, letters become lower
    // case, and just the last extension is cut, so "Tex.Name.png" keeps its inner dot.
    EXPECT_EQ(a3d::texture_cache_key("Sub\\Tex.Name.png", "A\\B"), "a/b/sub/tex.name");
    // Released by everyone, the picture is loaded again.
    a.reset();
    // The animation, this local and the loader's own map each held the picture. If one of them
    // kept it, the cache could still hand it out and the second request below would not happen.
    picture.reset();
    loader.images.clear();
    loader.images["anim/wall"] = solid_image(4, 4, 0xFF000000);
    ASSERT_TRUE(a3d::load_animation_with_loader("Anim/twice.a3d", 2, loader));
    EXPECT_EQ(loader.requests.size(), 2u);
}

TEST_F(Load, MissingPicturesAreReportedByMode) {
    struct Case {
        int mode;
        bool design;
        std::size_t boxes;
        std::size_t loads_of_two; // a reported miss is not cached
    };
    // A miss is looked up again each time: the cache keeps only pictures.
    const Case cases[] = {{1, true, 1, 2}, {1, false, 0, 2}, {0, true, 0, 2}, {2, true, 0, 2}, {5, true, 0, 2}};
    for (const Case& c : cases) {
        set_design_mode(c.design);
        a3d::texture_cache_clear();
        boxes.mCalls.clear();
        loader.requests.clear();
        FakeLoader& l = loader;
        EXPECT_FALSE(a3d::load_map_texture_cached("gone.png", "anim", l, c.mode));
        EXPECT_FALSE(a3d::load_map_texture_cached("gone.png", "anim", l, c.mode));
        // The box count in a row is per call, and each row makes two calls, so the first row
        // expects 1 x 2 = 2 boxes. The load count below is already the total for both calls.
        ASSERT_EQ(boxes.mCalls.size(), c.boxes * 2) << c.mode << c.design;
        if (c.boxes) {
            EXPECT_EQ(boxes.mCalls[0].caption, "Error");
            EXPECT_EQ(boxes.mCalls[0].text, "File :anim/gone not found!");
        }
        EXPECT_EQ(loader.requests.size(), c.loads_of_two) << c.mode << c.design;
    }
}

TEST_F(Load, NamesLeavingTheDataFolderAreRefused) {
    // A picture is provided under the very name that the first entry would lead to. Its absence
    // after loading therefore shows that the name was refused, not that nothing was found.
    loader.images["anim/../secret"] = solid_image(1, 1, 0xFFFFFFFF);
    // The first three names cover a step to the parent folder, an absolute path and a drive
    // letter. The last is an ordinary name and shows that a refused neighbour does not stop the
    // rest of the load.
    save("anim/evil.a3d", {textured("../secret.png"), textured("/etc/key"), textured("c:\\key"), textured("ok")});
    const a3d::AnimationPtr a = a3d::load_animation_with_loader("anim/evil.a3d", 2, loader);
    ASSERT_TRUE(a);
    EXPECT_EQ(loader.requests, (std::vector<std::string>{"anim/ok"}));
    EXPECT_FALSE(a->objects[0]->material.diffuse_map.texture);
    // Two dots at the start of a longer name are allowed; they are refused when they make up a
    // whole path component. The next line shows that a backslash separates components too.
    EXPECT_TRUE(a3d::is_safe_data_name("sub/..x/name"));
    EXPECT_FALSE(a3d::is_safe_data_name("sub\\..\\name"));
}

TEST_F(Load, VideosBesideTheTextureBecomeItsVideoImage) {
    std::vector<std::shared_ptr<FakeVideo>> made;
    // The lambda keeps a reference to `made`, so it must not be called once this test body has
    // ended.
    auto maker = [&] {
        made.push_back(std::make_shared<FakeVideo>());
        return made.back();
    };
    a3d::register_video_image_maker(".ogv", maker);
    // The upper-case spelling is deliberate: files ending in ".ivf" must still find this maker.
    a3d::register_video_image_maker(".IVF", maker);
    // The files can be empty because FakeVideo never reads them; it is enough that they exist
    // beside the animation.
    write_file("anim/fire_Loop.ogv", "");
    write_file("anim/fire_Loop.ivf", "");
    write_file("anim/smoke.ivf", "");
    auto masked = textured("plain");
    masked->material.second_map.texture_name = "smoke"; // second maps open videos as alpha
    save("anim/fx.a3d", {textured("fire_Loop.png"), masked});
    const a3d::AnimationPtr a = a3d::load_animation_with_loader("anim/fx.a3d", 2, loader);
    ASSERT_TRUE(a);
    ASSERT_EQ(made.size(), 2u);
    // The two maps with a video ask for no picture, so the plain diffuse map is the only one to
    // reach the loader.
    EXPECT_EQ(loader.requests, (std::vector<std::string>{"anim/plain"}));
    const a3d::Map& fire = a->objects[0]->material.diffuse_map;
    EXPECT_EQ(fire.video_name, "fire_Loop.ogv"); // Theora before VP8
    EXPECT_EQ(made[0]->opened, "anim/fire_Loop.ogv");
    // The "_Loop" ending of the name makes the difference between the two videos: "fire_Loop" gets
    // play mode 3 and loop mode 1, "smoke" gets 1 and 0.
    EXPECT_EQ(made[0]->play_mode(), 3);
    EXPECT_FALSE(made[0]->alpha_only());
    ASSERT_EQ(fire.controllers().size(), 1u);
    auto* video = dynamic_cast<a3d::MapVideoTextureController*>(fire.controllers()[0].get());
    ASSERT_TRUE(video);
    EXPECT_EQ(video->loop_mode(), 1);
    // The end of the controller is the duration reported by the video, 4.5 in FakeVideo.
    EXPECT_EQ(video->end(), 4.5f);
    EXPECT_EQ(made[1]->opened, "anim/smoke.ivf");
    EXPECT_EQ(made[1]->play_mode(), 1);
    EXPECT_TRUE(made[1]->alpha_only());
    EXPECT_EQ(a->objects[1]->material.second_map.controllers()[0]->loop_mode(), 0);
    // The time reaches the video through its controller, enabled or not.
    video->set_enabled(false);
    // The speed must not scale the clock either: at time 1.25 the video is given 1.25, not 2.5.
    video->set_speed(2);
    a->set_time(1.25f);
    EXPECT_EQ(made[0]->clock(), 1.25f);
    // Without a maker the map stays empty.
    a3d::register_video_image_maker(".ogv", nullptr);
    ASSERT_TRUE(a3d::load_animation_with_loader("anim/fx.a3d", 2, loader)) ;
    // There is also a "fire_Loop.ivf" on disk. Falling back to it when ".ogv" has no maker would
    // give 4 here, so the count also shows that no such fallback happens.
    EXPECT_EQ(made.size(), 3u); // only the VP8 one
}

TEST_F(Load, TextureFramesAndTheirSources) {
    loader.images["anim/run_0"] = solid_image(8, 8, 0xFFFF0000);
    auto object = textured("atlas");
    object->material.diffuse_map.frames = {{"run_0.png"}, {"run_1.png"}};
    save("anim/run.a3d", {object});
    const a3d::AnimationPtr a = a3d::load_animation_with_loader("anim/run.a3d", 2, loader);
    ASSERT_TRUE(a);
    const a3d::Map& map = a->objects[0]->material.diffuse_map;
    // The missing frame keeps its place in the list, so frame numbers still match their entries.
    // The map's own texture becomes the first frame, and "atlas" is not what ends up there.
    ASSERT_EQ(map.frame_images.size(), 2u);
    EXPECT_TRUE(map.frame_images[0]);
    EXPECT_FALSE(map.frame_images[1]); // missing: an empty entry
    EXPECT_EQ(map.texture, map.frame_images[0]);

    a3d::TextureSequence sequence;
    sequence.count = 10;
    sequence.frame_time = 0.1f;
    sequence.start = 1;
    // The frame is the distance from the start divided by the frame time, cut to an integer. 1.25
    // gives 0.25 / 0.1 = 2.5, so 2; 0.75 lies equally far before the start and also gives 2. Time
    // 5 would give 40 and is held at the last frame, 9, without wrapping round.
    for (const auto& [time, frame] : std::vector<std::pair<float, int>>{{1.25f, 2}, {0.75f, 2}, {5, 9}, {1, 0}})
        EXPECT_EQ(sequence.frame_at(time), frame) << time;
    // Start plus count times frame time: 1 + 10 x 0.1 = 2.
    EXPECT_FLOAT_EQ(sequence.end(), 2.0f);
    sequence.count = 1;
    EXPECT_EQ(sequence.frame_at(5), 0);

    a3d::TextureSwitcher switcher;
    // The default end is 1e12, which as a float is 999999995904.
    EXPECT_EQ(switcher.end(), 999999995904.0f);
    EXPECT_EQ(switcher.frame_at(3), 0); // no keys
    switcher.count = 3;
    // Each key is a frame followed by its time, and a key holds until the next one. At 0.5 the key
    // of time 0 applies, at 2 the key of time 1.
    switcher.keys.insert({-4, 0});
    switcher.keys.insert({7, 1});
    EXPECT_EQ(switcher.frame_at(0.5f), 0); // negative -> 0
    EXPECT_EQ(switcher.frame_at(2), 2);    // beyond the count -> count - 1
    // A count of 0 or below (a damaged file) gives the first frame.
    for (const int count : {0, -5, std::numeric_limits<int>::min()}) {
        // The smallest int is included because `count - 1` would overflow for it, so a clamp has
        // to test the count before subtracting.
        switcher.count = count;
        EXPECT_EQ(switcher.frame_at(2), 0) << count;
    }
    // A version-0 record has no begin.
    Bytes b;
    b.u8(0).f32(3).u32(0).u8(0).floats({0, 0}).u32(0).i32(2);
    a3d::TextureSwitcher old;
    // Set to something other than 0 beforehand, so that the check below proves that reading resets
    // the field.
    old.begin_time = 5;
    ASSERT_TRUE(read_bytes(b.str(), [&](io::IStream& is) { old.read(is); }));
    EXPECT_EQ(old.begin(), 0.0f);
    EXPECT_EQ(old.end(), 3.0f);
    EXPECT_EQ(old.count, 2);
}

TEST_F(Load, SetTextureMatchesNamesWithAndWithoutExtension) {
    a3d::Animation a;
    a.objects = {textured("Door.png"), textured("door"), textured("door.jpg"), textured("door")};
    a.objects[3]->material.diffuse_map.frames = {{"door"}};
    auto image = solid_image(1, 1, 0);
    // A name given with an extension matches neither another extension nor a stored name that has
    // none. The loop below makes sure that no map was changed although the call reports false.
    EXPECT_FALSE(a.set_texture("door.gif", image));
    for (const auto& o : a.objects)
        EXPECT_NE(o->material.diffuse_map.texture, image);
    // Without an extension the name matches the stem whatever extension is stored, and letter case
    // is ignored.
    EXPECT_TRUE(a.set_texture("DOOR", image));
    EXPECT_EQ(a.objects[0]->material.diffuse_map.texture, image);
    EXPECT_EQ(a.objects[1]->material.diffuse_map.texture, image);
    EXPECT_EQ(a.objects[2]->material.diffuse_map.texture, image);
    EXPECT_NE(a.objects[3]->material.diffuse_map.texture, image); // a map with frames never matches
}

TEST_F(Load, SoundListsFindTheirVariants) {
    save("anim/band.a3d", {});
    // The list is found by its name: the same stem as the animation, with ".snd" in place of
    // ".a3d".
    save_sounds("anim/band.snd", {"Drum_LOOP", "bell", "none", "Horn"});
    write_file("anim/Drum_LOOP_0.wav", wav()); // the name as stored: letter case kept
    write_file("anim/bell_0.wav", wav());
    write_file("anim/bell_2.wav", wav()); // after a gap: never looked at
    write_file("anim/Horn.wav", wav());
    const a3d::AnimationPtr a = a3d::load_animation_with_loader("anim/band.a3d", 2, loader);
    ASSERT_TRUE(a);
    ASSERT_EQ(a->sounds.size(), 4u);
    const auto& drum = *a->sounds[0];
    // Looping and fading in both follow from the "_LOOP" ending of the stored name; "bell" has no
    // such ending and does not loop.
    EXPECT_TRUE(drum.loop);
    EXPECT_TRUE(drum.fade_in);
    EXPECT_EQ(drum.sounds.size(), 1u);
    // The search counts up from "_0" and stops at the first number without a file. As "bell_1"
    // does not exist, "bell_2" is not reached and one variant remains.
    EXPECT_EQ(a->sounds[1]->sounds.size(), 1u);
    EXPECT_FALSE(a->sounds[1]->loop);
    // A name without files keeps its entry with an empty list, so positions in the animation still
    // match those in the saved list.
    EXPECT_TRUE(a->sounds[2]->sounds.empty());
    ASSERT_EQ(a->sounds[3]->sounds.size(), 1u); // no variants: the name itself
    EXPECT_NE(a->sounds[3]->sounds[0]->id(), -1);
}

} // namespace
} // namespace a3dtest
