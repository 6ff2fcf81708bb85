// Loading a property file of about 5 MB, beside pugixml alone parsing the
// same file. Counter over_pugixml: our time over pugixml's (best of several
// runs of each, in the same benchmark).
#include "orvex/popcap/PopCapPropertyManager.h"

#include <benchmark/benchmark.h>

#include "BestTime.h"
#include <ScratchFolder.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// The file, in a folder of the process removed at exit.
const std::string& property_file() {
    static const test_kit::ScratchFolder folder("bv_props_bench");
    static const std::string path = [] {
        const std::string p = folder / "properties.xml";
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
        return p;
    }();
    return path;
}

double best_seconds(const std::function<void()>& f) { return benchkit::best_seconds(f, 3, 800); }

void load_once(const std::string& path) {
    orvex::popcap::PopCapPropertyManager manager;
    manager.set_read_only();
    manager.load(path);
    benchmark::DoNotOptimize(manager.find_properties("root/scene_0"));
}

void parse_with_pugixml(const std::string& path) {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str()))
        std::abort();
    benchmark::DoNotOptimize(doc.first_child());
}

void BM_LoadPropertyFile5MB(benchmark::State& state) {
    const std::string& path = property_file();
    const auto bytes = std::filesystem::file_size(path);
    for (auto _ : state)
        load_once(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["over_pugixml"] =
        best_seconds([&] { load_once(path); }) / best_seconds([&] { parse_with_pugixml(path); });
}
BENCHMARK(BM_LoadPropertyFile5MB)->Unit(benchmark::kMillisecond);

// The peer alone: pugixml parsing the same file into a document.
void BM_PugixmlParse5MB(benchmark::State& state) {
    const std::string& path = property_file();
    for (auto _ : state)
        parse_with_pugixml(path);
}
BENCHMARK(BM_PugixmlParse5MB)->Unit(benchmark::kMillisecond);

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
