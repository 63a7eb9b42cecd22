#include "render/ClipEffectPixels.h"

#include <QImage>
#include <QJsonArray>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace tesk;

namespace {

QImage layer()
{
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1920, 1080);
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(image.rect(), gradient);
    return image;
}

// The bare baseline: the layer drawn onto a 1080p canvas.
void BM_LayerDrawBaseline(benchmark::State& state)
{
    const QImage picture = layer();
    QImage canvas(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        painter.drawImage(0, 0, picture);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_LayerDrawBaseline)->Unit(benchmark::kMillisecond);

// One pass of the type in the argument at phase 0.4 as the monitor runs it on each frame: on
// the layer's frame, which the layer keeps sharing, with the layer's scratch held between frames.
void BM_EffectPass(benchmark::State& state)
{
    const QImage picture = layer();
    const EffectsLook settings{{EffectPass{false, double(state.range(0)), 0.4, false}}};
    EffectScratch scratch;
    TransitionFieldCache fields;
    QThreadPool pool;
    for (auto _ : state) {
        QImage result = picture;
        applyClipEffectPixels(result, settings, scratch, fields, pool);
        benchmark::DoNotOptimize(result.constBits());
    }
}
// Colour wash, clip reveal, row displacement, blur, RGB split, light overlay, particles,
// slice glitch (copy), lightning and pattern tiles (expanded), star mask, clearing wipe.
BENCHMARK(BM_EffectPass)
    ->ArgName("type")
    ->Arg(6)
    ->Arg(11)
    ->Arg(9)
    ->Arg(18)
    ->Arg(30)
    ->Arg(106)
    ->Arg(114)
    ->Arg(138)
    ->Arg(201)
    ->Arg(226)
    ->Arg(152)
    ->Arg(255)
    ->Unit(benchmark::kMillisecond);

} // namespace
