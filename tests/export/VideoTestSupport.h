/*
 * Makes single-colour media with ffmpeg's generated sources and reads finished exports back for
 * checking. probe() gives the stream and format data as JSON, while videoFrame() decodes one
 * picture for pixel comparisons. Both answer a failed run with an empty value, so the caller's own
 * assertion has to catch it.
 */
#pragma once

#include "AudioTestSupport.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

namespace tesk::test {

// A 320×240 colour picture at 25 frames per second with a tone, `seconds` long.
inline QString colourVideo(const QString& colour, double seconds)
{
    // The file name carries the colour and the length, so different requests don't share a file:
    // red for 2 seconds is colour-red-2.mp4. The picture and the tone are separate inputs of equal
    // length, and -shortest ends the file with whichever runs out first.
    return QFileInfo(tesk::testing::fixtures_detail::made(QStringLiteral("colour-%1-%2.mp4").arg(colour).arg(seconds),
                         {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                             QStringLiteral("color=c=%1:s=320x240:r=25:d=%2").arg(colour).arg(seconds),
                             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                             QStringLiteral("sine=f=440:d=%1:sample_rate=48000").arg(seconds), QStringLiteral("-c:v"),
                             QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                             QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest")}))
        .absoluteFilePath();
}

// A one-colour still picture.
inline QString colourPicture(const QString& colour, int width, int height)
{
    // The generated source runs for a second, of which -frames:v 1 keeps the first frame.
    return QFileInfo(
        tesk::testing::fixtures_detail::made(QStringLiteral("picture-%1-%2x%3.png").arg(colour).arg(width).arg(height),
            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("color=c=%1:s=%2x%3:d=1").arg(colour).arg(width).arg(height),
                QStringLiteral("-frames:v"), QStringLiteral("1")}))
        .absoluteFilePath();
}

// ffprobe's view of a file: streams and format as JSON.
inline QJsonObject probe(const QString& path, const QStringList& extra = {})
{
    // The extra options go in front of the output selection, and the path comes last as the input.
    const ToolRun run = runFfprobe(QStringList{QStringLiteral("-v"), QStringLiteral("error")} + extra
        + QStringList{QStringLiteral("-show_streams"), QStringLiteral("-show_format"), QStringLiteral("-of"),
            QStringLiteral("json"), path});
    if (!run.finished)
        return {};
    // Output that isn't JSON parses to a null document, whose object() is empty, so lookups on it
    // yield defaults.
    return QJsonDocument::fromJson(run.output).object();
}

// Frame `n` of a video as an RGB picture.
inline QImage videoFrame(const QString& path, int n, int width, int height)
{
    // The frame number counts from 0. The comma is escaped because a bare one would end the filter
    // inside the filter graph.
    const ToolRun run = runFfmpeg({QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
        QStringLiteral("-i"), path, QStringLiteral("-vf"), QStringLiteral("select=eq(n\\,%1)").arg(n),
        QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("rawvideo"),
        QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"), QStringLiteral("pipe:1")});
    const QByteArray& output = run.output;
    // Nothing is scaled here, so width and height must be the video's real size. For 320 × 240
    // exactly 230400 bytes are expected; a frame number past the end gives none and returns a null
    // image.
    if (!run.succeeded() || output.size() != qsizetype(width) * height * 3)
        return {};
    QImage image(width, height, QImage::Format_RGB888);
    // Rows are copied one at a time because QImage pads a row to a multiple of four bytes while
    // the raw output is packed. At a width of 322, a row is 966 bytes in the pipe and 968 in the
    // image.
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), output.constData() + qsizetype(y) * width * 3, size_t(width) * 3);
    return image;
}

} // namespace tesk::test
