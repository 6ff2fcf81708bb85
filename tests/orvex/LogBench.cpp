// Costs of the hot paths of logging and profiling: a filtered-out record, a
// written record, and one profiler scope.
#include <m/clock.h>
#include <m/log.h>

#include "../kit/ScratchFolder.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

orvex::LogStream* bench_stream() {
    // In a folder of the process's own, removed after the stream is closed
    // (its exit handler is registered before the stream is made).
    static std::string path = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "orvex_log_bench_XXXXXX").string();
        if (!::mkdtemp(folder.data())) return std::string("/dev/null");
        test_kit::remove_at_exit(folder);
        return folder + "/bench.log";
    }();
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
