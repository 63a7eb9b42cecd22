#include "render/TextRenderer.h"

#include <QGuiApplication>
#include <QJsonObject>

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

} // namespace
