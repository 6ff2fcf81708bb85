// The video kit on Theora files encoded here, each frame a flat colour.

#include "TheoraFixture.h"
#include "sexy/FileHooks.h"
#include "theoraplayer/TheoraDataSource.h"
#include "theoraplayer/TheoraVideoManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using namespace videotest;

namespace {

// A fresh fixture object, and so a fresh manager, is built for each test. Decoding runs on the
// manager's worker while the test thread drives clip time through update and seek, so tests poll
// with WaitFor for frames instead of expecting them at once.
class VideoTest : public ::testing::Test {
protected:
    TheoraVideoManager manager{1};

    // Mode 5 gives bytes in the order B, G, R, A, as Pixel reads them. A precache of 0 leaves the
    // queue length to the library, which picks eight for these clips, and a nonzero pow2 pads the
    // row length to a power of two. The new source is handed over and not deleted by the tests.
    TheoraVideoClip* Open(const std::vector<uint8_t>& bytes, int mode = 5, int precache = 0, int pow2 = 0) {
        return manager.createVideoClip(new TheoraMemoryDataSource(bytes, "fixture.ogv"), mode, precache, pow2);
    }

    // Pixel (x, y) of a frame as B, G, R, A.
    static std::array<int, 4> Pixel(TheoraVideoFrame* f, int x = 5, int y = 5) {
        // Rows are stepped by the stride, not the width, because they may be padded. With a 20
        // pixel picture and a stride of 128, pixel (19, 11) starts at byte 11 * 128 + 19 * 4 =
        // 1484.
        const uint8_t* p = f->getBuffer() + y * f->getStride() + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    static void ExpectColour(TheoraVideoFrame* f, Rgb c, const std::string& what) {
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_NE(f, nullptr) << what;
        auto p = Pixel(f);
        // The tolerance of 6 covers the loss from encoding and from the conversion between YUV and
        // RGB. Alpha is not coded in the stream, so it must be exact.
        EXPECT_NEAR(p[0], c.b, 6) << what;
        EXPECT_NEAR(p[1], c.g, 6) << what;
        EXPECT_NEAR(p[2], c.r, 6) << what;
        EXPECT_EQ(p[3], 255) << what;
    }
    static void WaitReady(TheoraVideoClip* clip) {
        // Half the queue is enough to start: four frames when eight are precached. A clip with
        // fewer frames than that passes too, once its stream has ended.
        ASSERT_TRUE(WaitFor([&] { return clip->getNumReadyFrames() >= clip->getNumPrecachedFrames() / 2; }));
    }
};

TEST_F(VideoTest, ClipDescribesTheStream) {
    EXPECT_EQ(TheoraVideoManager::getSingletonPtr(), &manager);
    auto* clip = Open(EncodeTheora(Palette(10)));
    ASSERT_NE(clip, nullptr) << manager.getLastError();
    EXPECT_EQ(clip->getWidth(), 32);
    EXPECT_EQ(clip->getHeight(), 32);
    EXPECT_EQ(clip->getStride(), 32 * 4);
    EXPECT_EQ(clip->getNumFrames(), 10);
    // Ten frames at 10/1 frames per second last one second.
    EXPECT_FLOAT_EQ(clip->getDuration(), 1.0f);
    EXPECT_EQ(clip->getFpsNumerator(), 10);
    EXPECT_EQ(clip->getFpsDenominator(), 1);
    EXPECT_EQ(clip->getNumPrecachedFrames(), 8);
    manager.destroyVideoClip(clip);
}

TEST_F(VideoTest, TimeZeroShowsFrameZeroThenEachFrameInTurn) {
    const auto colours = Palette(10);
    auto* clip = Open(EncodeTheora(colours));
    ASSERT_NE(clip, nullptr);
    WaitReady(clip);
    for (int i = 0; i < 10; ++i) {
        // Frame 0 is due at time zero without any update. Each later step moves the clock by 0.1
        // s, one frame time at 10 fps.
        if (i > 0) clip->update(0.1f);
        ASSERT_TRUE(WaitFor([&] { return clip->getNextFrame() != nullptr; })) << i;
        TheoraVideoFrame* f = clip->getNextFrame();
        EXPECT_EQ(f->getFrameNumber(), i);
        EXPECT_EQ(f->getWidth(), 32);
        EXPECT_EQ(f->getHeight(), 32);
        ExpectColour(f, colours[size_t(i)], "frame " + std::to_string(i));
        // getNextFrame hands out the same frame until popFrame releases it, which is why the calls
        // above may be repeated freely.
        clip->popFrame();
        // The same time again: nothing new is due.
        EXPECT_EQ(clip->getNextFrame(), nullptr) << i;
    }
    EXPECT_TRUE(WaitFor([&] { return clip->isDone(); }));
    manager.destroyVideoClip(clip);
}

TEST_F(VideoTest, ForwardJumpPastThePrecacheSeeksFromAKeyframe) {
    const auto colours = Palette(40);
    auto* clip = Open(EncodeTheora(colours));
    ASSERT_NE(clip, nullptr);
    // Waiting for all eight slots to fill means the worker has no room to decode more, so the
    // count read next is a steady base for the comparison at the end.
    ASSERT_TRUE(WaitFor([&] { return clip->getNumReadyFrames() == 8; }));
    const long before = clip->getNumDecodedFrames();
    // The time lies in the middle of the frame, 3.55 * 10 = 35.5, so float rounding cannot tip it
    // into a neighbour.
    clip->seek(3.55f); // frame 35, whose keyframe is 32
    // Straight after the seek there may be no frame yet, which is fine. What must not appear is
    // one of frames 0 to 7 from the old queue.
    if (TheoraVideoFrame* early = clip->getNextFrame()) { // never one of the old frames
        EXPECT_EQ(early->getFrameNumber(), 35);
    }
    // Five is what remains of the forty: frames 35 to 39.
    ASSERT_TRUE(WaitFor([&] { return clip->getNumReadyFrames() >= 5; }));
    TheoraVideoFrame* f = clip->getNextFrame();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getFrameNumber(), 35);
    ExpectColour(f, colours[35], "after seek");
    // 32 to 39: eight frames, not the 28 in between plus those.
    EXPECT_LE(clip->getNumDecodedFrames() - before, 8);
    manager.destroyVideoClip(clip);
}

TEST_F(VideoTest, SeekFindsKeyframesThatSpanSeveralPages) {
    Options o;
    o.width = o.height = 256;
    // Noise compresses badly, which makes packets too large for one Ogg page.
    o.noise = 100;
    const auto bytes = EncodeTheora(Palette(20), o);
    // Some packets end on no page of their own: they span pages.
    int spanning = 0;
    for (const std::string& page : SplitPages(std::string(bytes.begin(), bytes.end()))) {
        int64_t granule = 0;
        // The granule position is a 64-bit little-endian value at byte 6 of an Ogg page header,
        // and -1 marks a page on which no packet ends. The copy avoids an unaligned read and
        // counts on a little-endian host.
        std::memcpy(&granule, page.data() + 6, 8);
        spanning += granule == -1;
    }
    // Guards the premise: without such pages the seeks below would pass and prove nothing about
    // them.
    ASSERT_GT(spanning, 0);
    // Sums the visible bytes row by row and leaves out any padding up to the stride. The factor of
    // 31 makes the order of the bytes count, and the unsigned sum may wrap without harm.
    auto checksum = [](TheoraVideoFrame* f) {
        uint64_t sum = 0;
        for (int y = 0; y < f->getHeight(); ++y)
            for (int x = 0; x < f->getWidth() * 4; ++x) sum = sum * 31 + f->getBuffer()[y * f->getStride() + x];
        return sum;
    };
    // Every picture decoded in order, as the reference.
    std::vector<uint64_t> reference;
    auto* inOrder = Open(bytes);
    ASSERT_NE(inOrder, nullptr);
    for (int i = 0; i < 20; ++i) {
        if (i) inOrder->update(0.1f);
        ASSERT_TRUE(WaitFor([&] { return inOrder->getNextFrame() != nullptr; })) << i;
        ASSERT_EQ(inOrder->getNextFrame()->getFrameNumber(), i);
        reference.push_back(checksum(inOrder->getNextFrame()));
        inOrder->popFrame();
    }
    manager.destroyVideoClip(inOrder);
    // Seeking lands on the same pictures, whatever the keyframe distance.
    auto* clip = Open(bytes);
    ASSERT_NE(clip, nullptr);
    // The times jump both forward and back, and take in the last frame (1.9) and the first (0.0).
    for (float t : {1.3f, 0.5f, 1.9f, 0.0f, 1.2f, 0.7f}) {
        clip->seek(t);
        ASSERT_TRUE(WaitFor([&] { return clip->getNextFrame() != nullptr; })) << t;
        TheoraVideoFrame* f = clip->getNextFrame();
        // The small addition keeps a product just under a whole number from being cut down: were
        // 1.9f * 10 to come out as 18.99999, it would still give 19.
        const long expected = long(t * 10 + 0.01f);
        // This has to be an ASSERT, since a wrong frame would make the comparison below
        // meaningless.
        ASSERT_EQ(f->getFrameNumber(), expected);
        EXPECT_EQ(checksum(f), reference[size_t(expected)]) << t;
    }
    manager.destroyVideoClip(clip);
}

TEST_F(VideoTest, StaleFramesAreDroppedForTheDueOne) {
    const auto colours = Palette(10);
    auto* clip = Open(EncodeTheora(colours));
    ASSERT_NE(clip, nullptr);
    // With frames 0 to 7 queued, frame 4 is there to be shown and 0 to 3 are there to be skipped.
    ASSERT_TRUE(WaitFor([&] { return clip->getNumReadyFrames() == 8; }));
    clip->update(0.45f); // frames 0..4 are due; 4 is shown
    TheoraVideoFrame* f = clip->getNextFrame();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getFrameNumber(), 4);
    manager.destroyVideoClip(clip);
}

