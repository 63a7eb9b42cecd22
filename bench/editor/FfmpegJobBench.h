#pragma once

// What the benchmarks of ffmpeg-backed editor jobs share: 1080p media made once, the bare run
// of an ffmpeg command, and the interleaved measurement of a job against its bare work.
#include "BenchWait.h"
#include "editor/EditorController.h"
#include "model/ProjectFile.h"
#include "platform/FfmpegLocator.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace tesk::bench {

inline constexpr int kJobWaitMs = 600000;

// `seconds` of 1920×1080 at 30 fps, with a tone when `sound`.
inline bool makeMedia(const QString& path, int seconds, bool sound)
{
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
        QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("testsrc2=size=1920x1080:rate=30:duration=%1").arg(seconds)};
    if (sound)
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("sine=frequency=440:duration=%1").arg(seconds) << QStringLiteral("-c:a")
                  << QStringLiteral("aac") << QStringLiteral("-shortest");
    arguments << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-c:v")
              << QStringLiteral("libx264") << QStringLiteral("-preset") << QStringLiteral("ultrafast") << path;
    QProcess ffmpeg;
    ffmpeg.start(platform::ffmpegExecutable(), arguments);
    return ffmpeg.waitForFinished(kJobWaitMs) && ffmpeg.exitCode() == 0;
}

// Runs ffmpeg with `arguments` in `folder` to its end, reading its progress output as the
// editor does.
inline bool runFfmpeg(const QStringList& arguments, const QString& folder)
{
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(folder);
    ffmpeg.start(platform::ffmpegExecutable(), arguments);
    QObject::connect(&ffmpeg, &QProcess::readyReadStandardOutput, &ffmpeg, [&ffmpeg] { ffmpeg.readAll(); });
    return waitFor([&ffmpeg] { return ffmpeg.state() == QProcess::NotRunning; }, kJobWaitMs) && ffmpeg.exitCode() == 0;
}

// A 2×2×2 .cube table that turns every colour into its complement.
inline QByteArray invertingCube()
{
    QByteArray text = "LUT_3D_SIZE 2\n";
    for (int b = 0; b < 2; ++b) {
        for (int g = 0; g < 2; ++g) {
            for (int r = 0; r < 2; ++r)
                text += QByteArray::number(1 - r) + ' ' + QByteArray::number(1 - g) + ' ' + QByteArray::number(1 - b)
                    + '\n';
        }
    }
    return text;
}

// Writes `invertingCube` to `path`.
inline void writeInvertingCube(const QString& path)
{
    QFile table(path);
    if (!table.open(QIODevice::WriteOnly) || table.write(invertingCube()) <= 0)
        qFatal("cannot write the table");
}

// The asset of media from `makeMedia`.
inline Asset hdAsset(const QString& id, const QString& path, int seconds, bool sound)
{
    Asset asset;
    asset.id = id;
    asset.path = path;
    asset.durationMs = qint64(seconds) * 1000;
    asset.width = 1920;
    asset.height = 1080;
    asset.frameRate = 30;
    asset.hasAudio = sound;
    return asset;
}

// An editor that has opened `project`, saved as `name` in a projects home under `folder`.
inline std::unique_ptr<EditorController> openedEditor(
    const QString& folder, const QString& name, const Project& project)
{
    const QString home = QDir(folder).filePath(QStringLiteral("Projects"));
    const QString path = QDir(home).filePath(name + QLatin1Char('/') + name + QStringLiteral(".tesk"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!saveProject(path, project))
        qFatal("cannot save the benchmark project");
    auto editor = std::make_unique<EditorController>(nullptr, home);
    editor->openProject(QUrl::fromLocalFile(path));
    if (!waitFor([&editor] { return editor->isEditing() && !editor->isBusy(); }, 120000))
        qFatal("the benchmark project did not open");
    return editor;
}

// Lets the work an undo starts in the background (the audio mix) finish before the next run.
inline void settle()
{
    waitFor([] { return false; }, 2000);
}

// Each iteration runs the bare work and then the job, so both meet the same load; the job's time
// is the iteration's, and the counters hold both means and their ratio. A run answers its
// seconds, or a negative number when it failed.
inline void againstBare(
    benchmark::State& state, const std::function<double()>& bare, const std::function<double()>& job)
{
    double bareTotal = 0;
    double jobTotal = 0;
    for (auto _ : state) {
        const double bareSeconds = bare();
        settle();
        const double jobSeconds = job();
        if (bareSeconds < 0 || jobSeconds < 0) {
            state.SkipWithError("a run failed");
            return;
        }
        settle();
        bareTotal += bareSeconds;
        jobTotal += jobSeconds;
        state.SetIterationTime(jobSeconds);
    }
    const double runs = double(state.iterations());
    state.counters["bareMs"] = bareTotal * 1000 / runs;
    state.counters["jobMs"] = jobTotal * 1000 / runs;
    state.counters["ratio"] = jobTotal / bareTotal;
}

} // namespace tesk::bench
