/*
 * Checks the ffmpeg argument lists piece by piece: how milliseconds become the text of seconds,
 * how an input is opened and cut to a range, and how raw frames go to standard output. Order is
 * part of what is compared, because ffmpeg applies an option to the next file named after it.
 */
#include "platform/FfmpegArgs.h"

#include <gtest/gtest.h>

using namespace tesk::platform;

namespace {

TEST(FfmpegArgs, SecondsAreExactToTheMillisecond)
{
    struct Row {
        const char* name;
        qint64 ms;
        const char* text;
    };
    // 90061001 ms is 90061 whole seconds and 1 ms, so the text must pad the 1 to "001" and must
    // not wrap at a day. For -250 the whole seconds are 0, which has no sign of its own, so the
    // minus has to be kept separately.
    const Row rows[] = {
        {"zero", 0, "0.000"},
        {"oneMillisecond", 1, "0.001"},
        {"underASecond", 999, "0.999"},
        {"wholeSeconds", 5000, "5.000"},
        {"longerThanADay", 90061001, "90061.001"},
        {"beforeTheStart", -250, "-0.250"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ffmpeg::seconds(row.ms), QString::fromLatin1(row.text)) << row.name;
}

TEST(FfmpegArgs, AnInputOpensLocalFilesOnlyAndSeeksBeforeIt)
{
    const QString path = QStringLiteral("/media/a b.mp4");
    EXPECT_EQ(ffmpeg::input(path),
        (QStringList{QStringLiteral("-protocol_whitelist"), QStringLiteral("file"), QStringLiteral("-i"), path}));
    EXPECT_EQ(ffmpeg::input(path, {1500, 250}),
        (QStringList{QStringLiteral("-ss"), QStringLiteral("1.500"), QStringLiteral("-t"), QStringLiteral("0.250"),
            QStringLiteral("-protocol_whitelist"), QStringLiteral("file"), QStringLiteral("-i"), path}));
    EXPECT_EQ(ffmpeg::input(path, {1500}),
        (QStringList{QStringLiteral("-ss"), QStringLiteral("1.500"), QStringLiteral("-protocol_whitelist"),
            QStringLiteral("file"), QStringLiteral("-i"), path}))
        << "without a length the input is read to its end";
    // Only the range options are looked at here. Dropping "-t" for a zero length would make ffmpeg
    // read to the end.
    EXPECT_EQ(ffmpeg::input(path, {0, 0}).mid(0, 4),
        (QStringList{QStringLiteral("-ss"), QStringLiteral("0.000"), QStringLiteral("-t"), QStringLiteral("0.000")}))
        << "a zero length is still a length";
}

TEST(FfmpegArgs, RawOutputWritesFramesOfTheFormatToStandardOutput)
{
    EXPECT_EQ(ffmpeg::rawOutput(QStringLiteral("gray")),
        (QStringList{QStringLiteral("-pix_fmt"), QStringLiteral("gray"), QStringLiteral("-c:v"),
            QStringLiteral("rawvideo"), QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("pipe:1")}));
}

} // namespace
