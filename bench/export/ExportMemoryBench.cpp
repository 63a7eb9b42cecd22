#include "../BenchApplication.h"
#include "../TenMinuteProject.h"
#include "ExportRun.h"
#include "export/ExportJob.h"
#include "model/Project.h"
#include "platform/FfmpegLocator.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <benchmark/benchmark.h>

// The export's memory as a cut grows to the project's limit of 128 clips: each run's ffmpeg is
// started through /usr/bin/time, which reads the child's peak resident size from its rusage, and
// the export is paired in the same run with the bare command that opens one input per clip.

namespace {

constexpr qint64 kClipMs = 500;
// What the cut leaves out of the source between two clips of one source.
constexpr qint64 kCutMs = 250;
constexpr qint64 kSourceMs = 50000;

QString source(const QString& name, const QString& pattern)
{
    const QString path = tesk::bench::scratch().filePath(name);
    if (!QFile::exists(path)) {
        tesk::bench::runFfmpeg({QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), pattern, QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=f=440:d=50:sample_rate=48000"),
            QStringLiteral("-t"), QStringLiteral("50"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
            QStringLiteral("-preset"), QStringLiteral("veryfast"), QStringLiteral("-crf"), QStringLiteral("20"),
            QStringLiteral("-g"), QStringLiteral("60"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
            QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest"), path});
    }
    return path;
}

tesk::Asset asset(const QString& id, const QString& path)
{
    tesk::Asset asset;
    asset.id = id;
    asset.path = path;
    asset.durationMs = kSourceMs;
    asset.hasAudio = true;
    asset.width = 1920;
    asset.height = 1080;
    asset.frameRate = 30;
    return asset;
}

// Two 1080p camera sources cut into `count` half-second clips, taken in turn from each, every
// source read forwards with a quarter second left out between its clips: an interview of two
// angles trimmed tight.
tesk::Project cut(int count)
{
    tesk::Project project;
    project.assets << asset(QStringLiteral("a"),
        source(QStringLiteral("angle-a.mp4"), QStringLiteral("testsrc2=s=1920x1080:r=30,noise=alls=10:allf=t+u")))
                   << asset(QStringLiteral("b"),
                          source(QStringLiteral("angle-b.mp4"),
                              QStringLiteral("testsrc2=s=1920x1080:r=30,hue=H=0.6*t,noise=alls=14:allf=t+u")));
    for (int i = 0; i < count; ++i) {
        const qint64 in = (i / 2) * (kClipMs + kCutMs);
        project.clips << tesk::makeClip(i % 2 ? QStringLiteral("b") : QStringLiteral("a"), in, in + kClipMs);
    }
    return project;
}

// The same cut with a look on every clip, which the layered graph composites: each clip a layer
// placed over the canvas.
tesk::Project layeredCut(int count)
{
    tesk::Project project = cut(count);
    for (tesk::Clip& clip : project.clips)
        clip.transform.visual = QJsonObject{{QStringLiteral("opacity"), 90}};
    return project;
}

// Points the ffmpeg locator at a script that runs ffmpeg under /usr/bin/time, which writes the
// child's peak resident size in KiB to a file after each run.
QString measuredFfmpeg()
{
    static const QString report = tesk::bench::scratch().filePath(QStringLiteral("peak-kib"));
    static const bool ready = [] {
        const QString ffmpeg = tesk::platform::ffmpegExecutable();
        const QString script = tesk::bench::scratch().filePath(QStringLiteral("measured-ffmpeg"));
        QFile file(script);
        if (ffmpeg.isEmpty() || !QFileInfo(QStringLiteral("/usr/bin/time")).isExecutable()
            || !file.open(QIODevice::WriteOnly))
            return false;
        file.write(
            QStringLiteral("#!/bin/sh\nexec /usr/bin/time -f %M -o '%1' '%2' \"$@\"\n").arg(report, ffmpeg).toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("TESK_FFMPEG", script.toUtf8());
        return true;
    }();
    return ready ? report : QString();
}

// The report file of the measured ffmpeg, or empty (the benchmark skipped) without one.
QString peakReport(benchmark::State& state)
{
    tesk::bench::application();
    const QString report = measuredFfmpeg();
    if (report.isEmpty())
        state.SkipWithError("no /usr/bin/time to read the peak");
    return report;
}

double lastPeakMegabytes(const QString& report)
{
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toDouble() / 1024.0;
}

QString freshTarget()
{
    static int counter = 0;
    return tesk::bench::scratch().filePath(QStringLiteral("memory-%1.mp4").arg(++counter));
}

void exportProject(benchmark::State& state, const QString& report, const tesk::Project& project)
{
    tesk::ExportJob job;
    double peak = 0;
    for (auto _ : state) {
        const QString target = freshTarget();
        if (!tesk::bench::exportToEnd(job, project, target)) {
            state.SkipWithError("the export failed");
            break;
        }
        peak = std::max(peak, lastPeakMegabytes(report));
        QFile::remove(target);
    }
    state.counters["peakMiB"] = peak;
}

void exportCut(benchmark::State& state)
{
    const QString report = peakReport(state);
    if (!report.isEmpty())
        exportProject(state, report, cut(int(state.range(0))));
}

void exportLayeredCut(benchmark::State& state)
{
    const QString report = peakReport(state);
    if (!report.isEmpty())
        exportProject(state, report, layeredCut(int(state.range(0))));
}

// The bare command: every clip its own input with the export's two decoding threads, trimmed,
// concatenated and encoded with the export's settings, as a hand-written ffmpeg cut does it.
void bareCut(benchmark::State& state)
{
    const QString report = peakReport(state);
    if (report.isEmpty())
        return;
    const tesk::Project project = cut(int(state.range(0)));
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
        QStringLiteral("error")};
    QString graph;
    for (qsizetype i = 0; i < project.clips.size(); ++i) {
        const tesk::Clip& clip = project.clips.at(i);
        arguments << QStringLiteral("-threads") << QStringLiteral("2") << QStringLiteral("-ss")
                  << QString::number(clip.inMs / 1000.0, 'f', 3) << QStringLiteral("-t")
                  << QString::number(clip.length() / 1000.0, 'f', 3) << QStringLiteral("-i")
                  << project.asset(clip.assetId)->path;
        graph += QStringLiteral("[%1:v][%1:a]").arg(i);
    }
    graph += QStringLiteral("concat=n=%1:v=1:a=1[v][a]").arg(project.clips.size());
    const QString script = tesk::bench::scratch().filePath(QStringLiteral("bare-cut.filters"));
    {
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly) || file.write(graph.toUtf8()) < 0) {
            state.SkipWithError("cannot write the filter script");
            return;
        }
    }
    arguments << QStringLiteral("-filter_complex_script") << script << QStringLiteral("-map") << QStringLiteral("[v]")
              << QStringLiteral("-map") << QStringLiteral("[a]") << QStringLiteral("-c:v") << QStringLiteral("libx264")
              << QStringLiteral("-threads") << QStringLiteral("4") << QStringLiteral("-preset")
              << QStringLiteral("veryfast") << QStringLiteral("-crf") << QStringLiteral("20") << QStringLiteral("-c:a")
              << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("192k") << QStringLiteral("-ar")
              << QStringLiteral("48000") << QStringLiteral("-movflags") << QStringLiteral("+faststart");
    double peak = 0;
    for (auto _ : state) {
        const QString target = freshTarget();
        if (!tesk::bench::runFfmpeg(QStringList(arguments) << target)) {
            state.SkipWithError("the bare command failed");
            break;
        }
        peak = std::max(peak, lastPeakMegabytes(report));
        QFile::remove(target);
    }
    state.counters["peakMiB"] = peak;
}

BENCHMARK(bareCut)->Arg(10)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(exportCut)->Arg(10)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(exportLayeredCut)->Arg(10)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
