// Text tracking over 10 s of 1080p video, from the decode to the samples, beside the same ffmpeg
// decode started directly and read to its end. The peak memory of the decoder processes so far
// is reported with each (the largest child of the whole run, so run one benchmark at a time
// with --benchmark_filter to read it per case).
#include "editor/Text/TextTracking.h"
#include "platform/FfmpegLocator.h"
#include "platform/LocalFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

using namespace tesk;

// The asset, the clip and the title take their length from here, but the encode's `d=10` is
// written out by hand and has to change with it.
constexpr qint64 kLengthMs = 10000;

struct Footage {
    QTemporaryDir folder;
    QString path;

    // Has a shell encode the footage and waits for a marker file. `touch` runs only after ffmpeg
    // exits with 0, so the marker stands for a finished MP4, which the MP4's own presence would
    // not.
    Footage()
    {
        path = folder.filePath(QStringLiteral("footage.mp4"));
        const QString done = folder.filePath(QStringLiteral("done"));
        // Detached, so that the encoder's memory stays out of the children's peak measured below.
        const QString command
            = QStringLiteral("'%1' -v error -y -f lavfi -i testsrc2=s=1920x1080:r=30:d=10 -c:v libx264 "
                             "-preset veryfast -pix_fmt yuv420p '%2' && touch '%3'")
                  .arg(platform::ffmpegExecutable(), path, done);
        if (!QProcess::startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}))
            qFatal("ffmpeg could not make the footage");
        // A detached process gives no exit code here, so a failed encode shows only as a missing
        // marker: after 3001 sleeps of 100 ms, about five minutes, the run ends.
        for (int waited = 0; !QFile::exists(done); ++waited) {
            if (waited > 3000)
                qFatal("ffmpeg could not make the footage");
            QThread::msleep(100);
        }
    }
};

Footage& footage()
{
    static Footage made;
    return made;
}

// Filled in by hand, so the size and frame rate must repeat the encode's `s=1920x1080:r=30`. The
// first call makes the footage, which is why both benchmarks ask for it ahead of their timed
// loops.
Asset footageAsset()
{
    Asset asset;
    asset.id = QStringLiteral("footage");
    asset.path = footage().path;
    asset.durationMs = kLengthMs;
    asset.width = 1920;
    asset.height = 1080;
    asset.frameRate = 30;
    return asset;
}

Clip footageClip(bool reversed)
{
    Clip clip = makeClip(QStringLiteral("footage"), 0, kLengthMs);
    clip.reversed = reversed;
    return clip;
}

TextClip title()
{
    TextClip text;
    text.id = QStringLiteral("title");
    text.durationMs = kLengthMs;
    text.enabled = true;
    return text;
}

// Linux gives `ru_maxrss` in kilobytes, so 204800 becomes 200. Only children that have ended and
// been waited for count.
double peakChildMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A high-water mark of the whole process, so in one run a later case never reports less than an
// earlier one.
double peakOwnMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BareTrackingDecode(benchmark::State& state, bool reversed)
{
    tracking::Decoder decoder
        = tracking::decoder(footageAsset(), footageClip(reversed), 0, title(), kLengthMs / 2, tracking::Both);
    decoder.span.path = platform::regularLocalFile(footage().path);
    QTemporaryDir scratch;
    const QString script = scratch.filePath(QStringLiteral("filter.txt"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly) || file.write(decoder.span.filter().toUtf8()) < 0)
        qFatal("cannot write the filter");
    file.close();
    const QStringList arguments = decoder.span.arguments(script);
    for (auto _ : state) {
        QProcess ffmpeg;
        ffmpeg.start(platform::ffmpegExecutable(), arguments);
        qint64 bytes = 0;
        // Counts the output and drops it as it comes, so it does not pile up in this process. The
        // wait has no time limit and turns false once ffmpeg has ended; the read after the loop
        // takes what was still buffered.
        while (ffmpeg.waitForReadyRead(-1))
            bytes += ffmpeg.readAllStandardOutput().size();
        ffmpeg.waitForFinished(-1);
        bytes += ffmpeg.readAllStandardOutput().size();
        // An exit code of 0 with no output would pass for a very fast decode, so that ends the run
        // too.
        if (ffmpeg.exitCode() != 0 || bytes == 0)
            qFatal("the bare decode failed");
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["decoderPeakMB"] = peakChildMegabytes();
}
BENCHMARK_CAPTURE(BareTrackingDecode, forwards, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BareTrackingDecode, reversed, true)->Unit(benchmark::kMillisecond)->Iterations(3);

void TextTrackingRun(benchmark::State& state, bool reversed)
{
    const Asset asset = footageAsset();
    const Clip clip = footageClip(reversed);
    for (auto _ : state) {
        tracking::Result result;
        // The rectangle is centred: 0.35 + 0.3 / 2 = 0.5 on both axes.
        tracking::analyze(result, platform::ffmpegExecutable(), asset, clip, 0, title(), kLengthMs / 2,
            QRectF(0.35, 0.35, 0.3, 0.3), tracking::Both, 1920, 1080);
        if (!result.error.isEmpty() || result.samples.isEmpty())
            qFatal("the tracking failed: %s", qPrintable(result.error));
        benchmark::DoNotOptimize(result.samples);
    }
    state.counters["decoderPeakMB"] = peakChildMegabytes();
    state.counters["ownPeakMB"] = peakOwnMegabytes();
}
BENCHMARK_CAPTURE(TextTrackingRun, forwards, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(TextTrackingRun, reversed, true)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
