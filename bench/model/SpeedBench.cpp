#include "model/settings/Speed.h"

#include <QJsonArray>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

QJsonObject curve64()
{
    QJsonArray nodes;
    for (int i = 0; i < 64; ++i) {
        const double rate = 1.0 + 0.9 * std::sin(i * 0.7);
        nodes.append(QJsonObject{{"time", i / 63.0}, {"left", rate}, {"right", rate * 1.1}});
    }
    return {{"preset", "custom"}, {"rate", 1.0}, {"nodes", nodes}};
}

// Every call misses the per-thread cache: the duration changes each time.
void speedSegmentsCold(benchmark::State& state)
{
    const QJsonObject timing = curve64();
    int64_t duration = 10000;
    for (auto _ : state)
        benchmark::DoNotOptimize(tesk::speedSegments(++duration, timing));
}
BENCHMARK(speedSegmentsCold);

// The per-frame case: the same clip asks again and hits the cache.
void speedSegmentsCached(benchmark::State& state)
{
    const QJsonObject timing = curve64();
    for (auto _ : state)
        benchmark::DoNotOptimize(tesk::speedSegments(60000, timing));
}
BENCHMARK(speedSegmentsCached);

// A lookup on top of the cached map, as the timeline and renderers do per frame.
void speedMediaTimeCached(benchmark::State& state)
{
    QJsonObject timing = curve64();
    timing["sourceIn"] = 0;
    timing["sourceOut"] = 60000;
    int64_t t = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(tesk::speedMediaTime(timing, (t += 17) % 40000));
}
BENCHMARK(speedMediaTimeCached);

} // namespace
