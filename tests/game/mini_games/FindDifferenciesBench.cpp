// The find-the-differences set-up over 200 objects (40 of them differences,
// 20 drawn): their pictures listed from the scene's resources, each
// object's level node and layer place read, the spot objects made and put
// into the scene, the draw and the sort by deep level; beside its peer,
// pugixml reading the same 200 nodes of the level file into records that
// are drawn and sorted the same way (x_peer: the peer's time over ours;
// ours does more, so below 1; setup_ms must stay well inside 16 ms).
#include <benchmark/benchmark.h>

#include "SceneBenchSupport.h"

#include "orvex/brisvale/FindDifferenciesMiniGameSceneObject.h"

#include <pugixml.hpp>
#include <win/crt.h>

#include <algorithm>

namespace {

using namespace scene_test;

constexpr int kObjects = 200;
constexpr int kDifferences = 40;

std::string object_name(int i) { return (i < kDifferences ? "d" : "p") + std::to_string(i); }

// The level's objects and their places, written before the hall is made.
std::string write_puzzle() {
    std::string objects, places;
    for (int i = 0; i < kObjects; ++i) {
        const std::string name = object_name(i);
        write_png("data/objects/hall/mini_games/spot/" + name + ".png", 12, 12);
        objects += "<" + name + (i < kDifferences ? " diff=\"true\"" : "") + "/>";
        places += "<" + name + " deep_level=\"" + std::to_string(i % 9) + "\" position=\"" +
                  std::to_string((i * 37) % 380) + "; " + std::to_string((i * 53) % 560) + "\"/>";
    }
    write_file("data/objects/hall/mini_games/spot/layer_positions.xml",
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>" + places + "</root>\n");
    return "<mini_games><spot diff_count=\"20\"><objects>" + objects + "</objects></spot></mini_games>";
}

struct World : BenchHall {
    World() {
        open(write_puzzle(), true);
        game->update(0.016f);
    }
    ~World() { clear(); }
    // The puzzle and its spots out of the scene again.
    void clear() {
        if (!puzzle) return;
        for (std::size_t i = 0; i < puzzle->spot_count(); ++i) scene->remove_object(puzzle->spot(i).get());
        scene->remove_object(puzzle.get());
        puzzle.reset();
    }
    void set_up() {
        win::crt::srand(7);
        puzzle = boost::make_shared<bv::FindDifferenciesMiniGameSceneObject>("spot");
        scene->add_object(puzzle);
    }

    boost::shared_ptr<bv::FindDifferenciesMiniGameSceneObject> puzzle;
};

// The peer's record of one object.
struct Record {
    std::string name;
    int x = 0, y = 0, deep = 0;
    bool difference = false;
};

// The same nodes read with pugixml, the differences drawn, the records sorted.
std::vector<Record> read_plainly() {
    pugi::xml_document level, places;
    level.load_file("xml/levels/hall.xml");
    places.load_file("data/objects/hall/mini_games/spot/layer_positions.xml");
    const pugi::xml_node spot = level.child("root").child("scenes").child("hall").child("mini_games").child("spot");
    std::vector<Record> working, candidates;
    for (const pugi::xml_node node : spot.child("objects").children()) {
        Record r;
        r.name = node.name();
        r.difference = node.attribute("diff").as_bool();
        const pugi::xml_node place = places.child("root").child(node.name());
        r.deep = place.attribute("deep_level").as_int();
        std::sscanf(place.attribute("position").as_string(), "%d; %d", &r.x, &r.y);
        (r.difference ? candidates : working).push_back(std::move(r));
    }
    win::crt::srand(7);
    for (int count = spot.attribute("diff_count").as_int(); count > 0 && !candidates.empty(); --count) {
        const std::size_t drawn = static_cast<std::size_t>(win::crt::rand()) % candidates.size();
        working.push_back(std::move(candidates[drawn]));
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(drawn));
    }
    std::stable_sort(working.begin(), working.end(), [](const Record& a, const Record& b) { return a.deep < b.deep; });
    return working;
}

void BM_DifferencesSetUpOverTwoHundredObjects(benchmark::State& state) {
    World w;
    for (auto _ : state) {
        state.PauseTiming();
        w.clear();
        state.ResumeTiming();
        w.set_up();
    }
    if (!w.puzzle || w.puzzle->spot_count() != kObjects - kDifferences + 20)
        state.SkipWithError("the puzzle did not hold 160 plain objects and 20 differences");
    const double mine = benchkit::best_seconds_after([&] { w.clear(); }, [&] { w.set_up(); }, 20);
    std::size_t records = 0;
    const double peer = best_seconds([&] {
        const std::vector<Record> read = read_plainly();
        records = read.size();
        benchmark::DoNotOptimize(read.data());
    });
    if (records != static_cast<std::size_t>(kObjects - kDifferences + 20)) state.SkipWithError("the peer read too little");
    state.counters["x_peer"] = peer / mine;
    state.counters["setup_ms"] = mine * 1e3;
}
BENCHMARK(BM_DifferencesSetUpOverTwoHundredObjects)->Unit(benchmark::kMillisecond);

} // namespace
