// The scene's managers under load: one scene update with 500 running fades
// and 100 flights (against the 16 ms frame), and composing a container
// zoom picture of 20 pictures of 100 x 100 beside memcpy of the same bytes
// (x_peer: memcpy's time over ours; the composition blends, so below 1).
#include <benchmark/benchmark.h>

#include "SceneBenchSupport.h"

#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/ZoomFromPointContainerRenderable.h"

#include <cstring>

namespace {

using namespace scene_test;

// The 600 objects are spread by remainders, so the layout is the same in each run: object 30 has
// depth 2 and stands at (150, 470). The depths run from 0 to 6.
struct World : BenchHall {
    World() {
        open();
        for (int i = 0; i < 600; ++i) {
            auto object = boost::make_shared<TestObject>("o" + std::to_string(i), i % 7,
                                                         Point{(i * 37) % 960, (i * 53) % 560}, Size{100, 100}, nullptr);
            scene->add_object(object);
            objects.push_back(object);
        }
        // The first update is spent here, outside the timed loops.
        game->update(0.016f);
    }

    std::vector<boost::shared_ptr<TestObject>> objects;
};

void BM_UpdateWithFadesAndDrops(benchmark::State& state) {
    World w;
    // The fades take objects 0 to 499 and the drops 500 to 599, so no object has both. With a time
    // of a million seconds and steps of 0.016, none ends while the loop runs and the load stays
    // constant.
    for (int i = 0; i < 500; ++i) w.scene->fade_objects_manager().hide_object(w.objects[i], 1.0e6f, false);
    for (int i = 500; i < 600; ++i)
        w.scene->drop_objects_manager().drop(w.objects[i], {500, 300}, 1.0e6f, 0.0f, 0.0f, 0.0f, 0.0f, false);
    for (auto _ : state) w.game->update(0.016f);
    state.counters["frame_ms"] = best_seconds([&] { w.game->update(0.016f); }) * 1000.0;
    // Read after the timing, the two counts show whether the whole load of 500 and 100 was still
    // running.
    state.counters["fading"] = static_cast<double>(w.scene->fade_objects_manager().hides().size());
    state.counters["flying"] = static_cast<double>(w.scene->drop_objects_manager().drops().size());
}
BENCHMARK(BM_UpdateWithFadesAndDrops)->Unit(benchmark::kMicrosecond);

void BM_ContainerZoomPicture(benchmark::State& state) {
    World w;
    auto box = boost::make_shared<bv::ContainerSceneObject>("box", 1);
    w.scene->add_object(box);
    std::set<std::string> items;
    // The names are those World gave its first 20 objects, which is how the box refers to its
    // items.
    for (int i = 0; i < 20; ++i) items.insert("o" + std::to_string(i));
    box->set_items(items);
    // A new renderable is built on each call, so its construction is part of the measured time and
    // no picture is carried over from the call before.
    const auto compose = [&] {
        bv::ZoomFromPointContainerRenderable zoom(box.get(), false);
        zoom.update(0.0f);
        benchmark::DoNotOptimize(zoom.picture()->GetBits());
    };
    // 20 pictures of 100 x 100 at 4 bytes a pixel make 800,000 bytes.
    const std::size_t bytes = 20u * 100u * 100u * 4u;
    std::vector<char> from(bytes, 1), to(bytes);
    const auto peer = [&] {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    };
    for (auto _ : state) compose();
    state.counters["x_peer"] = best_seconds(peer) / best_seconds(compose);
}
BENCHMARK(BM_ContainerZoomPicture)->Unit(benchmark::kMillisecond);

} // namespace