TEST_F(VideoTest, SeekPastTheEndShowsTheLastFrame) {
    const auto colours = Palette(10);
    // However far past the end: times beyond what a frame number holds included.
    for (const float t : {5.0f, 1e30f, std::numeric_limits<float>::max()}) {
        SCOPED_TRACE(t);
        auto* clip = Open(EncodeTheora(colours));
        ASSERT_NE(clip, nullptr);
        // No update follows, so the seek alone has to make the last frame due.
        clip->seek(t);
        ASSERT_TRUE(WaitFor([&] { return clip->getNextFrame() != nullptr; }));
        EXPECT_EQ(clip->getNextFrame()->getFrameNumber(), 9);
        ExpectColour(clip->getNextFrame(), colours[9], "last");
        clip->popFrame();
        EXPECT_TRUE(WaitFor([&] { return clip->isDone(); }));
        manager.destroyVideoClip(clip);
    }
}

TEST_F(VideoTest, AutoRestartLoops) {
    auto* clip = Open(EncodeTheora(Palette(10)));
    ASSERT_NE(clip, nullptr);
    clip->setAutoRestart(true);
    WaitReady(clip);
    std::vector<long> shown;
    // Twenty-five steps of one frame each make two and a half passes: 0 to 9 twice, then 0 to 4.
    for (int step = 0; step < 25; ++step) {
        if (step) clip->update(0.1f);
        ASSERT_TRUE(WaitFor([&] { return clip->getNextFrame() != nullptr; })) << step;
        shown.push_back(clip->getNextFrame()->getFrameNumber());
        clip->popFrame();
    }
    std::vector<long> expected;
    for (int step = 0; step < 25; ++step) expected.push_back(step % 10);
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(clip->isDone());
    // A seek far into a looping clip lands in the right pass.
    clip->seek(52.3f);
    ASSERT_TRUE(WaitFor([&] { return clip->getNextFrame() != nullptr; }));
    EXPECT_EQ(clip->getNextFrame()->getFrameNumber(), 3);
    // A time beyond the passes an int counts is taken within its pass, from
    // the first: 1e30 is a whole number of these one-second passes.
    clip->seek(1e30f);
    ASSERT_TRUE(WaitFor([&] { return clip->getNextFrame() != nullptr; }));
    EXPECT_EQ(clip->getNextFrame()->getFrameNumber(), 0);
    // The display time has to be small again as well. Were the clock left at 1e30, adding 0.35 to
    // it in a float would change nothing and the clip would stand still.
    EXPECT_LT(clip->getNextFrame()->getTimeToDisplay(), 1.0f);
    clip->popFrame();
    // From the start of the pass, 0.35 s is 3.5 frame times, so frame 3 is due.
    clip->update(0.35f);
    ASSERT_TRUE(WaitFor([&] { return clip->getNextFrame() != nullptr; }));
    EXPECT_EQ(clip->getNextFrame()->getFrameNumber(), 3);
    manager.destroyVideoClip(clip);
}

