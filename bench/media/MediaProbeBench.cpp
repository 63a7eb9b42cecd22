#include "../BenchApplication.h"
#include "media/MediaProbe.h"
#include "platform/FfmpegLocator.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

// A 1920×1080, 30 fps, 10 s clip with sound, made once.
QString fullHdClip()
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fullhd.mp4"));
    if (QFileInfo(path).size() > 0)
        return path;
    QProcess ffmpeg;
    ffmpeg.start(tesk::platform::ffmpegExecutable(),
        {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=1920x1080:rate=30:duration=10"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=10"),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
            QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-c:a"), QStringLiteral("aac"),
            QStringLiteral("-shortest"), path});
    ffmpeg.waitForFinished(300000);
    return path;
}

void probeFullHdClip(benchmark::State& state)
{
    tesk::bench::application();
    const QString path = fullHdClip();
    tesk::MediaProbe probe;
    for (auto _ : state) {
        QEventLoop loop;
        bool ok = false;
        const auto done = QObject::connect(&probe, &tesk::MediaProbe::completed, &loop, [&] {
            ok = true;
            loop.quit();
        });
        const auto failed = QObject::connect(&probe, &tesk::MediaProbe::failed, &loop, &QEventLoop::quit);
        probe.start(path, QStringLiteral("bench"));
        loop.exec();
        QObject::disconnect(done);
        QObject::disconnect(failed);
        if (!ok) {
            state.SkipWithError("the probe failed");
            break;
        }
    }
}
BENCHMARK(probeFullHdClip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
