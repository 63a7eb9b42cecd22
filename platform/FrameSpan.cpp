/*
 * Turns a span of video into ffmpeg arguments that write raw frames to standard output.
 * arguments() joins input, length, filter chain and pixel format, while frameBytes() tells a
 * reader how many bytes make up one frame.
 */
#include "platform/FrameSpan.h"

#include <algorithm>

namespace tesk::platform {

QString joinedFilters(const QStringList& filters)
{
    QStringList parts;
    for (QString filter : filters) {
        // A trailing comma would leave an empty filter in the joined chain.
        while (filter.endsWith(QLatin1Char(',')))
            filter.chop(1);
        if (!filter.isEmpty())
            parts << filter;
    }
    return parts.join(QLatin1Char(','));
}

qint64 FrameSpan::frameBytes() const
{
    const qint64 pixelBytes = pixels == Pixels::Gray ? 1 : 4;
    // Widened before multiplying; 1920 by 1080 in BGRA gives 8294400 bytes, a negative side gives
    // 0.
    return qint64(std::max(0, size.width())) * std::max(0, size.height()) * pixelBytes;
}

QString FrameSpan::filter() const
{
    const bool gray = pixels == Pixels::Gray;
    // Frames to be analysed are averaged down; pictures keep their detail.
    const QString sized = QStringLiteral("scale=%1:%2:flags=%3,format=%4")
                              .arg(size.width())
                              .arg(size.height())
                              .arg(gray ? QStringLiteral("area") : QStringLiteral("bicubic"),
                                  gray ? QStringLiteral("gray") : QStringLiteral("bgra"));
    const QString paced = QStringLiteral("fps=%1").arg(QString::number(rate, 'f', 8));
    // ffmpeg's reverse holds all its frames in memory, so gray ones are scaled down first; the
    // filters in `before` then see the small size.
    if (reversed && gray)
        return joinedFilters({sized, QStringLiteral("reverse"), before, paced});
    return joinedFilters({reversed ? QStringLiteral("reverse") : QString(), before, paced, sized});
}

QStringList FrameSpan::arguments(const QString& filterScript) const
{
    const QString threadCount = QString::number(std::max(1, threads));
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
        QStringLiteral("-threads"), threadCount, QStringLiteral("-filter_threads"), threadCount};
    arguments += ffmpeg::input(path, range);
    // Placed after the input, this -t limits the output, unlike the range's length, which limits
    // what is read.
    if (lengthMs >= 0)
        arguments << QStringLiteral("-t") << ffmpeg::seconds(lengthMs);
    arguments << QStringLiteral("-map") << QStringLiteral("0:v:0") << QStringLiteral("-an");
    // A script replaces the chain from filter() entirely, so it must do its own scaling and
    // pacing.
    if (filterScript.isEmpty())
        arguments << QStringLiteral("-vf") << filter();
    else
        arguments << QStringLiteral("-filter_script:v") << filterScript;
    return arguments + ffmpeg::rawOutput(pixels == Pixels::Gray ? QStringLiteral("gray") : QStringLiteral("bgra"));
}

} // namespace tesk::platform
