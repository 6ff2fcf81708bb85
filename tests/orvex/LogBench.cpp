// Costs of the hot paths of logging and profiling: a filtered-out record, a
// written record, and one profiler scope.
#include <m/clock.h>
#include <m/log.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

orvex::LogStream* bench_stream() {
    static std::string path = "/tmp/orvex_log_bench_" + std::to_string(::getpid()) + ".log";
    static orvex::LogFileBuf buf;
    static orvex::LogStream stream(buf, path, std::ios_base::trunc);
    return &stream;
}

void FilteredRecord(benchmark::State& state) {
    orvex::apply_log_config("[bench.quiet] -*\n");
    orvex::LogChannel channel(&bench_stream, "bench.quiet", orvex::log_info, 0);
    for (auto _ : state) {
        orvex::LogRecord rec = channel.record();
        benchmark::DoNotOptimize(rec.stream());
    }
}
BENCHMARK(FilteredRecord);

void WrittenRecord(benchmark::State& state) {
    orvex::LogChannel channel(&bench_stream, "bench.loud", orvex::log_warning, 0);
    int i = 0;
    for (auto _ : state) channel.record() << "value " << ++i << std::endl;
}
BENCHMARK(WrittenRecord);

void ProfileScope(benchmark::State& state) {
    for (auto _ : state) {
        orvex::ProfileScope scope("Bench::scope");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ProfileScope);

} // namespace
