// Demo recording and playback: a seeded session replays with the same trace,
// random values and steps; the demo file's edge cases.

#include <gtest/gtest.h>

#include <win/crt.h>

#include <m/log.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "appkit/AppKit.h"
#include <ScratchFolder.h>
#include "sexy/DemoFile.h"
#include "sexy/WidgetManager.h"

namespace {

namespace fs = std::filesystem;

// Gives an empty folder that is removed at exit. What an earlier call with the same name left is
// deleted first, so two folders in use at once need different names.
fs::path TempDir(const std::string& name) {
    fs::path dir = fs::path(::testing::TempDir()) / ("sexy_demo_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    test_kit::remove_at_exit(dir.string());
    return dir;
}

// Writes what reaches it as lines of text, so comparing two traces checks order as well as
// content. It covers 1024 x 768 and wants the focus so that mouse and key input lands here. app is
// only borrowed and must outlive the widget.
struct SessionWidget : Sexy::Widget {
    explicit SessionWidget(Sexy::SexyAppBase* app) : mApp(app) {
        mWantsFocus = true;
        Resize(0, 0, 1024, 768);
    }
    void Update() override {
        Sexy::Widget::Update();
        // Takes one number from the application's generator and one from the C generator per
        // update, so a single extra draw anywhere during playback changes the lines after it.
        trace.push_back("update " + std::to_string(mWidgetManager->mFrameTimeMs) + " rand " +
                        std::to_string(mApp->Rand()) + " crand " + std::to_string(win::crt::rand()));
    }
    void MouseMove(int x, int y) override { trace.push_back("move " + std::to_string(x) + "," + std::to_string(y)); }
    void MouseDown(int x, int y, int b, int c) override {
        trace.push_back("down " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(b) + " " + std::to_string(c));
    }
    void MouseUp(int, int, int b, int) override { trace.push_back("up " + std::to_string(b)); }
    void KeyChar(wchar_t c) override { trace.push_back("char " + std::to_string(int(c))); }
    void KeyDown(Sexy::KeyCode k) override { trace.push_back("key " + std::to_string(int(k))); }
    Sexy::SexyAppBase* mApp;
    std::vector<std::string> trace;
};

std::vector<std::string> RecordSession(const fs::path& file, uint32_t seed) {
    appkit::FakeApp app;
    app.UseDemo(Sexy::DEMO_RECORDING, file.string());
    // Set before InitAndFlush, so that start-up already runs with it; the demo file carries it to
    // the player.
    app.mRandSeed = seed;
    app.InitAndFlush();
    SessionWidget w(&app);
    app.mWidgetManager->AddWidget(&w);
    app.mWidgetManager->SetFocus(&w);
    // Uneven pauses in milliseconds, 194 in all, so that playback has to follow the recorded times
    // and can't pass by running at a steady beat.
    const int gaps[] = {5, 23, 17, 40, 3, 30, 16, 60};
    for (int i = 0; i < 8; ++i) {
        appkit::PushMouseMotion(app, 100 + i * 10, 200 - i * 5);
        // The button goes down and up where the pointer has just moved: i = 2 gives (120, 190) and
        // i = 3 gives (130, 185).
        if (i == 2) appkit::PushMouseButton(app, 120, 190, SDL_BUTTON_LEFT, true, 1);
        if (i == 3) appkit::PushMouseButton(app, 130, 185, SDL_BUTTON_LEFT, false, 1);
        if (i == 5) appkit::PushText(app, "\xD0\x96"); // Cyrillic Zhe
        if (i == 6) appkit::PushKey(app, SDLK_ESCAPE, true);
        app.mFakeClock.Advance(uint32_t(gaps[i]));
        app.RunProcessSteps(3);
    }
    // Taken out before Shutdown, as the manager holds a pointer to a widget on this stack; the
    // trace stays with the widget and is returned at the end.
    app.mWidgetManager->RemoveWidget(&w);
    app.Shutdown();
    app.write_demo_file();
    return w.trace;
}

TEST(DemoTest, PlaybackRepeatsTheSession) {
    fs::path dir = TempDir("roundtrip");
    fs::path file = dir / "run.dmo";
    std::vector<std::string> recorded = RecordSession(file, 1234);
    ASSERT_TRUE(fs::exists(file));
    // The eight mouse moves alone would not be enough: updates or other input must have been
    // traced too.
    ASSERT_GT(recorded.size(), 8u);

    appkit::FakeApp play;
    play.UseDemo(Sexy::DEMO_PLAYING, file.string());
    play.InitAndFlush();
    // The player was given no seed here, so this one was read from the file.
    EXPECT_EQ(play.mRandSeed, 1234u);
    // Added and focused at the same point as in RecordSession, or the two traces would not start
    // with the same events.
    SessionWidget w(&play);
    play.mWidgetManager->AddWidget(&w);
    play.mWidgetManager->SetFocus(&w);
    // Real input is ignored while playing.
    appkit::PushMouseMotion(play, 999, 700);
    play.RunUntilShutdown();
    EXPECT_TRUE(play.mShutdown);
    play.mWidgetManager->RemoveWidget(&w);
    // The motion pushed above would show as an extra "move 999,700" line.
    EXPECT_EQ(w.trace, recorded);
}

TEST(DemoTest, SecondRecordingKeepsTheFirstAsPrev) {
    fs::path dir = TempDir("prev");
    // TempDir does not create "sub"; the recorder has to make it.
    fs::path file = dir / "sub" / "run.dmo";
    RecordSession(file, 1);
    // Read before the next recording moves this file aside. After the second run prev_run.dmo
    // holds the session of seed 1, after the third that of seed 2, so its bytes must differ from
    // these.
    std::ifstream first(file, std::ios::binary);
    std::string firstBytes((std::istreambuf_iterator<char>(first)), {});
    RecordSession(file, 2);
    RecordSession(file, 3);
    fs::path prev = dir / "sub" / "prev_run.dmo";
    ASSERT_TRUE(fs::exists(prev));
    std::ifstream p(prev, std::ios::binary);
    std::string prevBytes((std::istreambuf_iterator<char>(p)), {});
    EXPECT_NE(prevBytes, firstBytes) << "an older prev_ file is replaced";
    EXPECT_EQ(prevBytes.substr(0, 17), "orvex::io::Stream");
}

// Calls read_demo_file directly, so a bad file gives its message back here instead of going
// through the fatal error that ends the program.
std::string ReadError(const fs::path& file, const std::string& version) {
    appkit::FakeApp app;
    app.mProductVersion = version;
    app.mDemoFileName = file.string();
    std::string error;
    EXPECT_FALSE(app.read_demo_file(error));
    return error;
}

TEST(DemoTest, ReadErrors) {
    fs::path dir = TempDir("errors");
    fs::path file = dir / "run.dmo";
    RecordSession(file, 7);
    // The recording application kept its default version, which the file stores as text and the
    // message quotes.
    EXPECT_EQ(ReadError(file, "1.100"), "This demo file appears to be for '1.000'");
    EXPECT_EQ(ReadError(dir / "missing.dmo", "1.000"), "Demo file not found: " + (dir / "missing.dmo").string());

    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    auto writeVariant = [&](size_t offset, uint32_t value) {
        std::string copy = bytes;
        // Numbers are stored low byte first: 0x12345678 becomes 78 56 34 12.
        for (int i = 0; i < 4; ++i) copy[offset + i] = char(value >> (8 * i));
        fs::path out = dir / "variant.dmo";
        std::ofstream(out, std::ios::binary) << copy;
        return out;
    };
    // The stream name takes 17 bytes and the number after it 4, so the magic starts at byte 21 and
    // the version at 25.
    EXPECT_EQ(ReadError(writeVariant(21, 0x12345678), "1.000"), "Invalid demo file.");
    EXPECT_EQ(ReadError(writeVariant(25, 2), "1.000"), "Invalid demo file version.");
    // The bit buffer's length beyond the file's end.
    fs::path cut = dir / "cut.dmo";
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() - 3);
    EXPECT_EQ(ReadError(cut, "1.000"), "Invalid demo file.");
}

// header, magic, version, seed, version text, then a marker count that no
// file of this size can hold.
std::string CountBomb(uint32_t marker, uint32_t count) {
    std::string s = "orvex::io::Stream";
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) s += char(v >> (8 * i));
    };
    u32(2);
    u32(0x42BEEF78);
    u32(3);
    u32(99);
    u32(5);
    s += "1.000";
    u32(marker);
    // Only the marker 0xFFFFFFFE is followed by a separate 32-bit count; another value is the
    // count itself, so 0xFFFFFFF0 claims 4294967280 entries. The file ends right there, after 46
    // or 50 bytes.
    if (marker == 0xFFFFFFFE) u32(count);
    return s;
}

