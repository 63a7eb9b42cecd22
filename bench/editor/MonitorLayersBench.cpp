// The monitor's layers per tick of playback on 300 positioned clips, next to a typed scan of the
// same clips: the prepared layers (what the monitor reads every tick) of still looks and with
// every tenth clip keyframed (evaluated afresh each tick), and the same layers in their QML form.
// Then one tick of ten graded pictures under an adjustment layer whose grade and opacity are
// keyed, its look moved by the prepared typed tracks against the settings document evaluated per
// frame (as the layer list did for adjustment layers before), the layer list alone and with the
// frame composed; and the monitor's checks (compose or play one picture, the plain picture's
// placement) on keyed clips end to end, from prepared looks against the evaluated documents.
#include "../ThreeHundredClips.h"
#include "bench/Goal.h"
#include "editor/Monitor/MonitorLayers.h"
#include "model/settings/Keyframes.h"
#include "render/Compose.h"
#include "render/RenderCaches.h"

#include <QImage>
#include <benchmark/benchmark.h>

namespace {

using namespace tesk;

void BM_TypedScanBaseline(benchmark::State& state)
{
    bench::typedScanBaseline(state);
}
BENCHMARK(BM_TypedScanBaseline)->Unit(benchmark::kNanosecond);

// What the monitor's sync costs the editor each tick, and the monitor's reads of each layer.
void BM_PreparedMonitorLayers(benchmark::State& state)
{
    const Project project = bench::threeHundredClips(state.range(0) != 0);
    MonitorLayerCache cache;
    qint64 time = 0;
    double seen = 0;
    for (auto _ : state) {
        const MonitorLayers& layers = cache.layersAt(project, time);
        for (const MonitorLayer& layer : layers)
            seen += layer.look.placement.alpha() + layer.position + (layer.look.placement.simple() ? 1 : 0);
        benchmark::DoNotOptimize(seen);
        time = bench::nextTick(time);
    }
    bench::goal(state, "BM_TypedScanBaseline", 2);
}
BENCHMARK(BM_PreparedMonitorLayers)->ArgName("keyframed")->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// The 17-key maps of the same layers, as QML reads them.
void BM_MonitorLayerMaps(benchmark::State& state)
{
    const Project project = bench::threeHundredClips();
    MonitorLayerCache cache;
    qint64 time = 0;
    for (auto _ : state) {
        const QVariantList maps = monitorLayerMaps(cache.layersAt(project, time));
        benchmark::DoNotOptimize(maps.constData());
        time = bench::nextTick(time);
    }
}
BENCHMARK(BM_MonitorLayerMaps)->Unit(benchmark::kMicrosecond);

// A positioned project of `lanes` video lanes with one 1080p video asset and no clip.
Project videoProject(int lanes)
{
    Project project;
    project.positioned = true;
    project.videoLaneCount = lanes;
    Asset asset;
    asset.id = QStringLiteral("video");
    asset.path = QStringLiteral("/bench/video.mp4");
    asset.durationMs = 600000;
    asset.width = 1920;
    asset.height = 1080;
    asset.frameRate = 30;
    project.assets.append(asset);
    return project;
}

// Two keys: `from` at 0 and `to` at `length`.
QJsonArray ramp(qint64 length, double from, double to)
{
    return QJsonArray{QJsonObject{{QStringLiteral("time"), 0}, {QStringLiteral("value"), from}},
        QJsonObject{{QStringLiteral("time"), length}, {QStringLiteral("value"), to}}};
}

// Ten pictures on lanes 0 to 9 for 10 s, each graded and faded, under an adjustment layer on
// lane 10 that grades them; with `keyed` its brightness, saturation and opacity are keyframed.
Project adjustedProject(bool keyed)
{
    Project project = videoProject(11);
    const Asset& asset = project.assets.first();
    for (int lane = 0; lane < 10; ++lane) {
        Clip clip = makeClip(asset.id, 0, 10000);
        clip.lane = lane;
        clip.transform.scaleX = clip.transform.scaleY = 1.0 - 0.05 * lane;
        clip.transform.x = 20.0 * lane;
        clip.transform.visual = QJsonObject{{QStringLiteral("opacity"), 95 - lane},
            {QStringLiteral("gradeAdjustEnabled"), true}, {QStringLiteral("gradeContrast"), lane * 3}};
        project.clips.append(clip);
    }
    Clip adjustment = makeClip(asset.id, 0, 10000);
    adjustment.lane = 10;
    QJsonObject visual{{QStringLiteral("gradeAdjustmentLayer"), true}, {QStringLiteral("gradeAdjustEnabled"), true},
        {QStringLiteral("gradeBrightness"), 10}, {QStringLiteral("opacity"), 80}};
    if (keyed) {
        visual.insert(QStringLiteral("keys"),
            QJsonObject{{QStringLiteral("gradeBrightness"), ramp(10000, -40, 40)},
                {QStringLiteral("gradeSaturation"), ramp(10000, 0, -60)},
                {QStringLiteral("opacity"), ramp(10000, 30, 100)}});
    }
    adjustment.transform.visual = visual;
    project.clips.append(adjustment);
    return project;
}

qint64 nextAdjustedTick(qint64 time)
{
    return (time + 33) % 10000;
}

// One tick's layers: `Way::Still` the list of the unkeyed project, where no look moves (the bare
// baseline); `Way::Typed` the keyed project's list, the adjustment layer's look moved by its typed
// tracks; `Way::Document` the still list with the keyed layer's settings evaluated at the time and
// read into its look, the per-frame work the list did for an adjustment layer before.
enum class Way { Still, Typed, Document };

struct AdjustedTick {
    explicit AdjustedTick(Way way)
        : way(way)
        , keyed(adjustedProject(true))
        , still(adjustedProject(false))
    {
    }

