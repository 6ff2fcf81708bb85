// Loading a property file of about 5 MB.
#include "orvex/popcap/PopCapPropertyManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const std::string& property_file() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() /
                               ("bv_props_bench_" + std::to_string(::getpid()) + ".xml"))
                                  .string();
        std::ofstream out(p, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n";
        std::size_t written = 0;
        for (int scene = 0; written < 5u * 1024 * 1024; ++scene) {
            std::string block = "  <scene_" + std::to_string(scene) + " title=\"Scene " +
                                std::to_string(scene) + "\" music=\"music/theme_" + std::to_string(scene % 7) +
                                "\">\n";
            for (int i = 0; i < 20; ++i)
                block += "    <item. position=\"" + std::to_string(i * 13) + "; " + std::to_string(i * 7) +
                         "\" dimensions=\"64; 48\" picture=\"images/objects/item_" + std::to_string(i) +
                         "\" take_action=\"play_sound_1;fly_to_panel\"/>\n";
            block += "  </scene_" + std::to_string(scene) + ">\n";
            out << block;
            written += block.size();
        }
        out << "</root>\n";
        std::atexit([] { std::remove(property_file().c_str()); });
        return p;
    }();
    return path;
}

void BM_LoadPropertyFile5MB(benchmark::State& state) {
    const std::string& path = property_file();
    const auto bytes = std::filesystem::file_size(path);
    for (auto _ : state) {
        orvex::popcap::PopCapPropertyManager manager;
        manager.set_read_only();
        manager.load(path);
        benchmark::DoNotOptimize(manager.find_properties("root/scene_0"));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_LoadPropertyFile5MB)->Unit(benchmark::kMillisecond);

} // namespace

namespace {
// The same load with the teardown of the sets left out of the timing.
void BM_LoadPropertyFile5MBWithoutTeardown(benchmark::State& state) {
    const std::string& path = property_file();
    for (auto _ : state) {
        auto manager = std::make_unique<orvex::popcap::PopCapPropertyManager>();
        manager->set_read_only();
        manager->load(path);
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadPropertyFile5MBWithoutTeardown)->Unit(benchmark::kMillisecond);
} // namespace
