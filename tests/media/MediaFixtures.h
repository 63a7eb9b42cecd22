#pragma once

#include "platform/FfmpegLocator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace tesk::testing {

// Small media files made with ffmpeg's lavfi sources in the test's scratch
// folder; each is made on first use and kept for the rest of the process.
struct MediaFixtures {
    static QString folder();
    // 320×240, 25 fps, 1 s, with a 440 Hz tone.
    static QString videoWithSound();
    // 320×240, 24 fps, 1 s, no sound.
    static QString silentVideo();
    // 1 s tone.
    static QString wav();
    // 640×360 still picture.
    static QString png();
    // The first 400 bytes of the video with sound.
    static QString truncated();
    // Plain text under an .mp4 name.
    static QString textAsMp4();
    // A folder named like a new project's media folder: Chinese characters and a space.
    static QString nonAsciiFolderName() { return QStringLiteral("新建工程 素材"); }
    // The video with sound, a copy of the still picture and an MP3 with a PNG cover,
    // all inside the folder of `nonAsciiFolderName`.
    static QString nonAsciiVideo();
    static QString nonAsciiPng();
    static QString nonAsciiMp3WithCover();
    // Any lavfi source: `ffmpeg <arguments> <folder>/<name>` (the name may hold a
    // subfolder); false when ffmpeg fails.
    static bool make(const QString& name, const QStringList& arguments);
};

inline QString MediaFixtures::folder()
{
    QString base = qEnvironmentVariable("TESK_TEST_TMP");
    if (base.isEmpty())
        base = QDir::tempPath();
    const QString path = base + QStringLiteral("/media-fixtures");
    QDir().mkpath(path);
    return path;
}

inline bool MediaFixtures::make(const QString& name, const QStringList& arguments)
{
    const QString target = folder() + QLatin1Char('/') + name;
    if (QFileInfo(target).size() > 0)
        return true;
    QDir().mkpath(QFileInfo(target).absolutePath());
    QProcess ffmpeg;
    QStringList all{
        QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y")};
    all << arguments << target;
    ffmpeg.start(platform::ffmpegExecutable(), all);
    if (!ffmpeg.waitForFinished(120000))
        return false;
    return ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0 && QFileInfo(target).size() > 0;
}

namespace fixtures_detail {

inline QString made(const QString& name, const QStringList& arguments)
{
    return MediaFixtures::make(name, arguments) ? MediaFixtures::folder() + QLatin1Char('/') + name : QString();
}

} // namespace fixtures_detail

inline QString MediaFixtures::videoWithSound()
{
    return fixtures_detail::made(QStringLiteral("sound.mp4"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=320x240:rate=25:duration=1"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=1"), QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-c:a"),
            QStringLiteral("aac"), QStringLiteral("-shortest")});
}

inline QString MediaFixtures::silentVideo()
{
    return fixtures_detail::made(QStringLiteral("silent.mp4"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=320x240:rate=24:duration=1"), QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"), QStringLiteral("-c:v"), QStringLiteral("libx264")});
}

inline QString MediaFixtures::wav()
{
    return fixtures_detail::made(QStringLiteral("tone.wav"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:duration=1")});
}

inline QString MediaFixtures::png()
{
    return fixtures_detail::made(QStringLiteral("still.png"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=640x360:rate=1"), QStringLiteral("-frames:v"), QStringLiteral("1")});
}

inline QString MediaFixtures::truncated()
{
    const QString source = videoWithSound();
    const QString target = folder() + QStringLiteral("/truncated.mp4");
    if (source.isEmpty())
        return {};
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    out.write(in.read(400));
    return target;
}

inline QString MediaFixtures::textAsMp4()
{
    const QString target = folder() + QStringLiteral("/notes.mp4");
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    out.write("These are only notes, not a video.\n");
    return target;
}

inline QString MediaFixtures::nonAsciiVideo()
{
    return fixtures_detail::made(nonAsciiFolderName() + QStringLiteral("/片段 一.mp4"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=320x240:rate=25:duration=1"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=1"), QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-c:a"),
            QStringLiteral("aac"), QStringLiteral("-shortest")});
}

inline QString MediaFixtures::nonAsciiPng()
{
    return fixtures_detail::made(nonAsciiFolderName() + QStringLiteral("/静止 画面.png"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=640x360:rate=1"), QStringLiteral("-frames:v"), QStringLiteral("1")});
}

inline QString MediaFixtures::nonAsciiMp3WithCover()
{
    const QString cover = png();
    if (cover.isEmpty())
        return {};
    return fixtures_detail::made(nonAsciiFolderName() + QStringLiteral("/歌曲 封面.mp3"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:duration=1"), QStringLiteral("-i"), cover, QStringLiteral("-map"),
            QStringLiteral("0:a"), QStringLiteral("-map"), QStringLiteral("1:v"), QStringLiteral("-c:a"),
            QStringLiteral("libmp3lame"), QStringLiteral("-c:v"), QStringLiteral("png"),
            QStringLiteral("-disposition:v"), QStringLiteral("attached_pic"), QStringLiteral("-id3v2_version"),
            QStringLiteral("3")});
}

} // namespace tesk::testing
