#include "render/CutoutStrokes.h"
#include "render/MatteFilters.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

using namespace tesk;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRadius = 20;

// A matte as the pipeline meets it: an opaque figure with soft and hard edges.
QImage matte()
{
    QImage alpha(kWidth, kHeight, QImage::Format_Alpha8);
    alpha.fill(0);
    QPainter painter(&alpha);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(400, 150, 1100, 800));
    painter.fillRect(QRect(100, 100, 300, 900), QColor(255, 255, 255, 128));
    return alpha;
}

// The bare baseline: one separable box blur of the same alpha as two plain loops, rows with a
// running sum, then columns with one running sum per column.
void bareBoxBlur(QImage& alpha, int radius, std::vector<std::uint8_t>& rows, std::vector<std::uint32_t>& sums)
{
    const int w = alpha.width();
    const int h = alpha.height();
    const std::uint32_t window = std::uint32_t(2 * radius + 1);
    rows.resize(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* in = alpha.constScanLine(y);
        std::uint8_t* out = rows.data() + std::size_t(y) * w;
        std::uint32_t sum = 0;
        for (int i = 0; i <= radius && i < w; ++i)
            sum += in[i];
        for (int x = 0; x < w; ++x) {
            out[x] = std::uint8_t((sum + std::uint32_t(radius)) / window);
            if (x + radius + 1 < w)
                sum += in[x + radius + 1];
            if (x - radius >= 0)
                sum -= in[x - radius];
        }
    }
    sums.assign(std::size_t(w), 0);
    for (int i = 0; i <= radius && i < h; ++i) {
        for (int x = 0; x < w; ++x)
            sums[std::size_t(x)] += rows[std::size_t(i) * w + x];
    }
    for (int y = 0; y < h; ++y) {
        std::uint8_t* out = alpha.scanLine(y);
        for (int x = 0; x < w; ++x)
            out[x] = std::uint8_t((sums[std::size_t(x)] + std::uint32_t(radius)) / window);
        if (y + radius + 1 < h) {
            for (int x = 0; x < w; ++x)
                sums[std::size_t(x)] += rows[std::size_t(y + radius + 1) * w + x];
        }
        if (y - radius >= 0) {
            for (int x = 0; x < w; ++x)
                sums[std::size_t(x)] -= rows[std::size_t(y - radius) * w + x];
        }
    }
}

void BM_BareBoxBlur(benchmark::State& state)
{
    QImage alpha = matte();
    std::vector<std::uint8_t> rows;
    std::vector<std::uint32_t> sums;
    for (auto _ : state) {
        bareBoxBlur(alpha, kRadius, rows, sums);
        benchmark::DoNotOptimize(alpha.constBits());
    }
}
BENCHMARK(BM_BareBoxBlur)->Unit(benchmark::kMillisecond);

// filterAlpha at radius 20: 0 blur, 1 grow, 2 shrink.
void BM_FilterAlpha(benchmark::State& state)
{
    QImage alpha = matte();
    const bool grow = state.range(0) == 1;
    const bool shrink = state.range(0) == 2;
    for (auto _ : state) {
        filterAlpha(alpha, kRadius, grow, shrink);
        benchmark::DoNotOptimize(alpha.constBits());
    }
}
BENCHMARK(BM_FilterAlpha)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// soften at radius 20: three box blurs of radius 10.
void BM_Soften(benchmark::State& state)
{
    QImage alpha = matte();
    for (auto _ : state) {
        soften(alpha, kRadius);
        benchmark::DoNotOptimize(alpha.constBits());
    }
}
BENCHMARK(BM_Soften)->Unit(benchmark::kMillisecond);

// The coverage of 100 plain brush strokes of 12 points each on a 1080p frame.
void BM_CutoutCoverage100Brushes(benchmark::State& state)
{
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::darkGreen);
    QRandomGenerator random(66);
    QJsonArray strokes;
    for (int s = 0; s < 100; ++s) {
        QJsonArray points;
        double x = random.generateDouble();
        double y = random.generateDouble();
        for (int p = 0; p < 12; ++p) {
            x = qBound(0.0, x + (random.generateDouble() - 0.5) * 0.05, 1.0);
            y = qBound(0.0, y + (random.generateDouble() - 0.5) * 0.05, 1.0);
            points.append(QJsonArray{x, y});
        }
        strokes.append(
            QJsonObject{{"points", points}, {"size", 2 + random.bounded(10)}, {"erase", s % 7 == 6}, {"smart", false}});
    }
    for (auto _ : state) {
        const QImage alpha = cutoutCoverage(frame, strokes, QJsonObject(), -1);
        benchmark::DoNotOptimize(alpha.constBits());
    }
}
BENCHMARK(BM_CutoutCoverage100Brushes)->Unit(benchmark::kMillisecond);

} // namespace