TEST_F(VideoTest, ModeThreeGivesLumaAsAlphaOverWhite) {
    const std::vector<Rgb> colours = {{0, 0, 0}, {128, 128, 128}, {255, 255, 255}, {200, 30, 30}};
    auto* clip = Open(EncodeTheora(colours));
    ASSERT_NE(clip, nullptr);
    // All four frames are queued in the first mode before the switch, so the loop below sees
    // converted frames and not newly decoded ones.
    ASSERT_TRUE(WaitFor([&] { return clip->getNumReadyFrames() >= 4; }));
    clip->setOutputMode(3); // frames already queued are converted again
    EXPECT_EQ(clip->getOutputMode(), 3);
    for (size_t i = 0; i < colours.size(); ++i) {
        if (i) clip->update(0.1f);
        // No waiting here: the frames were ready before the switch and must still be ready after
        // it.
        TheoraVideoFrame* f = clip->getNextFrame();
        ASSERT_NE(f, nullptr) << i;
        auto p = Pixel(f);
        const Rgb c = colours[i];
        // The usual weights for luma. For (200, 30, 30) they give 59.8 + 17.61 + 3.42 = 80.83, so
        // alpha should be near 81.
        const double luma = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
        EXPECT_EQ(p[0], 255);
        EXPECT_EQ(p[1], 255);
        EXPECT_EQ(p[2], 255);
        EXPECT_NEAR(p[3], luma, 4) << i;
        clip->popFrame();
    }
    manager.destroyVideoClip(clip);
}

