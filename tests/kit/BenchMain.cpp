// The main of every benchmark program: the logs the program writes of itself
// go to a scratch folder of the process, never into its working folder or
// beside it.
#include "ProcessLogs.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    test_kit::keep_logs_in_scratch_folder();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
