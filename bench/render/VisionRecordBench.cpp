// A renderer asks for a clip's vision record every frame: a cached (blended) record against a
// bare cache lookup of one record, and a blend between two full faces that misses the cache.
#include "render/BeautyEffects.h"

#include <QCache>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QJsonObject fullFace(double shift)
{
    QJsonArray points;
    for (int k = 0; k < 478; ++k)
        points.append(QJsonArray{0.3 + 0.0005 * k + shift, 0.4 + 0.0003 * k});
    return {{"id", "face"}, {"bbox", QJsonArray{0.3 + shift, 0.3, 0.3, 0.4}}, {"points", points}};
}

// A tracking run whose frames 4 and 5 each hold one full face, 0.02 apart.
const QString& trackedFolder()
{
    static QTemporaryDir root;
    static const QString folder = [] {
        const QString path = root.filePath(QStringLiteral("clip"));
        QDir().mkpath(path + QStringLiteral("/track"));
        const auto write = [&path](const QString& name, const QByteArray& bytes) {
            QFile file(path + QLatin1Char('/') + name);
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
        };
        const QJsonObject tracking{{"fps", 10}, {"start", 0}, {"end", 1000}, {"focusIndex", 0}};
        write(QStringLiteral("manifest.json"),
            QJsonDocument(QJsonObject{{"count", 1}, {"start", 0}, {"fps", 10}, {"tracking", tracking}}).toJson());
        const auto record = [](double shift) {
            return qCompress(
                QJsonDocument(QJsonObject{{"faces", QJsonArray{fullFace(shift)}}}).toJson(QJsonDocument::Compact));
        };
        write(QStringLiteral("0000000.dat"), record(0));
        write(QStringLiteral("track/0000004.dat"), record(0));
        write(QStringLiteral("track/0000005.dat"), record(0.02));
        return path;
    }();
    return folder;
}

void BareCacheLookup(benchmark::State& state)
{
    QCache<QString, tesk::VisionFrame> cache(128);
    const QString key = trackedFolder() + QStringLiteral("/track/0000004");
    cache.insert(key, new tesk::VisionFrame(tesk::visionFrame(QJsonObject{{"faces", QJsonArray{fullFace(0)}}})), 1);
    for (auto _ : state) {
        const tesk::VisionFrame* hit = cache.object(key);
        benchmark::DoNotOptimize(hit ? tesk::VisionFrame(*hit) : tesk::VisionFrame());
    }
}
BENCHMARK(BareCacheLookup);

void CachedBlendedRecord(benchmark::State& state)
{
    tesk::VisionCaches visionCache;
    const QString& folder = trackedFolder();
    tesk::visionRecord(folder, 440, visionCache);
    for (auto _ : state)
        benchmark::DoNotOptimize(tesk::visionRecord(folder, 440, visionCache));
}
BENCHMARK(CachedBlendedRecord);

void BlendMiss(benchmark::State& state)
{
    tesk::VisionCaches visionCache;
    const QString& folder = trackedFolder();
    qint64 ms = 401;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tesk::visionRecord(folder, ms, visionCache));
        // 98 distinct times, each blended, cycle through caches of 32 blends and 64 answers:
        // every call blends anew.
        ms = ms == 449 ? 451 : ms == 499 ? 401 : ms + 1;
    }
}
BENCHMARK(BlendMiss)->Unit(benchmark::kMicrosecond);

} // namespace
