/*
 * Times the painting of a 1080p layer against plain QPainter work on a frame of the same size. Two
 * bare baselines set the scale: one draws a turned and shrunk picture, the other blends a half
 * translucent layer over an opaque canvas. The transform cases share paintLayers and differ just
 * in the ClipTransform they hand it, so their gap is the cost of the corners or of the stroke and
 * shadow. The compositing case uses the same layer as the blending baseline, with the "screen"
 * mode at 0.8 in place of a plain draw.
 */
#include "render/RenderCaches.h"
#include "render/VisualBlend.h"
#include "render/VisualEffects.h"

#include <QImage>
#include <QJsonObject>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace tesk;

namespace {

const QSize kCanvas(1920, 1080);

QImage frame()
{
    // The pixels start uninitialised; the opaque gradient over the whole rect gives every one a
    // value.
    QImage image(kCanvas, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1920, 1080);
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(image.rect(), gradient);
    return image;
}

ClipTransform turned()
{
    ClipTransform transform;
    transform.rotation = 12;
    transform.scaleX = transform.scaleY = 0.8;
    return transform;
}

// The bare baseline: the same frame, transform and smooth scaling straight through QPainter.
void BM_DrawImageBaseline(benchmark::State& state)
{
    const QImage picture = frame();
    QImage canvas(kCanvas, QImage::Format_ARGB32_Premultiplied);
    const ClipTransform transform = turned();
    for (auto _ : state) {
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half of 1920x1080, so the picture turns and shrinks about its centre: at scale 0.8 its
        // left edge lies 768 px from the middle instead of 960.
        painter.translate(960, 540);
        painter.rotate(transform.rotation);
        painter.scale(transform.scaleX, transform.scaleY);
        painter.drawImage(QRectF(-960, -540, 1920, 1080), picture);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_DrawImageBaseline)->Unit(benchmark::kMillisecond);

void paintLayers(benchmark::State& state, const ClipTransform& transform)
{
    // Kept outside the loop, so whatever one pass leaves in the caches is there for the next.
    RenderCaches caches;
    const QImage picture = frame();
    QImage canvas(kCanvas, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        paintVisualLayer(&painter, picture, transform, kCanvas, kCanvas, nullptr, caches, false);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

void BM_PaintVisualLayerTransform(benchmark::State& state)
{
    paintLayers(state, turned());
}
BENCHMARK(BM_PaintVisualLayerTransform)->Unit(benchmark::kMillisecond);

void BM_PaintVisualLayerCorners(benchmark::State& state)
{
    ClipTransform transform = turned();
    // Four different radii, so no two corners share a shape.
    transform.visual = {{"radiusTL", 40}, {"radiusTR", 80}, {"radiusBR", 120}, {"radiusBL", 20}};
    paintLayers(state, transform);
}
BENCHMARK(BM_PaintVisualLayerCorners)->Unit(benchmark::kMillisecond);

void BM_PaintVisualLayerStrokeShadow(benchmark::State& state)
{
    ClipTransform transform = turned();
    transform.visual = {{"strokeEnabled", true}, {"strokeType", 1}, {"strokeSize", 8}, {"shadowEnabled", true}};
    paintLayers(state, transform);
}
BENCHMARK(BM_PaintVisualLayerStrokeShadow)->Unit(benchmark::kMillisecond);

QImage translucentLayer()
{
    QImage layer = frame();
    QPainter painter(&layer);
    // DestinationIn multiplies what is already there by the source alpha: the left half drops to
    // 160/255, about 63 percent, while the right half, outside the rect, stays opaque. The blend
    // thus meets both kinds of pixel.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(0, 0, 960, 1080, QColor(0, 0, 0, 160));
    return layer;
}

void BM_SourceOverBaseline(benchmark::State& state)
{
    const QImage layer = translucentLayer();
    QImage canvas(kCanvas, QImage::Format_RGB32);
    // Filled once and not per pass, so each pass blends over the result of the one before and no
    // fill is timed.
    canvas.fill(Qt::darkGray);
    for (auto _ : state) {
        QPainter painter(&canvas);
        painter.drawImage(0, 0, layer);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_SourceOverBaseline)->Unit(benchmark::kMillisecond);

void BM_CompositeVisualLayer(benchmark::State& state)
{
    const QImage layer = translucentLayer();
    QImage canvas(kCanvas, QImage::Format_RGB32);
    canvas.fill(Qt::darkGray);
    QThreadPool pool;
    compositeVisualLayer(canvas, layer, QStringLiteral("screen"), 0.8, pool); // builds the table once
    for (auto _ : state) {
        compositeVisualLayer(canvas, layer, QStringLiteral("screen"), 0.8, pool);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_CompositeVisualLayer)->Unit(benchmark::kMillisecond);

} // namespace
