// One select-player frame (the slots rebuilt from the profiles and reused by
// name) with 100 profiles, beside the frame right after a profile was added
// (one new slot); x_peer: ordering the same 100 names into a plain map over
// our frame. Both must stay far inside the 16 ms of a frame (frame_ms).
#include <benchmark/benchmark.h>

#include "../../benchkit/BestTime.h"
#include "../GameTestFolders.h"

#include "orvex/brisvale/BrisvaleApp.h"
#include "orvex/brisvale/BrisvaleGameSession.h"
#include "orvex/brisvale/MenuSupport.h"
#include "orvex/brisvale/SelectPlayerScreen.h"

#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap_game/GameFolders.h>

#include <m/text.h>

#include <map>
#include <memory>

namespace {

namespace bv = orvex::brisvale;
namespace pc = orvex::popcap;

// Times SelectPlayerScreen::calculate() by calling it directly, with no window and no drawing, on
// a world of 100 saved profiles. The world is built once, on first use, and both benchmarks share
// it with its screen and its profile store. The first benchmark times a frame in which nothing
// changed and compares it with sorting the names into a map. The second adds a profile before each
// timed frame and must remove it again, because whatever it leaves behind would be there for the
// next round.
struct World {
    World() {
        const auto home = game_test_folders::process_home("menus_bench");
        std::filesystem::create_directories(home / "bench");
        // The paths below are relative, so the directory has to change before the files are
        // written and registered. The change holds for the whole process.
        std::filesystem::current_path(home / "bench");
        game_test_folders::write_file("xml/properties.xml", "<?xml version=\"1.0\"?><root/>");
        game_test_folders::write_file("xml_en/properties_en.xml", "<?xml version=\"1.0\"?><root/>");
        // The manager and both property files are registered before the screen system and the
        // screen are made.
        pc::PropertyManagerSelecter::set_instance(std::make_shared<pc::PropertyManagerSelecter>());
        pc::PropertyManagerSelecter::instance()->register_property_manager(pc::common_property_manager_id,
                                                                           "xml/properties.xml");
        pc::PropertyManagerSelecter::instance()->register_property_manager(pc::lang_property_manager_id,
                                                                           "xml_en/properties_en.xml");
        // The cast down is unchecked; from here the unique_ptr owns the system.
        screens.reset(static_cast<orvex::popcap_game::gui::GameScreenSystem*>(app.make_screen_system()));
        auto& users = bv::menu_session(screens.get())->users();
        for (int i = 0; i < 100; ++i) users.save_user(*users.create_new_user(L"Player " + std::to_wstring(i)));
        screen = std::make_shared<bv::SelectPlayerScreen>(screens.get(), false);
    }
    // The screen was given a raw pointer to the system, so it goes first, then the system, then
    // the property managers. The app made the system and outlives it, since members are destroyed
    // after this body.
    ~World() {
        screen.reset();
        screens.reset();
        pc::PropertyManagerSelecter::set_instance(nullptr);
    }
    orvex::popcap_game::logic::Users& users() { return bv::menu_session(screens.get())->users(); }
    bv::BrisvaleApp app;
    std::unique_ptr<orvex::popcap_game::gui::GameScreenSystem> screens;
    std::shared_ptr<bv::SelectPlayerScreen> screen;
};

World& world() {
    static World w;
    return w;
}

void BM_SelectPlayerFrameWithAHundredProfiles(benchmark::State& state) {
    World& w = world();
    // The first call also fills the slots, so the loop has to run before their number is checked.
    for (auto _ : state) w.screen->calculate();
    // A short list would give a flattering time, so the run is reported as an error instead.
    if (w.screen->slots().size() != 100) state.SkipWithError("not every profile is listed");
    const double mine = benchkit::best_seconds([&] { w.screen->calculate(); });
    const double peer = benchkit::best_seconds([&] {
        std::map<std::u16string, int> plain;
        int n = 0;
        for (const std::wstring& name : w.users().names()) plain.emplace(orvex::to_utf16(name), ++n);
        benchmark::DoNotOptimize(plain.size());
    });
    state.counters["frame_ms"] = mine * 1000.0;
    // Above 1 our frame is the faster one: a peer of 20 us against a frame of 40 us gives 0.5.
    state.counters["x_peer"] = peer / mine;
}
BENCHMARK(BM_SelectPlayerFrameWithAHundredProfiles)->Unit(benchmark::kMicrosecond);

void BM_SelectPlayerFrameAfterAProfileWasAdded(benchmark::State& state) {
    World& w = world();
    double worst = 0;
    for (auto _ : state) {
        // Creating and saving the profile stays outside the benchmark's time, and the clock below
        // covers the one calculate() alone.
        state.PauseTiming();
        w.users().save_user(*w.users().create_new_user(L"Newcomer"));
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        w.screen->calculate();
        // The maximum is kept because a single slow frame would vanish in an average.
        worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        state.PauseTiming();
        w.users().remove_user(L"Newcomer");
        // This frame drops the slot of the removed profile. Without it the next Newcomer would
        // find its old slot by name, and the timed frame would no longer include making a new one.
        w.screen->calculate();
        state.ResumeTiming();
    }
    state.counters["worst_frame_ms"] = worst * 1000.0;
}
// The number of rounds is fixed because the library chooses it from the measured time, which
// leaves out the paused saving and removing; left to itself it could run very many of them.
BENCHMARK(BM_SelectPlayerFrameAfterAProfileWasAdded)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
