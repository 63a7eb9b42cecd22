/*
 * Measures what evaluating a clip's transform costs as its keyframes grow from 10 to 100 to 512
 * per property. The clip is built once before the timed loop, which then only moves the time and
 * evaluates.
 */
#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonObject>

#include "model/settings/Keyframes.h"

namespace {

// A clip with `perProperty` keyframes on each of ten properties and five clip effects
// active over the whole keyed range.
tesk::ClipTransform keyedClip(int perProperty)
{
    const char* properties[]
        = {"scaleX", "scaleY", "x", "y", "rotation", "radius", "opacity", "strokeColor", "strokeSize", "shadowOpacity"};
    QJsonObject keys;
    for (const char* property : properties) {
        QJsonArray entries;
        for (int i = 0; i < perProperty; ++i) {
            // Values run 1 to 7 and start over, so neighbouring keyframes always differ and no
            // segment is flat.
            entries.append(QJsonObject{{"time", qint64(i) * 100}, {"value", (i % 7) + 1}});
        }
        keys.insert(QLatin1String(property), entries);
    }
    const qint64 end = qint64(perProperty) * 100;
    QJsonArray effects;
    int n = 0;
    for (int type : {0, 44, 2, 8, 51}) {
        effects.append(QJsonObject{{"id", QString::number(n++)}, {"type", type}, {"start", 0}, {"end", end}});
    }
    tesk::ClipTransform t;
    t.visual = QJsonObject{{"keys", keys}, {"clipEffects", effects}, {"opacity", 100}};
    return t;
}

void BM_EvaluatedTransform(benchmark::State& state)
{
    const int perProperty = int(state.range(0));
    const tesk::ClipTransform clip = keyedClip(perProperty);
    const qint64 span = qint64(perProperty) * 100;
    qint64 time = 0;
    for (auto _ : state) {
        tesk::ClipTransform r = tesk::evaluatedTransform(clip, time, 1920, 1080);
        benchmark::DoNotOptimize(r);
        // 37 shares no factor with the three spans, so every millisecond is visited before one
        // repeats: with span 1000, 999 is followed by 36.
        time = (time + 37) % span;
    }
}
BENCHMARK(BM_EvaluatedTransform)->Arg(10)->Arg(100)->Arg(512);

} // namespace
