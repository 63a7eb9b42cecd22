#pragma once

#include "platform/FfmpegLocator.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// The one way the tests run ffmpeg, ffprobe or another tool and read what it gave back.
namespace tesk::test {

struct ToolRun {
    // The tool ended by itself, in time.
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;

    bool succeeded() const { return finished && exitCode == 0; }
};

// Runs `program` to its end with its two channels kept apart; a run that outlasts `timeoutMs`
// is killed and reports not finished.
inline ToolRun runTool(const QString& program, const QStringList& arguments, int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    ToolRun run;
    if (process.waitForFinished(timeoutMs)) {
        run.finished = process.exitStatus() == QProcess::NormalExit;
    } else if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    return run;
}

// Ends a daemon a test started: asks it to stop, and kills it when it has not within 5 s.
inline void endDaemon(QProcess& daemon)
{
    if (daemon.state() == QProcess::NotRunning)
        return;
    daemon.terminate();
    if (!daemon.waitForFinished(5000)) {
        daemon.kill();
        daemon.waitForFinished(5000);
    }
}

// The ffmpeg the program itself runs.
inline ToolRun runFfmpeg(const QStringList& arguments, int timeoutMs = 120000)
{
    return runTool(platform::ffmpegExecutable(), arguments, timeoutMs);
}

// The ffprobe beside that ffmpeg, else the one on the search path.
inline QString ffprobeProgram()
{
    const QFileInfo ffmpeg(platform::ffmpegExecutable());
    const QString beside
        = ffmpeg.dir().filePath(ffmpeg.fileName().replace(QStringLiteral("ffmpeg"), QStringLiteral("ffprobe")));
    return QFileInfo(beside).isExecutable() ? beside : QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
}

inline ToolRun runFfprobe(const QStringList& arguments, int timeoutMs = 60000)
{
    return runTool(ffprobeProgram(), arguments, timeoutMs);
}

} // namespace tesk::test
