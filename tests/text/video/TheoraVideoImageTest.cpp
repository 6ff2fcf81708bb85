/*
 * Encodes short clips of flat colours and checks which frame a video image shows for a given
 * clock, and how it copes with looping, seeking, play states, bad files and packages. Most tests
 * write a clip into the scratch folder, open it by its relative name and call start() until a
 * first frame is copied; some then move the clock with show(). One pixel tells which palette
 * colour, and so which frame, is in the picture. Frames become ready some time after they are
 * asked for, so the helpers poll instead of expecting a result at once.
 */
#include <orvex/popcap/TheoraVideoImage.h>

#include "../../orvex/popcap/DataTestSupport.h"
#include "../../platform/theoraplayer/TheoraFixture.h"

#include <orvex/popcap/a3d/Textures.h>
#include <paklib/PakInterface.h>
#include <paklib/PakWriter.h>
#include <theoraplayer/TheoraVideoClip.h>
#include <theoraplayer/TheoraVideoManager.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace videotest;
using Sexy::TheoraVideoImage;

namespace {

class TheoraVideoImageTest : public ::testing::Test {
protected:
    static void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    // Refreshes until the first frames are in the picture.
    static bool start(TheoraVideoImage& image, int ms = 5000) {
        // Both conditions matter: an image can be started while its frames are refused, and then
        // this returns false once the time is up.
        return WaitFor(
            [&] {
                image.refresh();
                return image.started() && image.copied_frames() > 0;
            },
            ms);
    }
    // Moves the clock and waits for the frame due then to be copied.
    static bool show(TheoraVideoImage& image, float t) {
        // The count is taken before the clock moves, since the frame may be copied within that
        // very call.
        const long before = image.copied_frames();
        image.set_clock(t);
        for (int i = 1; image.copied_frames() == before && i < 2000; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Setting the same time again copies nothing, so each try nudges the clock by 0.00001
            // s. All 1999 tries add up to 0.02 s, which keeps 0.35 s inside frame 3 (0.3 to 0.4
            // s).
            image.set_clock(t + 0.00001f * static_cast<float>(i));
        }
        return image.copied_frames() > before;
    }
    static Rgb pixel(TheoraVideoImage& image) {
        // Row 5, column 5, clear of the picture's edge. Red is in bits 16 to 23, green in 8 to 15
        // and blue in the lowest 8.
        const uint32_t p = image.GetBits()[5 * image.GetWidth() + 5];
        return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
    }
    static void expect_colour(TheoraVideoImage& image, Rgb c, const std::string& what) {
        const Rgb p = pixel(image);
        // Theora is lossy and stores colours as luma and chroma, so a flat colour comes back
        // slightly changed.
        EXPECT_NEAR(p.r, c.r, 6) << what;
        EXPECT_NEAR(p.g, c.g, 6) << what;
        EXPECT_NEAR(p.b, c.b, 6) << what;
    }