    const MonitorLayers& layersAt(qint64 time)
    {
        if (way == Way::Typed)
            return cache.layersAt(keyed, time);
        const MonitorLayers& layers = cache.layersAt(still, time);
        if (way == Way::Document) {
            evaluated = evaluatedTransform(keyed.clips.last().transform, time, 1920, 1080);
            adjustmentLook = layerLook(evaluated);
        }
        return layers;
    }
    // The look a layer of the last list is drawn with.
    const LayerLook& lookOf(const MonitorLayer& layer) const
    {
        return way == Way::Document && layer.look.placement.adjustment ? adjustmentLook : layer.look;
    }

    Way way;
    Project keyed;
    Project still;
    MonitorLayerCache cache;
    ClipTransform evaluated;
    LayerLook adjustmentLook;
};

void BM_AdjustedLayerList(benchmark::State& state)
{
    AdjustedTick tick(Way(state.range(0)));
    qint64 time = 0;
    double seen = 0;
    for (auto _ : state) {
        const MonitorLayers& layers = tick.layersAt(time);
        for (const MonitorLayer& layer : layers) {
            const LayerLook& look = tick.lookOf(layer);
            seen += look.placement.alpha() + look.grade.brightness;
        }
        benchmark::DoNotOptimize(seen);
        time = nextAdjustedTick(time);
    }
    // The tick with prepared looks stays at or under its figure against the per-frame JSON:
    // 0.006 times with still looks, 0.18 times with the adjustment layer keyframed.
    if (Way(state.range(0)) != Way::Document)
        bench::goal(
            state, "BM_AdjustedLayerList/still0_typed1_document2:2", Way(state.range(0)) == Way::Still ? 0.006 : 0.18);
}
BENCHMARK(BM_AdjustedLayerList)->ArgName("still0_typed1_document2")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The same tick with its frame composed from the layers' looks on a 480 × 270 canvas.
void BM_AdjustedFrame(benchmark::State& state)
{
    AdjustedTick tick(Way(state.range(0)));
    QImage picture(480, 270, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgb(x * 255 / 479, y * 255 / 269, (x + y) % 256);
    }
    QImage canvas(480, 270, QImage::Format_ARGB32_Premultiplied);
    QImage scratch;
    RenderCaches caches;
    QList<PreparedLayer> prepared;
    qint64 time = 0;
    for (auto _ : state) {
        const MonitorLayers& layers = tick.layersAt(time);
        prepared.clear();
        for (const MonitorLayer& layer : layers) {
            PreparedLayer entry;
            entry.look = &tick.lookOf(layer);
            entry.canvasSize = QSize(1920, 1080);
            if (!layer.look.placement.adjustment) {
                entry.picture = picture;
                entry.sourceSize = QSize(1920, 1080);
            }
            prepared.append(entry);
        }
        composeFrame(canvas, Qt::black, prepared, caches, &scratch);
        benchmark::DoNotOptimize(canvas.constBits());
        time = nextAdjustedTick(time);
    }
}
BENCHMARK(BM_AdjustedFrame)->ArgName("still0_typed1_document2")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// 100 clips of 2 s end to end on one lane, each keyframed in opacity (held at full) and every
// other one in position: each time shows one keyed picture, whose look the checks read.
Project keyedRow()
{
    Project project = videoProject(1);
    const Asset& asset = project.assets.first();
    for (int i = 0; i < bench::kClipsPerLane; ++i) {
        Clip clip = makeClip(asset.id, 0, bench::kClipMs);
        clip.startMs = qint64(i) * bench::kClipMs;
        QJsonObject keys{{QStringLiteral("opacity"), ramp(bench::kClipMs, 100, 100)}};
        if (i % 2 == 0)
            keys.insert(QStringLiteral("x"), ramp(bench::kClipMs, 0, 300));
        clip.transform.visual = QJsonObject{{QStringLiteral("radiusTL"), 0}, {QStringLiteral("keys"), keys}};
        project.clips.append(clip);
    }
    return project;
}

// The bare baseline of a check: the typed scan of the same clips for the one shown.
void BM_SpanCheckBaseline(benchmark::State& state)
{
    const std::vector<bench::TypedRow> rows = bench::typedRows(keyedRow());
    std::vector<int> covering;
    covering.reserve(rows.size());
    qint64 time = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::typedScan(rows, time, covering));
        benchmark::DoNotOptimize(covering.data());
        time = bench::nextTick(time);
    }
}
BENCHMARK(BM_SpanCheckBaseline)->Unit(benchmark::kNanosecond);

// Both checks at each tick, from the evaluated documents (0) or the prepared looks (1).
void BM_SpanChecks(benchmark::State& state)
{
    const bool prepared = state.range(0) != 0;
    const Project project = keyedRow();
    MonitorLayerCache cache;
    qint64 time = 0;
    int composed = 0;
    for (auto _ : state) {
        const bool compose
            = prepared ? cache.presentationNeeded(project, time, false) : presentationNeeded(project, time, false);
        const QVariantMap placement
            = prepared ? cache.plainPreviewTransform(project, time) : plainPreviewTransform(project, time);
        composed += compose ? 1 : 0;
        benchmark::DoNotOptimize(placement.constBegin());
        time = bench::nextTick(time);
    }
    benchmark::DoNotOptimize(composed);
}
BENCHMARK(BM_SpanChecks)->ArgName("prepared")->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

} // namespace
