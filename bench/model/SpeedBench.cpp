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

// A 64-node curve's map built from its settings, as a lookup without a prepared map does.
void speedSegmentsBuilt(benchmark::State& state)
{
    const QJsonObject timing = curve64();
    int64_t duration = 10000;
    for (auto _ : state)
        benchmark::DoNotOptimize(tesk::speedSegments(++duration, timing));
}
BENCHMARK(speedSegmentsBuilt);

// The per-frame case: a lookup on the map prepared once for the clip, as the monitor and the
// timeline strips do.
void speedMediaTimePrepared(benchmark::State& state)
{
    QJsonObject timing = curve64();
    timing["sourceIn"] = 0;
    timing["sourceOut"] = 60000;
    const tesk::ClipSpeed speed(timing);
    int64_t t = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(speed.mediaTime((t += 17) % 40000));
}
BENCHMARK(speedMediaTimePrepared);

} // namespace
