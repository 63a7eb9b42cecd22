/*
 * Checks how a FrameSpan becomes an ffmpeg filter chain, a frame size in bytes and a whole command
 * line. span() builds the common value, and a test then changes the fields it is about. filter()
 * settles the order of the steps, and arguments() puts that chain between the input and output
 * options or names a script file in its place.
 */
#include "platform/FrameSpan.h"

#include <gtest/gtest.h>

using namespace tesk::platform;

namespace {

FrameSpan span(FrameSpan::Pixels pixels, bool reversed, const QString& before)
{
    FrameSpan value;
    value.path = QStringLiteral("/media/a.mp4");
    value.rate = 12.5;
    value.size = QSize(64, 36);
    value.pixels = pixels;
    value.reversed = reversed;
    value.before = before;
    return value;
}

TEST(FrameSpan, TheChainTakesRateSizeAndPixelsAfterWhatComesBefore)
{
    // The reverse filter holds all its frames in memory, so reversed gray frames are first scaled
    // down to 64 * 36 = 2304 bytes each. Pictures are reversed before scaling instead. The text in
    // `before` may end in a comma or not; both forms must join with exactly one.
    const struct {
        const char* reason;
        FrameSpan value;
        const char* chain;
    } rows[] = {
        {"gray frames are averaged down", span(FrameSpan::Pixels::Gray, false, {}),
            "fps=12.50000000,scale=64:36:flags=area,format=gray"},
        {"a retimed source is retimed first", span(FrameSpan::Pixels::Gray, false, QStringLiteral("setpts=2*PTS,")),
            "setpts=2*PTS,fps=12.50000000,scale=64:36:flags=area,format=gray"},
        {"reversed gray frames shrink before the reverse holds them",
            span(FrameSpan::Pixels::Gray, true, QStringLiteral("setpts=2*PTS")),
            "scale=64:36:flags=area,format=gray,reverse,setpts=2*PTS,fps=12.50000000"},
        {"pictures keep their detail", span(FrameSpan::Pixels::Bgra, false, {}),
            "fps=12.50000000,scale=64:36:flags=bicubic,format=bgra"},
        {"reversed pictures are reversed as decoded", span(FrameSpan::Pixels::Bgra, true, {}),
            "reverse,fps=12.50000000,scale=64:36:flags=bicubic,format=bgra"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.value.filter(), QString::fromLatin1(row.chain)) << row.reason;
}

TEST(FrameSpan, AFrameIsOneByteAPixelInGrayAndFourInBgra)
{
    // 64 * 36 is 2304 bytes in gray and 9216 in bgra. A span with nothing filled in has frames of
    // 0 bytes.
    EXPECT_EQ(span(FrameSpan::Pixels::Gray, false, {}).frameBytes(), 64 * 36);
    EXPECT_EQ(span(FrameSpan::Pixels::Bgra, false, {}).frameBytes(), 64 * 36 * 4);
    FrameSpan empty;
    EXPECT_EQ(empty.frameBytes(), 0);
}

TEST(FrameSpan, TheCommandLineReadsTheFirstVideoStreamOfALocalFileToRawFrames)
{
    FrameSpan value = span(FrameSpan::Pixels::Bgra, false, {});
    // The two lengths land in different places: the range's 2000 ms becomes the "-t" before "-i"
    // and bounds what is read, while lengthMs becomes the "-t" after it and bounds what is
    // written.
    value.range = {1500, 2000};
    value.lengthMs = 1000;
    value.threads = 2;
    EXPECT_EQ(value.arguments(),
        (QStringList{"-v", "error", "-nostdin", "-threads", "2", "-filter_threads", "2", "-ss", "1.500", "-t", "2.000",
            "-protocol_whitelist", "file", "-i", "/media/a.mp4", "-t", "1.000", "-map", "0:v:0", "-an", "-vf",
            "fps=12.50000000,scale=64:36:flags=bicubic,format=bgra", "-pix_fmt", "bgra", "-c:v", "rawvideo", "-f",
            "rawvideo", "pipe:1"}));

    const QStringList scripted = span(FrameSpan::Pixels::Gray, false, {}).arguments(QStringLiteral("/tmp/chain"));
    EXPECT_FALSE(scripted.contains(QStringLiteral("-vf")));
    const qsizetype script = scripted.indexOf(QStringLiteral("-filter_script:v"));
    // An absent option has index -1, which fails here as well, so script + 1 below always points
    // behind a real option.
    ASSERT_GT(script, scripted.indexOf(QStringLiteral("-i")));
    EXPECT_EQ(scripted.value(script + 1), QStringLiteral("/tmp/chain"));
    EXPECT_FALSE(scripted.contains(QStringLiteral("-t"))) << "without lengths the whole input is read";
}

TEST(FrameSpan, JoinedFiltersLeaveOutEmptyPiecesAndStrayCommas)
{
    EXPECT_EQ(joinedFilters({QStringLiteral("a,"), QString(), QStringLiteral("b,,"), QStringLiteral("c")}),
        QStringLiteral("a,b,c"));
    EXPECT_EQ(joinedFilters({}), QString());
}

} // namespace
