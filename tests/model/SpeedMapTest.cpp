/*
 * Checks the map between a clip's source time and its output time: its segments, total length,
 * lookups both ways and playback rate. The free functions take the settings document on each call,
 * while SpeedMapCache and ClipSpeed hold on to a map between calls. Documents come from
 * curveTiming, which stores a rate and a curve, and liveTiming, which adds a source range and the
 * live flag. speedMediaTime goes from output time to media time and speedCacheTime goes back, both
 * in whole milliseconds, whereas speedSourceTime and speedOutputTime work in fractions.
 */
#include "model/settings/SpeedMap.h"
#include "model/settings/Speed.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>

using namespace tesk;

namespace {

// Stores the preset's nodes beside its name. The nodes take effect under a curve name; under
// "none" the map uses the rate alone. The rate scales the node rates, so a rate of 2 over a flat
// curve of 1 plays at 2.
QJsonObject curveTiming(const QString& preset, double rate = 1)
{
    return {{"rate", rate}, {"preset", preset}, {"nodes", speedPreset(preset)}};
}

// Takes the document by value, so the caller's own object stays unchanged. `out` is exclusive: a
// range of 1000 to 3000 covers 2000 ms and its last media time is 2999. Whole milliseconds stay
// exact as doubles up to 2^53.
QJsonObject liveTiming(QJsonObject timing, int64_t in, int64_t out, bool reversed = false)
{
    timing["live"] = true;
    timing["sourceIn"] = double(in);
    timing["sourceOut"] = double(out);
    timing["sourceReversed"] = reversed;
    return timing;
}

TEST(SpeedMap, EmptyDocumentIsTheIdentity)
{
    const QList<SpeedSegment> map = speedSegments(4000, {});
    ASSERT_EQ(map.size(), 1);
    EXPECT_EQ(map[0].sourceStart, 0);
    EXPECT_EQ(map[0].sourceEnd, 4000);
    EXPECT_EQ(map[0].rateStart, 1);
    EXPECT_EQ(map[0].rateEnd, 1);
    EXPECT_EQ(map[0].outputEnd, 4000);
    EXPECT_EQ(speedDuration(4000, {}), 4000);
    EXPECT_FALSE(liveSpeed({}));
    EXPECT_EQ(speedRateAt({}, 100), 1.0);
    EXPECT_EQ(speedCacheTime({}, 1234), 1234);
    EXPECT_EQ(speedMediaTime({}, 1234), 1234);
}

TEST(SpeedMap, ConstantRateAndClamping)
{
    // Output length is source length divided by rate, so 10000 ms at rate 2 last 5000 ms.
    const QList<SpeedSegment> doubled = speedSegments(10000, {{"rate", 2}, {"preset", "none"}});
    ASSERT_EQ(doubled.size(), 1);
    EXPECT_DOUBLE_EQ(doubled[0].outputEnd, 5000);
    EXPECT_EQ(speedDuration(10000, {{"rate", 2}}), 5000);

    // A rate outside 0.1 to 10 is pulled to the nearer bound before it is used: 20 acts as 10 and
    // gives 1000 / 10 = 100 ms, 0.01 acts as 0.1 and gives 10000 ms.
    EXPECT_EQ(speedSegments(1000, {{"rate", 20}})[0].rateStart, 10);
    EXPECT_EQ(speedDuration(1000, {{"rate", 20}}), 100);
    EXPECT_EQ(speedSegments(1000, {{"rate", 0.01}})[0].rateEnd, 0.1);
    EXPECT_EQ(speedDuration(1000, {{"rate", 0.01}}), 10000);

    // A wrongly typed rate reads as its default.
    EXPECT_EQ(speedDuration(1000, {{"rate", "2"}}), 1000);
    // An empty source still lasts 1 ms.
    EXPECT_EQ(speedDuration(0, {}), 1);
}

TEST(SpeedMap, CurveNodesOnlyApplyWithACurvePreset)
{
    const QJsonArray hero = speedPreset("hero");
    EXPECT_EQ(speedSegments(1000, {{"preset", "none"}, {"nodes", hero}, {"rate", 2}}).size(), 1);
    EXPECT_EQ(speedDuration(1000, {{"preset", "none"}, {"nodes", hero}, {"rate", 2}}), 500);
    // One node spans no time, so the map falls back to the constant rate: 1000 / 0.5 = 2000 ms.
    const QJsonObject oneNode{{"preset", "custom"}, {"nodes", QJsonArray{hero.first()}}, {"rate", 0.5}};
    EXPECT_EQ(speedSegments(1000, oneNode).size(), 1);
    EXPECT_EQ(speedDuration(1000, oneNode), 2000);
    EXPECT_EQ(speedSegments(1000, curveTiming("hero")).size(), 5);
}

TEST(SpeedMap, FlashOutSegments)
{
    // Over 1000 ms this curve holds rate 1 up to 450, climbs to 3 at 700 and to 6 at 1000, which
    // gives one segment of each kind: flat, ramp, steeper ramp.
    const QList<SpeedSegment> map = speedSegments(1000, curveTiming("flashOut"));
    ASSERT_EQ(map.size(), 3);
    EXPECT_DOUBLE_EQ(map[0].sourceEnd, 450);
    EXPECT_DOUBLE_EQ(map[0].outputEnd, 450);
    EXPECT_DOUBLE_EQ(map[1].rateStart, 1);
    EXPECT_DOUBLE_EQ(map[1].rateEnd, 3);
    // The rate is linear over source time, so a ramp's output length is the integral of 1 / rate:
    // length * ln(end / start) / (end - start). The 250 ms from rate 1 to 3 last about 137.33 ms,
    // and the 300 ms from 3 to 6 about 69.31 ms.
    EXPECT_NEAR(map[1].outputEnd - map[1].outputStart, 250 * std::log(3.0) / 2, 1e-9);
    EXPECT_NEAR(map[2].outputEnd - map[2].outputStart, 300 * std::log(2.0) / 3, 1e-9);
    // Each segment has to start where the one before it ended, or output times at the joint would
    // have no source time, or two.
    EXPECT_DOUBLE_EQ(map[1].outputStart, map[0].outputEnd);
    EXPECT_DOUBLE_EQ(map[2].outputStart, map[1].outputEnd);
    EXPECT_NEAR(map[2].outputEnd, 656.64, 0.01);
    // 450 + 137.33 + 69.31 = 656.64, rounded to a whole millisecond.
    EXPECT_EQ(speedDuration(1000, curveTiming("flashOut")), 657);
}

// One curve to send through the map and back. `duration` is the source length in milliseconds; it
// stands apart from the timing because the functions under test take it as an argument.
struct CurveCase {
    const char* name;
    QJsonObject timing;
    int64_t duration;
};

// Names the case in test listings (the default would print its bytes).
void PrintTo(const CurveCase& c, std::ostream* os)
{
    *os << c.name;
}

// Holds no state; each entry of the Curves list below becomes a test of its own.
class SpeedRoundTrip : public ::testing::TestWithParam<CurveCase> { };

TEST_P(SpeedRoundTrip, ForwardThenInverseGivesTheSourceTimeBack)
{
    const CurveCase& c = GetParam();
    const double last = speedSegments(c.duration, c.timing).last().outputEnd;
    // Starts below 0 so that the first output time, which is 0, counts as an increase.
    double previous = -1;
    // Adding up a fractional step can overshoot the end by a rounding error and skip the last
    // sample, so the end is checked by itself after the loop.
    for (double s = 0; s <= c.duration; s += c.duration / 997.0) {
        const double t = speedOutputTime(c.duration, c.timing, s);
        EXPECT_GT(t, previous) << c.name << " s=" << s; // strictly increasing
        EXPECT_LE(t, last + 1e-9) << c.name;
        // The tolerance is absolute, so it is tightest for the longest source, 987654 ms. It can
        // be this small because both lookups return fractions of a millisecond.
        EXPECT_NEAR(speedSourceTime(c.duration, c.timing, t), s, 1e-6) << c.name << " s=" << s;
        previous = t;
    }
    EXPECT_NEAR(speedSourceTime(c.duration, c.timing, speedOutputTime(c.duration, c.timing, c.duration)),
        double(c.duration), 1e-6);
}

// A span runs from one node's right rate to the next node's left rate: 0.5 to 2, then 8 to 0.2,
// then 3 to 0.7. Output time must stay continuous and increasing across the jumps from 2 to 8 and
// from 0.2 to 3.
QJsonObject steppedCurve()
{
    // Rate steps at the inner nodes (left != right), plus a ramp down.
    return {{"preset", "custom"},
        {"nodes",
            QJsonArray{QJsonObject{{"time", 0}, {"left", 1}, {"right", 0.5}},
                QJsonObject{{"time", 0.3}, {"left", 2}, {"right", 8}},
                QJsonObject{{"time", 0.6}, {"left", 0.2}, {"right", 3}},
                QJsonObject{{"time", 1}, {"left", 0.7}, {"right", 0.7}}}}};
}

// Mixes constant rates, presets with and without a base rate, and a stepped curve. Rate 3 over
// 7777 ms ends at 2592.33, so the end of the map need not fall on a whole millisecond.
INSTANTIATE_TEST_SUITE_P(Curves, SpeedRoundTrip,
    ::testing::Values(CurveCase{"flat", {}, 10000}, CurveCase{"rate3", {{"rate", 3}}, 7777},
        CurveCase{"montage", curveTiming("montage"), 10000}, CurveCase{"hero", curveTiming("hero", 0.5), 12345},
        CurveCase{"bullet", curveTiming("bullet"), 60000}, CurveCase{"jump", curveTiming("jump", 1.5), 3000},
        CurveCase{"flashIn", curveTiming("flashIn"), 1000}, CurveCase{"flashOut", curveTiming("flashOut"), 987654},
        CurveCase{"stepped", steppedCurve(), 20000}));

TEST(SpeedMap, AFlatCurveWithoutNodesIsTheFlatCurveWithThem)
{
    const QList<SpeedSegment> bare = speedSegments(1000, {{"rate", 2}});
    const QList<SpeedSegment> drawn
        = speedSegments(1000, {{"rate", 2}, {"preset", "custom"}, {"nodes", speedPreset("none")}});
    ASSERT_EQ(bare.size(), 1);
    // Compares every field of the segments, so a curve that happens to be flat must give the very
    // same map as a bare rate, not merely the same length.
    EXPECT_EQ(bare, drawn);
    EXPECT_EQ(bare[0].sourceEnd, 1000);
    EXPECT_EQ(bare[0].outputEnd, 500);
    EXPECT_EQ(bare[0].rateStart, 2);
    EXPECT_EQ(bare[0].rateEnd, 2);
}

TEST(SpeedMap, LookupsClampOutsideTheRange)
{
    const QJsonObject timing = curveTiming("flashOut");
    // The unrounded end, about 656.64. Times past it answer with the last source time, and times
    // below 0 answer with 0.
    const double length = speedSegments(1000, timing).last().outputEnd;
    EXPECT_EQ(speedOutputTime(1000, timing, -50), 0);
    EXPECT_DOUBLE_EQ(speedOutputTime(1000, timing, 5000), length);
    EXPECT_EQ(speedSourceTime(1000, timing, length + 10), 1000);
    EXPECT_EQ(speedSourceTime(1000, timing, -10), 0);
}

TEST(SpeedMap, RoundsHalvesAwayFromZero)
{
    // Halves move outward on both sides of zero, so 2.5 becomes 3 and -2.5 becomes -3. Rounding by
    // adding 0.5 and flooring would give -2 for the latter.
    EXPECT_EQ(roundSpeedTime(2.5), 3);
    EXPECT_EQ(roundSpeedTime(-2.5), -3);
    EXPECT_EQ(roundSpeedTime(2.4999), 2);
    EXPECT_EQ(roundSpeedTime(-0.5), -1);
    EXPECT_EQ(roundSpeedTime(-0.49), 0);
    // 5 ms at double speed last 2.5 ms.
    EXPECT_EQ(speedDuration(5, {{"rate", 2}}), 3);
    EXPECT_EQ(speedCacheTime(liveTiming({{"rate", 2}}, 0, 100), 5), 3);
}

TEST(SpeedMap, ReversedSourceRange)
{
    // A reversed range counts down from its last millisecond: media = out - 1 - source. Output 0
    // gives 3000 - 1 - 0 = 2999 and output 1999 gives 1000; later times stay at 1000.
    const QJsonObject timing = liveTiming({}, 1000, 3000, true);
    EXPECT_EQ(speedMediaTime(timing, 0), 2999);
    EXPECT_EQ(speedMediaTime(timing, 1999), 1000);
    EXPECT_EQ(speedMediaTime(timing, 5000), 1000);
    EXPECT_EQ(speedCacheTime(timing, 2999), 0);
    EXPECT_EQ(speedCacheTime(timing, 1000), 1999);
}

TEST(SpeedMap, MediaAndCacheTimesAreInverse)
{
    const QJsonObject timing = liveTiming(curveTiming("bullet"), 5000, 25000);
    for (int64_t media = 5000; media < 25000; media += 701) {
        const int64_t output = speedCacheTime(timing, media);
        // The cache time is rounded to a whole millisecond, an error of up to 0.5 ms that the rate
        // multiplies on the way back. At the highest node rate, 10, that is 5 ms plus the final
        // rounding, which 10 covers.
        EXPECT_NEAR(double(speedMediaTime(timing, output)), double(media), 10) << media;
    }
}

TEST(SpeedMap, LiveFlagIsHonouredOnlyWhereItShouldBe)
{
    // 500 ms of output at rate 2 use 1000 ms of source, which the range start of 1000 moves to
    // media time 2000.
    QJsonObject timing{{"rate", 2}, {"sourceIn", 1000}, {"sourceOut", 3000}};
    // Not live: media and cache times still map, rate and limit do not.
    EXPECT_EQ(speedMediaTime(timing, 500), 2000);
    EXPECT_EQ(speedCacheTime(timing, 2000), 500);
    EXPECT_EQ(speedRateAt(timing, 500), 1.0);
    EXPECT_EQ(speedLimit(timing, 9000), 9000);

    timing["live"] = true;
    EXPECT_TRUE(liveSpeed(timing));
    EXPECT_EQ(speedRateAt(timing, 500), 2.0);
    // The range holds 2000 ms of media, which last 1000 ms at rate 2. That replaces the 9000
    // passed in, the value returned while the settings are not live.
    EXPECT_EQ(speedLimit(timing, 9000), 1000);

    // An empty range outweighs the live flag: with nothing to remap, the limit is handed back as
    // given.
    timing["sourceOut"] = 1000;
    EXPECT_FALSE(liveSpeed(timing));
    EXPECT_EQ(speedLimit(timing, 9000), 9000);
}

TEST(SpeedMap, ACacheAnswersOnlyForTheRangeAndSettingsItsMapWasMadeOf)
{
    // `find` looks without building and gives null on a miss, while `of` builds the map if needed
    // and keeps it. One map is kept at a time, matched by duration and by the value of the
    // settings.
    SpeedMapCache maps;
    const QJsonObject flashOut = liveTiming(curveTiming("flashOut"), 0, 1000);
    const QJsonObject doubled = liveTiming({{"rate", 2}}, 0, 1000);
    EXPECT_EQ(maps.find(1000, flashOut), nullptr) << "nothing is kept at first";
    // Answers correctly with nothing kept, so callers need not fill the cache first.
    EXPECT_EQ(speedLimit(flashOut, 9000, maps), 657);

    EXPECT_EQ(maps.of(1000, flashOut).outputLength(), 657);
    ASSERT_NE(maps.find(1000, flashOut), nullptr);
    EXPECT_NE(maps.find(1000, liveTiming(curveTiming("flashOut"), 0, 1000)), nullptr) << "equal settings made apart";
    EXPECT_EQ(maps.find(2000, flashOut), nullptr) << "another range";
    EXPECT_EQ(maps.find(1000, doubled), nullptr) << "other settings";
    EXPECT_EQ(speedLimit(doubled, 9000, maps), 500) << "other settings read their own map";
    EXPECT_EQ(speedLimit(liveTiming(curveTiming("flashOut"), 0, 2000), 9000, maps), 1313) << "another range";

    EXPECT_EQ(maps.of(1000, doubled).outputLength(), 500);
    EXPECT_EQ(maps.find(1000, flashOut), nullptr) << "the new map took the old one's place";
    EXPECT_EQ(speedLimit(flashOut, 9000, maps), 657);
    EXPECT_EQ(speedLimit(doubled, 9000, maps), 500);
}

TEST(SpeedMap, DocumentWithoutSourceRangeLeavesTimesAlone)
{
    // A timing document with no remapped range must not collapse every time to 0.
    const QList<QJsonObject> documents{{{"rate", 2}}, {{"rate", 2}, {"sourceIn", 3000}, {"sourceOut", 3000}},
        {{"rate", 0.5}, {"sourceIn", 4000}, {"sourceOut", 1000}, {"live", true}}, curveTiming("hero")};
    // These are a missing range, an empty one, one that runs backwards although flagged live, and
    // a curve without a range. Each must act as no mapping at all, in both directions.
    for (const QJsonObject& timing : documents) {
        for (int64_t t : {0, 1, 999, 123456}) {
            EXPECT_EQ(speedMediaTime(timing, t), t);
            EXPECT_EQ(speedCacheTime(timing, t), t);
        }
    }
}

TEST(SpeedMap, RateAtFollowsTheCurve)
{
    const QJsonObject timing = liveTiming(curveTiming("flashOut"), 0, 1000);
    EXPECT_DOUBLE_EQ(speedRateAt(timing, 0), 1);
    EXPECT_DOUBLE_EQ(speedRateAt(timing, 200), 1);
    // Output 500 lies 50 ms into the first ramp. There (250 / 2) * ln(rate) = 50, so the rate is
    // e^0.4, about 1.492, and s is about 511.5. The expected rate below follows from s by the
    // straight line from 1 to 3.
    const double s = speedSourceTime(1000, timing, 500);
    ASSERT_GT(s, 450);
    ASSERT_LT(s, 700);
    EXPECT_NEAR(speedRateAt(timing, 500), 1 + 2 * (s - 450) / 250, 1e-9);
    // The rounded duration, 657, lies just past the real end at 656.64, so the lookup clamps to
    // the curve's final rate.
    EXPECT_NEAR(speedRateAt(timing, speedDuration(1000, timing)), 6, 1e-9);
}

TEST(ClipSpeed, AnswersForTheSettingsItWasMadeOf)
{
    QJsonObject timing = liveTiming({{"rate", 2}}, 2000, 6000);
    const ClipSpeed speed(timing);
    // The settings change after it was made: it keeps the map it read.
    timing["rate"] = 4;
    EXPECT_FALSE(speed.empty());
    EXPECT_EQ(speed.mediaTime(500), 3000);
    EXPECT_EQ(speed.cacheTime(3000), 500);
    EXPECT_EQ(speed.rateAt(500), 2.0);
    EXPECT_EQ(ClipSpeed(timing).mediaTime(500), 4000);

    // 1999 ms of output use 3998 ms of source, and 6000 - 1 - 3998 = 2001.
    const ClipSpeed reversed(liveTiming({{"rate", 2}}, 2000, 6000, true));
    EXPECT_EQ(reversed.mediaTime(0), 5999);
    EXPECT_EQ(reversed.mediaTime(1999), 2001);
    EXPECT_EQ(reversed.mediaTime(5000), 2000) << "clamped to the range's start";

    QJsonObject resting = liveTiming({{"rate", 2}}, 2000, 6000);
    resting["live"] = false;
    EXPECT_EQ(ClipSpeed(resting).mediaTime(500), 3000) << "a range maps media times live or not";
    EXPECT_EQ(ClipSpeed(resting).rateAt(500), 1.0) << "only live settings change the playback rate";
}

TEST(ClipSpeed, WithoutSettingsTimesPassThrough)
{
    const ClipSpeed none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none, ClipSpeed(QJsonObject()));
    EXPECT_EQ(none.mediaTime(1234), 1234);
    EXPECT_EQ(none.cacheTime(1234), 1234);
    EXPECT_EQ(none.rateAt(1234), 1.0);
    // Settings without a range are not empty, though they change no media time. `empty` tells
    // whether there are settings, not whether they map anything.
    const ClipSpeed noRange(QJsonObject{{"rate", 2}});
    EXPECT_FALSE(noRange.empty());
    EXPECT_EQ(noRange.mediaTime(1234), 1234);
}

// Looks holding one compare by the map it gives: a changed rate or range is a change, keys the map
// does not read are not.
TEST(ClipSpeed, ComparesByTheMapItGives)
{
    const QJsonObject hero = liveTiming(curveTiming("hero"), 0, 9000);
    QJsonObject unread = hero;
    unread["beatStrength"] = 10;
    EXPECT_EQ(ClipSpeed(hero), ClipSpeed(unread));
    QJsonObject faster = hero;
    faster["rate"] = 2;
    EXPECT_NE(ClipSpeed(hero), ClipSpeed(faster));
    QJsonObject longer = hero;
    // A single millisecond more of source is enough to make two maps differ.
    longer["sourceOut"] = 9001;
    EXPECT_NE(ClipSpeed(hero), ClipSpeed(longer));
    // The preset still says "hero", so the difference must come from the nodes themselves.
    QJsonObject otherNodes = hero;
    otherNodes["nodes"] = speedPreset("jump");
    EXPECT_NE(ClipSpeed(hero), ClipSpeed(otherNodes));
}

} // namespace
