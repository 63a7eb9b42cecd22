// The clip bake's work per frame beyond painting: a graded, chroma-keyed, masked clip with a
// keyframed position and a clip effect, so that its look is evaluated at every frame's time and
// its effects' fade read (the pixel work stays that of one look), painted onto the layer's transparent canvas
// ("BakeFrame", the bake's own frame painter) against the same frames painted from a look prepared once ("PaintOnly"),
// and against the settings document evaluated at every frame ("EvaluatedDocument", the bake before its typed tracks).
// The argument is the canvas width (16:9).
#include "export/BakeClipFrames.h"
#include "export/BakeSteps.h"
#include "model/settings/Keyframes.h"
#include "render/RenderCaches.h"

#include <QImage>
#include <QJsonArray>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace tesk;

namespace {

QSize canvasOf(const benchmark::State& state)
{
    return QSize(int(state.range(0)), int(state.range(0)) * 9 / 16);
}

QImage source(QSize size, bool mirrored)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(20, 40, 160));
    gradient.setColorAt(1, QColor(240, 200, 40));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    return mirrored ? image.mirrored(true, false) : image;
}

Clip clip()
{
    Clip clip;
    clip.inMs = 0;
    clip.outMs = 10000;
    clip.transform.scaleX = clip.transform.scaleY = 0.8;
    clip.transform.visual = QJsonObject{{"gradeAdjustEnabled", true}, {"gradeContrast", 10}, {"chromaEnabled", true},
        {"chromaColor", 0x00FF00}, {"chromaStrength", 40}, {"maskEnabled", true},
        {"maskShapes", QJsonArray{QJsonObject{{"id", "r"}, {"type", "rect"}}}}, {"mask:r:size", 70},
        {"clipEffects", QJsonArray{QJsonObject{{"id", "e"}, {"type", 272}, {"start", 0}, {"end", 10000}}}},
        {"keys",
            QJsonObject{{"x",
                QJsonArray{QJsonObject{{"time", 0}, {"value", 0}}, QJsonObject{{"time", 10000}, {"value", 80}}}}}}};
    return clip;
}

template <typename Paint> void frames(benchmark::State& state, const Paint& paint)
{
    const QImage pictures[2] = {source(canvasOf(state), false), source(canvasOf(state), true)};
    qint64 n = 0;
    for (auto _ : state) {
        const qint64 t = bake::frameTime(n, 30.0) % 10000;
        const QImage canvas = paint(pictures[n++ % 2], t);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

void BM_BakeFrame(benchmark::State& state)
{
    const Clip baked = clip();
    RenderCaches caches;
    bake::ClipFrames painter(baked, canvasOf(state), caches);
    frames(state, [&](const QImage& picture, qint64 t) { return painter.paint(picture, t); });
}
BENCHMARK(BM_BakeFrame)->Arg(640)->Arg(1920)->Unit(benchmark::kMillisecond);

void BM_BakeFramePaintOnly(benchmark::State& state)
{
    const Clip baked = clip();
    const QSize size = canvasOf(state);
    RenderCaches caches;
    LayerPaintCache cache;
    // The look of one moment, for every frame; the painting is otherwise the bake's.
    const LayerLook look = layerLook(evaluatedTransform(baked.transform, 5000, size.width(), size.height()));
    frames(state, [&](const QImage& picture, qint64 t) {
        QImage canvas = bake::transparentCanvas(size);
        QPainter painter(&canvas);
        paintVisualLayer(&painter, picture, look, size, QSize(), &cache, caches, false, t);
        return canvas;
    });
}
BENCHMARK(BM_BakeFramePaintOnly)->Arg(640)->Arg(1920)->Unit(benchmark::kMillisecond);

// The frames painted from the settings document evaluated at each frame's time, and the effects'
// fade evaluated from a document of their own, as the bake did before its typed tracks.
void BM_BakeFrameEvaluatedDocument(benchmark::State& state)
{
    const Clip baked = clip();
    const QSize size = canvasOf(state);
    RenderCaches caches;
    LayerPaintCache cache;
    ClipTransform effectsOnly;
    effectsOnly.visual.insert("clipEffects", baked.transform.visual.value("clipEffects"));
    frames(state, [&](const QImage& picture, qint64 t) {
        const LayerLook look = layerLook(evaluatedTransform(baked.transform, t, size.width(), size.height()));
        QImage canvas = bake::transparentCanvas(size);
        QPainter painter(&canvas);
        painter.setOpacity(visualLook(evaluatedTransform(effectsOnly, t, 1920, 1080)).opacity / 100.0);
        paintVisualLayer(&painter, picture, look, size, QSize(), &cache, caches, false, t);
        return canvas;
    });
}
BENCHMARK(BM_BakeFrameEvaluatedDocument)->Arg(640)->Arg(1920)->Unit(benchmark::kMillisecond);

} // namespace