TEST(DemoTest, CountBeyondTheBytesLeftIsInvalid) {
    fs::path dir = TempDir("bomb");
    // Covers both forms of the count. 0x40000000 entries of four bytes would make 2^32, which
    // wraps to 0 in 32 bits, so a check on a wrapped size would let it through.
    for (auto [marker, count] : {std::pair<uint32_t, uint32_t>{0xFFFFFFF0u, 0}, {0xFFFFFFFEu, 0x40000000u}}) {
        fs::path file = dir / "bomb.dmo";
        std::ofstream(file, std::ios::binary) << CountBomb(marker, count);
        EXPECT_EQ(ReadError(file, "1.000"), "Invalid demo file.");
    }
}

TEST(DemoDeathTest, BadDemoFileShowsFatalErrorAndExitsNonZero) {
    // In this style the child process runs the test again from its top, so it makes its own
    // folder, named by its own process id, and its own bomb.dmo.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fs::path dir = TempDir("death");
    fs::path file = dir / "bomb.dmo";
    std::ofstream(file, std::ios::binary) << CountBomb(0xFFFFFFFEu, 0x7FFFFFFFu);
    EXPECT_EXIT(
        {
            appkit::ScriptedMessageBox box;
            appkit::FakeApp app;
            app.UseDemo(Sexy::DEMO_PLAYING, file.string());
            app.Init();
        },
        ::testing::ExitedWithCode(1), "FATAL ERROR: Invalid demo file.");
}

