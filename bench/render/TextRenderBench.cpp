#include "model/TextLayerMotion.h"
#include "model/settings/Keyframes.h"
#include "render/ClipEffectPixels.h"
#include "render/TextRenderer.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <vector>

#include <benchmark/benchmark.h>

using namespace tesk;

namespace {

// Fonts need a GUI application; the benchmark runner has no main of ours.
void ensureApplication()
{
    if (QGuiApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tesk_render_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
}

TextClip caption(const QString& text)
{
    TextClip clip;
    clip.text = text;
    clip.fontSize = 64;
    clip.enabled = true;
    clip.durationMs = 3000;
    clip.transform.visual = {{"textStrokeEnabled", true}, {"textStrokeSize", 4}, {"textShadowEnabled", true},
        {"textShadowBlur", 12}, {"textShadowDistance", 10}};
    return clip;
}

// Every call a new text, so every call rasterises.
void BM_RenderTextFirstCall(benchmark::State& state)
{
    ensureApplication();
    int serial = 0;
    for (auto _ : state) {
        const QImage raster = renderText(
            caption(QStringLiteral("First line of the caption %1\nsecond line").arg(++serial)), 1920, 1080);
        benchmark::DoNotOptimize(raster.constBits());
    }
}
BENCHMARK(BM_RenderTextFirstCall)->Unit(benchmark::kMicrosecond);

void BM_RenderTextCachedCall(benchmark::State& state)
{
    ensureApplication();
    const TextClip clip = caption(QStringLiteral("First line of the caption\nsecond line"));
    TextLayerCache cache;
    renderText(clip, 1920, 1080, &cache);
    for (auto _ : state) {
        const QImage raster = renderText(clip, 1920, 1080, &cache);
        benchmark::DoNotOptimize(raster.constBits());
    }
}
BENCHMARK(BM_RenderTextCachedCall)->Unit(benchmark::kMicrosecond);

// One monitor tick of ten text layers whose settings move with time: keyed placement and opacity,
// an entrance, a loop and the followed object, over a style of many keys. Each layer's raster is
// the cached one (the style does not change), so a tick costs finding each layer's look and
// placement at the frame's time and its raster. "SettingsPerFrame" evaluates the settings document
// at each frame and reads the text look from it, as the text painter did; "TypedMotion" moves the
// look prepared once per change by its typed tracks.
constexpr int kTextLayers = 10;

QJsonArray ramp(double from, double to)
{
    return QJsonArray{QJsonObject{{"time", 0}, {"value", from}}, QJsonObject{{"time", 3000}, {"value", to}}};
}

std::vector<TextClip> keyedTexts()
{
    std::vector<TextClip> texts;
    for (int i = 0; i < kTextLayers; ++i) {
        TextClip clip = caption(QStringLiteral("Caption %1 of the tick").arg(i));
        QJsonObject& visual = clip.transform.visual;
        visual.insert("textBackgroundEnabled", true);
        visual.insert("textBackgroundColor", 0x203040 + i);
        visual.insert("textGlowEnabled", true);
        visual.insert("textColor", 0xFFEE00);
        visual.insert("textTrackingEnabled", true);
        visual.insert("textTrackData",
            QJsonObject{{"samples",
                            QJsonArray{QJsonArray{0, 0, 0, 1}, QJsonArray{1500, 20 + i, -10, 1.2},
                                QJsonArray{3000, 40, 10, 1}}},
                {"scale", false}, {"distance", false}});
        visual.insert("textAnimations",
            QJsonObject{{"in", QJsonObject{{"type", 2}, {"duration", 500}, {"offset", 0}, {"end", 3000}}},
                {"loop", QJsonObject{{"type", 3}, {"duration", 900}, {"offset", 0}, {"end", 3000}}}});
        visual.insert("keys",
            QJsonObject{{"x", ramp(-200, 200)}, {"y", ramp(10 * i, -10 * i)}, {"opacity", ramp(40, 100)},
                {"rotation", ramp(0, 15)}});
        texts.push_back(clip);
    }
    return texts;
}

template <typename Moment> void textTick(benchmark::State& state, const Moment& momentOf)
{
    ensureApplication();
    const std::vector<TextClip> texts = keyedTexts();
    TextLayerCache cache;
    qint64 time = 0;
    for (auto _ : state) {
        time = (time + 33) % 3000;
        for (const TextClip& clip : texts) {
            const TextMoment moment = momentOf(clip, time);
            QImage raster = renderStyledText(
                displayedText(clip), clip.highlights, moment.look.text.style, 1920, 1080, &cache.text);
            raster = renderClipEffectPixels(raster, moment.look.effects, cache.transitions, cache.pixels);
            benchmark::DoNotOptimize(raster.constBits());
            benchmark::DoNotOptimize(moment.transform.x);
        }
    }
}

void BM_TextTickSettingsPerFrame(benchmark::State& state)
{
    textTick(state, [](const TextClip& clip, qint64 time) {
        TextClip evaluated = clip;
        evaluated.transform = evaluatedTransform(clip.transform, time, 1920, 1080);
        TextMoment moment;
        moment.look.text = textLook(evaluated);
        moment.look.effects = effectsLook(evaluated.transform.visual);
        moment.transform = evaluated.transform;
        return moment;
    });
}
BENCHMARK(BM_TextTickSettingsPerFrame)->Unit(benchmark::kMicrosecond);

void BM_TextTickTypedMotion(benchmark::State& state)
{
    std::vector<TextLayerMotion> motions;
    for (const TextClip& clip : keyedTexts())
        motions.emplace_back(clip);
    int next = 0;
    textTick(state, [&motions, &next](const TextClip&, qint64 time) {
        const TextMoment moment = motions[size_t(next)].at(time, 1920, 1080);
        next = (next + 1) % kTextLayers;
        return moment;
    });
}
BENCHMARK(BM_TextTickTypedMotion)->Unit(benchmark::kMicrosecond);

// The raster look-ups alone, at the stored look: the floor both ticks stand on.
void BM_TextTickBare(benchmark::State& state)
{
    std::vector<TextMoment> stored;
    for (const TextClip& clip : keyedTexts())
        stored.push_back({layerLook(clip), clip.transform});
    int next = 0;
    textTick(state, [&stored, &next](const TextClip&, qint64) {
        const TextMoment& moment = stored[size_t(next)];
        next = (next + 1) % kTextLayers;
        return moment;
    });
}
BENCHMARK(BM_TextTickBare)->Unit(benchmark::kMicrosecond);

} // namespace
