/*
 * Times the matte stage on 1080p images, setting each library step beside plain work of similar
 * shape. A synthetic alpha image feeds a hand-written box blur, filterAlpha and soften, which all
 * use one radius so that their times can be compared. Random brush strokes feed the coverage
 * benchmark. A shared settings document and gradient frame feed the bare shape fill and the full
 * matte render, which runs once with a fresh matte cache per iteration and once with a filled one.
 * Inputs are built before the timed loops and are the same in every run.
 */
#include "render/CutoutStrokes.h"
#include "render/MaskShapes.h"
#include "render/MatteFilters.h"
#include "render/MatteRender.h"
#include "render/RenderCaches.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

using namespace tesk;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// Gives the bare blur a window of 2 * 20 + 1 = 41 samples. The radii quoted in the comments below
// follow from this value and go stale if it changes.
constexpr int kRadius = 20;

// A matte as the pipeline meets it: an opaque figure with soft and hard edges.
QImage matte()
{
    QImage alpha(kWidth, kHeight, QImage::Format_Alpha8);
    // A new QImage holds uninitialised memory, and the shapes leave much of it uncovered.
    alpha.fill(0);
    QPainter painter(&alpha);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(400, 150, 1100, 800));
    // Covers whole pixels from x = 100 to 399 at about half coverage, so its sides are sharp
    // steps, while the ellipse beginning at x = 400 has antialiased edges.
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
    // The caller keeps both buffers, so only the first call allocates. The row pass writes every
    // byte here before the column pass reads it.
    rows.resize(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* in = alpha.constScanLine(y);
        std::uint8_t* out = rows.data() + std::size_t(y) * w;
        std::uint32_t sum = 0;
        // Primes the window for x = 0. Samples outside the image count as zero, yet the divisor
        // stays the full window, so borders fade: in an all-255 row the first pixel sums 21 * 255
        // = 5355 and becomes 131.
        for (int i = 0; i <= radius && i < w; ++i)
            sum += in[i];
        for (int x = 0; x < w; ++x) {
            // Adding the radius, half the window rounded down, rounds to nearest: with 41 samples
            // a sum of 61 gives 1 and 62 gives 2. A full window of 255 gives 255, so the cast
            // cannot overflow.
            out[x] = std::uint8_t((sum + std::uint32_t(radius)) / window);
            // Slides the window on for the next pixel: at x = 20 sample 41 enters and sample 0
            // leaves. A leaving sample was added earlier, so the unsigned sum cannot drop below
            // zero.
            if (x + radius + 1 < w)
                sum += in[x + radius + 1];
            if (x - radius >= 0)
                sum -= in[x - radius];
        }
    }
    // Clears the totals left by the previous call. One sum per column lets this pass walk memory
    // row by row instead of jumping down each column.
    sums.assign(std::size_t(w), 0);
    for (int i = 0; i <= radius && i < h; ++i) {
        for (int x = 0; x < w; ++x)
            sums[std::size_t(x)] += rows[std::size_t(i) * w + x];
    }
    for (int y = 0; y < h; ++y) {
        // Overwriting the image is fine here because the column pass reads only from the row
        // buffer, which already holds the complete horizontal result.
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
    // Each iteration blurs the previous result. The loops do not branch on pixel values, so the
    // amount of work stays the same.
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
    // The fixed seed gives the same strokes in every run, which keeps timings comparable.
    QRandomGenerator random(66);
    QJsonArray strokes;
    for (int s = 0; s < 100; ++s) {
        QJsonArray points;
        double x = random.generateDouble();
        double y = random.generateDouble();
        for (int p = 0; p < 12; ++p) {
            // A random walk: each step moves at most 0.025 per axis, and clamping keeps the points
            // within 0 to 1.
            x = qBound(0.0, x + (random.generateDouble() - 0.5) * 0.05, 1.0);
            y = qBound(0.0, y + (random.generateDouble() - 0.5) * 0.05, 1.0);
            points.append(QJsonArray{x, y});
        }
        // Sizes run from 2 to 11. Strokes 6, 13 and so on up to 97 erase, which makes 14 of the
        // 100.
        strokes.append(
            QJsonObject{{"points", points}, {"size", 2 + random.bounded(10)}, {"erase", s % 7 == 6}, {"smart", false}});
    }
    // Lives outside the loop, so anything the first iteration stores is there for the later ones.
    CutoutStrokeCaches strokeCaches;
    for (auto _ : state) {
        const QImage alpha
            = cutoutCoverage(frame, readCutoutStrokes(strokes, strokeCaches), CutoutTracking(), -1, strokeCaches);
        benchmark::DoNotOptimize(alpha.constBits());
    }
}
BENCHMARK(BM_CutoutCoverage100Brushes)->Unit(benchmark::kMillisecond);

// A monitor frame with three mask shapes, a feathered cut-out and the mask's outline.
QJsonObject matteSettings()
{
    QJsonArray strokes;
    for (int s = 0; s < 6; ++s) {
        QJsonArray points;
        // Six parallel slanted strokes: the first runs from (0.2, 0.3) to (0.31, 0.63), and each
        // next one starts 0.05 further right.
        for (int p = 0; p < 12; ++p)
            points.append(QJsonArray{0.2 + 0.05 * s + 0.01 * p, 0.3 + 0.03 * p});
        strokes.append(QJsonObject{{"points", points}, {"size", 8}, {"erase", false}, {"smart", false}});
    }
    const QJsonArray shapes{QJsonObject{{"id", "a"}, {"type", "circle"}}, QJsonObject{{"id", "b"}, {"type", "rect"}},
        QJsonObject{{"id", "c"}, {"type", "star"}}};
    // The middle part of a mask key is a shape's id from the list above, so renaming an id means
    // renaming its keys too.
    return QJsonObject{{"maskEnabled", true}, {"maskShapes", shapes}, {"mask:a:x", -25}, {"mask:b:x", 25},
        {"mask:b:radius", 40}, {"mask:c:y", -20}, {"mask:c:size", 70}, {"mask:a:feather", 6}, {"cutoutEnabled", true},
        {"cutoutApplied", true}, {"cutoutStrokes", strokes}, {"cutoutFeather", 12}, {"maskOutlineEnabled", true},
        {"maskOutlineType", 1}, {"maskOutlineSize", 4}};
}

