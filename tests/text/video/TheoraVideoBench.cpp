// Copying a decoded 1024 x 768 video frame into the video image beside
// memcpy of the same bytes (goal: at least 0.5 x its speed). "vs_memcpy":
// memcpy's time over the copy's.
#include <orvex/popcap/TheoraVideoImage.h>

#include "../../platform/theoraplayer/TheoraFixture.h"

#include <BestTime.h>

#include <theoraplayer/TheoraVideoClip.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

// The clip goes through a real file because the image opens its video by name; the process id in
// that name keeps two runs at once from sharing it.
void BM_VideoFrameCopy(benchmark::State& state) {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("theora_bench_" + std::to_string(::getpid()) + ".ogv")).string();
    videotest::Options options;
    options.width = 1024;
    options.height = 768;
    const auto bytes = videotest::EncodeTheora(videotest::Palette(2), options);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
    Sexy::TheoraVideoImage image;
    image.open(file);
    // Removed before waiting for a frame, so the early return below leaves no file behind.
    std::filesystem::remove(file);
    TheoraVideoFrame* frame = nullptr;
    // Null means no frame is decoded yet, so the call is repeated. The frame is never popped, and
    // every copy below reads this same one.
    videotest::WaitFor([&] { return image.clip() && (frame = image.clip()->getNextFrame()) != nullptr; });
    if (!frame) {
        state.SkipWithError("no frame decoded");
        return;
    }
    std::vector<std::uint8_t> copy(std::size_t(1024) * 768 * 4);
    const auto ours = [&] { image.copy_frame(frame); };
    const auto peer = [&] {
        std::memcpy(copy.data(), frame->getBuffer(), copy.size());
        // Makes the compiler treat the copied bytes as read, so it can't drop the memcpy.
        benchmark::ClobberMemory();
    };
    for (auto _ : state) ours();
    // If memcpy takes 1 ms and the copy 2 ms, this gives 0.5, just meeting the goal.
    state.counters["vs_memcpy"] = benchkit::best_seconds(peer) / benchkit::best_seconds(ours);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024 * 768 * 4);
}
BENCHMARK(BM_VideoFrameCopy)->Unit(benchmark::kMillisecond);

} // namespace
