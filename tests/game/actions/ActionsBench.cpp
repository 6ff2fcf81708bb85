// Reading and running action lists: enum_actions of a 100-node list beside
// pugixml reading the same nodes' attributes into maps; action_active_ of a
// five-node condition list through the cached holders beside pugixml
// finding those nodes and reading their attributes; dispatch_custom_actions
// of 50 records to 20 subscribers beside the same 50 events dispatched to
// them directly. Counter over_peer: our time over the peer's (best of
// several runs of each, in the same benchmark).
#include "orvex/brisvale/ActionConditions.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/EnumActions.h"
#include "orvex/brisvale/GameClasses.h"

#include <benchmark/benchmark.h>

#include "BestTime.h"
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/popcap_game/logic/Objects.h>
#include <pugixml.hpp>

#include <boost/make_shared.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace bv = orvex::brisvale;
namespace logic = orvex::popcap_game::logic;

// Both sides of each ratio are timed through this one function, so they share the same limits.
double best_seconds(const std::function<void()>& f) { return benchkit::best_seconds(f, 3, 300); }

// The path of the bench node in the file that World writes; the nesting there must match it.
const std::string base = "root/scenes/hall/bench";

class BenchGame : public logic::BaseGame {};

// The level file "hall" with 100 action nodes and five condition nodes
// below base, a session with a game holding the scene.
struct World {
    // The order matters: the file is complete before it is registered, the selecter is installed
    // before the game classes and the level are registered, and the scene is made only once its
    // level is known.
    World() {
        folder = std::filesystem::temp_directory_path() / ("bv_actions_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        file = (folder / "hall.xml").string();
        std::ofstream out(file, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><scenes><hall><params/><bench>";
        for (int i = 0; i < 100; ++i) {
            const std::string node = "show_object_" + std::to_string(i);
            // Joins the node names with semicolons, none before the first:
            // show_object_0;show_object_1 and so on.
            list += (i ? ";" : "") + node;
            out << "<" << node << " name=\"lamp" << i << "\" show_time=\"0.5\" action_delay=\"0\"/>";
        }
        // The condition nodes carry no attributes at all.
        out << "<true/><current_scene/><skipable_block_entered/><blink_enabled/><have_global_marks/>";
        out << "</bench></hall></scenes></root>\n";
        // Closing flushes the buffered text; without it the readers below could see a cut-off
        // file, as the stream would stay open to the end of the constructor.
        out.close();
        selecter = std::make_shared<orvex::popcap::PropertyManagerSelecter>();
        orvex::popcap::PropertyManagerSelecter::set_instance(selecter);
        bv::register_game_classes();
        selecter->register_property_manager("hall", file);
        game = boost::make_shared<BenchGame>();
        scene = boost::make_shared<bv::BrisvaleScene>("hall");
        game->add_object(scene);
        session.attach_game(game, 0);
        // The peer's document is parsed here once, so parsing is not part of the measured times.
        doc.load_file(file.c_str());
    }
    // The session lets go of the game before the scene and game are released, and the folder goes
    // last, when the selecter that works on its file has been released.
    ~World() {
        session.detach_game();
        scene.reset();
        game.reset();
        orvex::popcap::PropertyManagerSelecter::set_instance(nullptr);
        selecter.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // A missing child gives an empty node in pugixml, so the chain needs no checks between its
    // steps.
    pugi::xml_node bench_node() const { return doc.child("root").child("scenes").child("hall").child("bench"); }

    std::filesystem::path folder;
    // The list holds the names of the 100 action nodes and is the input of enum_actions.
    std::string file, list;
    std::shared_ptr<orvex::popcap::PropertyManagerSelecter> selecter;
    logic::BaseGameSession session;
    boost::shared_ptr<BenchGame> game;
    boost::shared_ptr<bv::BrisvaleScene> scene;
    pugi::xml_document doc;
};

void BM_EnumActions(benchmark::State& state) {
    World w;
    bv::ActionVector records;
    const auto ours = [&] { bv::enum_actions(w.list, base, "hall", records); };
    std::vector<std::map<std::string, std::string>> maps;
    // Does the comparable work by hand: it finds each node by name and copies its attributes into
    // a map of its own.
    const auto peer = [&] {
        maps.clear();
        const pugi::xml_node bench = w.bench_node();
        for (int i = 0; i < 100; ++i) {
            auto& record = maps.emplace_back();
            for (const pugi::xml_attribute a : bench.child(("show_object_" + std::to_string(i)).c_str()).attributes())
                record[a.name()] = a.value();
        }
    };
    // One run before the timed loop, so the count can be checked and first-time work stays out of
    // the measurement.
    ours();
    // After an error the timed loop makes no iterations, though the lines below it still run.
    if (records.size() != 100) state.SkipWithError("not 100 records");
    for (auto _ : state) ours();
    state.SetItemsProcessed(state.iterations() * 100);
    // Below 1 means that our code is the faster one.
    state.counters["over_peer"] = best_seconds(ours) / best_seconds(peer);
}
BENCHMARK(BM_EnumActions)->Unit(benchmark::kMicrosecond);

void BM_ActionActive(benchmark::State& state) {
    World w;
    const std::string conditions = "true; current_scene; skipable_block_entered; blink_enabled; have_global_marks";
    bool held = true;
    // The call stands left of the &&, so it runs even after a failure; the other way round, one
    // false result would skip all later calls and falsify the timing.
    const auto ours = [&] { held = bv::action_active_(*w.scene, conditions, base, "hall") && held; };
    int found = 0;
    const auto peer = [&] {
        const pugi::xml_node bench = w.bench_node();
        // These nodes have no name attribute, so each run adds five to found.
        for (const char* node : {"true", "current_scene", "skipable_block_entered", "blink_enabled", "have_global_marks"})
            found += bench.child(node).attribute("name").empty() ? 1 : 0;
    };
    for (auto _ : state) ours();
    if (!held) state.SkipWithError("the conditions failed");
    state.counters["over_peer"] = best_seconds(ours) / best_seconds(peer);
    // Keeps the peer's result in use, so the compiler cannot drop the lookups as dead code.
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_ActionActive)->Unit(benchmark::kMicrosecond);

void BM_DispatchCustomActions(benchmark::State& state) {
    World w;
    bv::ActionVector records;
    // The records are made in memory, so this benchmark reads no action nodes from the file.
    for (int i = 0; i < 50; ++i)
        records.push_back(std::make_shared<orvex::popcap_game::NamedProperties>("play_sound"));
    logic::ActionDispatcher& dispatcher = w.session.action_dispatcher();
    int received = 0;
    // Declared after the counter its handlers refer to and after the world that owns the
    // dispatcher, so it is destroyed before both.
    logic::PacketActionRegistrator subscribers(&dispatcher);
    for (int i = 0; i < 20; ++i)
        subscribers.register_action(logic::events::custom_action, [&](const logic::BaseAction&) { ++received; });
    const auto ours = [&] { bv::dispatch_custom_actions(records, *w.scene); };
    // Builds and sends the same events without our function, so the ratio shows what that function
    // adds.
    const auto peer = [&] {
        for (const auto& record : records) dispatcher.dispatch(logic::CustomActionEvent(*record));
    };
    ours();
    // One run of 50 events to 20 subscribers must bring at least 1000 calls.
    if (received < 50 * 20) state.SkipWithError("not every subscriber was reached");
    for (auto _ : state) ours();
    // Items are events sent, not handler calls, of which there are 20 for each event.
    state.SetItemsProcessed(state.iterations() * 50);
    state.counters["over_peer"] = best_seconds(ours) / best_seconds(peer);
}
BENCHMARK(BM_DispatchCustomActions)->Unit(benchmark::kMicrosecond);

} // namespace
