// The property window's refresh of the known sets with 5,000 sets and
// 20,000 holders in the common manager, beside the standard library doing
// the same gathering (the set pointers into a vector, the holders counted by
// set in an unordered map). "x_std": the standard library's time over ours.
#include "orvex/popcap/PopCapPropertyHolder.h"
#include "orvex/popcap/PropertyManagerSelecter.h"
#include "orvex/popcap/PropertyWndCallback.h"

#include <BestTime.h>
#include <ScratchFolder.h>
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace orvex;
using namespace orvex::popcap;

void BM_RefreshSets(benchmark::State& state) {
    const test_kit::ScratchFolder folder("bv_refresh_bench");
    const std::string file = folder / "sets.xml";
    {
        std::ofstream out(file);
        out << "<root>";
        for (int i = 0; i < 5000; ++i) out << "<s" << i << " x=\"" << i << "\"/>";
        out << "</root>";
    }
    auto selecter = std::make_shared<PropertyManagerSelecter>();
    PropertyManagerSelecter::set_instance(selecter);
    selecter->register_property_manager(common_property_manager_id, file);
    {
        std::vector<std::unique_ptr<PopCapPropertyHolder>> holders;
        holders.reserve(20000);
        for (int i = 0; i < 20000; ++i)
            holders.push_back(std::make_unique<PopCapPropertyHolder>("root/s" + std::to_string(i % 5000), true));
        PropertyWndCallback callback;
        const auto ours = [&] { callback.refresh_sets(); };

        properties::PropertyManager* manager = common_property_manager();
        std::vector<properties::Properties*> sets;
        std::unordered_map<properties::Properties*, int> counts;
        const auto peer = [&] {
            sets.clear();
            counts.clear();
            for (const properties::PropertiesPtr& set : manager->sets()) sets.push_back(set.get());
            for (properties::PropertyHolder* holder : manager->holders()) ++counts[holder->properties()];
        };

        for (auto _ : state) ours();
        state.counters["x_std"] = benchkit::best_seconds(peer, 3, 500) / benchkit::best_seconds(ours, 3, 500);
        state.counters["sets"] = callback.set_count();
        peer();
        state.counters["counted_sets"] = static_cast<double>(counts.size());
    }
    PropertyManagerSelecter::set_instance(nullptr);
}
BENCHMARK(BM_RefreshSets)->Unit(benchmark::kMillisecond);

} // namespace
