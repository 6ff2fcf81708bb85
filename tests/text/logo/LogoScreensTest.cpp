/*
 * Drives the logo screens frame by frame through a screen system and a widget manager, and checks
 * what they draw, how long they stay and when they close. A frame updates the system and then
 * paints into a recording target, so a test can read back the calls of the latest drawing. Time
 * advances only after a drawn frame, so some tests update without drawing to hold the clock still.
 * The image loader, resource manager and a3d backend are installed globally by SetUp and must be
 * taken down again after each test.
 */
#include <orvex/popcap/DefaultLogoScreen.h>
#include <orvex/popcap/LogoFaderScreen.h>

#include "../../orvex/popcap/DataTestSupport.h"
#include "../../resources/ResourceTestSupport.h"

#include <A3dDescription.h>
#include <A3dWriter.h>
#include <RecordingGraphics.h>

#include <orvex/popcap/ScreenSystem.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/a3d/Animation.h>
#include <orvex/popcap/resources/A3dResources.h>
#include <orvex/popcap/resources/ImageResources.h>
#include <sexy/ImageLib.h>
#include <paklib/PakFileHooks.h>
#include <paklib/PakInterface.h>
#include <resources/GroupResourceManager.h>
#include <sexy/MemoryImage.h>
#include <sexy/SexyAppBase.h>
#include <sexy/WidgetManager.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <map>
#include <memory>
#include <vector>

using namespace orvex::popcap;
namespace fs = std::filesystem;