    datatest::Scratch scratch_; // the current folder while the test runs
};

TEST_F(TheoraVideoImageTest, TimeZeroShowsFrameZeroAndTheClockWalksTheFrames) {
    const auto colours = Palette(10);
    write("clip.ogv", EncodeTheora(colours));
    TheoraVideoImage image;
    image.open("clip.ogv");
    ASSERT_TRUE(image.is_open());
    EXPECT_EQ(image.GetWidth(), 32);
    EXPECT_EQ(image.GetHeight(), 32);
    // Ten frames at 10 a second.
    EXPECT_FLOAT_EQ(image.duration(), 1.0f);
    ASSERT_TRUE(start(image));
    expect_colour(image, colours[0], "time 0");
    // 0.35 s x 10 frames a second is 3.5, so frame 3 is due.
    ASSERT_TRUE(show(image, 0.35f));
    expect_colour(image, colours[3], "0.35 s");
    // The same time again copies nothing.
    const long copied = image.copied_frames();
    // Uses clock() and not 0.35, because show() may have nudged the time past it.
    image.set_clock(image.clock());
    image.refresh();
    EXPECT_EQ(image.copied_frames(), copied);
}

TEST_F(TheoraVideoImageTest, AVideoShorterThanHalfThePrecacheStarts) {
    // Three frames are fewer than half of an 8-frame window, so waiting for half of it to fill
    // would never end.
    const auto colours = Palette(3);
    write("short.ogv", EncodeTheora(colours));
    TheoraVideoImage image;
    image.open("short.ogv");
    ASSERT_TRUE(image.is_open());
    ASSERT_TRUE(start(image));
    expect_colour(image, colours[0], "frame 0");
}

TEST_F(TheoraVideoImageTest, AJumpBeyondTheWindowSeeksAndTimeZeroReopens) {
    const auto colours = Palette(40); // 4 s at 10 frames a second; the window is 8 frames
    write("long.ogv", EncodeTheora(colours));
    TheoraVideoImage image;
    image.open("long.ogv");
    ASSERT_TRUE(start(image));
    ASSERT_TRUE(show(image, 0.15f));
    // From frame 1 to frame 35, far more than the 8 frames of the window.
    ASSERT_TRUE(show(image, 3.55f));
    expect_colour(image, colours[35], "after the jump");
    // Decoding straight through to frame 35 would take 36 frames, well over this limit.
    EXPECT_LT(image.clip()->getNumDecodedFrames(), 25) << "the frames in between were not decoded";
    // Back to the start: a fresh clip shows the first frame again.
    image.set_clock(0);
    // The reset shows at once, so the image must go through start() again before it has a picture.
    EXPECT_FALSE(image.started());
    ASSERT_TRUE(start(image));
    expect_colour(image, colours[0], "reopened");
}

TEST_F(TheoraVideoImageTest, LoopedPlayRestartsThroughTheKit) {
    const auto colours = Palette(10);
    write("loop.ogv", EncodeTheora(colours));
    TheoraVideoImage image;
    // The mode is set while no clip exists yet; open() has to pass it on to the new clip as its
    // auto restart.
    image.set_play_mode(3);
    image.open("loop.ogv");
    ASSERT_TRUE(image.is_open());
    EXPECT_TRUE(image.clip()->getAutoRestart());
    ASSERT_TRUE(start(image));
    // Visits 0.11 s, 0.21 s and so on. The extra 0.01 s keeps rounding from landing just before a
    // frame's start.
    for (float t = 0.1f; t < 1.0f; t += 0.1f) ASSERT_TRUE(show(image, t + 0.01f));
    // The clip lasts 1 s, so 1.21 s is 0.21 s into the second pass: frame 2.
    ASSERT_TRUE(show(image, 1.21f));
    expect_colour(image, colours[2], "second pass");
}

TEST_F(TheoraVideoImageTest, PlayStatesDriveTheClipsTimer) {
    write("clip.ogv", EncodeTheora(Palette(10)));
    TheoraVideoImage image;
    image.open("clip.ogv");
    ASSERT_TRUE(image.is_open());
    TheoraTimer* timer = image.clip()->getTimer();
    // State 2 pauses, 3 plays in a loop, 1 plays without one, 0 stops and rewinds, and other
    // numbers change nothing.
    image.set_play_state(2);
    EXPECT_TRUE(timer->isPaused());
    image.set_play_state(3);
    EXPECT_FALSE(timer->isPaused());
    EXPECT_TRUE(image.clip()->getAutoRestart());
    image.set_play_state(1);
    EXPECT_FALSE(image.clip()->getAutoRestart());
    // Moves the timer off zero, so that the rewind by state 0 can be seen.
    image.clip()->update(0.5f);
    image.set_play_state(0);
    EXPECT_TRUE(timer->isPaused());
    EXPECT_FLOAT_EQ(timer->getTime(), 0.0f);
    image.set_play_state(7); // nothing
    EXPECT_TRUE(timer->isPaused());
}

TEST_F(TheoraVideoImageTest, AMissingOrDamagedFileLeavesTheImageClosed) {
    TheoraVideoImage missing;
    missing.open("nothing.ogv");
    EXPECT_FALSE(missing.is_open());
    EXPECT_FLOAT_EQ(missing.duration(), 0.0f);
    // With no clip behind the image these calls must do nothing, and the count of copied frames
    // stays 0.
    missing.set_clock(0.5f);
    missing.refresh();
    missing.set_play_state(1);
    EXPECT_EQ(missing.copied_frames(), 0);
    write("junk.ogv", std::vector<uint8_t>(300, 7));
    TheoraVideoImage junk;
    junk.open("junk.ogv");
    EXPECT_FALSE(junk.is_open());
    try {
        // The data source reports a missing file by throwing, while the image's open() above just
        // stays closed.
        Sexy::PakTheoraFileDataSource source("nothing.ogv");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Can't open video file: nothing.ogv");
    }
}

TEST_F(TheoraVideoImageTest, AFrameOfAnotherSizeIsNotCopied) {
    write("clip.ogv", EncodeTheora(Palette(10)));
    TheoraVideoImage image;
    image.open("clip.ogv");
    ASSERT_TRUE(image.is_open());
    // Replaces the 32 x 32 picture made by open(), so the decoded frames no longer fit it.
    image.Create(16, 16);
    image.Fill(0xFF123456);
    EXPECT_FALSE(start(image, 300));
    // Playback did begin, so it is the copy that was refused; the fill colour below is untouched.
    EXPECT_TRUE(image.started());
    EXPECT_EQ(image.GetBits()[0], 0xFF123456u);
}

TEST_F(TheoraVideoImageTest, VideosAreReadFromTheMountedPackages) {
    const auto colours = Palette(10);
    const auto bytes = EncodeTheora(colours);
    ASSERT_TRUE(paklib::write_package("videos.pak", {{"data/videos/clip.ogv", "", bytes, 0}}, paklib::scramble_key()));
    paklib::PakInterface packages;
    // Constructing the object makes it the interface that pak_interface() returns, with no further
    // call.
    ASSERT_EQ(paklib::pak_interface(), &packages);
    ASSERT_TRUE(packages.add_pak_file("videos.pak"));
    // The clip was written only into the package, never to this path on disk, so a successful read
    // must come from the package.
    Sexy::PakTheoraFileDataSource source("data/videos/clip.ogv");
    EXPECT_EQ(source.size(), bytes.size());
    std::vector<uint8_t> head(4);
    EXPECT_EQ(source.read(head.data(), 4), 4);
    // Every Ogg page begins with these four letters.
    EXPECT_EQ(std::string(head.begin(), head.end()), "OggS");
    EXPECT_EQ(source.tell(), 4u);
    source.seek(0);
    EXPECT_EQ(source.tell(), 0u);
    EXPECT_EQ(source.repr(), "data/videos/clip.ogv");
    TheoraVideoImage image;
    image.open("data/videos/clip.ogv");
    ASSERT_TRUE(image.is_open());
    ASSERT_TRUE(start(image));
    expect_colour(image, colours[0], "from the package");
}

TEST(TheoraVideoImageMaker, OgvTexturesAreTheoraImages) {
    Sexy::register_theora_video_image();
    const auto maker = orvex::popcap::a3d::video_image_maker(".ogv");
    ASSERT_TRUE(maker);
    EXPECT_NE(dynamic_cast<TheoraVideoImage*>(maker().get()), nullptr);
}

} // namespace
