#include "export/ExportJob.h"
#include "model/Project.h"
#include "platform/FfmpegLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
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

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

bool run(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(tesk::platform::ffmpegExecutable(), arguments);
    return ffmpeg.waitForFinished(600000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

QString source(const QString& name, const QString& lavfi, const QStringList& codec)
{
    const QString path = folder().filePath(name);
    if (QFileInfo(path).size() > 0)
        return path;
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
        QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), lavfi};
    run(arguments << codec << path);
    return path;
}

// 10 minutes, positioned: 20 main clips of 30 s end to end from a 40 s AAC source and five
// music clips of 2 min from an MP3, the kind of timeline a short video edit has.
tesk::Project tenMinutes()
{
    const QString clipSource = source(QStringLiteral("voice.m4a"),
        QStringLiteral("sine=frequency=300:duration=40,aformat=channel_layouts=stereo"),
        {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("128k")});
    const QString musicSource = source(QStringLiteral("music.mp3"),
        QStringLiteral("sine=frequency=500:duration=130,aformat=channel_layouts=stereo"),
        {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("192k")});
    tesk::Project project;
    project.positioned = true;
    tesk::Asset voice;
    voice.id = QStringLiteral("voice");
    voice.path = clipSource;
    voice.durationMs = 40000;
    voice.hasAudio = true;
    voice.frameRate = 30;
    tesk::Asset music = voice;
    music.id = QStringLiteral("music");
    music.path = musicSource;
    music.durationMs = 130000;
    project.assets << voice << music;
    for (int i = 0; i < 20; ++i) {
        tesk::Clip clip = tesk::makeClip(QStringLiteral("voice"), 5000, 35000);
        clip.startMs = i * 30000;
        clip.fadeInMs = 200;
        clip.fadeOutMs = 200;
        project.clips << clip;
    }
    for (int i = 0; i < 5; ++i) {
        tesk::MusicClip clip;
        clip.id = tesk::newId();
        clip.assetId = QStringLiteral("music");
        clip.inMs = 5000;
        clip.outMs = 125000;
        clip.startMs = i * 120000;
        clip.volume = 0.4;
        project.music << clip;
    }
    return project;
}

QStringList codecArguments(const QString& suffix)
{
    if (suffix == QLatin1String("m4a"))
        return {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("192k")};
    return {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")};
}

QString freshTarget(const QString& suffix)
{
    static int counter = 0;
    return folder().filePath(QStringLiteral("out-%1.%2").arg(++counter).arg(suffix));
}

void audioExport(benchmark::State& state, const QString& suffix)
{
    application();
    const tesk::Project project = tenMinutes();
    tesk::ExportJob job;
    for (auto _ : state) {
        const QString target = freshTarget(suffix);
        QEventLoop loop;
        bool ok = false;
        QObject::connect(&job, &tesk::ExportJob::completed, &loop, [&] {
            ok = true;
            loop.quit();
        });
        QObject::connect(&job, &tesk::ExportJob::failed, &loop, &QEventLoop::quit);
        if (!job.startAudio(project, target, {}))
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

// The bare command: the same ranges decoded, delayed into place and summed by a plain amix.
void bareMix(benchmark::State& state, const QString& suffix)
{
    application();
    const tesk::Project project = tenMinutes();
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
        QStringLiteral("error")};
    QString graph;
    QString labels;
    int input = 0;
    const auto add = [&](const QString& assetId, qint64 inMs, qint64 outMs, qint64 startMs) {
        arguments << QStringLiteral("-ss") << QString::number(inMs / 1000.0, 'f', 3) << QStringLiteral("-t")
                  << QString::number((outMs - inMs) / 1000.0, 'f', 3) << QStringLiteral("-i")
                  << project.asset(assetId)->path;
        graph += QStringLiteral("[%1:a:0]adelay=%2:all=1[a%1];").arg(input).arg(startMs);
        labels += QStringLiteral("[a%1]").arg(input);
        ++input;
    };
    for (const tesk::Clip& clip : project.clips)
        add(clip.assetId, clip.inMs, clip.outMs, clip.startMs);
    for (const tesk::MusicClip& clip : project.music)
        add(clip.assetId, clip.inMs, clip.outMs, clip.startMs);
    graph += labels + QStringLiteral("amix=inputs=%1:normalize=0[aout]").arg(input);
    arguments << QStringLiteral("-filter_complex") << graph << QStringLiteral("-map") << QStringLiteral("[aout]")
              << QStringLiteral("-ar") << QStringLiteral("48000") << QStringLiteral("-ac") << QStringLiteral("2")
              << codecArguments(suffix);
    for (auto _ : state) {
        const QString target = freshTarget(suffix);
        if (!run(QStringList(arguments) << target)) {
            state.SkipWithError("the bare command failed");
            break;
        }
        QFile::remove(target);
    }
}

BENCHMARK_CAPTURE(audioExport, wav, QStringLiteral("wav"))->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(bareMix, wav, QStringLiteral("wav"))->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(audioExport, m4a, QStringLiteral("m4a"))->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(bareMix, m4a, QStringLiteral("m4a"))->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
