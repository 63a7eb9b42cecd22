/*
 * Provides the video clip that media benchmarks read, encoded with ffmpeg on first use and reused
 * from then on.
 */
#pragma once

#include "../BenchApplication.h"
#include "platform/FfmpegLocator.h"

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace tesk::bench {

// A 1920×1080, 30 fps, 10 s clip with sound, made once.
inline QString fullHdClip()
{
    // Static, so the clip is shared by all calls in the process and its folder is deleted at exit.
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fullhd.mp4"));
    // A file that does not exist has size 0, so the first call goes on to encode.
    if (QFileInfo(path).size() > 0)
        return path;
    QProcess ffmpeg;
    ffmpeg.start(platform::ffmpegExecutable(),
        {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=1920x1080:rate=30:duration=10"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=10"),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
            QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-c:a"), QStringLiteral("aac"),
            QStringLiteral("-shortest"), path});
    // Blocks for at most 300000 ms, five minutes.
    ffmpeg.waitForFinished(300000);
    return path;
}

} // namespace tesk::bench
