#pragma once

#include "model/Project.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace tesk::bench {

// Times a step and its bare baseline in alternating rounds in one loop, so that both see the same
// machine: each benchmark iteration is one round of `calls` steps and `calls` baseline calls, the
// one going first changing every round. Reports the medians of the per-call times of the rounds
// ("step_us", "baseline_us") and their ratio; run with repetitions and read the aggregates' min
// (the "min of medians") or median. `step` answers false to end the run with an error.
template <typename Step, typename Baseline>
void interleave(benchmark::State& state, int calls, Step&& step, Baseline&& baseline)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> steps;
    std::vector<double> baselines;
    const auto timed = [calls](auto& work, std::vector<double>& into) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < calls; ++i) {
            if (!work())
                return false;
        }
        into.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / calls);
        return true;
    };
    bool stepFirst = true;
    for (auto _ : state) {
        const bool ok = stepFirst ? timed(step, steps) && timed(baseline, baselines)
                                  : timed(baseline, baselines) && timed(step, steps);
        if (!ok) {
            state.SkipWithError("a step was refused");
            return;
        }
        stepFirst = !stepFirst;
        state.SetIterationTime((steps.back() + baselines.back()) * calls / 1e6);
    }
    const auto median = [](std::vector<double>& values) {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values.at(values.size() / 2);
    };
    if (steps.empty() || baselines.empty())
        return;
    const double stepMedian = median(steps);
    const double baselineMedian = median(baselines);
    state.counters["step_us"] = stepMedian;
    state.counters["baseline_us"] = baselineMedian;
    state.counters["ratio"] = stepMedian / baselineMedian;
}

// The statistic read from repeated interleaved runs.
inline double smallest(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// The runs of an interleaved benchmark: 300 rounds, nine times, with the min beside the median.
inline void interleavedRuns(benchmark::internal::Benchmark* runs)
{
    runs->Iterations(300)
        ->Repetitions(9)
        ->ComputeStatistics("min", smallest)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
}

// The bare baseline of an edit: a copy of the project, checked.
inline bool checkedCopy(const Project& project)
{
    Project copy = project;
    benchmark::DoNotOptimize(copy.valid());
    return true;
}

} // namespace tesk::bench
