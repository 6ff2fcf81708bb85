// Several clips and workers at once, and clips destroyed while a worker
// decodes them (meant for the sanitizer builds too).

#include "TheoraFixture.h"
#include "theoraplayer/TheoraDataSource.h"
#include "theoraplayer/TheoraVideoManager.h"

#include <gtest/gtest.h>

using namespace videotest;

namespace {

TEST(TheoraWorkersTest, ClipsShareTheWorkers) {
    // Two workers for four clips, so the clips have to take turns.
    TheoraVideoManager manager(2);
    EXPECT_EQ(manager.getNumWorkerThreads(), 2);
    const auto colours = Palette(12);
    const auto bytes = EncodeTheora(colours);
    std::vector<TheoraVideoClip*> clips;
    for (int i = 0; i < 4; ++i) {
        clips.push_back(manager.createVideoClip(new TheoraMemoryDataSource(bytes), 5, 0, 0));
        ASSERT_NE(clips.back(), nullptr);
    }
    clips[1]->setOutputMode(1);
    // Twelve steps are a single pass over twelve frames, so looping does not change the frame
    // numbers expected below.
    clips[3]->setAutoRestart(true);
    for (int step = 0; step < 12; ++step) {
        for (size_t c = 0; c < clips.size(); ++c) {
            TheoraVideoClip* clip = clips[c];
            if (step) clip->update(0.1f);
            ASSERT_TRUE(WaitFor([&] { return clip->getNextFrame() != nullptr; })) << c << " " << step;
            TheoraVideoFrame* f = clip->getNextFrame();
            EXPECT_EQ(f->getFrameNumber(), step);
            const uint8_t* p = f->getBuffer() + 3 * f->getStride() + 3 * 4;
            const Rgb want = colours[size_t(step)];
            // Clip 1 runs in mode 1, which puts red in byte 0. The other clips use mode 5, where
            // red is byte 2. Green is byte 1 in both.
            EXPECT_NEAR(p[c == 1 ? 0 : 2], want.r, 6) << c << " " << step;
            EXPECT_NEAR(p[1], want.g, 6);
            clip->popFrame();
        }
    }
    for (auto* clip : clips) manager.destroyVideoClip(clip);
}

TEST(TheoraWorkersTest, DestroyWhileDecoding) {
    TheoraVideoManager manager(2);
    Options o;
    // Large noisy frames take longer to decode, which makes it likelier that a clip is destroyed
    // in the middle of one.
    o.width = o.height = 128;
    o.noise = 60;
    const auto bytes = EncodeTheora(Palette(16), o);
    for (int i = 0; i < 30; ++i) {
        auto* clip = manager.createVideoClip(new TheoraMemoryDataSource(bytes), 5, 0, 0);
        ASSERT_NE(clip, nullptr);
        // The rounds take turns: destroy as is, after a seek, or after a change of output mode.
        // The pause below runs from 0 to 800 microseconds in a cycle of five, so thirty rounds
        // meet each pairing twice.
        if (i % 3 == 1) clip->seek(1.0f);
        if (i % 3 == 2) clip->setOutputMode(3);
        std::this_thread::sleep_for(std::chrono::microseconds(200 * (i % 5)));
        manager.destroyVideoClip(clip);
    }
    manager.destroyVideoClip(nullptr); // nothing
}

TEST(TheoraWorkersTest, ManagerDestroysWhatIsLeft) {
    const auto bytes = EncodeTheora(Palette(4));
    auto manager = std::make_unique<TheoraVideoManager>(1);
    ASSERT_EQ(TheoraVideoManager::getSingletonPtr(), manager.get());
    ASSERT_NE(manager->createVideoClip(new TheoraMemoryDataSource(bytes), 5, 0, 0), nullptr);
    // The clip is still alive here, so the manager's destructor has to stop the worker and release
    // it.
    manager.reset();
    EXPECT_EQ(TheoraVideoManager::getSingletonPtr(), nullptr);
}

} // namespace
