// a3dmake from the command line, and the demo's animations it made, loaded
// through the "a3d::animation" resources from the demo package.
#include <orvex/popcap/a3d/Animation.h>
#include <orvex/popcap/resources/A3dResources.h>
#include <orvex/popcap/resources/ImageResources.h>

#include <paklib/PakFileHooks.h>
#include <paklib/PakInterface.h>
#include <resources/GroupResourceManager.h>
#include <sexy/MemoryImage.h>
#include <sexy/SexyAppBase.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace a3d = orvex::popcap::a3d;

namespace {

// Owns a folder for one test. The tests of one process share its name, but each starts with an
// empty folder, as both ends delete it.
struct Scratch {
    Scratch() {
        path = fs::temp_directory_path() / ("bv_a3dmake_" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Scratch() { fs::remove_all(path); }
    fs::path path;
};

// Gives the tool's exit code, or -1 when the pipe could not be opened or the tool did not exit by
// itself. "errors" receives standard output and standard error mixed, as the shell joins them.
int run_a3dmake(const std::string& args, std::string* errors = nullptr) {
    // Only the tool's own path is quoted here; callers must quote paths inside "args" themselves.
    const std::string command = std::string("\"") + BV_A3DMAKE + "\" " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    std::string out;
    char buf[256];
    std::size_t n;
    // Reads until the tool closes its end. Calling pclose earlier would cut it off while it still
    // writes.
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    const int status = ::pclose(pipe);
    if (errors)
        *errors = out;
    // pclose returns a wait status and not the exit code, so the code has to be unpacked from it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(A3dMake, MakesTheFileAndItsSoundListOrSaysWhyNot) {
    Scratch scratch;
    const fs::path description = scratch.path / "bell.xml";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // tool reads it.
    std::ofstream(description) << "<animation><object name=\"bell\"><quad box=\"0 0 4 4\"/></object>"
                                  "<sounds><sound name=\"ding\" start=\"0.5\"/></sounds></animation>";
    const fs::path output = scratch.path / "bell.a3d";
    ASSERT_EQ(run_a3dmake("\"" + description.string() + "\" \"" + output.string() + "\""), 0);
    // The sound list takes the output's name with its extension changed to ".snd".
    ASSERT_TRUE(fs::exists(scratch.path / "bell.snd"));
    const a3d::AnimationPtr a = a3d::load_animation(output.string(), 2);
    ASSERT_TRUE(a);
    ASSERT_EQ(a->objects.size(), 1u);
    EXPECT_EQ(a->objects[0]->name, "bell");
    ASSERT_EQ(a->sounds.size(), 1u);
    // 0.5 is exact in binary, so an exact comparison holds.
    EXPECT_EQ(a->sounds[0]->start, 0.5f);

    std::ofstream(description) << "<animation><object kind=\"cube\"/></animation>";
    std::string errors;
    // A description the tool refuses gives 1; a wrong number of arguments, below, gives 2.
    EXPECT_EQ(run_a3dmake("\"" + description.string() + "\" \"" + output.string() + "\"", &errors), 1);
    EXPECT_NE(errors.find("kind is mesh"), std::string::npos) << errors;
    EXPECT_EQ(run_a3dmake("only_one_argument", &errors), 2);
}

TEST(A3dMake, TheDemoAnimationsLoadThroughTheResources) {
    paklib::PakInterface packages;
    ASSERT_TRUE(packages.add_pak_file(BV_DEMO_DATA_PAK));
    // Installed after the package is added and before anything is loaded, so the "data/..." paths
    // below can be found in it.
    paklib::install_pak_file_hooks();
    // A static member, which outlives this test; it is set back to null at the end.
    Sexy::SexyAppBase::sLoadImage = [](const std::string& path, bool commit) -> std::shared_ptr<Sexy::Image> {
        return Sexy::decode_memory_image(path, commit);
    };
    Sexy::SexyAppBase app; // the default loader asks the application for pictures
    orvex::resources::GroupResourceManager grm;
    orvex::popcap::register_a3d_loader_and_localizer(grm, "");
    grm.start("", "", 0, false);
    // The global pointer refers to a local object, so it must be cleared before this function
    // returns.
    orvex::resources::set_resource_manager(&grm);
    a3d::install_a3d_resource_backend();

    const a3d::AnimationPtr spark = orvex::popcap::load_resource_a3d("data/animations/spark/spark.a3d");
    ASSERT_TRUE(spark);
    ASSERT_EQ(spark->objects.size(), 1u);
    const a3d::Map& frames = spark->objects[0]->material.diffuse_map;
    EXPECT_EQ(spark->objects[0]->kind, a3d::Object::sprite);
    ASSERT_EQ(frames.frame_images.size(), 4u);
    for (const auto& image : frames.frame_images)
        EXPECT_TRUE(image && image->mWidth == 32);
    EXPECT_FLOAT_EQ(spark->play_time(), 0.4f);
    EXPECT_TRUE(spark->loop_sounds);
    ASSERT_EQ(spark->sounds.size(), 1u);
    EXPECT_EQ(spark->sounds[0]->name, "spark");
    // Standing up by its quarter turn: 32 x 32 about the origin.
    const a3d::Box box = spark->dimensions(0.15f);
    // Both sides span 32 (15.5 + 16.5), with the edges half a unit below -16 and 16.
    EXPECT_NEAR(box.left, -16.5f, 1e-4f);
    EXPECT_NEAR(box.top, -16.5f, 1e-4f);
    EXPECT_NEAR(box.right, 15.5f, 1e-4f);
    EXPECT_NEAR(box.bottom, 15.5f, 1e-4f);

    const a3d::AnimationPtr walker = orvex::popcap::load_resource_a3d("data/animations/walker/walker.a3d");
    ASSERT_TRUE(walker);
    EXPECT_TRUE(walker->objects[0]->material.diffuse_map.texture);
    const a3d::FloatPoint head = walker->get_named_point("position", 1);
    EXPECT_FLOAT_EQ(head.x, 0);
    EXPECT_FLOAT_EQ(head.y, -72);
    // A second load of the same path gives the same object, not a second copy.
    EXPECT_EQ(walker.get(), orvex::popcap::load_resource_a3d("data/animations/walker/walker.a3d").get());

    // Undoes the set-up so later tests start without it: first the pointer to the manager, then
    // the manager itself, then the backend, the picture loader and the file hooks.
    orvex::resources::set_resource_manager(nullptr);
    grm.stop();
    orvex::popcap::set_a3d_animation_backend(nullptr);
    Sexy::SexyAppBase::sLoadImage = nullptr;
    paklib::uninstall_pak_file_hooks();
}

// Whoever holds the animation keeps a valid pointer over a reload and sees the new content through
// it.
TEST(A3dMake, AnAnimationResourceReloadsIntoTheSameObject) {
    Scratch scratch;
    const fs::path description = scratch.path / "shape.xml";
    const std::string path = (scratch.path / "shape.a3d").string();
    std::ofstream(description) << "<animation><object name=\"first\"><quad box=\"0 0 4 4\"/></object></animation>";
    ASSERT_EQ(run_a3dmake("\"" + description.string() + "\" \"" + path + "\""), 0);
    orvex::resources::GroupResourceManager grm;
    orvex::popcap::register_a3d_loader_and_localizer(grm, "");
    grm.start("", "", 0, false);
    orvex::resources::set_resource_manager(&grm);
    a3d::install_a3d_resource_backend();
    const a3d::AnimationPtr shape = orvex::popcap::load_resource_a3d(path);
    ASSERT_TRUE(shape);
    ASSERT_EQ(shape->objects.size(), 1u);
    // The key is built from the type, the path and an empty last part, and must match what
    // load_resource_a3d registered.
    const auto resource = grm.find_loaded(orvex::resources::ResourceDesc("a3d::animation", path, "").key);
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->size(), shape->memory_size());
    // Pins the exact figure, 2223 bytes, so a change in how memory is counted has to be made here
    // as well.
    EXPECT_EQ(shape->memory_size(), 272u + 1030 + 5 + 480 + 218 + 218);

    // Two objects instead of one, so the reload shows in the count as well as in the names.
    std::ofstream(description) << "<animation><object name=\"one\"/><object name=\"two\"/></animation>";
    ASSERT_EQ(run_a3dmake("\"" + description.string() + "\" \"" + path + "\""), 0);
    // Both files may be written within one tick of the file system's clock. Five seconds more make
    // the second one clearly newer.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
    grm.check_and_reload();
    // Compares addresses: the content was replaced inside the object the test already holds.
    EXPECT_EQ(orvex::popcap::load_resource_a3d(path).get(), shape.get());
    ASSERT_EQ(shape->objects.size(), 2u);
    EXPECT_EQ(shape->objects[1]->name, "two");

    orvex::resources::set_resource_manager(nullptr);
    grm.stop();
    orvex::popcap::set_a3d_animation_backend(nullptr);
}

} // namespace
