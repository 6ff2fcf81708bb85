// Releasing sounds while they play and loading from several threads. Meant
// to run under AddressSanitizer and ThreadSanitizer (BV_SANITIZE).

#include "SoundTestUtil.h"
#include "sexy/SoundManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace soundtest;

namespace {

// Checks that sounds can be released, loaded and mixed at the same time without cutting off what
// is playing. The first test works on one thread: it releases a sound a third of the way through
// and expects the rest to be heard. The second keeps a mixing thread running while four loaders
// and the main thread load, query, play and release sounds through one manager. All threads are
// joined before the manager and the device go out of scope.
TEST(ThreadingTest, ReleasedSoundPlaysToItsEnd) {
    ScratchDir dir;
    WriteFile(dir.file("tone.wav"), WavBytes(Sine(1000, 0.3, 44100), 44100, 1, 16));
    auto device = ManualDevice();
    Sexy::SoundManager manager(device);
    int id = manager.LoadSound(dir.file("tone"));
    auto* inst = manager.GetSoundInstance(id);
    inst->Play(false, true);
    Render(*device, 0.1);
    manager.ReleaseSound(id);
    // The sound leaves the count at once, although its instance is still playing.
    EXPECT_EQ(manager.GetNumSounds(), 0);
    auto rest = Render(*device, 0.3);
    // 0.1 s of the 0.3 s tone has been rendered, so 0.2 s must follow.
    EXPECT_NEAR(AudibleSeconds(rest, 44100), 0.2, 0.002);
    // The tone fills 0.2 s of the 0.3 s measured, which lowers the RMS by 1.76 dB; the added term
    // makes up for that.
    EXPECT_NEAR(RmsDb(rest, 0, 0) + 10 * std::log10(0.3 / 0.2), -3.01, 0.1);
    manager.Update(); // the auto-release instance goes now
    int a, p, f;
    manager.GetChannelCounts(a, p, f);
    EXPECT_EQ(a, 0);
}

TEST(ThreadingTest, LoadersOnFourThreadsWhileTheMixerPlays) {
    ScratchDir dir;
    for (int i = 0; i < 8; ++i)
        WriteFile(dir.file("s" + std::to_string(i) + ".wav"),
                  WavBytes(Sine(300 + 50 * i, 0.05, 22050), 22050, 1, 16));
    // A real mixing thread: the null sink pumped by a thread of its own.
    auto device = ManualDevice();
    Sexy::SoundManager manager(device);
    std::atomic<bool> stop{false};
    std::thread mixer([&] {
        std::vector<int16_t> buf(256 * 2);
        while (!stop) device->Render(buf.data(), 256);
    });
    std::vector<std::thread> loaders;
    std::atomic<int> loaded{0};
    for (int t = 0; t < 4; ++t) {
        // t is copied because the loop changes it; the objects taken by reference outlive the
        // threads.
        loaders.emplace_back([&, t] {
            for (int round = 0; round < 40; ++round) {
                // Each thread starts at a different file, and all of them go through the same
                // eight.
                int id = manager.LoadSound(dir.file("s" + std::to_string((t + round) % 8)));
                if (id >= 0) {
                    ++loaded;
                    manager.GetSoundLength(id);
                    manager.GetSoundDataSize(id);
                    manager.ReleaseSound(id);
                }
            }
        });
    }
    // Meanwhile the main thread plays whatever is loaded.
    for (int i = 0; i < 200; ++i) {
        int id = manager.LoadSound(dir.file("s" + std::to_string(i % 8)));
        // The instance may be null when all channels are taken, and then this round plays nothing.
        if (auto* inst = manager.GetSoundInstance(id)) inst->Play(false, true);
        if (id >= 0 && i % 3 == 0) manager.ReleaseSound(id);
        // Frees the channels of auto-released instances that have ended, so later rounds can get
        // one.
        manager.Update();
    }
    for (auto& t : loaders) t.join();
    // Set after the loaders are done, so mixing goes on during all of their work.
    stop = true;
    mixer.join();
    // 4 threads x 40 rounds; a single failed load makes the count fall short.
    EXPECT_EQ(loaded.load(), 160);
}

} // namespace
