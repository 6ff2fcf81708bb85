// Loading a group of 500 small PNG pictures ahead with four loader threads
// against one.
#include "orvex/popcap/resources/ImageResources.h"
#include "resources/GroupResourceManager.h"

#include "sexy/ImageLib.h"

#include <benchmark/benchmark.h>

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

void GroupLoad(benchmark::State& state) {
    const int loaders = static_cast<int>(state.range(0));
    const std::string folder = picture_folder().string();
    for (auto _ : state) {
        orvex::resources::GroupResourceManager grm;
        Sexy::register_image_font_loaders(grm);
        grm.set_loader_count(loaders);
        auto group = grm.get_group("level");
        for (int i = 0; i < picture_count; ++i)
            group->add(Sexy::ResourceImage::type_name(), folder + "/p" + std::to_string(i) + ".png", "");
        grm.start("", "", 0);
        grm.wait_group("level");
        grm.wait_statistics();
        while (!grm.is_loaded()) std::this_thread::yield();
        if (!grm.is_group_loaded("level")) state.SkipWithError("group not loaded");
        grm.stop();
    }
    state.SetItemsProcessed(state.iterations() * picture_count);
}

BENCHMARK(GroupLoad)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
