// Scene objects at play speed: the objects made from a folder of 300
// pictures (beside listing the folder), the hover outline of a 512 x 512 picture with
// depth 10 (goal well inside a 16 ms frame), the hit test of a turned
// 512 x 512 input mask, and a frame of 300 objects drawn into a 1024 x 768
// picture (goal well inside 16 ms, at least 0.25 x the speed of memcpy of
// the bytes drawn). "vs_memcpy": memcpy's time over ours.
#include "../GameTestFolders.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/InputMaskImage.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/SceneObjectsCreation.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <BestTime.h>

#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap_game/ImageUtils.h>
#include <orvex/popcap_game/Renderables.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <resources/GroupResourceManager.h>
#include <resources/ResourceManager.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

namespace bv = orvex::brisvale;

// A disc of opaque pixels in a clear square.
std::shared_ptr<Sexy::MemoryImage> disc(int side, std::uint32_t colour) {
    auto image = std::make_shared<Sexy::MemoryImage>(side, side);
    std::uint32_t* bits = image->GetBits();
    const int r = side / 2;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            bits[y * side + x] = (x - r) * (x - r) + (y - r) * (y - r) < r * r ? colour : 0u;
    image->BitsChanged();
    return image;
}

void memcpy_bytes(std::vector<std::uint32_t>& to, const std::uint32_t* from) {
    std::memcpy(to.data(), from, to.size() * 4);
    benchmark::ClobberMemory();
}

void BM_HoverOutline512Depth10(benchmark::State& state) {
    const auto picture = disc(512, 0xFFFFFFFFu);
    const auto outline = [&] {
        orvex::popcap_game::ImagePoint offset{};
        auto made = orvex::popcap_game::make_image_outline(*picture, Sexy::Color(255, 200, 100, 255), 1, 150, 10,
                                                           true, &offset);
        benchmark::DoNotOptimize(made);
    };
    for (auto _ : state) outline();
    std::vector<std::uint32_t> copy(512 * 512);
    state.counters["vs_memcpy"] = benchkit::best_seconds([&] { memcpy_bytes(copy, picture->GetBits()); }) /
                                  benchkit::best_seconds(outline);
}
BENCHMARK(BM_HoverOutline512Depth10)->Unit(benchmark::kMillisecond);

// 512 x 512 points through the turned mask against copying as many pixels.
void BM_TurnedMaskHitTest512(benchmark::State& state) {
    const auto picture = disc(512, 0xFF000000u);
    auto mask = std::make_shared<bv::InputMaskImage>();
    mask->build(*picture);
    bv::MaterialSceneObject object("mask", 0);
    object.set_input_mask(mask, {0, 0});
    object.set_rotation(0.3f, {256.0f, 256.0f});
    const auto sweep = [&] {
        int hits = 0;
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x) hits += object.inside({x, y});
        benchmark::DoNotOptimize(hits);
    };
    for (auto _ : state) sweep();
    std::vector<std::uint32_t> copy(512 * 512);
    state.counters["vs_memcpy"] =
        benchkit::best_seconds([&] { memcpy_bytes(copy, picture->GetBits()); }) / benchkit::best_seconds(sweep);
}
BENCHMARK(BM_TurnedMaskHitTest512)->Unit(benchmark::kMillisecond);

// 300 half-transparent 64 x 64 pictures updated and drawn on a 1024 x 768
// screen, beside memcpy of the bytes they cover. The screen is opaque, as a
// scene's background leaves it.
void BM_Frame300Objects(benchmark::State& state) {
    Sexy::MemoryImage screen(1024, 768);
    screen.Fill(0xFF203040u);
    orvex::popcap_game::RenderLayers layers;
    const auto picture = disc(64, 0x80FF8040u);
    for (int i = 0; i < 300; ++i) {
        auto object = boost::make_shared<bv::SceneObjectRenderable>(picture, nullptr,
                                                                    std::weak_ptr<orvex::properties::PropertyHolder>(), i);
        object->set_position(orvex::math::Point2<int>{(i * 61) % 960, (i * 37) % 704});
        object->set_alpha(0.75f);
        layers.add(object, 0);
    }
    layers.update(0.0f);
    const auto frame = [&] {
        layers.update(1.0f / 60);
        Sexy::Graphics g(&screen);
        layers.draw(g);
    };
    for (auto _ : state) frame();
    std::vector<std::uint32_t> copy(std::size_t(300) * 64 * 64);
    std::vector<std::uint32_t> source(copy.size(), 0x80FF8040u);
    state.counters["vs_memcpy"] =
        benchkit::best_seconds([&] { memcpy_bytes(copy, source.data()); }) / benchkit::best_seconds(frame);
}
BENCHMARK(BM_Frame300Objects)->Unit(benchmark::kMillisecond);

// The objects of a folder of 300 pictures with their layer positions and a
// level file, beside listing the folder with std::filesystem.
void BM_CreateSceneObjects300(benchmark::State& state) {
    namespace fs = std::filesystem;
    game_test_folders::WorkFolder work;
    work.enter(game_test_folders::process_home("scene_objects_bench"));
    orvex::popcap::PropertyManagerSelecter::set_instance(std::make_shared<orvex::popcap::PropertyManagerSelecter>());
    orvex::resources::GroupResourceManager grm;
    grm.start("", "", 0, false);
    orvex::resources::set_resource_manager(&grm);
    {
        std::string layers = "<root>", level = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><scenes><hall><objects>";
        Sexy::MemoryImage picture(8, 8);
        picture.Fill(0xFFFFFFFFu);
        for (int i = 0; i < 300; ++i) {
            const std::string name = "object_" + std::to_string(i);
            fs::create_directories("data/objects/hall");
            orvex::popcap_game::save_image_as_png("data/objects/hall/" + name + ".png", picture);
            layers += "<" + name + " position=\"" + std::to_string(i) + "; 5\" deep_level=\"" + std::to_string(i) + "\"/>";
            level += "<" + name + " object_type=\"" + (i % 2 ? "material" : "image") + "\"/>";
        }
        game_test_folders::write_file("data/objects/hall/layer_positions.xml", layers + "</root>");
        game_test_folders::write_file("xml/levels/hall.xml", level + "</objects></hall></scenes></root>\n");
        orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager("hall", "xml/levels/hall.xml");
    }
    {
        boost::shared_ptr<bv::BrisvaleScene> scene(new bv::BrisvaleScene("hall"));
        boost::shared_ptr<bv::SceneResourcesObject> resources(new bv::SceneResourcesObject());
        scene->add_object(resources);
        std::size_t made = 0;
        const auto create = [&] {
            bv::SceneObjectList out;
            bv::create_scene_objects("hall", *resources, out);
            made = out.size();
            benchmark::DoNotOptimize(out.data());
        };
        for (auto _ : state) create();
        state.counters["objects"] = double(made);
        const auto list = [] {
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator("data/objects/hall")) names.push_back(entry.path().stem());
            benchmark::DoNotOptimize(names.data());
        };
        state.counters["vs_listing"] = benchkit::best_seconds(list) / benchkit::best_seconds(create);
    }
    orvex::resources::set_resource_manager(nullptr);
    grm.stop();
    orvex::popcap::PropertyManagerSelecter::set_instance(nullptr);
    // The work folder goes; the process home, the folder the benchmark returns
    // to, stays until the process ends, so every run finds it.
    work.leave();
}
BENCHMARK(BM_CreateSceneObjects300)->Unit(benchmark::kMillisecond);

} // namespace
