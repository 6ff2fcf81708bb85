// Application base services: quit requests that a message box swallowed,
// package mounting at Init, the registry writer, random numbers and the
// loading mode, crash description and the crash end of a recording.

#include <gtest/gtest.h>
#include <win/crt.h>

#include <win/registry.h>
#include <win/user.h>

#include <filesystem>
#include <fstream>

#include "appkit/AppKit.h"
#include <ScratchFolder.h>
#include "sexy/Widget.h"
#include "sexy/WidgetManager.h"

namespace {

namespace fs = std::filesystem;

TEST(AppBaseTest, QuitSwallowedByAMessageBoxIsPostedAgain) {
    appkit::FakeApp app;
    app.InitAndFlush();
    app.ProcessMessages();
    appkit::ScriptedMessageBox box;
    box.mEcho = false;
    // While the box is open the player closes the game; the box's own loop
    // takes the quit event.
    orvex::MessageBoxFunction inner = orvex::set_message_box_function(
        [&](const std::string& caption, const std::string& text, int buttons) {
            // The event is pushed and taken out again before the box returns, so SDL's queue no
            // longer holds the quit when the application next looks.
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            SDL_Event taken;
            SDL_PeepEvents(&taken, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT);
            // inner is captured by reference because it gets its value from the very call that
            // installs this lambda; by the time a box opens it holds the scripted function.
            return inner(caption, text, buttons);
        });
    EXPECT_EQ(MessageBoxA(app.GetWindow(), "Save failed", "Warning", MB_OK), IDOK);
    // Put back before inner goes out of scope, as the lambda refers to it.
    orvex::set_message_box_function(inner);
    ASSERT_EQ(box.mCalls.size(), 1u);
    EXPECT_EQ(box.mCalls[0].caption, "Warning");
    // The box's return alone must not shut the application down; the quit has two rounds of
    // message processing to arrive.
    EXPECT_FALSE(app.mShutdown);
    app.ProcessMessages();
    app.ProcessMessages();
    EXPECT_TRUE(app.mShutdown) << "the quit reached the application after the box";
}

TEST(AppBaseTest, InitMountsMainPakThroughTheHook) {
    // The package is looked for in the working folder: work in a scratch one.
    test_kit::ScratchFolder scratch("sexy_app_mount");
    ASSERT_FALSE(scratch.path().empty());
    const fs::path previous = fs::current_path();
    fs::current_path(scratch.path());
    // One byte is enough: the hook below notes the name and reports success without opening the
    // file.
    std::ofstream("main.pak") << "x";
    std::vector<std::string> mounted;
    Sexy::SexyAppBase::sMountPackage = [&](const std::string& name) {
        mounted.push_back(name);
        return true;
    };
    {
        appkit::FakeApp app;
        app.Init();
    }
    // The hook is static and refers to the local vector, so it must be gone before the test
    // returns. The working folder belongs to the whole process too and is put back for the tests
    // that follow.
    Sexy::SexyAppBase::sMountPackage = nullptr;
    fs::current_path(previous);
    EXPECT_EQ(mounted, (std::vector<std::string>{"main.pak"}));
}

TEST(AppBaseTest, RegistryWriterUsesTheApplicationKey) {
    // The process id keeps test runs that share the temporary folder from using one registry file.
    fs::path file = fs::path(::testing::TempDir()) / ("sexy_app_registry_" + std::to_string(::getpid()) + ".txt");
    win::set_registry_file(file.string());
    win::reload_registry();
    appkit::FakeApp app;
    app.mRegKey = "Orvexworks\\Brisvale";
    ASSERT_TRUE(app.RegistryWriteString("ScreenMode", "windowed"));
    std::string back;
    ASSERT_TRUE(app.RegistryReadString("screenmode", back)) << "names compare ignoring case";
    EXPECT_EQ(back, "windowed");
    // Reading the registry anew drops what is held in memory, so the value found next can only
    // come from the file.
    win::reload_registry();
    back.clear();
    ASSERT_TRUE(app.RegistryReadString("ScreenMode", back)) << "kept in the file";
    EXPECT_EQ(back, "windowed");
    // Without an application key there is no place to write to, and the write has to fail.
    app.mRegKey.clear();
    EXPECT_FALSE(app.RegistryWriteString("x", "y"));
    fs::remove(file);
}

TEST(AppBaseTest, RandIsSeededNonNegativeAndLoadingKeepsTheSequence) {
    appkit::FakeApp a;
    a.SRand(42);
    std::vector<int> first;
    for (int i = 0; i < 5; ++i) first.push_back(a.Rand());
    a.SRand(42);
    // Uses up the first of the five numbers, so the four drawn after loading must be first[1] to
    // first[4]. Had the ten draws in loading mode come from the same sequence, they would be the
    // eleventh to fifteenth numbers onwards instead.
    a.Rand();
    a.SetLoadingMode(true);
    for (int i = 0; i < 10; ++i) EXPECT_GE(a.Rand(), 0);
    a.SetLoadingMode(false);
    std::vector<int> rest;
    for (int i = 0; i < 4; ++i) rest.push_back(a.Rand());
    EXPECT_EQ(rest, std::vector<int>(first.begin() + 1, first.end())) << "loading left the game's sequence alone";
}

// Renderables that animate at draw time (particles, a3d variants) ask for
// random numbers while drawing: they get them, nothing is logged as an error,
// and the game's sequence, which a demo replays, is the same however often
// the screen is drawn.
TEST(AppBaseTest, RandomNumbersAskedWhileDrawingLeaveTheGamesSequenceAlone) {
    struct DrawsRandomly : Sexy::Widget {
        void Draw(Sexy::Graphics*) override { drawn.push_back(Sexy::gSexyAppBase->Rand()); }
        std::vector<int> drawn;
    };
    appkit::FakeApp plain;
    plain.SRand(7);
    std::vector<int> expected;
    for (int i = 0; i < 6; ++i) expected.push_back(plain.Rand());

    appkit::FakeApp app;
    app.InitAndFlush();
    DrawsRandomly widget;
    widget.Resize(0, 0, 10, 10);
    app.mWidgetManager->AddWidget(&widget);
    // Seeded after start-up, so that numbers drawn during InitAndFlush can't shift the sequence
    // compared with plain's.
    app.SRand(7);
    std::vector<int> game;
    // The three frames are drawn one, two and three times, with one game number taken before and
    // one after the drawing. That makes six numbers to compare; a draw that used the game's
    // sequence would already change the second.
    for (int frame = 0; frame < 3; ++frame) {
        game.push_back(app.Rand());
        for (int draw = 0; draw < frame + 1; ++draw) app.DrawDirtyStuff();
        game.push_back(app.Rand());
    }
    // The widget lives on the stack and is destroyed before app, so the manager must let go of it
    // first.
    app.mWidgetManager->RemoveWidget(&widget);
    EXPECT_EQ(game, expected);
    ASSERT_GE(widget.drawn.size(), 3u);
    for (int n : widget.drawn) EXPECT_GE(n, 0);
    // Drawing must get numbers that move on, not one constant.
    EXPECT_NE(widget.drawn[0], widget.drawn[1]);
}

TEST(AppBaseTest, SeedingAlsoSeedsTheGamesDraws) {
    appkit::FakeApp a;
    std::vector<int> draws[2];
    for (auto& run : draws) {
        a.SRand(42);
        for (int i = 0; i < 5; ++i) run.push_back(win::crt::rand());
    }
    EXPECT_EQ(draws[0], draws[1]);
    // The same seed given straight to the C generator yields the same first number, so SRand
    // passes its seed on unchanged.
    win::crt::srand(42);
    EXPECT_EQ(win::crt::rand(), draws[0][0]);
}

TEST(AppBaseTest, DemoSwitchesOfTheCommandLine) {
    appkit::FakeApp app;
    const char* record[] = {"game", "-record", "-demofile=demos/a.dmo"};
    // The file name may follow an equals sign, as here, or come as an argument of its own, as in
    // the second command line.
    app.ParseCommandLine(3, const_cast<char**>(record));
    EXPECT_TRUE(app.IsRecording());
    EXPECT_FALSE(app.IsPlaying());
    EXPECT_EQ(app.mDemoFileName, "demos/a.dmo");
    const char* play[] = {"game", "-play", "-demofile", "b.dmo"};
    // Parsed by the same application on purpose: asking for playback has to end the recording mode
    // set before.
    app.ParseCommandLine(4, const_cast<char**>(play));
    EXPECT_TRUE(app.IsPlaying());
    EXPECT_FALSE(app.IsRecording());
    EXPECT_EQ(app.mDemoFileName, "b.dmo");
    // No demo was loaded, so playing mode is switched off before app is destroyed.
    app.mPlayingDemoBuffer = false;
}

TEST(AppBaseTest, VolumesAreClamped) {
    appkit::FakeApp app;
    app.SetMusicVolume(1.7);
    app.SetSfxVolume(-0.2);
    EXPECT_EQ(app.GetMusicVolume(), 1.0);
    EXPECT_EQ(app.GetSfxVolume(), 0.0);
}

TEST(AppBaseTest, CrashDescriptionIsKeptReady) {
    appkit::FakeApp app;
    app.mProdName = "Brisvale";
    app.mProductVersion = "1.000";
    app.mIsWindowed = true;
    // 3723000 ms are 3600000 + 120000 + 3000, that is one hour, two minutes and three seconds:
    // 01:02:03.
    app.mFakeClock.Advance(3723000);
    app.UpdateCrashDescription();
    std::string d = app.crash_description();
    // rfind from position 0 only matches at the start, so this compares a prefix. The thread id
    // after it changes from run to run, and of the rest only the closing line break is checked.
    EXPECT_EQ(d.rfind("Product: Brisvale\r\nVersion: 1.000\r\nTime Loaded: 01:02:03\r\n\r\nFullscreen: No\r\n"
                      "\r\nPrimary ThreadId: ",
                      0),
              0u)
        << d;
    EXPECT_EQ(d.substr(d.size() - 2), "\r\n");
}

TEST(AppBaseTest, CrashEndOfARecordingEndsItsPlayback) {
    fs::path file = fs::path(::testing::TempDir()) / ("sexy_crash_" + std::to_string(::getpid()) + ".dmo");
    {
        appkit::FakeApp app;
        app.UseDemo(Sexy::DEMO_RECORDING, file.string());
        app.InitAndFlush();
        app.RunProcessSteps(1);
        app.mFakeClock.Advance(30);
        app.RunProcessSteps(2);
        ASSERT_EQ(app.mUpdateCount, 1);
        // Writes the demo while the application is still running, without a Shutdown first, and
        // returns the path of the file.
        EXPECT_STREQ(app.write_crash_demo(), file.string().c_str());
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(app.ReadBufferFromFile(file.string(), bytes)) << "the crash report attaches the demo";
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 17), "orvex::io::Stream");
        EXPECT_FALSE(app.ReadBufferFromFile(file.string() + ".missing", bytes));
        app.crash_hook();
        EXPECT_TRUE(app.mCrashed);
        EXPECT_EQ(app.GetMusicVolume(), 0.0);
    }
    appkit::FakeApp play;
    play.UseDemo(Sexy::DEMO_PLAYING, file.string());
    play.InitAndFlush();
    play.RunUntilShutdown(10000);
    // Playback has to stop by itself where the recording broke off, after the one update, and
    // leave playing mode.
    EXPECT_TRUE(play.mShutdown);
    EXPECT_FALSE(play.IsPlaying());
    EXPECT_EQ(play.mUpdateCount, 1);
    fs::remove(file);
}

} // namespace