TEST(DemoTest, RecordedFilesByOpeningOrderAndBlockReads) {
    fs::path dir = TempDir("files");
    fs::path demo = dir / "run.dmo";
    std::vector<fs::path> files;
    for (int i = 0; i < 3; ++i) {
        files.push_back(dir / ("f" + std::to_string(i)));
        std::ofstream out(files.back(), std::ios::binary);
        // Byte k of file i is i * 100 + k, cut to eight bits, so the first byte tells the files
        // apart: 0, 100 and 200.
        for (int k = 0; k < 100; ++k) out.put(char(i * 100 + k));
    }
    {
        appkit::FakeApp app;
        app.UseDemo(Sexy::DEMO_RECORDING, demo.string());
        for (const fs::path& f : files) {
            orvex::popcap::DemoIFStream in(f.string());
            ASSERT_TRUE(in.is_open());
            char buf[100];
            EXPECT_EQ(in.read_some(buf, 100), 100u);
        }
        ASSERT_EQ(app.mRecordedFiles.size(), 3u);
        // Recorded files are known by the order of opening, counted from 0, and not by their path.
        ASSERT_EQ(app.mRecordedFiles.count("any_file2"), 1u);
        EXPECT_EQ(app.mRecordedFiles["any_file2"][0], uint8_t(200));
        app.write_demo_file();
    }
    // With the files gone from the disk, the bytes read below can only come from the demo.
    for (const fs::path& f : files) fs::remove(f);
    appkit::FakeApp play;
    play.UseDemo(Sexy::DEMO_PLAYING, demo.string());
    std::string error;
    ASSERT_TRUE(play.read_demo_file(error)) << error;
    // Has to be opened although it is not read: it takes the first place in the opening order, so
    // that the next stream gets the second file's bytes.
    orvex::popcap::DemoIFStream first(files[0].string());
    ASSERT_TRUE(first.is_open()) << "played back without the disk file";
    orvex::popcap::DemoIFStream second(files[1].string());
    char buf[64];
    EXPECT_EQ(second.read_some(buf, 64), 64u);
    EXPECT_EQ(uint8_t(buf[0]), 100);
    // Of the 100 bytes 64 are gone, so the block read stops at 36. The last one is 100 + 99 = 199.
    EXPECT_EQ(second.read_some(buf, 64), 36u);
    EXPECT_EQ(uint8_t(buf[35]), 199);
    // This demo is not played to its end, so playing mode is ended by hand.
    play.mPlayingDemoBuffer = false;
}