TEST_F(VideoTest, RgbaModeSwapsRedAndBlue) {
    auto* clip = Open(EncodeTheora({{200, 30, 60}}), TH_RGBA);
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(WaitFor([&] { return clip->getNextFrame() != nullptr; }));
    auto p = Pixel(clip->getNextFrame());
    // Red now comes first and blue third, the reverse of mode 5.
    EXPECT_NEAR(p[0], 200, 6);
    EXPECT_NEAR(p[2], 60, 6);
    manager.destroyVideoClip(clip);
}

TEST_F(VideoTest, VorbisStreamInsideIsSkipped) {
    Options o;
    o.withVorbis = true;
    const auto colours = Palette(10);
    auto* clip = Open(EncodeTheora(colours, o));
    ASSERT_NE(clip, nullptr) << manager.getLastError();
    // Still ten: nothing from the Vorbis stream may be counted as a video frame.
    EXPECT_EQ(clip->getNumFrames(), 10);
    WaitReady(clip);
    for (int i = 0; i < 10; ++i) {
        if (i) clip->update(0.1f);
        ASSERT_TRUE(WaitFor([&] { return clip->getNextFrame() != nullptr; }));
        ExpectColour(clip->getNextFrame(), colours[size_t(i)], "frame " + std::to_string(i));
        clip->popFrame();
    }
    manager.destroyVideoClip(clip);
}

TEST_F(VideoTest, FractionalFrameRateAndPictureSmallerThanTheFrame) {
    Options o;
    o.fpsNum = 30000;
    o.fpsDen = 1001;
    o.width = 20; // coded as 32, shown as 20 x 12
    o.height = 12;
    // Asks for four precached frames and for rows padded to a power of two, which takes 20 pixels
    // up to 32.
    auto* clip = Open(EncodeTheora(Palette(6), o), 5, 4, 1);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getFpsNumerator(), 30000);
    EXPECT_EQ(clip->getFpsDenominator(), 1001);
    // 6 * 1001 / 30000 = 0.2002 s.
    EXPECT_NEAR(clip->getDuration(), 6 * 1001.0 / 30000, 1e-5);
    EXPECT_EQ(clip->getWidth(), 20);
    EXPECT_EQ(clip->getHeight(), 12);
    EXPECT_EQ(clip->getStride(), 32 * 4); // power of two
    EXPECT_EQ(clip->getNumPrecachedFrames(), 4);
    ASSERT_TRUE(WaitFor([&] { return clip->getNextFrame() != nullptr; }));
    TheoraVideoFrame* f = clip->getNextFrame();
    EXPECT_EQ(f->getStride(), 32 * 4);
    EXPECT_EQ(f->getWidth(), 20);
    ExpectColour(f, Palette(1)[0], "first");
    // The last visible pixel, where a wrong crop or a wrong row length would show.
    auto corner = Pixel(f, 19, 11);
    EXPECT_NEAR(corner[2], Palette(1)[0].r, 6);
    // Frame 4 is due at 4 x 1001 / 30000 s, not before.
    clip->popFrame();
    clip->update(float(3.5 * 1001 / 30000));
    // With frame 0 popped, three ready frames reach as far as frame 3, the one due at 3.5 frame
    // times.
    ASSERT_TRUE(WaitFor([&] { return clip->getNumReadyFrames() >= 3; }));
    EXPECT_EQ(clip->getNextFrame()->getFrameNumber(), 3);
    manager.destroyVideoClip(clip);
}

TEST_F(VideoTest, TimerPausesAndPlays) {
    auto* clip = Open(EncodeTheora(Palette(3)));
    ASSERT_NE(clip, nullptr);
    clip->getTimer()->pause();
    clip->update(0.5f);
    EXPECT_FLOAT_EQ(clip->getTimer()->getTime(), 0.0f);
    clip->getTimer()->play();
    clip->update(0.5f);
    // The time is 0.5 and not 1.0: what passed during the pause is not made up afterwards.
    EXPECT_FLOAT_EQ(clip->getTimer()->getTime(), 0.5f);
    manager.destroyVideoClip(clip);
}

