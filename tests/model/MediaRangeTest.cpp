/*
 * Checks how mediaRange turns a clip's output span and speed timing into the source span to read
 * and the ffmpeg filter texts that retime it. Timing that is not live must give back the clip's
 * own range with empty texts; live timing maps output times into the source range and yields a
 * setpts and a rubberband text. Many texts are compared exactly, so a mere change of number format
 * fails here. liveTiming, ramp and curve build the inputs, and commandsOf takes the asendcmd list
 * apart.
 */
#include "model/settings/MediaRange.h"
#include "model/settings/Speed.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

using namespace tesk;

namespace {

// Changes its own copy of timing, so the caller's object stays as it was. Whole milliseconds up to
// 2^53 are exact as double.
QJsonObject liveTiming(QJsonObject timing, int64_t in, int64_t out)
{
    timing["live"] = true;
    timing["sourceIn"] = double(in);
    timing["sourceOut"] = double(out);
    return timing;
}

// Node times are fractions of the source range, so the slope depends on its length: 1 to 3 over 10
// s rises by 0.2 per second. Equal left and right rates avoid a jump at a node.
QJsonObject ramp(double from, double to)
{
    return {{"preset", "custom"},
        {"nodes",
            QJsonArray{QJsonObject{{"time", 0}, {"left", from}, {"right", from}},
                QJsonObject{{"time", 1}, {"left", to}, {"right", to}}}}};
}

QJsonObject curve(const QString& preset)
{
    return {{"preset", preset}, {"nodes", speedPreset(preset)}};
}

// The asendcmd command list of an audio text, or an empty list.
QStringList commandsOf(const QString& audioFilter)
{
    static const QRegularExpression pattern("^asendcmd=c='([^']*)',");
    const QRegularExpressionMatch match = pattern.match(audioFilter);
    // split keeps empty parts, so a stray ';' shows up as an empty command.
    return match.hasMatch() ? match.captured(1).split(';') : QStringList();
}

struct PlainCase {
    const char* name;
    QJsonObject timing;
    int64_t in, out;
    bool reversed;
};

// Names the case in test listings (the default would print its bytes).
void PrintTo(const PlainCase& c, std::ostream* os)
{
    *os << c.name;
}

class MediaRangePlain : public ::testing::TestWithParam<PlainCase> { };

TEST_P(MediaRangePlain, KeepsTheClipsOwnRange)
{
    const PlainCase& c = GetParam();
    const MediaRange range = mediaRange(c.in, c.out, c.reversed, c.timing);
    EXPECT_EQ(range.startMs, c.in) << c.name;
    EXPECT_EQ(range.durationMs, c.out - c.in) << c.name;
    EXPECT_EQ(range.reversed, c.reversed) << c.name;
    EXPECT_TRUE(range.videoFilter.isEmpty()) << c.name;
    EXPECT_TRUE(range.audioFilter.isEmpty()) << c.name;
}

// The second row's rate of 2 must be ignored while live is false. The third row is live, but its
// source range is empty (3000 to 3000), so the clip's own range stands.
INSTANTIATE_TEST_SUITE_P(NotLive, MediaRangePlain,
    ::testing::Values(PlainCase{"empty", {}, 1000, 4000, false},
        PlainCase{"live false", {{"live", false}, {"sourceOut", 5000}, {"rate", 2}}, 0, 4000, true},
        PlainCase{"no range", {{"live", true}, {"sourceIn", 3000}, {"sourceOut", 3000}}, 10, 20, false},
        PlainCase{"zero length", {}, 500, 500, false}));

TEST(MediaRange, ConstantRateGoldenTexts)
{
    // 5 s of output at rate 2 use up 10 s of source; dividing the clipped time by 2 turns those 10
    // s back into 5.
    const QJsonObject timing = liveTiming({{"rate", 2}, {"preset", "none"}}, 0, 10000);
    const MediaRange range = mediaRange(0, 5000, false, timing);
    EXPECT_EQ(range.startMs, 0);
    EXPECT_EQ(range.durationMs, 10000);
    EXPECT_FALSE(range.reversed);
    EXPECT_EQ(range.videoFilter, "setpts=PTS-STARTPTS,setpts='(0+(clip(T-0,0,10)/2))/TB',");
    EXPECT_EQ(range.audioFilter, "rubberband@speed=tempo=2:pitch=1:formant=preserved,");

    QJsonObject following = timing;
    following["pitchFollow"] = true;
    EXPECT_EQ(mediaRange(0, 5000, false, following).audioFilter, "rubberband@speed=tempo=2:pitch=2:formant=preserved,");
}

TEST(MediaRange, PartOfTheRangeIsSeekedAndRead)
{
    // At half speed, output 1000 to 3000 ms covers 500 to 1500 ms of source. Added to sourceIn
    // 2000, that starts at 2500 and lasts 1000. The clip in the text starts at 0 because the first
    // setpts resets the timestamps.
    const QJsonObject timing = liveTiming({{"rate", 0.5}}, 2000, 12000);
    const MediaRange range = mediaRange(1000, 3000, false, timing);
    EXPECT_EQ(range.startMs, 2500);
    EXPECT_EQ(range.durationMs, 1000);
    EXPECT_EQ(range.videoFilter, "setpts=PTS-STARTPTS,setpts='(0+(clip(T-0,0,1)/0.5))/TB',");
}

TEST(MediaRange, SourceReversedFlipsTheReadDirection)
{
    QJsonObject timing = liveTiming({{"rate", 2}}, 0, 10000);
    timing["sourceReversed"] = true;
    const MediaRange range = mediaRange(0, 5000, false, timing);
    EXPECT_EQ(range.startMs, 0);
    EXPECT_TRUE(range.reversed);
    // Two reversals cancel out, so the source is read forwards again.
    EXPECT_FALSE(mediaRange(0, 5000, true, timing).reversed);

    QJsonObject tail = liveTiming({}, 1000, 3000);
    tail["sourceReversed"] = true;
    const MediaRange first = mediaRange(0, 500, false, tail);
    EXPECT_EQ(first.startMs, 2500); // the last 500 ms of the range, read backwards
    EXPECT_EQ(first.durationMs, 500);
}

TEST(MediaRange, RampGoldenTextAndCommands)
{
    // The source runs out after ln(3)/0.2, about 5.49 s of output, so asking for 6 s still reads
    // just 10 s.
    const QJsonObject timing = liveTiming(ramp(1, 3), 0, 10000);
    const MediaRange range = mediaRange(0, 6000, false, timing);
    EXPECT_EQ(range.startMs, 0);
    EXPECT_EQ(range.durationMs, 10000);
    EXPECT_EQ(
        range.videoFilter, "setpts=PTS-STARTPTS,setpts='(0+(log(max(.000001,1+0.2*(clip(T-0,0,10)))/1)/0.2))/TB',");
    ASSERT_TRUE(range.audioFilter.endsWith("',rubberband@speed=tempo=1:pitch=1:formant=preserved,"));

    const QStringList commands = commandsOf(range.audioFilter);
    // Command times count source seconds: 10 s in steps of 0.02 make 500, and the 501st carries
    // the end rate 3. Each early tempo is the rate at mid-step, first 1 + 0.2 * 0.01 = 1.002.
    ASSERT_EQ(commands.size(), 501);
    EXPECT_EQ(commands[0], "0 rubberband@speed tempo 1.002");
    EXPECT_EQ(commands[1], "0.02 rubberband@speed tempo 1.006");
    EXPECT_EQ(commands[2], "0.04 rubberband@speed tempo 1.01");
    EXPECT_TRUE(commands.last().endsWith(" rubberband@speed tempo 3"));
}

TEST(MediaRange, PitchFollowDoublesTheCommands)
{
    QJsonObject timing = liveTiming(ramp(2, 1), 0, 1000);
    timing["pitchFollow"] = true;
    const MediaRange range = mediaRange(0, 5000, false, timing);
    const QStringList commands = commandsOf(range.audioFilter);
    // 1 s of source has 50 steps, each with a tempo and a pitch command.
    ASSERT_EQ(commands.size(), 100);
    EXPECT_EQ(commands[0], "0 rubberband@speed tempo 1.99");
    EXPECT_EQ(commands[1], "0 rubberband@speed pitch 1.99");
    EXPECT_TRUE(range.audioFilter.endsWith("rubberband@speed=tempo=2:pitch=2:formant=preserved,"));
    // A falling rate gives a negative slope inside the logarithm.
    EXPECT_TRUE(range.videoFilter.contains("log(max(.000001,2+-1*(clip(T-0,0,1)))/2)/-1"))
        << range.videoFilter.toStdString();
}

TEST(MediaRange, CurveTermsAndCommandsFollowPlayOrder)
{
    const QJsonObject timing = liveTiming(curve("flashOut"), 0, 1000);
    const MediaRange range = mediaRange(0, speedDuration(1000, timing), false, timing);
    EXPECT_EQ(range.durationMs, 1000);
    // Each segment played adds one "+(" term to the sum, so this counts three segments.
    EXPECT_EQ(range.videoFilter.count("+("), 3);
    EXPECT_TRUE(range.videoFilter.startsWith("setpts=PTS-STARTPTS,setpts='(0+(clip(T-0,0,0.45)/1)+(log("));
    EXPECT_TRUE(range.audioFilter.endsWith("rubberband@speed=tempo=1:pitch=1:formant=preserved,"));

    const QStringList commands = commandsOf(range.audioFilter);
    ASSERT_FALSE(commands.isEmpty());
    double previous = -1;
    for (const QString& command : commands) {
        ASSERT_FALSE(command.isEmpty()); // no stray ';' at either end
        const double time = command.section(' ', 0, 0).toDouble();
        EXPECT_GT(time, previous) << command.toStdString();
        EXPECT_LT(time, 1.0);
        previous = time;
    }
    EXPECT_EQ(commands.first(), "0 rubberband@speed tempo 1");

    // Played backwards, the last segment comes first and starts at its end rate.
    const MediaRange backwards = mediaRange(0, speedDuration(1000, timing), true, timing);
    EXPECT_TRUE(backwards.reversed);
    EXPECT_TRUE(
        backwards.videoFilter.startsWith("setpts=PTS-STARTPTS,setpts='(0+(log(max(.000001,6+-10*(clip(T-0,0,0.3"))
        << backwards.videoFilter.toStdString();
    EXPECT_TRUE(backwards.audioFilter.endsWith("rubberband@speed=tempo=6:pitch=1:formant=preserved,"));
}

TEST(MediaRange, OneConstantSegmentGetsNoCommands)
{
    // Inside hero's slow middle (source 4000..6500 ms at 0.35).
    const QJsonObject timing = liveTiming(curve("hero"), 0, 10000);
    const double from = speedOutputTime(10000, timing, 4500);
    const double to = speedOutputTime(10000, timing, 6000);
    // The start is rounded up and the end down, which keeps the span within source 4500 to 6000
    // ms.
    const MediaRange range = mediaRange(int64_t(from + 1), int64_t(to), false, timing);
    EXPECT_FALSE(range.audioFilter.contains("asendcmd"));
    EXPECT_EQ(range.videoFilter.count("+("), 1);
    EXPECT_EQ(range.audioFilter, "rubberband@speed=tempo=0.35:pitch=1:formant=preserved,");
}

TEST(MediaRange, LongRangesUseALongerStep)
{
    const QJsonObject timing = liveTiming(curve("flashIn"), 0, 1000000);
    const MediaRange range = mediaRange(0, 2000000, false, timing);
    const QStringList commands = commandsOf(range.audioFilter);
    // At 0.02 s the 1000 s range would need 50000 commands; 0.05 s brings that down to about
    // 20000.
    EXPECT_EQ(commands[1].section(' ', 0, 0), "0.05");
    EXPECT_NEAR(commands.size(), 20000, 3);
}

TEST(MediaRange, EmptyOverlapMapsToZero)
{
    const QJsonObject timing = liveTiming({{"rate", 2}}, 0, 10000);
    // Start and end coincide, so no segment adds a term: the sum stays 0, the tempo is 1 despite
    // the rate of 2, and the duration is held at 1 ms.
    const MediaRange range = mediaRange(3000, 3000, false, timing);
    EXPECT_EQ(range.durationMs, 1);
    EXPECT_EQ(range.videoFilter, "setpts=PTS-STARTPTS,setpts='(0)/TB',");
    EXPECT_EQ(range.audioFilter, "rubberband@speed=tempo=1:pitch=1:formant=preserved,");
}

} // namespace
