// One update of the find-by-name manager over 300 items by name while its
// list is short (the random refill path), beside its peer: std::shuffle of
// the same 300 shared pointers followed by a type test of each (x_peer:
// the peer's time over ours; the manager also tests every candidate, so
// below 1).
#include <benchmark/benchmark.h>

#include "../../benchkit/BestTime.h"
#include "../GameTestFolders.h"
#include "ByNameBenchSupport.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/GameClasses.h"
#include "orvex/brisvale/ItemsByNameGroupManagerSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"

#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap_game/logic/Events.h>

#include <algorithm>
#include <random>

namespace {

namespace bv = orvex::brisvale;
namespace logic = orvex::popcap_game::logic;

struct World {
    World() {
        game_test_folders::enter_bench_folder("tasks_bench");
        orvex::popcap::PropertyManagerSelecter::set_instance(std::make_shared<orvex::popcap::PropertyManagerSelecter>());
        bv::register_game_classes();
        game_test_folders::write_file("xml/levels/hall.xml", "<?xml version=\"1.0\"?>\n<root/>\n");
        orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager("hall", "xml/levels/hall.xml");
        scene = boost::shared_ptr<bv::BrisvaleScene>(new bv::BrisvaleScene("hall"));
        for (int i = 0; i < 300; ++i) {
            auto item = boost::shared_ptr<bv::ItemByNameSceneObject>(new bv::ItemByNameSceneObject("item_" + std::to_string(i), 0));
            // Every other item waits for a group that never opens.
            if (i % 2) item->set_group("closed");
            scene->add_object(item);
            items.push_back(item);
        }
        manager = by_name_bench::start_by_name_scene(session, scene, game);
    }
    ~World() {
        session.detach_game();
        game.reset();
        orvex::popcap::PropertyManagerSelecter::set_instance(nullptr);
    }
    // The list emptied, then one update refills it.
    void refill() {
        orvex::popcap_game::NamedProperties clear("clear_task_list");
        game->action_dispatcher()->dispatch(logic::CustomActionEvent(clear));
        manager->update(0.016f);
    }
    logic::BaseGameSession session;
    boost::shared_ptr<logic::BaseGame> game;
    boost::shared_ptr<bv::BrisvaleScene> scene;
    boost::shared_ptr<bv::NecessaryObjectsByNameSceneObject> manager;
    std::vector<logic::BaseSceneObjectPtr> items;
};

void BM_ByNameRefillOver300Items(benchmark::State& state) {
    World w;
    for (auto _ : state) w.refill();
    if (w.manager->task_count() != w.manager->list_size()) state.SkipWithError("the list was not refilled");
    std::mt19937 random(7);
    std::vector<logic::BaseSceneObjectPtr> copy = w.items;
    const double mine = benchkit::best_seconds([&] { w.refill(); });
    const double peer = benchkit::best_seconds([&] {
        std::shuffle(copy.begin(), copy.end(), random);
        int found = 0;
        for (const auto& object : copy) found += dynamic_cast<const bv::ItemByNameSceneObject*>(object.get()) != nullptr;
        benchmark::DoNotOptimize(found);
    });
    state.counters["x_peer"] = peer / mine;
    state.counters["update_us"] = mine * 1e6;
}
BENCHMARK(BM_ByNameRefillOver300Items)->Unit(benchmark::kMicrosecond);

} // namespace
