#pragma once

#include <benchmark/benchmark.h>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace tesk::bench {

// The goals of a ratio benchmark, said beside its figure and carried in its label, where
// `scripts/bench --goals` reads them from the run's output. Two kinds:
// - "goal <=3x BareEdit/16": the benchmark's real time per iteration within 3 times that of the
//   benchmark named, run in the same binary and run (its full name, arguments included), and
//   with " <=1ms" also within 1 ms itself;
// - "goal seek_ratio<=1.1" or "goal hit_speedup>=20": a counter of the benchmark that holds a
//   ratio it measured itself against a baseline in the same iteration.
// Several goals are joined by "; ". Set them in the benchmark's own function, after its loop.
inline std::string goalNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Within `ratio` times the real time of `baseline`, and within `limitMs` when above 0.
inline std::string timeGoal(const std::string& baseline, double ratio, double limitMs = 0)
{
    std::string goal = "goal <=" + goalNumber(ratio) + "x " + baseline;
    if (limitMs > 0)
        goal += " <=" + goalNumber(limitMs) + "ms";
    return goal;
}

// The counter `name` at most (or, with `atLeast`, at least) `bound`.
inline std::string counterGoal(const std::string& name, double bound, bool atLeast = false)
{
    return "goal " + name + (atLeast ? ">=" : "<=") + goalNumber(bound);
}

inline void goals(benchmark::State& state, std::initializer_list<std::string> goals)
{
    std::string label;
    for (const std::string& goal : goals)
        label += (label.empty() ? "" : "; ") + goal;
    state.SetLabel(label);
}

// The common case: one time goal against one baseline.
inline void goal(benchmark::State& state, const std::string& baseline, double ratio, double limitMs = 0)
{
    goals(state, {timeGoal(baseline, ratio, limitMs)});
}

} // namespace tesk::bench
