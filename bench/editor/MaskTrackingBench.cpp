// Mask tracking of one shape over a 10-second 1080p clip: the tracker's decode of small grey
// frames and its block matching, against the bare ffmpeg command decoding the same frames to a
// null output.
#include "editor/People/MaskTracking.h"
#include "export/ExportJob.h"

#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tesk;

// One encoded test clip with the asset and clip records that describe it. Nothing here probes the
// file, so the size, rate and length set on the asset must match the testsrc2 arguments by hand.
struct TrackingFixture {
    QTemporaryDir scratch;
    Asset asset;
    Clip clip;

    TrackingFixture()
    {
        asset.id = QStringLiteral("a");
        asset.path = scratch.filePath(QStringLiteral("moving.mp4"));
        asset.durationMs = 10000;
        asset.width = 1920;
        asset.height = 1080;
        asset.frameRate = 30;
        QProcess ffmpeg;
        ffmpeg.start(ExportJob::executable(),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                QStringLiteral("-i"), QStringLiteral("testsrc2=s=1920x1080:r=30:d=10"), QStringLiteral("-c:v"),
                QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
                QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), asset.path});
        // waitForFinished answers false on a failed start or a timeout; the exit code catches an
        // ffmpeg that ran but failed.
        if (!ffmpeg.waitForFinished(300000) || ffmpeg.exitCode() != 0)
            qFatal("cannot make the tracking clip");
        clip = makeClip(asset.id, 0, 10000);
    }
};

// Made at the first call and kept until the program ends. Both benchmarks call it before their
// loops, so they share one file and its encoding stays out of the timings.
TrackingFixture& trackingFixture()
{
    static TrackingFixture instance;
    return instance;
}

void MaskTrackingDecodeBaseline(benchmark::State& state)
{
    const TrackingFixture& fixture = trackingFixture();
    const masktracking::Range range = masktracking::trackedRange(fixture.clip, 0, 0);
    QStringList arguments = masktracking::trackedSpan(fixture.asset.path, range,
        masktracking::frameRate(fixture.asset, range.span), masktracking::frameSize(fixture.asset))
                                .arguments();
    // Swaps the tracker's output for a null one: the last argument goes, the one before it becomes
    // the format name, and a dash is the new target. This holds only while the list ends in a
    // format value followed by the output.
    arguments.removeLast();
    arguments.last() = QStringLiteral("null");
    arguments << QStringLiteral("-");
    for (auto _ : state) {
        QProcess ffmpeg;
        ffmpeg.start(ExportJob::executable(), arguments);
        if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
            state.SkipWithError("the decode failed");
            break;
        }
    }
}
BENCHMARK(MaskTrackingDecodeBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);

void MaskTrackingOneShape(benchmark::State& state)
{
    const TrackingFixture& fixture = trackingFixture();
    for (auto _ : state) {
        masktracking::TrackResult result;
        masktracking::analyze(
            result, ExportJob::executable(), fixture.asset, fixture.clip, 5000, 0, QPointF(0.5, 0.5), QPointF(0, 0));
        // A run without an error but also without samples counts as failed, so a tracker that did
        // no work can't pass as a fast one.
        if (!result.error.isEmpty() || result.xSamples.isEmpty()) {
            state.SkipWithError("the tracking failed");
            break;
        }
    }
}
BENCHMARK(MaskTrackingOneShape)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
