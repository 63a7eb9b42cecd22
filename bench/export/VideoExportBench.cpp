#include "../TenMinuteProject.h"
#include "export/ExportJob.h"
#include "model/Project.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <benchmark/benchmark.h>

namespace {

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "tesk_export_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Two 1080p sources at 30 fps with sound, 8 s each.
QString source(const QString& name, const QString& pattern)
{
    const QString path = tesk::bench::scratch().filePath(name);
    if (!QFile::exists(path)) {
        tesk::bench::runFfmpeg({QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            pattern + QStringLiteral("=s=1920x1080:r=30:d=8"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("sine=f=440:d=8:sample_rate=48000"), QStringLiteral("-c:v"),
            QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
            QStringLiteral("-shortest"), path});
    }
    return path;
}

tesk::Asset asset(const QString& id, const QString& path)
{
    tesk::Asset asset;
    asset.id = id;
    asset.path = path;
    asset.durationMs = 8000;
    asset.hasAudio = true;
    asset.width = 1920;
    asset.height = 1080;
    asset.frameRate = 30;
    return asset;
}

// 1–6 s of the first source, then 2–7 s of the second, end to end.
tesk::Project cut(bool moved)
{
    tesk::Project project;
    project.assets << asset(QStringLiteral("a"), source(QStringLiteral("a.mp4"), QStringLiteral("testsrc2")))
                   << asset(QStringLiteral("b"), source(QStringLiteral("b.mp4"), QStringLiteral("smptebars")));
    project.clips << tesk::makeClip(QStringLiteral("a"), 1000, 6000) << tesk::makeClip(QStringLiteral("b"), 2000, 7000);
    if (moved) {
        for (tesk::Clip& clip : project.clips) {
            const auto keys = [&](double from, double to) {
                return QJsonArray{
                    QJsonObject{{QStringLiteral("time"), double(clip.inMs)}, {QStringLiteral("value"), from}},
                    QJsonObject{{QStringLiteral("time"), double(clip.outMs)}, {QStringLiteral("value"), to}}};
            };
            clip.transform.visual = QJsonObject{{QStringLiteral("keys"),
                QJsonObject{{QStringLiteral("x"), keys(-200, 200)}, {QStringLiteral("y"), keys(100, -100)},
                    {QStringLiteral("scaleX"), keys(0.5, 0.9)}, {QStringLiteral("scaleY"), keys(0.5, 0.9)},
                    {QStringLiteral("rotation"), keys(0, 30)}}}};
        }
    }
    return project;
}

QString freshTarget()
{
    static int counter = 0;
    return tesk::bench::scratch().filePath(QStringLiteral("video-%1.mp4").arg(++counter));
}

void videoExport(benchmark::State& state, bool moved)
{
    application();
    const tesk::Project project = cut(moved);
    tesk::ExportJob job;
    for (auto _ : state) {
        const QString target = freshTarget();
        QEventLoop loop;
        bool ok = false;
        QObject::connect(&job, &tesk::ExportJob::completed, &loop, [&] {
            ok = true;
            loop.quit();
        });
        QObject::connect(&job, &tesk::ExportJob::failed, &loop, &QEventLoop::quit);
        if (!job.start(project, target, {}))
            break;
        loop.exec();
        QObject::disconnect(&job, nullptr, &loop, nullptr);
        if (!ok) {
            state.SkipWithError("the export failed");
            break;
        }
        QFile::remove(target);
    }
}

// The bare command: the same two ranges trimmed, concatenated and encoded with the same settings.
void bareCut(benchmark::State& state)
{
    application();
    const tesk::Project project = cut(false);
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
        QStringLiteral("error")};
    for (const tesk::Clip& clip : project.clips) {
        arguments << QStringLiteral("-ss") << QString::number(clip.inMs / 1000.0, 'f', 3) << QStringLiteral("-t")
                  << QString::number((clip.outMs - clip.inMs) / 1000.0, 'f', 3) << QStringLiteral("-i")
                  << project.asset(clip.assetId)->path;
    }
    arguments << QStringLiteral("-filter_complex") << QStringLiteral("[0:v][0:a][1:v][1:a]concat=n=2:v=1:a=1[v][a]")
              << QStringLiteral("-map") << QStringLiteral("[v]") << QStringLiteral("-map") << QStringLiteral("[a]")
              << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-threads")
              << QStringLiteral("4") << QStringLiteral("-preset") << QStringLiteral("veryfast")
              << QStringLiteral("-crf") << QStringLiteral("20") << QStringLiteral("-c:a") << QStringLiteral("aac")
              << QStringLiteral("-b:a") << QStringLiteral("192k") << QStringLiteral("-ar") << QStringLiteral("48000")
              << QStringLiteral("-movflags") << QStringLiteral("+faststart");
    for (auto _ : state) {
        const QString target = freshTarget();
        if (!tesk::bench::runFfmpeg(QStringList(arguments) << target)) {
            state.SkipWithError("the bare command failed");
            break;
        }
        QFile::remove(target);
    }
}

BENCHMARK(bareCut)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(videoExport, sequentialCut, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(videoExport, keyframedLayers, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
