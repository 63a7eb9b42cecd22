// A click on the canvas over ten stacked 1080p PNG still layers, the upper nine transparent under
// the pointer so every layer is tested, next to the bare work: ten cache lookups and ten alpha
// reads. Warm: the picker already tested this project and time. Cold: the first click on the
// project, its stills read ahead on worker threads as they entered it (the read-ahead is timed
// on its own). Before the read-ahead: a click that reads the stills itself, next to ten bare
// reads of the files at the size a click tests; ten opaque JPEG stills read only the top one.
#include "Interleaved.h"
#include "editor/Canvas/PlayerPick.h"

#include <QCache>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

using namespace tesk;

constexpr int kLayers = 10;
// The middle of a 1920 × 1080 picture. It lies inside the hole cut in the upper PNG layers, which
// spans x 800 to 1119 and y 400 to 679; move one and the other must follow.
const QPointF kClick(960, 540);

// Writes ten 1080p pictures and builds a positioned project with one still clip per lane, all
// covering 0 to 10 s. Clips are appended in lane order, so a clip's index equals its lane. The
// folder deletes its files when destroyed, so the struct must outlive every read of its paths.
struct TenStills {
    QTemporaryDir folder;
    Project project;
    QStringList paths;

    explicit TenStills(bool jpeg)
    {
        for (int lane = 0; lane < kLayers; ++lane) {
            QImage picture(1920, 1080, QImage::Format_ARGB32);
            picture.fill(QColor::fromHsv(lane * 30, 200, 200));
            // Lane 0 stays opaque so that a click through the holes still lands on something. The
            // JPEG set gets no holes, as that format stores no alpha.
            if (lane > 0 && !jpeg) {
                QPainter painter(&picture);
                // Source mode replaces the pixels, alpha included; under the default mode,
                // painting a transparent colour would leave the picture unchanged.
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.fillRect(QRect(800, 400, 320, 280), Qt::transparent);
            }
            const QString path = folder.filePath(
                QStringLiteral("layer-%1.%2").arg(lane).arg(jpeg ? QStringLiteral("jpg") : QStringLiteral("png")));
            picture.save(path);
            paths.append(path);
            Asset asset;
            asset.id = QStringLiteral("asset-%1").arg(lane);
            asset.path = path;
            asset.durationMs = 86400000;
            asset.width = 1920;
            asset.height = 1080;
            asset.frameRate = 30;
            asset.stillImage = true;
            project.assets.append(asset);
            Clip clip = makeClip(asset.id, 0, 10000);
            clip.startMs = 0;
            clip.lane = lane;
            project.clips.append(clip);
        }
        project.positioned = true;
        project.videoLaneCount = kLayers;
    }
};

// Both sets are written on the first call, whichever is asked for, and then shared by all the
// benchmarks until the program ends.
TenStills& stills(bool jpeg = false)
{
    static TenStills png(false);
    static TenStills jpg(true);
    return jpeg ? jpg : png;
}

void BM_BareLookupsAndAlphaReads(benchmark::State& state)
{
    // Costs are counted in KiB: a 384 × 216 picture of 4 bytes a pixel takes 324, plus 1. Ten come
    // to 3250, well under 16384, so nothing is evicted and the lookups below need no null check.
    QCache<QString, QImage> cache(16384);
    for (const QString& path : stills().paths) {
        QImage picture = QImage(path).scaled(384, 216);
        cache.insert(path, new QImage(picture), int(picture.sizeInBytes() / 1024 + 1));
    }
    int seen = 0;
    for (auto _ : state) {
        for (const QString& path : stills().paths) {
            const QImage* picture = cache.object(path);
            // The click scaled down by five: 960 / 5 = 192 and 540 / 5 = 108. Just the opaque lane
            // 0 passes the alpha test, so each pass over the paths adds one.
            seen += qAlpha(picture->pixel(192, 108)) > 15 ? 1 : 0;
        }
        benchmark::DoNotOptimize(seen);
    }
}
BENCHMARK(BM_BareLookupsAndAlphaReads)->Unit(benchmark::kMicrosecond);

