// Cut-out tracking of a 10-second 1080p clip against the bare ffmpeg command decoding the same
// grey frames to a null output; the object selection on a 1080p frame against one bare pass of
// its 16³ colour histogram; the region tracker's step on 1080p grey frames against a bare copy
// of the region.

#include "platform/FfmpegArgs.h"
#include "platform/FfmpegLocator.h"
#include "render/CutoutStrokes.h"
#include "render/CutoutTracker.h"
#include "render/ObjectSelection.h"
#include "render/RegionMotion.h"

#include "tests/render/TrackingPictures.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

using namespace tesk;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Ten seconds of ffmpeg's moving test picture at 1080p and 30 frames per second, made once.
struct TenSecondClip {
    QTemporaryDir folder;
    QString path;
    bool ok = false;

    TenSecondClip()
    {
        path = folder.filePath("clip.mp4");
        QProcess ffmpeg;
        ffmpeg.start(platform::ffmpegExecutable(),
            {"-v", "error", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=10", "-c:v", "libx264", "-preset",
                "veryfast", "-pix_fmt", "yuv420p", "-y", path});
        ok = ffmpeg.waitForFinished(600000) && ffmpeg.exitCode() == 0;
    }
};

const TenSecondClip& clip()
{
    static const TenSecondClip made;
    return made;
}

Asset clipAsset()
{
    Asset asset;
    asset.id = "clip";
    asset.path = clip().path;
    asset.durationMs = 10000;
    asset.width = kWidth;
    asset.height = kHeight;
    asset.frameRate = 30;
    return asset;
}

Clip wholeClip()
{
    Clip c;
    c.id = "clip";
    c.assetId = "clip";
    c.inMs = 0;
    c.outMs = 10000;
    return c;
}

// The bare baseline: the same ffmpeg decode of the same grey frames, to a null output.
void BM_BareGreyDecode(benchmark::State& state)
{
    if (!clip().ok) {
        state.SkipWithError("no clip");
        return;
    }
    const QSize size = cutoutTrackingSize(clipAsset());
    for (auto _ : state) {
        QProcess ffmpeg;
        ffmpeg.start(platform::ffmpegExecutable(),
            QStringList{"-v", "error", "-nostdin", "-threads", "1"} + platform::ffmpeg::input(clip().path, {0, -1})
                + QStringList{"-t", "10.000000", "-vf",
                    QStringLiteral("fps=30.00000000,scale=%1:%2:flags=area,format=gray")
                        .arg(size.width())
                        .arg(size.height()),
                    "-an", "-c:v", "rawvideo", "-threads", "1", "-f", "null", "-"});
        if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
}
BENCHMARK(BM_BareGreyDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One brush stroke over the middle of the picture, followed over the whole clip.
void BM_TrackCutout(benchmark::State& state)
{
    if (!clip().ok) {
        state.SkipWithError("no clip");
        return;
    }
    const QJsonObject stroke{{"points", QJsonArray{QJsonArray{0.4, 0.5}, QJsonArray{0.6, 0.5}}}, {"size", 12},
        {"erase", false}, {"smart", false}, {"referenceTime", 5000}};
    for (auto _ : state) {
        QJsonArray strokes{stroke};
        QString error;
        const QJsonObject record = trackCutout(
            platform::ffmpegExecutable(), clipAsset(), wholeClip(), 5000, strokes, [] { return false; }, [](double) {},
            error);
        if (record.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BM_TrackCutout)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A 1080p picture of two coloured objects over a softly noisy ground.
QImage objectsPicture()
{
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const int n = (x * 7 + y * 13) % 12;
            line[x] = qRgb(150 + n, 160 + n, 180 + n);
        }
    }
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 30, 40));
    painter.drawEllipse(QRectF(230, 270, 580, 540));
    painter.setBrush(QColor(40, 170, 60));
    painter.drawRect(QRectF(1150, 220, 480, 650));
    return picture;
}

