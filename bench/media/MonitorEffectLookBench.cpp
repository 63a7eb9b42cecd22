// One monitor tick of ten layers, each graded, chroma keyed, masked and run through a clip-effect
// pass, on a new video frame: what the monitor does on the GUI thread before it hands each layer
// to the effect pool, that is the layer's effect look for the frame and the request beside the
// one posted last. "PreparedLooks" takes the look the layer list built once per change;
// "SettingsPerFrame" is the way the monitor worked before: the evaluated transform turned back
// into a settings document, cut to the effect keys and read into a look on every frame. The
// "Keyed" pair gives every layer a keyframed grade amount: the settings side evaluates the
// document at the frame's time, the prepared side (and "TypedMotion", its keyed case alone) moves
// the look by the typed tracks of the motion the layer list prepares.
#include "media/monitor/MonitorEffects.h"
#include "model/settings/Keyframes.h"
#include "model/settings/VisualSettings.h"

#include <QImage>
#include <QJsonArray>

#include <benchmark/benchmark.h>
#include <memory>

using namespace tesk;

namespace {

constexpr int kLayers = 10;

// The settings-document way of one frame: the evaluated transform as a document, the effect
// keys evaluated at the frame's time written over it, then cut to the keys the pipeline reads.
bool effectKey(const QString& key)
{
    static const char* const prefixes[] = {"fx", "grade", "mask", "cutout", "portrait", "beauty", "chroma"};
    for (const char* prefix : prefixes) {
        if (key.startsWith(QLatin1String(prefix)))
            return true;
    }
    return key == u"bodyEnabled" || key == u"visionData" || key == u"sourceTimeMap";
}

LayerLook lookThroughSettings(const MonitorLayer& layer, const QJsonObject& visual, qint64 framePosition)
{
    QJsonObject settings = transformJson(layer.transform);
    settings.remove(QStringLiteral("keys"));
    if (evaluatedPerFrame(visual)) {
        ClipTransform neutral;
        neutral.visual = visual;
        const QJsonObject evaluated = transformJson(evaluatedTransform(neutral, framePosition, 1920, 1080));
        for (auto it = evaluated.constBegin(); it != evaluated.constEnd(); ++it) {
            if (effectKey(it.key()))
                settings.insert(it.key(), it.value());
        }
    }
    QJsonObject filtered;
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
        if (effectKey(it.key()))
            filtered.insert(it.key(), it.value());
    }
    return settingsLook(filtered);
}

// With `typed`, each keyed layer carries the motion the layer list prepares once per change.
QList<MonitorLayer> layers(bool keyed, bool typed = false)
{
    QList<MonitorLayer> list;
    for (int i = 0; i < kLayers; ++i) {
        MonitorLayer layer;
        layer.id = QString::number(i);
        layer.width = 1920;
        layer.height = 1080;
        layer.outPoint = 10000;
        QJsonObject visual{{"gradeAdjustEnabled", true}, {"gradeSaturation", 5 + i}, {"gradeContrast", 10 - i},
            {"gradeRgbEnabled", true},
            {"gradeCurveMaster", QJsonArray{QJsonArray{0, 0.02 * i}, QJsonArray{0.5, 0.5}, QJsonArray{1, 1}}},
            {"chromaEnabled", true}, {"chromaColor", 0x00FF00}, {"chromaStrength", 40}, {"maskEnabled", true},
            {"maskShapes", QJsonArray{QJsonObject{{"id", "r"}, {"type", "rect"}}}}, {"mask:r:size", 60 + i},
            {"fxPasses", QJsonArray{QJsonObject{{"type", 6}, {"phase", 0.1 * i}}}}, {"x", 10 * i}};
        if (keyed) {
            visual.insert("keys",
                QJsonObject{{"gradeSaturation",
                    QJsonArray{QJsonObject{{"time", 0}, {"value", 0}}, QJsonObject{{"time", 10000}, {"value", 80}}}}});
        }
        layer.rawVisual = visual;
        layer.transform.visual = visual;
        layer.look = layerLook(evaluatedTransform(layer.transform, 0, 1920, 1080));
        if (keyed && typed) {
            layer.motion = layerMotion(layer.transform, QSize(1920, 1080));
            layer.look = layer.motion->look;
        }
        list.append(layer);
    }
    return list;
}

template <typename Look> void tick(benchmark::State& state, bool keyed, const Look& lookOf, bool typed = false)
{
    const QList<MonitorLayer> list = layers(keyed, typed);
    QList<bool> perFrame;
    for (const MonitorLayer& layer : list)
        perFrame.append(evaluatedPerFrame(layer.rawVisual));
    std::unique_ptr<LayerEffectWork> work[kLayers];
    for (auto& each : work)
        each = std::make_unique<LayerEffectWork>();
    // Two frames taking turns, so every tick is a new frame at a new time.
    QImage frames[2]
        = {QImage(64, 36, QImage::Format_ARGB32_Premultiplied), QImage(64, 36, QImage::Format_ARGB32_Premultiplied)};
    frames[0].fill(Qt::red);
    frames[1].fill(Qt::green);
    qint64 position = 0;
    for (auto _ : state) {
        position = (position + 33) % 10000;
        const QImage& frame = frames[position % 2];
        for (int i = 0; i < kLayers; ++i) {
            const MonitorLayer& layer = list.at(i);
            const LayerLook look = lookOf(layer, perFrame.at(i), position);
            if (!look.matte.active)
                continue;
            const MatteFrameTime frameTime = layerEffectFrameTime(layer, look.matte, position);
            LayerEffectWork& each = *work[i];
            if (postLayerEffect(each, frame, look, frameTime, {1920, 1080}, 1))
                installLayerEffect(each, frame, takeLayerEffect(each).generation, 1, 1);
        }
    }
}

void BM_MonitorTickSettingsPerFrame(benchmark::State& state)
{
    tick(state, state.range(0) != 0, [](const MonitorLayer& layer, bool, qint64 position) {
        return lookThroughSettings(layer, layer.rawVisual, position);
    });
}
BENCHMARK(BM_MonitorTickSettingsPerFrame)->ArgName("keyed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MonitorTickPreparedLooks(benchmark::State& state)
{
    const bool keyed = state.range(0) != 0;
    tick(
        state, keyed, [](const MonitorLayer& layer, bool, qint64 position) { return layerEffectLook(layer, position); },
        keyed);
}
BENCHMARK(BM_MonitorTickPreparedLooks)->ArgName("keyed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The keyed layers moved by the typed tracks the layer list prepared, as the monitor's layers are.
void BM_MonitorTickTypedMotion(benchmark::State& state)
{
    tick(
        state, true, [](const MonitorLayer& layer, bool, qint64 position) { return layerEffectLook(layer, position); },
        true);
}
BENCHMARK(BM_MonitorTickTypedMotion)->Unit(benchmark::kMicrosecond);

} // namespace
