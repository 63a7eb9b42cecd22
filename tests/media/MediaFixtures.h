#pragma once

#include "ToolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cmath>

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
    // 64×48, 30 fps, 2 s, lossless H.264 with one key frame per second, in the folder
    // of `nonAsciiFolderName`: frame n is a flat grey of luma 16 + 3n (see `greyFrameNumber`).
    static QString greyRamp();
    // The frame number a picture of `greyRamp` shows, read at its centre.
    static int greyFrameNumber(const QImage& image);
    // 64×48, left half black and right half white, tagged to turn a quarter for display:
    // upright it is 48×64 with the white half on top.
    static QString rotatedClip();
    // 1280×720, 30 fps, 4 s of busy picture in one group of pictures: seeks far into it are slow.
    static QString longGroupClip();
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
    QStringList all{
        QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y")};
    all << arguments << target;
    return test::runFfmpeg(all).succeeded() && QFileInfo(target).size() > 0;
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

inline QString MediaFixtures::greyRamp()
{
    return fixtures_detail::made(nonAsciiFolderName() + QStringLiteral("/灰度 渐变.mp4"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("nullsrc=size=64x48:rate=30:duration=2,geq=lum='16+N*3':cb=128:cr=128"),
            QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-qp"), QStringLiteral("0"),
            QStringLiteral("-g"), QStringLiteral("30"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
}

inline int MediaFixtures::greyFrameNumber(const QImage& image)
{
    if (image.isNull())
        return -1;
    // Limited-range luma: red = (luma − 16) × 255 / 219.
    const int red = qRed(image.pixel(image.width() / 2, image.height() / 2));
    return static_cast<int>(std::lround(red * 219.0 / 255.0 / 3.0));
}

inline QString MediaFixtures::rotatedClip()
{
    const QString plain = fixtures_detail::made(QStringLiteral("halves.mp4"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("color=black:size=64x48:rate=30:duration=1,"
                           "drawbox=x=32:y=0:w=32:h=48:color=white:t=fill"),
            QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    if (plain.isEmpty())
        return {};
    // The rotation tag is kept only on a stream copy.
    return fixtures_detail::made(QStringLiteral("halves-turned.mp4"),
        {QStringLiteral("-i"), plain, QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-metadata:s:v:0"),
            QStringLiteral("rotate=90")});
}

inline QString MediaFixtures::longGroupClip()
{
    return fixtures_detail::made(QStringLiteral("long-group.mp4"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=1280x720:rate=30:duration=4"), QStringLiteral("-c:v"),
            QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"), QStringLiteral("-g"),
            QStringLiteral("240"), QStringLiteral("-keyint_min"), QStringLiteral("240"), QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p")});
}

} // namespace tesk::testing
