#include "BenchApplication.h"

#include <benchmark/benchmark.h>

// The benchmarks' main: the application made by the first benchmark that needs it ends here,
// before static destruction, where ending it would meet Qt's statics already gone.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tesk::bench::endApplication();
    return 0;
}
