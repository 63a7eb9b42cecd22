// The inspector reads the beauty targets of the selected clip again on every playhead move: the
// targets of a clip with a ten-minute tracked people analysis (two faces and a body per frame)
// at 100 playhead positions, against the vision reader's bare look-up of the same records at
// those times, in alternating rounds. The first reads start each round with nothing kept from an
// earlier move; the rereads find every position read before. A target's regions are built when
// something reads them (the overlay drawing it), not by the listing measured here.
#include "../../tests/render/BeautyFixtures.h"
#include "Interleaved.h"
#include "editor/People/BeautyEditing.h"
#include "render/BeautyEffects.h"
#include "tests/support/TestProject.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace tesk;

constexpr int kPositions = 100;
constexpr qint64 kLengthMs = 600000;
constexpr qint64 kStepMs = kLengthMs / kPositions;
constexpr int kTrackingFps = 12;

// One record per position, each on a tracking frame, which is all the reader needs there.
QList<std::pair<int, QJsonObject>> trackedFrames()
{
    const QSizeF frame(1920, 1080);
    QList<std::pair<int, QJsonObject>> frames;
    for (int k = 0; k < kPositions; ++k) {
        const double shift = 4.0 * k;
        const QJsonObject record{
            {"faces",
                QJsonArray{beautytest::faceIn(QRectF(300 + shift, 200, 260, 320), frame, QStringLiteral("a")),
                    beautytest::faceIn(QRectF(1200 + shift, 220, 240, 300), frame, QStringLiteral("b"))}},
            {"bodies", QJsonArray{beautytest::bodyIn(QRectF(200 + shift, 100, 600, 900), frame, {})}}};
        frames.append({int(k * kStepMs * kTrackingFps / 1000), record});
    }
    return frames;
}

struct TrackedClip {
    beautytest::TrackedVision vision{kTrackingFps, kLengthMs, trackedFrames()};
    const QString& folder = vision.path();
    Project project;

    TrackedClip()
    {
        project.assets.append(test::TestAsset(QStringLiteral("cam"), QStringLiteral("/media/cam.mp4"))
                                  .lasting(kLengthMs)
                                  .picture(1920, 1080)
                                  .rate(30));
        Clip clip = makeClip(QStringLiteral("cam"), 0, kLengthMs);
        clip.transform.visual = QJsonObject{{"beautyEnabled", true}, {"bodyEnabled", true}, {"visionData", folder}};
        project.clips.append(clip);
    }
};

const TrackedClip& clip()
{
    static const TrackedClip tracked;
    return tracked;
}

// The vision reader's bare look-up at one of the positions, in turn.
struct BareLookups {
    int next = 0;
    VisionCaches visionCache;
    bool operator()()
    {
        benchmark::DoNotOptimize(visionRecord(clip().folder, (next++ % kPositions) * kStepMs, visionCache));
        return true;
    }
};

const QStringList& selection()
{
    static const QStringList selected{QStringLiteral("faces:a")};
    return selected;
}

// Rereads: every position was read before, as when the inspector and the overlay read the
// targets of one playhead, or the playhead comes back.
void BM_BeautyTargetsAgainstBareLookups(benchmark::State& state)
{
    VisionCaches visionCache;
    beauty::TargetCache cache;
    for (int k = 0; k < kPositions; ++k) {
        const QVariantList entries = cache.entries(clip().project, 0, k * kStepMs, 0, selection());
        if (entries.size() != 3 || !entries.at(0).toMap().value(QStringLiteral("selected")).toBool()
            || entries.at(2).toMap().value(QStringLiteral("regions")).toMap().isEmpty()
            || visionRecord(clip().folder, k * kStepMs, visionCache).faces.size() != 2) {
            state.SkipWithError("every position should list two faces, the first selected, and a body");
            return;
        }
    }
    int next = 0;
    bench::interleave(
        state, kPositions,
        [&] {
            const qint64 time = (next++ % kPositions) * kStepMs;
            return cache.entries(clip().project, 0, time, 0, selection()).size() == 3;
        },
        BareLookups());
}
BENCHMARK(BM_BeautyTargetsAgainstBareLookups)->Apply(bench::interleavedRuns);

// First reads: each round starts with nothing kept from an earlier move.
void BM_BeautyTargetsColdAgainstBareLookups(benchmark::State& state)
{
    auto cache = std::make_unique<beauty::TargetCache>();
    int next = 0;
    bench::interleave(
        state, kPositions,
        [&] {
            if (next % kPositions == 0)
                cache = std::make_unique<beauty::TargetCache>();
            const qint64 time = (next++ % kPositions) * kStepMs;
            return cache->entries(clip().project, 0, time, 0, selection()).size() == 3;
        },
        BareLookups());
}
BENCHMARK(BM_BeautyTargetsColdAgainstBareLookups)->Apply(bench::interleavedRuns);

} // namespace