namespace {

// Records the alpha of every draw and the time of every update.
class RecordingLogo : public LogoFaderObject {
public:
    // Sums the steps handed to the object, so a test can compare the total with the screen's whole
    // running time.
    void update(float seconds) override { updated += seconds; }
    void draw(Sexy::Graphics*, float alpha) override { alphas.push_back(alpha); }
    float updated = 0;
    std::vector<float> alphas;
};

// Polls at one-millisecond intervals, for at least five seconds before giving up. The condition is
// asked once more after the loop, so it must be cheap to repeat, and a change during the last
// sleep still counts.
template <class Cond>
bool wait_until(Cond cond) {
    for (int i = 0; i < 5000 && !cond(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return cond();
}

// An a3d animation of one textured quad, playing for the given seconds; the
// texture "logo_texture.png" is found beside the file, or given in memory.
std::shared_ptr<a3d::Animation> quad_animation(float seconds, bool texture_in_memory = true) {
    auto animation = std::make_shared<a3d::Animation>();
    std::string error;
    // The last position key stands at this time, and that gives the play time: 0.5 is written as
    // "0.500000" and the logo then reports a show time of 0.5 s.
    const std::string end = std::to_string(seconds);
    // An EXPECT, because ASSERT macros cannot be used in a function that returns a value. A failed
    // build therefore carries on, and the check for empty objects below keeps it from indexing
    // nothing.
    EXPECT_TRUE(orvex::a3d_tools::build_animation(
        "<animation><object name=\"logo\"><material><diffuse texture=\"logo_texture.png\"/></material>"
        "<quad box=\"0 0 40 20\"/><transform loop=\"0\"><position time=\"0\" value=\"0 0 0\"/>"
        "<position time=\"" + end + "\" value=\"10 0 0\"/></transform></object></animation>",
        *animation, error))
        << error;
    // Without this step the material keeps only the texture's name, which is what a file saved to
    // disk needs.
    if (texture_in_memory && !animation->objects.empty()) {
        auto texture = std::make_shared<Sexy::MemoryImage>(8, 8);
        texture->Fill(0xFFFFFFFFu);
        animation->objects[0]->material.diffuse_map.texture = texture;
    }
    return animation;
}

// The screen system over a widget manager, with a resource manager that
// loads pictures and a3d animations, in a scratch folder. Without an
// application a frame lasts 0.01 s.
class LogoScreenTest : public ::testing::Test {
protected:
    // The content size and the widget manager's size agree at 1024x768, the rectangle the drawing
    // tests expect. Loaders are registered before the manager starts.
    void SetUp() override {
        set_content_dimensions(1024, 768);
        manager.mWidth = 1024;
        manager.mHeight = 768;
        Sexy::SexyAppBase::sLoadImage = [](const std::string& path, bool commit) -> std::shared_ptr<Sexy::Image> {
            return Sexy::decode_memory_image(path, commit);
        };
        Sexy::register_image_font_loaders(grm);
        register_a3d_loader_and_localizer(grm, "");
        grm.add_loader("test::slow", slow);
        grm.start("", "", 0, true);
        // The global pointer refers to a member of this fixture, so TearDown has to clear it
        // before the fixture is destroyed.
        orvex::resources::set_resource_manager(&grm);
        a3d::install_a3d_resource_backend();
    }
    void TearDown() override {
        // Opened first: a load still blocked in gate.wait() could otherwise hold up the stop of
        // the resource manager below. Opening it is harmless for tests that never used it.
        gate.open();
        // Screens go while the resource manager is still installed, because a default logo screen
        // releases its group when it is destroyed.
        system.clear();
        orvex::resources::set_resource_manager(nullptr);
        grm.stop();
        set_a3d_animation_backend(nullptr);
        Sexy::SexyAppBase::sLoadImage = nullptr;
    }
    // One frame: the update of the screen system, then drawing.
    void frame() {
        // The target is cleared between update and drawing, so after a frame it holds that frame's
        // calls and no older ones.
        system.calculate();
        target.clear();
        manager.DrawWidgetsTo(&target.graphics());
    }
    void png(const std::string& path, int width, int height) {
        fs::create_directories(fs::path(path).parent_path());
        // One colour for the whole picture. The cast comes before the product so that the count is
        // computed as size_t. The last argument of the write is the row length in bytes, four per
        // pixel.
        const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0xFF336699u);
        ASSERT_TRUE(ImageLib::WritePNGImage(path, pixels.data(), width, height, width * 4));
    }
    // Saves the animation without a texture in memory and puts the picture it names into the same
    // folder. That picture is a side effect to remember when a test lists the logos found in a
    // folder.
    void a3d_file(const std::string& path, float seconds) {
        fs::create_directories(fs::path(path).parent_path());
        std::string error;
        ASSERT_TRUE(orvex::a3d_tools::save_animation(path, *quad_animation(seconds, false), &error)) << error;
        png((fs::path(path).parent_path() / "logo_texture.png").string(), 8, 8);
    }
    // Drives frames until the screen left the system (at most limit frames).
    int frames_until_gone(const std::shared_ptr<BasicScreen>& screen, int limit = 2000) {
        // The limit keeps a screen that does not close from hanging the test. The frame in which
        // the screen leaves is counted too.
        int n = 0;
        while (screen->is_in_system() && n < limit) {
            frame();
            ++n;
        }
        return n;
    }

    // Members are destroyed in reverse order, so the scratch folder outlives the managers and the
    // screen system goes before the widget manager it points to. The gate goes before the resource
    // manager, which is one more reason to stop loading in TearDown.
    datatest::Scratch scratch;
    orvex::resources::GroupResourceManager grm;
    std::shared_ptr<restest::FakeLoader> slow = std::make_shared<restest::FakeLoader>();
    restest::Gate gate;
    Sexy::WidgetManager manager;
    ScreenSystem system{&manager, nullptr};
    test_kit::RecordingGraphics target;
};

// With steps of 0.01 s the three phases should take about 150, 150 and 200 frames. The first frame
// is driven separately so that its alpha can be checked, and it is entered in the map by hand.
TEST_F(LogoScreenTest, AnImageLogoFadesInFromAQuarterStaysAndFadesOutAsTheMainMenuTimesIt) {
    auto screen = std::make_shared<LogoFaderScreen>();
    auto logo = std::make_shared<RecordingLogo>();
    screen->add_object(logo);
    screen->set_show_time(1.5f);
    screen->set_fade_time(2.0f);
    system.push(screen);
    frame();
    ASSERT_EQ(logo->alphas.size(), 1u);
    EXPECT_NEAR(logo->alphas[0], 0.25f, 0.01f); // the fade-in lasts the show time
    // Frames in each phase: 1.5 s fading in, 1.5 s showing, 2 s fading out.
    std::map<int, int> frames{{screen->phase(), 1}};
    std::map<int, float> last_alpha;
    // Leaving the system ends the loop. The second condition stops a screen that falls back to
    // phase 0 but stays in the system, after ten such frames.
    while (screen->is_in_system() && frames[0] < 10) {
        frame();
        ++frames[screen->phase()];
        if (!logo->alphas.empty()) last_alpha[screen->phase()] = logo->alphas.back();
    }
    EXPECT_NEAR(frames[1], 150, 2);
    EXPECT_NEAR(frames[2], 150, 2);
    EXPECT_NEAR(frames[3], 200, 2);
    EXPECT_FLOAT_EQ(last_alpha[2], 1.0f);
    // A linear fade over 2 s moves the alpha by 0.005 a frame, so the tolerance covers about four
    // frames.
    EXPECT_NEAR(last_alpha[3], 0.0f, 0.02f);
    // Gone after 5 s in all: the screen closes itself.
    EXPECT_FALSE(screen->is_in_system());
    // 500 updates of 0.01 s make 5 s; the tolerance is five frames.
    EXPECT_NEAR(logo->updated, 5.0f, 0.05f);
    EXPECT_TRUE(screen->finished());
}

TEST_F(LogoScreenTest, TimeRunsOnlyAfterADrawnFrameAndTheFirstUpdateUsesTheApplicationsStep) {
    auto screen = std::make_shared<LogoFaderScreen>();
    // The value before any update. The first calculate() replaces it with the step in force, here
    // 0.01 s as there is no application.
    EXPECT_FLOAT_EQ(screen->frame_time(), 0.032f);
    screen->add_object(std::make_shared<RecordingLogo>());
    system.push(screen);
    system.calculate();
    EXPECT_FLOAT_EQ(screen->frame_time(), 0.01f);
    const float remaining = screen->remaining();
    system.calculate(); // not drawn in between
    system.calculate();
    EXPECT_FLOAT_EQ(screen->remaining(), remaining);
    // One drawing releases one step of time: the next update takes 0.01 s off the remaining time,
    // where the two updates before it took nothing.
    manager.DrawWidgetsTo(&target.graphics());
    system.calculate();
    EXPECT_FLOAT_EQ(screen->remaining(), remaining - 0.01f);
    // The black background fills the screen first.
    target.clear();
    manager.DrawWidgetsTo(&target.graphics());
    ASSERT_FALSE(target.calls().empty());
    // rfind with position 0 can match at the start only, so this is a test for a prefix and
    // ignores the rest of the recorded call.
    EXPECT_EQ(target.calls()[0].rfind("Blt image 1024x768 0 0", 0), 0u) << target.log();
}

TEST_F(LogoScreenTest, AnA3dLogoShowsAtFullStrengthAtOnceForItsPlayTime) {
    auto screen = std::make_shared<LogoFaderScreen>();
    auto logo = std::make_shared<A3DLogoFaderObject>(quad_animation(0.5f));
    // The show time comes from the animation, whose last key stands at 0.5 s, not from a setting
    // on the screen.
    EXPECT_FLOAT_EQ(logo->show_time(), 0.5f);
    EXPECT_FLOAT_EQ(logo->fade_in_time(), 0.0f);
    screen->add_object(logo);
    system.push(screen);
    frame();
    // With a fade-in time of zero the first frame is already in the showing phase, and the quad is
    // drawn in it.
    EXPECT_EQ(screen->phase(), 2);
    EXPECT_FALSE(target.calls_starting_with("BltTriangles").empty()) << target.log();
    const int frames = frames_until_gone(screen);
    // 0.5 s at 0.01 s a frame is 50 frames. The count starts after the frame driven above and
    // allows two either way.
    EXPECT_NEAR(frames, 51, 2);
}

TEST_F(LogoScreenTest, APictureIsStretchedOverTheWindowWithItsAlpha) {
    auto picture = test_kit::make_named_image("logo.png", 200, 100);
    ImageLogoFaderObject logo(picture);
    // The destination below still starts at 0,0: the picture covers the content area whatever
    // translation the caller has set.
    target.graphics().Translate(30, 40); // not applied
    logo.draw(&target.graphics(), 0.5f);
    ASSERT_EQ(target.calls().size(), 1u);
    // The source is the whole 200x100 picture, stretched without keeping its proportions. Alpha
    // 0.5 becomes 127.5 of 255 and is expected as 128.
    EXPECT_EQ(target.calls()[0].rfind("StretchBlt logo.png dest(0,0,1024,768) src(0,0,200,100) clip(0,0,1024,768) "
                                      "color(255,255,255,128) mode 0",
                                      0),
              0u)
        << target.calls()[0];
}

TEST_F(LogoScreenTest, NoLogoClosesTheScreenOrCallsBackAtTheFirstUpdate) {
    auto empty = std::make_shared<LogoFaderScreen>();
    system.push(empty);
    // Nothing is drawn between the two updates, so an empty screen closes without waiting for the
    // clock.
    system.calculate();
    system.calculate();
    EXPECT_FALSE(empty->is_in_system());
    auto called = std::make_shared<LogoFaderScreen>();
    int calls = 0;
    // A finished callback takes the place of closing: the screen reports once and stays in the
    // system, so removing it is left to the owner of the callback.
    called->set_finished_callback([&] { ++calls; });
    system.push(called);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(calls, 1); // once, however many frames follow
    EXPECT_TRUE(called->is_in_system());
}

TEST_F(LogoScreenTest, TheLoadingStateHoldsWhileTheScreenIsOnTheStack) {
    Sexy::SexyAppBase app;
    // The application is not passed to the screen or the system; its existence is enough. Its step
    // of 20 ms becomes a frame time of 0.02 s.
    app.mLastUpdateStepMs = 20;
    auto screen = std::make_shared<LogoFaderScreen>();
    screen->add_object(std::make_shared<RecordingLogo>());
    system.push(screen);
    system.calculate();
    EXPECT_TRUE(app.mLoadingMode);
    EXPECT_FLOAT_EQ(screen->frame_time(), 0.02f);
    // Closing takes effect at the next update, which also ends the loading mode.
    screen->close();
    system.calculate();
    EXPECT_FALSE(app.mLoadingMode);
}

// Sets up a missing splash, a good picture, a file that only has a picture's name, an empty
// sub-folder and a sub-folder with an animation. The bad entries must neither stop the sequence
// nor keep the screen open.
TEST_F(LogoScreenTest, TheDefaultScreenShowsSplashesThenLogoFilesAndSubFolderAnimationsOneAtATime) {
    png("fsdata/splash2.png", 64, 48);
    png("data/logo/studio.png", 32, 32);
    // An empty sub-folder yields no logo: it adds neither a pending entry nor a resource to the
    // group.
    fs::create_directories("data/logo/broken");
    // The entry is accepted by its name, so it counts as pending and appears in the group; that it
    // cannot be decoded matters only when its turn comes.
    datatest::write_file("data/logo/readme.png", "not a picture");
    a3d_file("data/logo/intro/intro.a3d", 0.2f);
    datatest::write_file("data/logo/intro/texture_note.txt", "only a3d files of a sub-folder are logos");
    Sexy::SexyAppBase app; // a3d textures load through the application
    app.mLastUpdateStepMs = 10;
    auto screen = std::make_shared<DefaultLogoScreen>();
    screen->set_show_time(0.1f);
    screen->set_fade_time(0.1f);
    system.push(screen);
    system.calculate();
    // splash2 loaded and shown; splash1 is missing; the folder's entries wait.
    EXPECT_TRUE(screen->has_objects());
    EXPECT_EQ(screen->pending_count(), 4u); // splash1 and the three entries of the folder
    const orvex::resources::GroupPtr group = grm.get_group(DefaultLogoScreen::group_name());
    std::vector<std::string> described;
    for (const auto& desc : group->resources()) described.push_back(desc.type + " " + desc.path);
    // Sorted because a folder may be listed in any order. The list also shows that
    // logo_texture.png, written beside the animation, is not taken for a logo.
    std::sort(described.begin(), described.end());
    EXPECT_EQ(described, (std::vector<std::string>{"a3d::animation data/logo/intro/intro.a3d",
                                                   "sexy::image data/logo/readme.png",
                                                   "sexy::image data/logo/studio.png",
                                                   "sexy::image fsdata/splash2"})); // the splash as loaded
    // These count frames with at least one such call, not the calls themselves.
    int pictures = 0, animations = 0;
    while (screen->is_in_system()) {
        frame();
        pictures += target.calls_starting_with("StretchBlt").empty() ? 0 : 1;
        animations += target.calls_starting_with("BltTriangles").empty() ? 0 : 1;
        // Ends the test if the screen goes on drawing logos without end.
        ASSERT_LT(pictures + animations, 1000);
    }
    EXPECT_GT(pictures, 0);
    EXPECT_GT(animations, 0);
    EXPECT_EQ(screen->pending_count(), 0u);
    // Nothing was made on disk.
    EXPECT_FALSE(fs::exists("publisher"));
}

// The waited group is kept loading by the gate, so the same press can be tried before and after
// the load completes.
TEST_F(LogoScreenTest, APressWhileAWaitedGroupLoadsDoesNothingAndEndsTheLogosOnceItHasLoaded) {
    png("fsdata/splash1.png", 16, 16);
    png("fsdata/splash2.png", 16, 16);
    // The wait blocks the thread that loads. The test relies on this not being its own thread,
    // since it goes on driving frames and opens the gate itself.
    slow->on_load = [this](const std::string&) { gate.wait(); };
    grm.get_group("menu")->add("test::slow", "menu/music", "");
    auto screen = std::make_shared<DefaultLogoScreen>();
    screen->add_group("menu");
    system.push(screen);
    frame();
    frame();
    EXPECT_FALSE(screen->skippable());
    // A click and a key are both tried, and neither may finish the screen while the group is
    // loading.
    manager.MouseDown(10, 10, 1);
    manager.MouseUp(10, 10, 1);
    manager.KeyDown(Sexy::KEYCODE_SPACE);
    frame();
    EXPECT_TRUE(screen->is_in_system());
    EXPECT_FALSE(screen->finished());
    gate.open();
    // The load completes on its own time once the gate is open, so the state is polled. The frame
    // after it gives the screen an update in which to take notice.
    ASSERT_TRUE(wait_until([&] { return grm.is_group_loaded("menu"); }));
    frame();
    EXPECT_TRUE(screen->skippable());
    // The press alone marks the screen as finished; it leaves the system in the following frame.
    manager.MouseDown(10, 10, 1);
    EXPECT_TRUE(screen->finished());
    frame();
    EXPECT_FALSE(screen->is_in_system());
    EXPECT_EQ(screen->pending_count(), 1u); // the second splash was never loaded
}

TEST_F(LogoScreenTest, TheScreensGroupIsRequestedAndReleased) {
    {
        // The screen is not pushed: constructing it is enough to create the group, and leaving the
        // scope brings the group's level back to 0.
        DefaultLogoScreen screen;
        EXPECT_EQ(screen.resource_group(), "default_logo_screen");
        EXPECT_NE(grm.find_group("default_logo_screen"), nullptr);
    }
    EXPECT_EQ(grm.group_level("default_logo_screen"), 0);
}

} // namespace
