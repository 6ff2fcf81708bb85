// A scene of 500 material objects and 10 exits: the cursor's move with and
// without an item in hand and one update of the scene (each against the
// 16 ms frame), and 100,000 "custom_action" events of a type no handler
// knows through the scene, the game and the input handler beside the same
// events dispatched to empty handlers (x_peer: the empty handlers' time
// over ours; ours does more, so below 1).
#include <benchmark/benchmark.h>

#include "SceneBenchSupport.h"

#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/ItemInHandRenderables.h"

namespace {

using namespace scene_test;

struct World : BenchHall {
    World() {
        write_png("data/gui/inventory/key.png", 40, 40);
        std::string exits, rects;
        for (int i = 0; i < 10; ++i) {
            const std::string name = "exit" + std::to_string(i);
            rects += (i ? ";" : "") + name;
            exits += "<" + name + " exit_to_scene=\"next\" position=\"" + std::to_string(i * 100) +
                     "; 700\" dimensions=\"90; 60\"/>";
        }
        open("<params><exit_rects rects=\"" + rects + "\">" + exits + "</exit_rects></params>", true);
        auto resources = boost::make_shared<orvex::popcap_game::GameResources>("data", "data_en", "fonts", "gui",
                                                                               "sounds");
        resources->scan_folders();
        session->set_resources(resources);
        key = boost::make_shared<bv::GlobalInventoryItemGameObject>("key");
        // 500 objects of 40 x 40 over a 1000 x 600 field, every tenth a target of the key.
        for (int i = 0; i < 500; ++i) {
            auto object = boost::make_shared<TestObject>("o" + std::to_string(i), i % 7,
                                                         Point{(i * 37) % 960, (i * 53) % 560}, Size{40, 40}, nullptr);
            scene->add_object(object);
            if (i % 10 == 0) key->set_use_target(object->name(), {action("use")});
        }
        game->add_object(key);
        game->update(0.016f);
        handler = boost::dynamic_pointer_cast<bv::BrisvaleSceneInputHandler>(scene->input_handler());
    }
    // One sweep of the cursor over 100 points of the field and the exits.
    void sweep() {
        for (int i = 0; i < 100; ++i) handler->set_position({(i * 97) % 1000, (i * 71) % 760}, false);
    }

    boost::shared_ptr<bv::GlobalInventoryItemGameObject> key;
    boost::shared_ptr<bv::BrisvaleSceneInputHandler> handler;
};

void BM_CursorMoves(benchmark::State& state) {
    World w;
    if (state.range(0)) {
        w.handler->set_item_in_hand(w.key);
        if (!w.handler->in_hand_renderable()->image()) state.SkipWithError("no picture in hand");
    }
    for (auto _ : state) w.sweep();
    state.SetItemsProcessed(state.iterations() * 100);
    state.counters["move_ms"] = best_seconds([&] { w.sweep(); }) * 1000.0 / 100.0;
}
BENCHMARK(BM_CursorMoves)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SceneUpdate(benchmark::State& state) {
    World w;
    for (auto _ : state) w.game->update(0.016f);
    state.counters["frame_ms"] = best_seconds([&] { w.game->update(0.016f); }) * 1000.0;
}
BENCHMARK(BM_SceneUpdate)->Unit(benchmark::kMicrosecond);

void BM_UnknownCustomActions(benchmark::State& state) {
    World w;
    const logic::CustomActionEvent event(NamedProperties("nobody_knows_this"));
    logic::ActionDispatcher& dispatcher = w.session->action_dispatcher();
    const auto run = [&] {
        for (int i = 0; i < 100000; ++i) dispatcher.dispatch(event);
    };
    // The same events to as many empty handlers as listen in the world.
    logic::ActionDispatcher empty;
    logic::PacketActionRegistrator handlers(&empty);
    for (std::size_t i = 0; i < dispatcher.handler_count(logic::events::custom_action); ++i)
        handlers.register_action(logic::events::custom_action, [](const logic::BaseAction&) {});
    const auto peer = [&] {
        for (int i = 0; i < 100000; ++i) empty.dispatch(event);
    };
    for (auto _ : state) run();
    state.SetItemsProcessed(state.iterations() * 100000);
    state.counters["x_peer"] = best_seconds(peer) / best_seconds(run);
    state.counters["handlers"] = static_cast<double>(dispatcher.handler_count(logic::events::custom_action));
}
BENCHMARK(BM_UnknownCustomActions)->Unit(benchmark::kMillisecond);

} // namespace