void BM_WarmClick(benchmark::State& state)
{
    PlayerPicker picker;
    // This untimed click warms the picker and also proves that the nine upper layers let the click
    // through to clip 0.
    if (picker.hits(stills().project, 1000, kClick, {}, true) != QList<int>{0})
        state.SkipWithError("the click should reach the bottom layer");
    for (auto _ : state) {
        const QList<int> hits = picker.hits(stills().project, 1000, kClick, {}, true);
        benchmark::DoNotOptimize(hits.constData());
    }
}
BENCHMARK(BM_WarmClick)->Unit(benchmark::kMicrosecond);

// The warm click and the bare lookups in alternating rounds of one loop.
void BM_WarmClickInterleaved(benchmark::State& state)
{
    QCache<QString, QImage> cache(16384);
    for (const QString& path : stills().paths) {
        QImage picture = QImage(path).scaled(384, 216);
        cache.insert(path, new QImage(picture), int(picture.sizeInBytes() / 1024 + 1));
    }
    PlayerPicker picker;
    // The stills are loaded before the rounds start, so no round waits for a file.
    picker.prepareStills(stills().project);
    picker.waitForStills();
    int seen = 0;
    bench::interleave(
        state, 50,
        [&] {
            const QList<int> hits = picker.hits(stills().project, 1000, kClick, {}, true);
            benchmark::DoNotOptimize(hits.constData());
            // Reports whether the click hit the bottom layer; the bare side has no result to check
            // and reports true.
            return hits == QList<int>{0};
        },
        [&] {
            for (const QString& path : stills().paths) {
                const QImage* picture = cache.object(path);
                seen += qAlpha(picture->pixel(192, 108)) > 15 ? 1 : 0;
            }
            benchmark::DoNotOptimize(seen);
            return true;
        });
}
BENCHMARK(BM_WarmClickInterleaved)->Apply(bench::interleavedRuns);

void BM_BareStillReads(benchmark::State& state)
{
    for (auto _ : state) {
        for (const QString& path : stills().paths) {
            QImageReader reader(path);
            // The same size as the cached pictures of the bare lookups.
            reader.setScaledSize(QSize(384, 216));
            const QImage picture = reader.read();
            benchmark::DoNotOptimize(picture.constBits());
        }
    }
}
BENCHMARK(BM_BareStillReads)->Unit(benchmark::kMillisecond);

void BM_ColdClick(benchmark::State& state)
{
    const QList<int> expected{0};
    for (auto _ : state) {
        // A new picker each time keeps the click cold. Reading ahead and waiting come before the
        // clock starts, so the manual time covers the one call to hits.
        PlayerPicker picker;
        picker.prepareStills(stills().project);
        picker.waitForStills();
        const auto start = std::chrono::steady_clock::now();
        const QList<int> hits = picker.hits(stills().project, 1000, kClick, {}, true);
        const auto end = std::chrono::steady_clock::now();
        if (hits != expected)
            state.SkipWithError("the click should reach the bottom layer");
        benchmark::DoNotOptimize(hits.constData());
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
// The count is fixed because the timed part is a small share of an iteration: a count chosen from
// the manual time alone would repeat the untimed reading of ten files far more often.
BENCHMARK(BM_ColdClick)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

void BM_StillReadAhead(benchmark::State& state)
{
    for (auto _ : state) {
        PlayerPicker picker;
        picker.prepareStills(stills().project);
        // Waiting belongs to the measured work here. The reading happens on other threads, hence
        // real time instead of the calling thread's CPU time.
        picker.waitForStills();
        benchmark::DoNotOptimize(picker.stills().totalCost());
    }
}
BENCHMARK(BM_StillReadAhead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClickBeforeReadAhead(benchmark::State& state)
{
    const bool jpeg = state.range(0) != 0;
    // With JPEG the topmost clip, index 9, is opaque and takes the click; with PNG it falls
    // through to index 0.
    const QList<int> expected{jpeg ? kLayers - 1 : 0};
    for (auto _ : state) {
        // No read-ahead is started, so the timed call to hits has to get the stills itself.
        PlayerPicker picker;
        const QList<int> hits = picker.hits(stills(jpeg).project, 1000, kClick, {}, true);
        if (hits != expected)
            state.SkipWithError("the click should reach the expected layer");
        benchmark::DoNotOptimize(hits.constData());
    }
}
BENCHMARK(BM_ClickBeforeReadAhead)->ArgName("jpeg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
