// Writing a layered picture of a 1024 x 768 canvas with 100 layers of
// 200 x 200 pixels (merged picture included), beside writing the same number
// of bytes to a file. Counters: over_plain_write, our time over fwrite and
// fclose of the bytes; over_safe_write, our time over replace_file of them
// (the same temporary file, fsync and rename the export pays). Best of
// several runs of each, in the same benchmark.
#include <orvex/popcap/PSD.h>

#include <benchmark/benchmark.h>

#include "BestTime.h"
#include <ScratchFolder.h>

#include <m/file_system.h>
#include <sexy/MemoryImage.h>

#include <boost/make_shared.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace orvex::popcap;

constexpr int canvas_width = 1024, canvas_height = 768, layer_count = 100, layer_side = 200;

// The benchmark's files, in a folder of the process removed at exit.
const test_kit::ScratchFolder& bench_folder() {
    static const test_kit::ScratchFolder folder("bv_psd_bench");
    return folder;
}

// Half-transparent layers of varied colours spread over the canvas, some
// reaching past its right and bottom edges.
const std::vector<BasePSDLayerPtr>& scene_layers() {
    static const std::vector<BasePSDLayerPtr> layers = [] {
        std::vector<BasePSDLayerPtr> out;
        for (int i = 0; i < layer_count; ++i) {
            auto image = std::make_shared<Sexy::MemoryImage>(layer_side, layer_side);
            std::uint32_t* bits = image->GetBits();
            for (int p = 0; p < layer_side * layer_side; ++p)
                bits[p] = (static_cast<std::uint32_t>(64 + (p + i) % 192) << 24) |
                          static_cast<std::uint32_t>(i * 2654435761u + static_cast<std::uint32_t>(p)) % 0xFFFFFFu;
            image->BitsChanged();
            auto layer = boost::make_shared<PSDLayer>();
            layer->set_name("layer_" + std::to_string(i));
            layer->set_image(image);
            layer->set_position({(i * 97) % (canvas_width - 100), (i * 61) % (canvas_height - 100)});
            out.push_back(layer);
        }
        return out;
    }();
    return layers;
}

std::string psd_file() { return bench_folder() / "scene.psd"; }

void save_once() {
    if (!save_psd(canvas_width, canvas_height, scene_layers(), psd_file())) std::abort();
}

void plain_write(const std::string& bytes) {
    std::FILE* f = std::fopen((bench_folder() / "plain.bin").c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) std::abort();
}

void safe_write(const std::string& bytes) {
    if (!orvex::replace_file(bench_folder() / "safe.bin", bytes)) std::abort();
}

double best_seconds(const std::function<void()>& f) { return benchkit::best_seconds(f, 3, 1500, 50); }

void BM_SavePsd100Layers(benchmark::State& state) {
    save_once();
    std::string bytes;
    if (!orvex::read_whole_file(psd_file(), bytes)) std::abort();
    for (auto _ : state) save_once();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    const double ours = best_seconds(save_once);
    state.counters["over_plain_write"] = ours / best_seconds([&] { plain_write(bytes); });
    state.counters["over_safe_write"] = ours / best_seconds([&] { safe_write(bytes); });
}
BENCHMARK(BM_SavePsd100Layers)->Unit(benchmark::kMillisecond);

// The peer alone: the file's bytes written with fwrite.
void BM_PlainWriteOfTheSameBytes(benchmark::State& state) {
    save_once();
    std::string bytes;
    if (!orvex::read_whole_file(psd_file(), bytes)) std::abort();
    for (auto _ : state) plain_write(bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_PlainWriteOfTheSameBytes)->Unit(benchmark::kMillisecond);

} // namespace