TEST_F(VideoTest, ShortClipCountsAsReady) {
    // Three frames can never fill half of eight: the ended stream says so.
    auto* clip = Open(EncodeTheora(Palette(3)));
    ASSERT_NE(clip, nullptr);
    // Four is the count WaitReady asks for. Without this rule a player waiting for half the queue
    // would wait forever on such a short clip.
    EXPECT_TRUE(WaitFor([&] { return clip->getNumReadyFrames() >= 4; }));
    manager.destroyVideoClip(clip);
}

TEST_F(VideoTest, FilesWithoutTheoraGiveNoClip) {
    // A valid Ogg file that holds sound only, so the container is recognised but no video is found
    // in it.
    auto audio = soundtest::OggBytes(soundtest::Sine(440, 0.3, 22050), 22050, 1);
    EXPECT_EQ(Open(std::vector<uint8_t>(audio.begin(), audio.end())), nullptr);
    EXPECT_NE(manager.getLastError().find("no Theora stream"), std::string::npos);
    EXPECT_EQ(Open(std::vector<uint8_t>(5000, 0x42)), nullptr);
    EXPECT_EQ(Open({}), nullptr);
    auto video = EncodeTheora(Palette(10));
    // Sixty bytes end inside the first page, whose 27 byte header, one length byte and 42 byte
    // Theora header make 70.
    EXPECT_EQ(Open(std::vector<uint8_t>(video.begin(), video.begin() + 60)), nullptr);
}

TEST_F(VideoTest, DamagedStreamEndsWithoutSpinning) {
    auto video = EncodeTheora(Palette(20));
    // Cut in the middle of the data, then scramble part of what is left.
    video.resize(video.size() * 2 / 3);
    // Only the second half of what remains is altered, one byte in seven, so the headers at the
    // front can still be read and the clip may well open.
    for (size_t i = video.size() / 2; i < video.size(); i += 7) video[i] ^= 0x3c;
    auto* clip = Open(video);
    if (!clip) return; // refusing it is fine too
    // Looping is the hard case, since a worker could go back to the start again and again without
    // getting a frame.
    clip->setAutoRestart(true);
    for (int i = 0; i < 40; ++i) {
        clip->update(0.1f);
        // The result is ignored and popFrame is called even when no frame is there. The loop
        // checks no pictures; it has to come to its end.
        clip->getNextFrame();
        clip->popFrame();
    }
    manager.destroyVideoClip(clip);
}

TEST_F(VideoTest, ReadErrorEndsTheStream) {
    class Failing final : public TheoraMemoryDataSource {
    public:
        using TheoraMemoryDataSource::TheoraMemoryDataSource;
        // Atomic because the test thread sets it while a worker may be reading.
        std::atomic<bool> broken{false};
        int read(void* b, int n) override { return broken ? -1 : TheoraMemoryDataSource::read(b, n); }
    };
    auto* source = new Failing(EncodeTheora(Palette(40)), "failing");
    auto* clip = manager.createVideoClip(source, 5, 0, 0);
    ASSERT_NE(clip, nullptr);
    // Set only after creation, so that the headers are read normally and the failure strikes
    // during playback.
    source->broken = true;
    // Frame 20 lies beyond the eight precached ones, so the clip has to read again and meets the
    // error.
    clip->seek(2.0f);
    EXPECT_TRUE(WaitFor([&] { return clip->isDone(); }));
    manager.destroyVideoClip(clip);
}

TEST_F(VideoTest, FileDataSourceReadsThroughTheHooks) {
    soundtest::ScratchDir dir;
    auto video = EncodeTheora(Palette(4));
    soundtest::WriteFile(dir.file("v.ogv"), std::string(video.begin(), video.end()));
    auto* source = new TheoraFileDataSource(dir.file("v.ogv"));
    EXPECT_EQ(source->size(), video.size());
    EXPECT_EQ(source->repr(), dir.file("v.ogv"));
    auto* clip = manager.createVideoClip(source, 5, 0, 0);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getNumFrames(), 4);
    manager.destroyVideoClip(clip);
    // A try block rather than EXPECT_THROW, because the message is compared too.
    try {
        TheoraFileDataSource missing(dir.file("none.ogv"));
        FAIL() << "no throw";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Can't open video file: " + dir.file("none.ogv"));
    }
}

} // namespace
