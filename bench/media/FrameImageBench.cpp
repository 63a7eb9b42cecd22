// A decoded 1080p frame turned into the picture the monitor paints (media/VideoFrameColour.h), on
// the calling thread alone and with its rows spread over a pool beside it, as the scrub worker
// does for every frame of playback. At 30 frames a second a conversion that takes a third of a
// frame's time on a busy machine makes the worker fall behind the playback clock, and a worker
// that falls behind seeks (bench/media/ScrubPreviewBench.cpp, the playback ratio).
#include "BenchMedia.h"
#include "media/VideoFrameColour.h"

#include <QThreadPool>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <benchmark/benchmark.h>

namespace {

// A 1920 × 1080 frame of `format` (planar or interleaved 4:2:0) whose samples run in gradients.
QVideoFrame gradientFrame(QVideoFrameFormat::PixelFormat format)
{
    QVideoFrameFormat layout(QSize(1920, 1080), format);
    layout.setColorSpace(QVideoFrameFormat::ColorSpace_BT601);
    layout.setColorRange(QVideoFrameFormat::ColorRange_Video);
    QVideoFrame frame(layout);
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    for (int plane = 0; plane < frame.planeCount(); ++plane) {
        uchar* bits = frame.bits(plane);
        const qsizetype stride = frame.bytesPerLine(plane);
        const int rows = plane == 0 ? 1080 : 540;
        for (int row = 0; row < rows; ++row) {
            for (qsizetype x = 0; x < stride; ++x)
                bits[row * stride + x] = uchar(16 + (x * 3 + row * 5 + plane * 71) % 220);
        }
    }
    frame.unmap();
    return frame;
}

void frameImage(benchmark::State& state, QThreadPool* pool)
{
    tesk::bench::application();
    const QVideoFrame frame = gradientFrame(QVideoFrameFormat::PixelFormat(state.range(0)));
    if (!frame.isValid()) {
        state.SkipWithError("no frame");
        return;
    }
    for (auto _ : state) {
        const QImage image = pool ? tesk::videoFrameImage(frame, *pool) : tesk::videoFrameImage(frame);
        if (image.isNull()) {
            state.SkipWithError("no picture");
            break;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_FrameImageOneThread(benchmark::State& state)
{
    frameImage(state, nullptr);
}
BENCHMARK(BM_FrameImageOneThread)
    ->ArgName("format")
    ->Arg(QVideoFrameFormat::Format_YUV420P)
    ->Arg(QVideoFrameFormat::Format_NV12)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The worker's pool: as many threads as the machine has cores.
void BM_FrameImagePooled(benchmark::State& state)
{
    QThreadPool pool;
    frameImage(state, &pool);
}
BENCHMARK(BM_FrameImagePooled)
    ->ArgName("format")
    ->Arg(QVideoFrameFormat::Format_YUV420P)
    ->Arg(QVideoFrameFormat::Format_NV12)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