TEST(DemoTest, RecordedObjectStreamReplaysWithItsHeader) {
    fs::path dir = TempDir("objstream");
    fs::path demo = dir / "run.dmo";
    fs::path save = dir / "game1.sav";
    {
        std::ofstream out(save, std::ios::binary);
        out.write("orvex::io::Stream", 17);
        const char flags[4] = {2, 0, 0, 0};
        out.write(flags, 4);
        // Nine bytes: the length 5 in four bytes, low byte first, then the text. The stream name
        // and the flags come before it, and read_string has to get past them both from the disk
        // and from the demo.
        out.write("\x05\0\0\0hello", 9);
    }
    {
        appkit::FakeApp app;
        app.UseDemo(Sexy::DEMO_RECORDING, demo.string());
        orvex::popcap::DemoIFStream in(save.string());
        std::string text;
        ASSERT_TRUE(in.read_string(text));
        EXPECT_EQ(text, "hello");
        app.write_demo_file();
    }
    fs::remove(save);
    appkit::FakeApp play;
    play.UseDemo(Sexy::DEMO_PLAYING, demo.string());
    std::string error;
    ASSERT_TRUE(play.read_demo_file(error)) << error;
    orvex::popcap::DemoIFStream in(save.string());
    std::string text;
    ASSERT_TRUE(in.read_string(text));
    EXPECT_EQ(text, "hello");
    play.mPlayingDemoBuffer = false;
}

TEST(DemoTest, WritingFailureIsLogged) {
    appkit::FakeApp app;
    // No folder can be created under /proc, so the write fails whatever rights the test runs with.
    app.UseDemo(Sexy::DEMO_RECORDING, "/proc/no-such-folder/run.dmo");
    app.write_demo_file();
    std::ifstream log(orvex::default_log_stream()->file_buf().file_name());
    std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(text.find("cannot write the demo file /proc/no-such-folder/run.dmo"), std::string::npos) << text;
    app.mRecordingDemoBuffer = false;
}

TEST(DemoTest, UnopenableFileIsNotOpenAndFailsReads) {
    appkit::FakeApp app;
    orvex::popcap::DemoIFStream in("/nonexistent/file.dat");
    EXPECT_FALSE(in.is_open());
    char c;
    // A stream that never opened must refuse the read and report failure, not hand out bytes.
    EXPECT_FALSE(in.read_bytes(&c, 1));
    EXPECT_TRUE(in.fail());
}

// Plays back without a window: replayed messages and fatal errors are kept.
struct TracingPlayer : appkit::FakeApp {
    // Keeps the message from the base class, so a replayed key has no effect beyond this list.
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM) override {
        messages.push_back({int(message), int(wParam)});
        return 0;
    }
    // Returns to the caller, unlike the fatal error in BadDemoFileShowsFatalErrorAndExitsNonZero,
    // which exits, so the test can look at the player's state afterwards.
    void DoFatalError(const std::string& text) override { errors.push_back(text); }
    std::vector<std::pair<int, int>> messages;
    std::vector<std::string> errors;
};

