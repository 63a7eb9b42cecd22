// The inspector reads the beauty targets of the selected clip again on every playhead move: the
// targets of a clip with a ten-minute tracked people analysis (two faces and a body per frame)
// at 100 playhead positions, against the vision reader's bare look-up of the same records at
// those times. The cold run reads the targets with nothing kept from an earlier move.
#include "../../tests/render/BeautyFixtures.h"
#include "editor/People/BeautyEditing.h"
#include "render/BeautyEffects.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace tesk;

constexpr int kPositions = 100;
constexpr qint64 kLengthMs = 600000;
constexpr qint64 kStepMs = kLengthMs / kPositions;
constexpr int kTrackingFps = 12;

struct TrackedClip {
    QTemporaryDir root;
    QString folder;
    Project project;

    TrackedClip()
    {
        folder = root.filePath(QStringLiteral("vision"));
        QDir().mkpath(folder + QStringLiteral("/track"));
        const QSizeF frame(1920, 1080);
        const QJsonObject tracking{{"fps", kTrackingFps}, {"start", 0}, {"end", kLengthMs}, {"focusIndex", 0}};
        write(QStringLiteral("manifest.json"),
            QJsonDocument(QJsonObject{{"count", 1}, {"start", 0}, {"fps", kTrackingFps}, {"tracking", tracking}})
                .toJson());
        // Every position falls on a tracking frame, which is all the reader needs there.
        for (int k = 0; k < kPositions; ++k) {
            const double shift = 4.0 * k;
            const QJsonObject record{
                {"faces",
                    QJsonArray{beautytest::faceIn(QRectF(300 + shift, 200, 260, 320), frame, QStringLiteral("a")),
                        beautytest::faceIn(QRectF(1200 + shift, 220, 240, 300), frame, QStringLiteral("b"))}},
                {"bodies", QJsonArray{beautytest::bodyIn(QRectF(200 + shift, 100, 600, 900), frame, {})}}};
            const qint64 index = k * kStepMs * kTrackingFps / 1000;
            const QString name = index == 0 ? QStringLiteral("0000000.dat")
                                            : QStringLiteral("track/%1.dat").arg(index, 7, 10, QLatin1Char('0'));
            write(name, qCompress(QJsonDocument(record).toJson(QJsonDocument::Compact)));
        }
        Asset asset;
        asset.id = QStringLiteral("cam");
        asset.path = QStringLiteral("/media/cam.mp4");
        asset.durationMs = kLengthMs;
        asset.width = 1920;
        asset.height = 1080;
        asset.frameRate = 30;
        project.assets.append(asset);
        Clip clip = makeClip(asset.id, 0, kLengthMs);
        clip.transform.visual = QJsonObject{{"beautyEnabled", true}, {"bodyEnabled", true}, {"visionData", folder}};
        project.clips.append(clip);
    }

    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(folder + QLatin1Char('/') + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
};

const TrackedClip& clip()
{
    static const TrackedClip tracked;
    return tracked;
}

void BM_BareRecordLookups(benchmark::State& state)
{
    const QString& folder = clip().folder;
    for (int k = 0; k < kPositions; ++k) {
        if (visionRecord(folder, k * kStepMs).value(QStringLiteral("faces")).toArray().size() != 2)
            state.SkipWithError("every position should hold two faces");
    }
    for (auto _ : state) {
        for (int k = 0; k < kPositions; ++k)
            benchmark::DoNotOptimize(visionRecord(folder, k * kStepMs));
    }
}
BENCHMARK(BM_BareRecordLookups)->Unit(benchmark::kMicrosecond);

void BM_BeautyTargets(benchmark::State& state)
{
    beauty::TargetCache cache;
    const QStringList selection{QStringLiteral("faces:a")};
    if (beauty::targetEntries(cache.at(clip().project, 0, kStepMs, 0), selection).size() != 3)
        state.SkipWithError("every position should list three targets");
    for (auto _ : state) {
        for (int k = 0; k < kPositions; ++k)
            benchmark::DoNotOptimize(beauty::targetEntries(cache.at(clip().project, 0, k * kStepMs, 0), selection));
    }
}
BENCHMARK(BM_BeautyTargets)->Unit(benchmark::kMicrosecond);

void BM_BeautyTargetsCold(benchmark::State& state)
{
    const QStringList selection{QStringLiteral("faces:a")};
    for (auto _ : state) {
        beauty::TargetCache cache;
        for (int k = 0; k < kPositions; ++k)
            benchmark::DoNotOptimize(beauty::targetEntries(cache.at(clip().project, 0, k * kStepMs, 0), selection));
    }
}
BENCHMARK(BM_BeautyTargetsCold)->Unit(benchmark::kMicrosecond);

} // namespace
