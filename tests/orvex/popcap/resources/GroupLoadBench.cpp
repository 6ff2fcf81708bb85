// Loading a group of 500 small PNG pictures ahead with four loader threads
// against one; the pair, run interleaved, gives x_one: one thread's best time
// over four threads' best. The loader threads keep the affinity and priority
// the manager gives them, as in the game.
#include "orvex/popcap/resources/ImageResources.h"
#include "resources/GroupResourceManager.h"

#include "sexy/ImageLib.h"

#include <benchmark/benchmark.h>

#include "../../../benchkit/BestTime.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int picture_count = 500;

// The generated pictures, removed when the program ends.
struct PictureFolder {
    std::filesystem::path path;
    ~PictureFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::filesystem::path& picture_folder() {
    static const PictureFolder folder{[] {
        auto dir = std::filesystem::temp_directory_path() / ("bv_grm_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::vector<std::uint32_t> bits(64 * 64);
        for (int i = 0; i < picture_count; ++i) {
            for (std::size_t p = 0; p < bits.size(); ++p)
                bits[p] = 0xFF000000u | static_cast<std::uint32_t>((p * 2654435761u + i * 40503u) & 0xFFFFFF);
            ImageLib::WritePNGImage((dir / ("p" + std::to_string(i) + ".png")).string(), bits.data(), 64, 64, 64 * 4);
        }
        return dir;
    }()};
    return folder.path;
}

// One load of the whole group with the given number of loader threads; the
// main thread waits as a frame loop would, checking now and then.
bool load_group(int loaders) {
    const std::string folder = picture_folder().string();
    orvex::resources::GroupResourceManager grm;
    Sexy::register_image_font_loaders(grm);
    grm.set_loader_count(loaders);
    auto group = grm.get_group("level");
    for (int i = 0; i < picture_count; ++i)
        group->add(Sexy::ResourceImage::type_name(), folder + "/p" + std::to_string(i) + ".png", "");
    grm.start("", "", 0);
    grm.wait_group("level");
    grm.wait_statistics();
    while (!grm.is_loaded()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    const bool loaded = grm.is_group_loaded("level");
    grm.stop();
    return loaded;
}

void GroupLoad(benchmark::State& state) {
    const int loaders = static_cast<int>(state.range(0));
    for (auto _ : state)
        if (!load_group(loaders)) state.SkipWithError("group not loaded");
    state.SetItemsProcessed(state.iterations() * picture_count);
}

void GroupLoadFourOverOne(benchmark::State& state) {
    bool loaded = true;
    double one = 0, four = 0;
    for (auto _ : state) {
        one = benchkit::best_seconds([&] { loaded = load_group(1) && loaded; }, 3, 0);
        four = benchkit::best_seconds([&] { loaded = load_group(4) && loaded; }, 3, 0);
        if (!loaded) state.SkipWithError("group not loaded");
    }
    state.counters["one_ms"] = one * 1000.0;
    state.counters["four_ms"] = four * 1000.0;
    state.counters["x_one"] = one / four;
}
BENCHMARK(GroupLoadFourOverOne)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(GroupLoad)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
