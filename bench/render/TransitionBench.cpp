#include "bench/Goal.h"
#include "model/settings/Keyframes.h"
#include "render/Compose.h"
#include "render/RenderCaches.h"
#include "render/TransitionFields.h"
#include "render/TransitionRenderer.h"
#include "render/VisualEffects.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <vector>

#include <benchmark/benchmark.h>

using namespace tesk;

namespace {

QImage picture(QColor from, QColor to)
{
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1920, 1080);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    return image;
}

// The bare baseline: one source-over of the incoming picture onto a copy of the outgoing one.
void BM_SourceOverPairBaseline(benchmark::State& state)
{
    const QImage outgoing = picture(Qt::darkBlue, Qt::yellow);
    const QImage incoming = picture(Qt::red, Qt::darkGreen);
    for (auto _ : state) {
        QImage frame = outgoing.copy();
        QPainter painter(&frame);
        painter.drawImage(0, 0, incoming);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_SourceOverPairBaseline)->Unit(benchmark::kMillisecond);

// How a transition frame is made: the layer alone, the layer drawn over a copy of the outgoing
// picture with QPainter, or the transition drawn straight over the copy.
enum class Route { Layer, DrawnLayer, Over };

// One transition frame over a copy of the outgoing picture. The argument is the pool size: 1
// thread gives one band, 16 threads share 64 bands.
void transitionFrame(benchmark::State& state, int index, Route route)
{
    const QImage outgoing = picture(Qt::darkBlue, Qt::yellow);
    const QImage incoming = picture(Qt::red, Qt::darkGreen);
    QThreadPool pool;
    pool.setMaxThreadCount(int(state.range(0)));
    // The layer's scratch, kept between frames as the monitor keeps it per layer.
    EffectScratch scratch;
    TransitionFieldCache fields;
    transitionLayer(incoming, index, 0.4, false, scratch, fields, pool); // the first frame fills the field cache
    double phase = 0.3;
    for (auto _ : state) {
        if (route == Route::Over) {
            QImage frame = outgoing.copy();
            drawTransitionOver(frame, incoming, index, phase, scratch, fields, pool);
            benchmark::DoNotOptimize(frame.constBits());
        } else {
            const QImage layer = transitionLayer(incoming, index, phase, false, scratch, fields, pool);
            if (route == Route::DrawnLayer) {
                QImage frame = outgoing.copy();
                QPainter painter(&frame);
                painter.drawImage(0, 0, layer);
                painter.end();
                benchmark::DoNotOptimize(frame.constBits());
            }
            benchmark::DoNotOptimize(layer.constBits());
        }
        phase = phase > 0.7 ? 0.3 : phase + 0.01;
    }
}

void BM_TransitionCrossfade(benchmark::State& state)
{
    transitionFrame(state, 0, Route::DrawnLayer);
}
BENCHMARK(BM_TransitionCrossfade)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cached-field reveal drawn straight over the outgoing picture, against the pair baseline.
void BM_TransitionCachedFieldReveal(benchmark::State& state)
{
    transitionFrame(state, 242, Route::Over);
}
BENCHMARK(BM_TransitionCachedFieldReveal)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame through a layer of its own that QPainter then draws, for a caller that places
// the layer itself.
void BM_TransitionCachedFieldRevealDrawnLayer(benchmark::State& state)
{
    transitionFrame(state, 242, Route::DrawnLayer);
}
BENCHMARK(BM_TransitionCachedFieldRevealDrawnLayer)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cached-field reveal's layer alone, without the frame's copy and blend around it: how its
// bands scale with the pool.
void BM_TransitionCachedFieldRevealLayer(benchmark::State& state)
{
    transitionFrame(state, 242, Route::Layer);
}
BENCHMARK(BM_TransitionCachedFieldRevealLayer)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

// The monitor's painted frame of a layer whose clip effects end in the cached-field reveal, over
// the outgoing picture's layer: the effect pool's picture of the frame (a new source frame each
// time, as a playing clip gives) and the compositor's frame, against the pair baseline. The first
// argument is the pool size; the second the route: 0 the effect pool makes the revealed layer
// and the compositor paints it, 1 the effect pool leaves the reveal out and the compositor
// switches it straight into the canvas.
//
// Goal: the straight route's frame on the pool the monitor paints with (one thread a core; the
// sixteen-thread rows here) within 1.3x the pair baseline, in a Release build (-O3, what
// scripts/bench builds). The canvas is cleared as the monitor clears it, row by row in the
// bands that draw the layers, so no pass over the canvas is left on the calling thread for the
// bands to wait for: sixteen threads 0.38-0.44 ms against the pair's 0.82-1.14 ms
// (0.34-0.51x; when the clearing was a pass of its own before the bands, 1.05-1.56 ms,
// 1.10-1.40x), and 0.61-0.70 ms against 0.95-1.41 ms in a RelWithDebInfo build (-O2).
// One thread is the figure the frame scales from and is not held to the goal: it does the pair's
// work (the clearing, then the outgoing picture over it, tested piece by piece for clear and
// opaque stretches as the pair's blend tests its pixels) and then switches the incoming
// picture into half of the canvas by the cached field: 2.68-3.29 ms against 0.82-1.14 ms, about
// 6.5x the sixteen threads. At a quarter of the size, where every picture stays in the caches,
// one thread is 4.4x the pair all the same: its time is the pixels' work, not memory.
void BM_MonitorRevealFrame(benchmark::State& state)
{
    const QImage outgoing = picture(Qt::darkBlue, Qt::yellow);
    const QImage incoming[2] = {picture(Qt::red, Qt::darkGreen), picture(Qt::darkRed, Qt::green)};
    QThreadPool pool;
    pool.setMaxThreadCount(int(state.range(0)));
    const bool straight = state.range(1) != 0;
    RenderCaches caches(pool);
    const ClipTransform plain;
    const LayerLook plainLook = layerLook(plain);
    ClipTransform revealing;
    revealing.visual = QJsonObject{{QStringLiteral("clipEffects"),
        QJsonArray{QJsonObject{
            {QStringLiteral("transitionIndex"), 242}, {QStringLiteral("start"), 0}, {QStringLiteral("end"), 1000}}}}};
    // The looks of the frames, made once per change as the monitor's layer cache makes them.
    std::vector<ClipTransform> moments;
    std::vector<LayerLook> looks;
    std::vector<LayerLook> effectLooks;
    for (int time = 300; time <= 700; time += 10) {
        moments.push_back(evaluatedTransform(revealing, time, 1920, 1080));
        looks.push_back(layerLook(moments.back()));
        effectLooks.push_back(straight ? withoutLastPass(looks.back()) : looks.back());
    }
    MatteRenderCache effectCache;
    LayerPaintCache below;
    LayerPaintCache above;
    QImage canvas(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QImage separate;
    // The first frame fills the field cache, as the monitor's first frame of the transition does.
    transitionLayer(incoming[0], 242, 0.4, false, above.reveal, caches.transitions, pool);
    size_t k = 0;
    for (auto _ : state) {
        const QImage effected = renderMattedImage(
            incoming[k % 2], effectLooks[k], QSizeF(1920, 1080), caches, &effectCache, std::nullopt);
        PreparedLayer bottom;
        bottom.picture = outgoing;
        bottom.look = &plainLook;
        bottom.paintCache = &below;
        PreparedLayer top;
        top.picture = effected;
        top.look = &looks[k];
        top.mattesApplied = true;
        top.paintCache = &above;
        if (straight)
            top.reveal = trailingReveal(looks[k]);
        composeFrame(canvas, Qt::black, {bottom, top}, caches, &separate);
        benchmark::DoNotOptimize(canvas.constBits());
        k = (k + 1) % looks.size();
    }
    if (straight && state.range(0) > 1)
        tesk::bench::goal(state, "BM_SourceOverPairBaseline", 1.3);
}
BENCHMARK(BM_MonitorRevealFrame)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({16, 0})
    ->Args({16, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_TransitionFieldFirstFrame(benchmark::State& state)
{
    int width = 1920;
    TransitionFieldCache fields;
    QThreadPool pool;
    for (auto _ : state) {
        // A new size each time, so the field is built anew.
        benchmark::DoNotOptimize(fieldFor(242, QSize(width, 1080), fields, pool).constBits());
        width = width == 1900 ? 1920 : width - 1;
    }
}
BENCHMARK(BM_TransitionFieldFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