// The bare baseline: one pass of the 16³ colour histogram over the full frame.
void BM_BareHistogramPass(benchmark::State& state)
{
    const QImage picture = objectsPicture();
    std::vector<double> bins(4096);
    for (auto _ : state) {
        std::fill(bins.begin(), bins.end(), 0.1);
        for (int y = 0; y < picture.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                bins[std::size_t((qRed(line[x]) >> 4) * 256 + (qGreen(line[x]) >> 4) * 16 + (qBlue(line[x]) >> 4))]
                    += 1;
        }
        benchmark::DoNotOptimize(bins.data());
    }
}
BENCHMARK(BM_BareHistogramPass)->Unit(benchmark::kMillisecond);

void BM_IdentifyObject(benchmark::State& state)
{
    const QImage picture = objectsPicture();
    const QJsonArray stroke{QJsonArray{0.22, 0.5}, QJsonArray{0.3, 0.5}};
    for (auto _ : state) {
        const QImage mask = identifyObject(picture, readStrokePoints(stroke), 8, [] { return false; });
        benchmark::DoNotOptimize(mask.constBits());
    }
}
BENCHMARK(BM_IdentifyObject)->Unit(benchmark::kMillisecond);

constexpr int kFrames = 24;
const QRectF kRegion(760, 390, 400, 300);

struct GreyRun {
    std::vector<QByteArray> frames;
    QByteArray reference;
    QImage mask;
};

// A textured square drifting and turning slowly over 1080p grey frames.
const GreyRun& greyRun()
{
    static const GreyRun run = [] {
        GreyRun made;
        const testing::TexturedSquare square(QSize(kWidth, kHeight), kRegion, 5);
        made.reference = square.frame({});
        made.mask = square.mask();
        for (int k = 1; k <= kFrames; ++k)
            made.frames.push_back(square.frame({{1.5 * k, -0.8 * k}, 0.1 * k, 1 + 0.002 * k}));
        return made;
    }();
    return run;
}

// The bare baseline: a copy of the region's bytes out of each frame.
void BM_BareRegionCopy(benchmark::State& state)
{
    const GreyRun& run = greyRun();
    const QRect region = kRegion.toRect();
    QByteArray copy(region.width() * region.height(), 0);
    std::size_t k = 0;
    for (auto _ : state) {
        const char* frame = run.frames[k].constData();
        for (int y = 0; y < region.height(); ++y)
            std::memcpy(copy.data() + y * region.width(), frame + (region.top() + y) * kWidth + region.left(),
                std::size_t(region.width()));
        benchmark::DoNotOptimize(copy.data());
        k = (k + 1) % run.frames.size();
    }
}
BENCHMARK(BM_BareRegionCopy)->Unit(benchmark::kMicrosecond);

// One step of the tracker per iteration; at the end of the run it starts over from the
// reference frame, as the tracking of the other direction does.
void BM_RegionMotionAdvance(benchmark::State& state)
{
    const GreyRun& run = greyRun();
    RegionMotion tracker(testing::pixels(run.reference), QSize(kWidth, kHeight), run.mask);
    const std::array<QPointF, 9> grid = {kRegion.topLeft(), QPointF(kRegion.center().x(), kRegion.top()),
        kRegion.topRight(), QPointF(kRegion.left(), kRegion.center().y()), kRegion.center(),
        QPointF(kRegion.right(), kRegion.center().y()), kRegion.bottomLeft(),
        QPointF(kRegion.center().x(), kRegion.bottom()), kRegion.bottomRight()};
    const QList<QPointF> points(grid.begin(), grid.end());
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tracker.advance(testing::pixels(run.frames[k]), points));
        if (++k == run.frames.size()) {
            k = 0;
            tracker.reset();
        }
    }
}
BENCHMARK(BM_RegionMotionAdvance)->Unit(benchmark::kMillisecond);

} // namespace
