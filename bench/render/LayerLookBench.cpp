// One monitor tick of ten graded adjustment layers: each layer painted from its look prepared
// once per change, against the same layers painted from their transforms, whose looks are read
// from the settings documents on every frame (the way the painter read them before looks were
// typed). The argument is the canvas width (16:9): at 320 the pixel work dominates, at 32 the
// reading of the settings shows. The second pair paints ten picture layers, each graded, chroma
// keyed, masked and run through a clip-effect pass, on a new video frame every tick.
#include "model/LayerLook.h"
#include "model/settings/ColorGrade.h"
#include "render/RenderCaches.h"
#include "render/VisualEffects.h"

#include <QImage>
#include <QJsonArray>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace tesk;

namespace {

constexpr int kLayers = 10;

QSize canvasOf(const benchmark::State& state)
{
    return QSize(int(state.range(0)), int(state.range(0)) * 9 / 16);
}

QImage backdrop(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(20, 40, 160));
    gradient.setColorAt(1, QColor(240, 200, 40));
    painter.fillRect(image.rect(), gradient);
    return image;
}

// Ten adjustment layers, each a different grade of the Adjust, RGB and wheel sections.
QList<ClipTransform> layers()
{
    QList<ClipTransform> list;
    for (int i = 0; i < kLayers; ++i) {
        ClipTransform transform;
        transform.visual = colorDefaults();
        const std::pair<const char*, QJsonValue> keys[] = {{"gradeAdjustmentLayer", true}, {"gradeAdjustEnabled", true},
            {"gradeSaturation", 5 + i}, {"gradeContrast", 10 - i}, {"gradeRgbEnabled", true},
            {"gradeCurveMaster", QJsonArray{QJsonArray{0, 0.02 * i}, QJsonArray{0.5, 0.5}, QJsonArray{1, 1}}},
            {"gradeWheelsEnabled", true}, {"gradeLiftR", i}, {"gradeFilterLayer", true}, {"opacity", 90}};
        for (const auto& [key, value] : keys)
            transform.visual.insert(QLatin1String(key), value);
        list.append(transform);
    }
    return list;
}

template <typename Paint> void tick(benchmark::State& state, const Paint& paint)
{
    // One set of caches per layer, as each monitor layer keeps its own.
    RenderCaches caches[kLayers];
    const QImage picture = backdrop(canvasOf(state));
    QImage canvas;
    for (auto _ : state) {
        canvas = picture.copy();
        QPainter painter(&canvas);
        for (int i = 0; i < kLayers; ++i)
            paint(painter, picture, i, caches[i]);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

void BM_TickLooksReadPerFrame(benchmark::State& state)
{
    const QList<ClipTransform> transforms = layers();
    const QSize canvas = canvasOf(state);
    tick(state, [&](QPainter& painter, const QImage& picture, int i, RenderCaches& caches) {
        paintVisualLayer(&painter, picture, transforms.at(i), canvas, canvas, nullptr, caches, false);
    });
}
BENCHMARK(BM_TickLooksReadPerFrame)->Arg(320)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_TickPreparedLooks(benchmark::State& state)
{
    const QList<ClipTransform> transforms = layers();
    QList<LayerLook> looks;
    for (const ClipTransform& transform : transforms)
        looks.append(layerLook(transform));
    const QSize canvas = canvasOf(state);
    tick(state, [&](QPainter& painter, const QImage& picture, int i, RenderCaches& caches) {
        paintVisualLayer(&painter, picture, looks.at(i), canvas, canvas, nullptr, caches, false);
    });
}
BENCHMARK(BM_TickPreparedLooks)->Arg(320)->Arg(32)->Unit(benchmark::kMicrosecond);

// Ten picture layers with a grade, a chroma key, a rectangle mask and a colour wash.
QList<ClipTransform> mattedLayers()
{
    QList<ClipTransform> list;
    for (int i = 0; i < kLayers; ++i) {
        ClipTransform transform;
        transform.scaleX = transform.scaleY = 0.5 + 0.04 * i;
        const std::pair<const char*, QJsonValue> keys[] = {{"gradeAdjustEnabled", true}, {"gradeSaturation", 5 + i},
            {"gradeContrast", 10 - i}, {"chromaEnabled", true}, {"chromaColor", 0x00FF00}, {"chromaStrength", 40},
            {"maskEnabled", true}, {"maskShapes", QJsonArray{QJsonObject{{"id", "r"}, {"type", "rect"}}}},
            {"fxPasses", QJsonArray{QJsonObject{{"type", 6}, {"phase", 0.1 * i}}}}};
        for (const auto& [key, value] : keys)
            transform.visual.insert(QLatin1String(key), value);
        list.append(transform);
    }
    return list;
}

template <typename Paint> void mattedTick(benchmark::State& state, const Paint& paint)
{
    // Each monitor layer keeps its caches and its matte memory.
    RenderCaches caches[kLayers];
    LayerPaintCache memory[kLayers];
    // Two video frames taking turns, so every tick draws a new picture through the pipeline.
    const QImage frames[2] = {backdrop(canvasOf(state)), backdrop(canvasOf(state)).mirrored(true, false)};
    int tick = 0;
    QImage canvas;
    for (auto _ : state) {
        const QImage& picture = frames[tick++ % 2];
        canvas = QImage(picture.size(), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        for (int i = 0; i < kLayers; ++i)
            paint(painter, picture, i, memory[i], caches[i]);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

void BM_MattedTickLooksReadPerFrame(benchmark::State& state)
{
    const QList<ClipTransform> transforms = mattedLayers();
    const QSize canvas = canvasOf(state);
    mattedTick(
        state, [&](QPainter& painter, const QImage& picture, int i, LayerPaintCache& memory, RenderCaches& caches) {
            paintVisualLayer(&painter, picture, transforms.at(i), canvas, canvas, &memory, caches, false);
        });
}
BENCHMARK(BM_MattedTickLooksReadPerFrame)->Arg(320)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_MattedTickPreparedLooks(benchmark::State& state)
{
    QList<LayerLook> looks;
    for (const ClipTransform& transform : mattedLayers())
        looks.append(layerLook(transform));
    const QSize canvas = canvasOf(state);
    mattedTick(
        state, [&](QPainter& painter, const QImage& picture, int i, LayerPaintCache& memory, RenderCaches& caches) {
            paintVisualLayer(&painter, picture, looks.at(i), canvas, canvas, &memory, caches, false);
        });
}
BENCHMARK(BM_MattedTickPreparedLooks)->Arg(320)->Arg(32)->Unit(benchmark::kMicrosecond);

} // namespace
