// Finding the main clip at a time on 300 positioned clips with looks of their own, next to a
// typed scan of the same clips' spans and lanes.
#include "../ThreeHundredClips.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tesk;

void BM_TypedScanBaseline(benchmark::State& state)
{
    bench::typedScanBaseline(state);
}
BENCHMARK(BM_TypedScanBaseline)->Unit(benchmark::kNanosecond);

void BM_ClipAt(benchmark::State& state)
{
    const Project project = bench::threeHundredClips();
    qint64 time = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(project.clipAt(time));
        time = bench::nextTick(time);
    }
}
BENCHMARK(BM_ClipAt)->Unit(benchmark::kNanosecond);

} // namespace
