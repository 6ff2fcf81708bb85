// Saving and loading a game of 10 kept scenes with 300 objects each, beside
// writing and reading the same bytes as a plain file (x_peer: the plain
// file's time over ours; the save does more, so below 1), and one game
// update with 10 kept scenes while two neighbours are being prepared (the
// frame has 16 ms).
#include <benchmark/benchmark.h>

#include "../../benchkit/BestTime.h"
#include "GameTestSupport.h"

#include "orvex/brisvale/KeyHolderSceneObject.h"

#include <cstdio>
#include <fstream>

namespace {

using namespace game_test;

// A scratch data folder with twelve scenes, made once for the program.
void make_data() {
    static bool made = [] {
        const fs::path home = process_home();
        fs::create_directories(home / "bench");
        fs::current_path(home / "bench");
        orvex::popcap::PropertyManagerSelecter::set_instance(std::make_shared<orvex::popcap::PropertyManagerSelecter>());
        bv::register_game_classes();
        std::vector<std::string> scenes;
        for (int i = 0; i < 12; ++i) scenes.push_back("scene" + std::to_string(i));
        write_file("xml/scenario.xml", scenario_xml(scenes));
        for (const auto& s : scenes) write_file("xml/levels/" + s + ".xml", level_xml(s));
        return true;
    }();
    (void)made;
}

// A game that has visited scenes 0 to 9 (each given 300 mark objects) and
// stands in scene 9.
template <class Game>
struct World {
    World() {
        make_data();
        session = std::make_unique<bv::BrisvaleGameSession>();
        game = boost::shared_ptr<Game>(new Game());
        game->set_scenario_path("root/brisvale/scenario");
        game->start_scene(0);
        session->attach_game(game, 0);
        for (int i = 0; i < 10; ++i) {
            dispatch_custom(*session, action("change_scene", {{"name", "scene" + std::to_string(i)}, {"start_new", "false"}}));
            session->update(0.016f);
            // A threaded switch enters the scene once its thread is done.
            update_until(*session, [&] { return !game->is_loading(); });
            for (int k = 0; k < 300; ++k)
                game->current_scene()->add_object(boost::shared_ptr<bv::KeyHolderSceneObject>(new bv::KeyHolderSceneObject()));
        }
        user = boost::shared_ptr<logic::User>(new logic::User(L"Bench", "1"));
    }
    ~World() {
        session->detach_game();
        game.reset();
    }
    std::unique_ptr<bv::BrisvaleGameSession> session;
    boost::shared_ptr<Game> game;
    logic::UserPtr user;
};

// Synchronous switches over neighbours that load slowly.
struct SlowNeighbours : StepGame {
    SlowNeighbours() : StepGame(false) {
        plans["scene10"].total = 1 << 30;
        plans["scene10"].step_ms = 1;
        plans["scene11"] = plans["scene10"];
    }
};

double best_seconds(const std::function<void()>& f) { return benchkit::best_seconds(f, 3, 600); }

void plain_io(const std::string& path, const std::string& bytes) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::ifstream in(path, std::ios::binary);
    std::string back(bytes.size(), '\0');
    in.read(back.data(), static_cast<std::streamsize>(back.size()));
    benchmark::DoNotOptimize(back.data());
}

void BM_SaveAndLoadTenScenes(benchmark::State& state) {
    World<bv::BrisvaleGame> w;
    const auto save_and_load = [&] {
        bv::save_game(w.game, w.user);
        auto loaded = bv::load_game(w.user);
        if (!loaded) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(loaded.get());
    };
    for (auto _ : state) save_and_load();
    const std::string bytes = read_file(bv::saved_game_file_name(*w.user, 0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
    const double mine = best_seconds(save_and_load);
    const double peer = best_seconds([&] { plain_io("plain.bin", bytes); });
    state.counters["x_peer"] = peer / mine;
}
BENCHMARK(BM_SaveAndLoadTenScenes)->Unit(benchmark::kMillisecond);

void BM_UpdateWithTwoPreparers(benchmark::State& state) {
    World<SlowNeighbours> w;
    const std::string current = w.game->current_scene()->name();
    game_test::add_level_exit(current, "a", "scene10");
    game_test::add_level_exit(current, "b", "scene11");
    w.game->prepare_next_scenes_resources();
    if (w.game->preparing_scenes().size() != 2) state.SkipWithError("no preparers");
    for (auto _ : state) w.session->update(0.016f);
    state.counters["frame_ms"] = best_seconds([&] { w.session->update(0.016f); }) * 1000.0;
}
BENCHMARK(BM_UpdateWithTwoPreparers)->Unit(benchmark::kMicrosecond);

} // namespace
