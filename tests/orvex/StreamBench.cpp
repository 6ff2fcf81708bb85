// Writing and reading an object stream of 100,000 small objects, in memory
// and through an object-stream file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

#include "m/log.h"
#include "m/ptr.h"
#include "m/stream.h"
#include "m/stream_file.h"

namespace orvex::bench {

struct Small : io::Object {
    std::int32_t id = 0;
    float weight = 0.5f;
    std::string label = "item";

    void write(io::OStream& os) const override {
        io::write_version(os, 1);
        io::write_value(os, id);
        io::write_value(os, weight);
        os.write_string(label);
    }
    void read(io::IStream& is) override {
        io::read_version(is, 1, "Small");
        io::read_value(is, id);
        io::read_value(is, weight);
        is.read_string(label);
    }
};

} // namespace orvex::bench

ORVEX_REGISTER_CLASS(orvex::bench::Small);

namespace {

using orvex::Ptr;
using orvex::bench::Small;
using namespace orvex::io;

constexpr int object_count = 100000;

// As in the game, whose entry closes every log limit: the object trace costs
// only its filter.
const bool logs_closed = [] {
    orvex::limit_log_levels(orvex::log_all_levels, -2147483647);
    return true;
}();

std::vector<Ptr<Small>> make_objects() {
    std::vector<Ptr<Small>> objects;
    objects.reserve(object_count);
    for (int i = 0; i < object_count; ++i) {
        objects.emplace_back(new Small);
        objects.back()->id = i;
    }
    return objects;
}

void write_all(OStream& os, const std::vector<Ptr<Small>>& objects) {
    write_value(os, static_cast<std::uint32_t>(objects.size()));
    for (const auto& p : objects)
        write_ptr(os, p);
}

void read_all(IStream& is, std::vector<Ptr<Small>>& objects) {
    std::uint32_t count = 0;
    read_value(is, count);
    objects.clear();
    objects.resize(count);
    for (auto& p : objects)
        read_ptr(is, p);
}

std::string memory_stream(const std::vector<Ptr<Small>>& objects) {
    std::stringbuf buf(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    OStream os(&buf);
    os.open();
    write_all(os, objects);
    return buf.str();
}

void BM_WriteMemory(benchmark::State& state) {
    const auto objects = make_objects();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string data = memory_stream(objects);
        bytes = data.size();
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(state.iterations() * object_count);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_WriteMemory)->Unit(benchmark::kMillisecond);

void BM_ReadMemory(benchmark::State& state) {
    const std::string data = memory_stream(make_objects());
    std::vector<Ptr<Small>> objects;
    for (auto _ : state) {
        std::stringbuf buf(data, std::ios_base::in | std::ios_base::binary);
        IStream is(&buf);
        is.open();
        read_all(is, objects);
        if (!is.good())
            state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(state.iterations() * object_count);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_ReadMemory)->Unit(benchmark::kMillisecond);

const char* const bench_file = "stream_bench.sav";

void BM_WriteFile(benchmark::State& state) {
    const auto objects = make_objects();
    for (auto _ : state) {
        OFStream os(bench_file);
        write_all(os, objects);
        os.close();
    }
    state.SetItemsProcessed(state.iterations() * object_count);
    std::remove(bench_file);
}
BENCHMARK(BM_WriteFile)->Unit(benchmark::kMillisecond);

void BM_ReadFile(benchmark::State& state) {
    {
        OFStream os(bench_file);
        write_all(os, make_objects());
    }
    std::vector<Ptr<Small>> objects;
    for (auto _ : state) {
        IFStream is(bench_file);
        read_all(is, objects);
    }
    state.SetItemsProcessed(state.iterations() * object_count);
    std::remove(bench_file);
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);

} // namespace
