/*
 * Builds a project whose sound comes from real encoded files, made by running ffmpeg on generated
 * sine tones. The files are written into the scratch folder on first use and found there by later
 * calls, so encoding is paid for once per process.
 */
#pragma once

#include "model/Project.h"
#include "platform/FfmpegLocator.h"

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tesk::bench {

// Scratch folder of the audio benchmarks, removed at exit.
inline QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

inline bool runFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(platform::ffmpegExecutable(), arguments);
    // Waits up to 600,000 ms, 10 minutes. The exit status is tested before the exit code, which
    // means something only after a normal exit.
    return ffmpeg.waitForFinished(600000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

inline QString audioSource(const QString& name, const QString& lavfi, const QStringList& codec)
{
    const QString path = scratch().filePath(name);
    // A missing file also has size 0, so both a missing and an empty one are encoded; -y lets
    // ffmpeg replace the latter.
    if (QFileInfo(path).size() > 0)
        return path;
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
        QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), lavfi};
    runFfmpeg(arguments << codec << path);
    return path;
}

// 10 minutes, positioned: 20 main clips of 30 s end to end from a 40 s AAC source, with short
// fades, and five music clips of 2 min from an MP3: the sound of a short video edit.
inline Project tenMinuteProject()
{
    const QString clipSource = audioSource(QStringLiteral("voice.m4a"),
        QStringLiteral("sine=frequency=300:duration=40,aformat=channel_layouts=stereo"),
        {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("128k")});
    const QString musicSource = audioSource(QStringLiteral("music.mp3"),
        QStringLiteral("sine=frequency=500:duration=130,aformat=channel_layouts=stereo"),
        {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("192k")});
    Project project;
    project.positioned = true;
    Asset voice;
    voice.id = QStringLiteral("voice");
    voice.path = clipSource;
    voice.durationMs = 40000;
    voice.hasAudio = true;
    voice.frameRate = 30;
    // Copies the voice asset to keep its audio flag and frame rate; the fields that differ are set
    // below.
    Asset music = voice;
    music.id = QStringLiteral("music");
    music.path = musicSource;
    music.durationMs = 130000;
    project.assets << voice << music;
    for (int i = 0; i < 20; ++i) {
        // 35000 - 5000 = 30000 ms, equal to the start step, so clips neither overlap nor leave
        // gaps; the last runs from 570000 to 600000.
        Clip clip = makeClip(QStringLiteral("voice"), 5000, 35000);
        clip.startMs = i * 30000;
        clip.fadeInMs = 200;
        clip.fadeOutMs = 200;
        project.clips << clip;
    }
    for (int i = 0; i < 5; ++i) {
        MusicClip clip;
        clip.id = newId();
        clip.assetId = QStringLiteral("music");
        clip.inMs = 5000;
        clip.outMs = 125000;
        // Each lasts 120000 ms, so the fifth starts at 480000 and ends with the clips at 600000.
        clip.startMs = i * 120000;
        clip.volume = 0.4;
        project.music << clip;
    }
    return project;
}

} // namespace tesk::bench