QImage monitorFrame()
{
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&frame);
    QLinearGradient gradient(0, 0, kWidth, kHeight);
    gradient.setColorAt(0, Qt::darkCyan);
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(frame.rect(), gradient);
    return frame;
}

// The cached baseline: a bare deep copy of the frame.
void BM_BareFrameCopy(benchmark::State& state)
{
    const QImage frame = monitorFrame();
    for (auto _ : state) {
        const QImage copy = frame.copy();
        benchmark::DoNotOptimize(copy.constBits());
    }
}
BENCHMARK(BM_BareFrameCopy)->Unit(benchmark::kMillisecond);

// The cold baseline: the three shapes filled by a bare painter, then one alpha multiply.
void BM_BareShapesFill(benchmark::State& state)
{
    const QImage frame = monitorFrame();
    const QJsonObject settings = matteSettings();
    CutoutStrokeCaches strokeCaches;
    // Parsed once before the loop, so the baseline times path building, filling and multiplying,
    // but not reading the settings.
    const QList<MaskShape> shapes = readMaskShapes(settings.value("maskShapes").toArray(),
        maskShapeParameters(settings, settings.value("maskShapes").toArray(), MaskFamily::Matte), strokeCaches);
    for (auto _ : state) {
        QImage alpha(frame.size(), QImage::Format_Alpha8);
        alpha.fill(0);
        {
            // The inner scope ends the painter before the alpha is read below.
            QPainter painter(&alpha);
            painter.setRenderHint(QPainter::Antialiasing);
            for (const MaskShape& shape : shapes)
                painter.fillPath(maskShapePath(shape, frame.size()), Qt::white);
        }
        // A deep copy, so every iteration multiplies untouched frame pixels.
        QImage working = frame.copy();
        for (int y = 0; y < working.height(); ++y) {
            const std::uint8_t* weights = alpha.constScanLine(y);
            auto* pixels = reinterpret_cast<quint32*>(working.scanLine(y));
            for (int x = 0; x < working.width(); ++x) {
                const quint32 a = weights[x];
                const quint32 p = pixels[x];
                quint32 result = 0;
                // Scales all four bytes by the same weight, which keeps the pixel premultiplied.
                // Adding 127 rounds to nearest: 201 at weight 128 gives 25855 / 255 = 101. Weight
                // 255 returns the byte unchanged and 0 clears it.
                for (int shift = 0; shift < 32; shift += 8)
                    result |= ((((p >> shift) & 0xFFu) * a + 127) / 255) << shift;
                pixels[x] = result;
            }
        }
        benchmark::DoNotOptimize(working.constBits());
    }
}
BENCHMARK(BM_BareShapesFill)->Unit(benchmark::kMillisecond);

// The whole pipeline with an empty cache every time.
void BM_MatteRenderCold(benchmark::State& state)
{
    RenderCaches caches;
    const QImage frame = monitorFrame();
    const QJsonObject settings = matteSettings();
    for (auto _ : state) {
        // Only the matte cache starts empty each time; the render caches above persist across
        // iterations. Turning the settings into a look is part of the timed work.
        MatteRenderCache cache;
        const QImage result = renderMattedImage(frame, settingsLook(settings), QSizeF(kWidth, kHeight), caches, &cache);
        benchmark::DoNotOptimize(result.constBits());
    }
}
BENCHMARK(BM_MatteRenderCold)->Unit(benchmark::kMillisecond);

// The same frame again, as the monitor asks for it at every repaint: each request carries its
// own copy of the settings, built key by key as the monitor builds it.
void BM_MatteRenderCached(benchmark::State& state)
{
    RenderCaches caches;
    const QImage frame = monitorFrame();
    const QJsonObject settings = matteSettings();
    std::vector<QJsonObject> requests(64);
    for (QJsonObject& request : requests) {
        // Plain assignment would share the document's data through Qt's implicit sharing;
        // inserting pair by pair gives each request an object of its own.
        for (auto it = settings.constBegin(); it != settings.constEnd(); ++it)
            request.insert(it.key(), it.value());
    }
    MatteRenderCache cache;
    // Fills the cache before timing starts, so the first measured iteration already repeats an
    // earlier request.
    renderMattedImage(frame, settingsLook(settings), QSizeF(kWidth, kHeight), caches, &cache);
    std::size_t next = 0;
    for (auto _ : state) {
        const QImage result
            = renderMattedImage(frame, settingsLook(requests[next]), QSizeF(kWidth, kHeight), caches, &cache);
        // Wraps from 63 back to 0, so successive iterations present different objects with equal
        // content.
        next = (next + 1) % requests.size();
        benchmark::DoNotOptimize(result.constBits());
    }
}
BENCHMARK(BM_MatteRenderCached)->Unit(benchmark::kMillisecond);

} // namespace
