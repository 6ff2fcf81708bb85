#include "orvex/popcap_game/logic/ActionDispatcher.h"

#include <benchmark/benchmark.h>

namespace {

using namespace orvex::popcap_game::logic;

// One dispatch to a number of handlers of one id, among other ids.
void BM_Dispatch(benchmark::State& state) {
    ActionDispatcher d;
    const ActionId hot("bench_hot");
    int calls = 0;
    for (int other = 0; other < 50; ++other)
        d.subscribe(ActionId("bench_other_" + std::to_string(other)), [&calls](const BaseAction&) { ++calls; });
    for (int i = 0; i < state.range(0); ++i)
        d.subscribe(hot, [&calls](const BaseAction&) { ++calls; });
    const BaseAction action(hot);
    for (auto _ : state)
        d.dispatch(action);
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Dispatch)->Arg(1)->Arg(10)->Arg(100);

// Subscribing and unsubscribing, as objects joining and leaving a session do.
void BM_SubscribeUnsubscribe(benchmark::State& state) {
    ActionDispatcher d;
    const ActionId id("bench_churn");
    for (auto _ : state) {
        const int s = d.subscribe(id, [](const BaseAction&) {});
        d.unsubscribe(s);
    }
}
BENCHMARK(BM_SubscribeUnsubscribe);

} // namespace