TEST(DemoTest, ADueUpdateBeyondTheCounterIsInvalid) {
    fs::path dir = TempDir("due");
    fs::path file = dir / "run.dmo";
    // Two records whose update gaps add up to the last count or one past it.
    for (auto [first, valid] : {std::pair<uint32_t, bool>{0x7FFFFFFEu, true}, {0x7FFFFFFFu, false}}) {
        SCOPED_TRACE(first);
        {
            appkit::FakeApp app;
            app.UseDemo(Sexy::DEMO_RECORDING, file.string());
            Sexy::DemoBuffer& b = app.mDemoBuffer;
            // A set bit announces a 32-bit gap in updates since the last record. It is written by
            // hand because no test could run some two thousand million updates to get there.
            b.WriteNumBits(1, 1);
            b.WriteNumBits(first, 32);
            app.WriteDemoCommand(Sexy::DEMO_SYNC);
            b.WriteNumBits(1, 1);
            b.WriteNumBits(1, 32);
            app.WriteDemoCommand(Sexy::DEMO_KEY_DOWN);
            b.WriteNumBits('A', 8);
            ASSERT_TRUE(app.write_demo_file());
            app.mRecordingDemoBuffer = false;
        }
        TracingPlayer play;
        play.UseDemo(Sexy::DEMO_PLAYING, file.string());
        std::string error;
        ASSERT_TRUE(play.read_demo_file(error)) << error;
        // With the counter at the largest int both records are due at once. 0x7FFFFFFE + 1 just
        // reaches it; 0x7FFFFFFF + 1 is one more than an int holds and must be refused, not
        // wrapped to a negative count.
        play.mUpdateCount = std::numeric_limits<int>::max();
        play.ProcessDemo();
        EXPECT_FALSE(play.mPlayingDemoBuffer);
        if (valid) {
            // The sync record passes no message on; only the key does.
            EXPECT_EQ(play.messages, (std::vector<std::pair<int, int>>{{WM_KEYDOWN, 'A'}}));
            EXPECT_TRUE(play.errors.empty());
        } else {
            // The key must not be replayed first and refused later.
            EXPECT_TRUE(play.messages.empty());
            EXPECT_EQ(play.errors, std::vector<std::string>{"Invalid demo file."});
        }
    }
}

TEST(DemoTest, UpdateStepRecordLayout) {
    appkit::FakeApp app;
    app.mRecordingDemoBuffer = true;
    app.mUpdateCount = 3;
    app.mPendingUpdatesAcc = 23;
    // The last check is set to the present, so no time is added to the 23 ms already gathered and
    // the step written is 23.
    app.mLastTimeCheck = app.mFakeClock.mNow;
    app.mTimeCheckValid = true;
    app.mPaused = true;
    app.ProcessUnfixed(true);
    Sexy::DemoBuffer& b = app.mDemoBuffer;
    uint32_t more, delta, zero, command, step;
    // Read back in the order written: a set bit, the 32-bit gap, a clear bit, five bits of command
    // and 32 bits of step. The gap is 3 because nothing was recorded before update 3.
    ASSERT_TRUE(b.ReadNumBits(1, more) && more == 1 && b.ReadNumBits(32, delta));
    EXPECT_EQ(delta, 3u);
    ASSERT_TRUE(b.ReadNumBits(1, zero) && b.ReadNumBits(5, command) && b.ReadNumBits(32, step));
    EXPECT_EQ(zero, 0u);
    // The command's number and the step below are both 23 by coincidence: this one is fixed by the
    // file format, the other comes from mPendingUpdatesAcc.
    EXPECT_EQ(command, 23u);
    EXPECT_EQ(step, 23u);
    app.mRecordingDemoBuffer = false;
}

} // namespace
