// Loading a group of 500 small PNG pictures ahead with four loader threads
// against one; the pair, run interleaved, gives x_one: one thread's best time
// over four threads' best, with the processor time each of those took. The
// loader threads keep the affinity and priority the manager gives them, as in
// the game, and are running before the group is asked for; a load is timed
// from the request until the manager reports the group in (making and
// stopping the manager is not). Beside them, x_machine: the same pictures'
// bytes, already in memory, decoded by one plain thread against four at the
// loaders' priority, what this machine gives four threads over one for the
// decoding alone; of_machine = x_one / x_machine.
#include "orvex/popcap/resources/ImageResources.h"
#include "resources/GroupResourceManager.h"

#include "sexy/ImageLib.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// A manager as the game runs it: its loader threads started and idle, the
// group known (in the game it comes from the saved state), nothing loaded.
class GroupRun {
public:
    explicit GroupRun(int loaders) {
        const std::string folder = picture_folder().string();
        Sexy::register_image_font_loaders(grm_);
        grm_.set_loader_count(loaders);
        auto group = grm_.get_group("level");
        for (int i = 0; i < picture_count; ++i)
            group->add(Sexy::ResourceImage::type_name(), folder + "/p" + std::to_string(i) + ".png", "");
        grm_.start("", "", 0);
    }
    GroupRun(const GroupRun&) = delete;
    GroupRun& operator=(const GroupRun&) = delete;
    ~GroupRun() { grm_.stop(); }

    // The group load itself: asked for, waited for as a frame loop would
    // (checking now and then) until the manager says all is in.
    bool load() {
        grm_.wait_group("level");
        grm_.wait_statistics();
        while (!grm_.is_loaded()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        return grm_.is_group_loaded("level");
    }

private:
    orvex::resources::GroupResourceManager grm_;
};

// The process's processor time in seconds, all its threads together.
double process_cpu_seconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct LoadTime {
    double seconds = 0; // from the request until the group is reported in
    double cpu = 0;     // processor time of every thread meanwhile
};

// One group load with the given number of loader threads.
LoadTime time_group_load(int loaders, bool& loaded) {
    GroupRun run(loaders);
    const double cpu0 = process_cpu_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    loaded = run.load() && loaded;
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
            process_cpu_seconds() - cpu0};
}

// The pictures' file bytes, read once.
const std::vector<std::vector<std::uint8_t>>& picture_bytes() {
    static const std::vector<std::vector<std::uint8_t>> bytes = [] {
        std::vector<std::vector<std::uint8_t>> all;
        for (int i = 0; i < picture_count; ++i) {
            std::ifstream in(picture_folder() / ("p" + std::to_string(i) + ".png"), std::ios::binary);
            all.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return all;
    }();
    return bytes;
}

// Decodes every picture from memory on `threads` threads one step nicer, as
// the loaders run, taking the next picture as each is done; false if one fails.
bool decode_in_memory(int threads, double& seconds) {
    const auto& bytes = picture_bytes();
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    const auto work = [&] {
        orvex::resources::lower_thread_priority();
        for (int i; (i = next.fetch_add(1)) < picture_count;)
            if (!ImageLib::DecodePNG(bytes[i].data(), bytes[i].size())) ok = false;
    };
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) workers.emplace_back(work);
    for (auto& w : workers) w.join();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return ok;
}

void GroupLoad(benchmark::State& state) {
    const int loaders = static_cast<int>(state.range(0));
    bool loaded = true;
    for (auto _ : state) state.SetIterationTime(time_group_load(loaders, loaded).seconds);
    if (!loaded) state.SkipWithError("group not loaded");
    state.SetItemsProcessed(state.iterations() * picture_count);
}

// The best of several loads of each, interleaved. cpu_one_ms and
// cpu_four_ms: the processor time the best load of each took.
void GroupLoadFourOverOne(benchmark::State& state) {
    bool loaded = true;
    LoadTime one{1e30, 0}, four{1e30, 0};
    double decode_one = 1e30, decode_four = 1e30;
    const auto keep_best = [](LoadTime& best, LoadTime load) {
        if (load.seconds < best.seconds) best = load;
    };
    const auto keep_decode = [&loaded](double& best, int threads) {
        double seconds = 0;
        loaded = decode_in_memory(threads, seconds) && loaded;
        best = std::min(best, seconds);
    };
    for (auto _ : state) {
        for (int round = 0; round < 4; ++round) {
            keep_best(one, time_group_load(1, loaded));
            keep_best(four, time_group_load(4, loaded));
            keep_decode(decode_one, 1);
            keep_decode(decode_four, 4);
        }
        if (!loaded) state.SkipWithError("group not loaded");
    }
    state.counters["one_ms"] = one.seconds * 1000.0;
    state.counters["four_ms"] = four.seconds * 1000.0;
    state.counters["x_one"] = one.seconds / four.seconds;
    state.counters["cpu_one_ms"] = one.cpu * 1000.0;
    state.counters["cpu_four_ms"] = four.cpu * 1000.0;
    state.counters["decode_one_ms"] = decode_one * 1000.0;
    state.counters["decode_four_ms"] = decode_four * 1000.0;
    state.counters["x_machine"] = decode_one / decode_four;
    state.counters["of_machine"] = (one.seconds / four.seconds) / (decode_one / decode_four);
}
BENCHMARK(GroupLoadFourOverOne)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(GroupLoad)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
