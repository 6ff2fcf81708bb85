// Theora clips: opened from memory as the video image opens a package's clip,
// then played for a short while with a seek and an output-mode change.
#include "fuzz_support.h"

#include "TheoraFixture.h"

#include "theoraplayer/TheoraDataSource.h"
#include "theoraplayer/TheoraVideoClip.h"
#include "theoraplayer/TheoraVideoFrame.h"
#include "theoraplayer/TheoraVideoManager.h"

#include <chrono>
#include <thread>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bv::fuzz::scratch();
    // One manager serves every run of the process and is never deleted, so each run has to hand
    // its own clip back.
    static TheoraVideoManager* manager = new TheoraVideoManager(1);
    TheoraVideoClip* clip =
        manager->createVideoClip(new TheoraMemoryDataSource(std::vector<std::uint8_t>(data, data + size), "input.ogv"));
    if (!clip) return 0;
    BV_FUZZ_CHECK(clip->getWidth() > 0 && clip->getHeight() > 0);
    // At most 40 steps of 0.05, about two seconds of play. The seek to the start comes after ten
    // updates, at 0.5 seconds, and the output mode changes after twenty.
    for (int step = 0; step < 40 && !clip->isDone(); ++step) {
        if (step == 10) clip->seek(0.0f);
        if (step == 20) clip->setOutputMode(clip->getOutputMode() == 5 ? 1 : 5);
        clip->update(0.05f);
        if (TheoraVideoFrame* frame = clip->getNextFrame()) {
            BV_FUZZ_CHECK(frame->getBuffer() != nullptr);
            // Without the pop, the same frame would stay at the head of the queue.
            clip->popFrame();
        } else {
            // No frame is ready yet, so the decoding thread gets a moment before the next step.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    manager->destroyVideoClip(clip);
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    const std::vector<std::uint8_t> clip = videotest::EncodeTheora(videotest::Palette(4));
    write_seed(folder, "four_frames.ogv", std::string(clip.begin(), clip.end()));
}
