/*
 * Builds argument lists that callers join into one ffmpeg command; order matters, since ffmpeg
 * applies options to the next file named.
 */
#include "platform/FfmpegArgs.h"

namespace tesk::platform::ffmpeg {

QString seconds(qint64 ms)
{
    // Always a decimal point, whatever the locale: 1250 gives "1.250".
    return QString::number(double(ms) / 1000.0, 'f', 3);
}

QStringList input(const QString& path)
{
    return {QStringLiteral("-protocol_whitelist"), QStringLiteral("file"), QStringLiteral("-i"), path};
}

QStringList input(const QString& path, Range range)
{
    QStringList arguments{QStringLiteral("-ss"), seconds(range.startMs)};
    // Zero is still passed on as a length; only a negative one leaves out -t.
    if (range.lengthMs >= 0)
        arguments << QStringLiteral("-t") << seconds(range.lengthMs);
    return arguments + input(path);
}

QStringList rawOutput(const QString& pixelFormat)
{
    return {QStringLiteral("-pix_fmt"), pixelFormat, QStringLiteral("-c:v"), QStringLiteral("rawvideo"),
        QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("pipe:1")};
}

} // namespace tesk::platform::ffmpeg
