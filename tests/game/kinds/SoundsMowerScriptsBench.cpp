// Three per-frame costs of the scene kinds, each beside a peer in the same
// binary (goal: each well inside a 16 ms frame):
// - the ambient sounds' update over 50 groups of 10 waiting sounds, beside
//   memcpy of one 1024 x 768 frame of 32-bit pixels ("vs_memcpy_frame");
// - a mower crossing a 1024 x 768 patch with a 64 x 64 brush at step 1,
//   beside memcpy of the bytes it stamps ("vs_memcpy", goal at least 0.25);
// - 100 Lua script objects' on_update in one frame, beside 100 calls of a
//   plain Lua function doing the same through the Lua C API ("vs_lua_pcall").
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/GameClasses.h"
#include "orvex/brisvale/GrassCutterSceneObject.h"
#include "orvex/brisvale/LuaState.h"
#include "orvex/brisvale/ScriptSceneObject.h"
#include "orvex/brisvale/SoundsSceneObject.h"

#include <BestTime.h>

#include <orvex/popcap_game/logic/Objects.h>
#include <sexy/MemoryImage.h>

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstring>
#include <memory>
#include <vector>

namespace {

namespace bv = orvex::brisvale;
namespace logic = orvex::popcap_game::logic;

double memcpy_seconds(std::size_t bytes) {
    std::vector<char> from(bytes, 1), to(bytes);
    return benchkit::best_seconds([&] {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    });
}

void BM_AmbientUpdate50GroupsOf10(benchmark::State& state) {
    bv::register_game_classes();
    logic::BaseGameSession session;
    boost::shared_ptr<logic::BaseGame> game(new logic::BaseGame());
    boost::shared_ptr<bv::BrisvaleScene> scene(new bv::BrisvaleScene("bench"));
    session.attach_game(game, 0);
    auto sounds = boost::make_shared<bv::SoundsSceneObject>();
    scene->add_object(sounds);
    game->add_object(scene);
    std::string groups, names;
    for (int i = 0; i < 50; ++i) groups += "g" + std::to_string(i) + ";";
    for (int i = 0; i < 10; ++i) names += "s" + std::to_string(i) + ";";
    sounds->set_groups(groups);
    for (int i = 0; i < 50; ++i) sounds->set_group_sounds("g" + std::to_string(i), names);
    std::size_t count = 0;
    for (const auto& [name, group] : sounds->groups()) count += group->sounds.size();
    if (count != 500) {
        state.SkipWithError("the groups were not set up");
        return;
    }
    for (auto _ : state) sounds->on_update(0.016f);
    const double ours = benchkit::best_seconds([&] { sounds->on_update(0.016f); });
    state.counters["vs_memcpy_frame"] = memcpy_seconds(1024u * 768u * 4u) / ours;
    state.counters["ms"] = ours * 1000.0;
    game->remove_object(scene.get());
    session.detach_game();
}
BENCHMARK(BM_AmbientUpdate50GroupsOf10)->Unit(benchmark::kMicrosecond);

void BM_MowerAcrossAPatch(benchmark::State& state) {
    Sexy::MemoryImage grass(1024, 768);
    std::fill(grass.GetBits(), grass.GetBits() + 1024 * 768, 0xC8208020u);
    Sexy::MemoryImage brush(64, 64);
    std::fill(brush.GetBits(), brush.GetBits() + 64 * 64, 0xFFFFFFFFu);
    const auto cross = [&] { bv::cut_grass_segment(grass, brush, {0, 384}, {1023, 384}, 1); };
    for (auto _ : state) cross();
    const double ours = benchkit::best_seconds(cross);
    const std::size_t stamps = 1024; // distances 0 .. 1023
    state.counters["vs_memcpy"] = memcpy_seconds(stamps * 64u * 64u * 4u) / ours;
    state.counters["ms"] = ours * 1000.0;
}
BENCHMARK(BM_MowerAcrossAPatch)->Unit(benchmark::kMillisecond);

const char* const ticking_class = R"(
class 'Ticker' (LuaScriptWrapper)
function Ticker:__init() LuaScriptWrapper.__init(self) self.t = 0 end
function Ticker:on_update(dt) self.t = self.t + dt end
ticks = {}
function tick(i, dt) ticks[i] = (ticks[i] or 0) + dt end
)";

void BM_HundredLuaScriptUpdates(benchmark::State& state) {
    lua_State* lua = bv::lua_state();
    if (luaL_dostring(lua, ticking_class) != 0) {
        state.SkipWithError("the script class did not load");
        return;
    }
    std::vector<boost::shared_ptr<bv::LuaScriptSceneObject>> scripts;
    for (int i = 0; i < 100; ++i) {
        auto script = boost::make_shared<bv::LuaScriptSceneObject>("Ticker");
        script->create_script();
        script->on_resources_loaded();
        scripts.push_back(script);
    }
    if (!scripts.back()->started()) {
        state.SkipWithError("the scripts did not start");
        return;
    }
    const auto frame = [&] {
        for (const auto& script : scripts) script->on_update(0.016f);
    };
    for (auto _ : state) frame();
    const double ours = benchkit::best_seconds(frame);
    const double peer = benchkit::best_seconds([&] {
        for (int i = 0; i < 100; ++i) {
            lua_getglobal(lua, "tick");
            lua_pushinteger(lua, i);
            lua_pushnumber(lua, 0.016);
            lua_pcall(lua, 2, 0, 0);
        }
    });
    state.counters["vs_lua_pcall"] = peer / ours;
    state.counters["ms"] = ours * 1000.0;
    scripts.clear();
    bv::close_lua_state();
}
BENCHMARK(BM_HundredLuaScriptUpdates)->Unit(benchmark::kMicrosecond);

} // namespace
