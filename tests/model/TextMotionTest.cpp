/*
 * Exercises text motion on clips through three functions: evaluateTextMotion applies animations
 * and object tracking to a transform at a given time, adjustTextMotion rewrites stored motion for
 * a time shift and a clip length, and validTextMotion judges the stored JSON. The settings sit in
 * transform.visual under textAnimations and textTrackData, with textTrackingEnabled as the switch
 * for tracking. Small builders produce those JSON shapes for the tests. Evaluation adds its result
 * to the transform it receives, so a test builds a fresh transform for each time it samples.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <numbers>

#include "model/settings/TextMotion.h"

namespace tesk {
namespace {

// One animation entry, with duration, end and offset in milliseconds. The offset says how far into
// the animation time 0 already is, so 400 with a duration of 500 starts at four fifths.
QJsonObject animation(int type, double duration, double end, double offset = 0)
{
    return QJsonObject{{"type", type}, {"duration", duration}, {"end", end}, {"offset", offset}};
}

// Stores the entry under a single phase, so the transform otherwise keeps its defaults and a
// change seen afterwards comes from that phase alone.
ClipTransform animated(const QString& phase, const QJsonObject& entry)
{
    ClipTransform t;
    t.visual.insert("textAnimations", QJsonObject{{phase, entry}});
    return t;
}

// Input and expected result for one moment. The opacity is the return value of evaluateTextMotion,
// while the other results are read from the transform, and one scale stands for both axes.
struct AnimationCase {
    // Shown in failure messages only. These names hold spaces, which gtest does not accept in
    // generated test names, so the suite numbers its cases by index.
    const char* name;
    QString phase;
    QJsonObject entry;
    qint64 time;
    double opacity, x, y, scale, rotation;
};

class TextMotionAnimation : public ::testing::TestWithParam<AnimationCase> { };

TEST_P(TextMotionAnimation, AtTime)
{
    const AnimationCase& c = GetParam();
    ClipTransform t = animated(c.phase, c.entry);
    // Taken before the call because evaluation works on t in place; the comparison below then
    // shows that the stored settings were left as they were.
    const QJsonObject stored = t.visual;
    // Must run before the position, scale and rotation checks, which read what this call wrote
    // into t. The tolerance absorbs rounding from the easing and the sine waves.
    EXPECT_NEAR(evaluateTextMotion(t, c.time, 1920, 1080), c.opacity, 1e-9) << c.name;
    EXPECT_EQ(t.visual, stored) << c.name << ": the fade travels typed, not in the settings";
    EXPECT_NEAR(t.x, c.x, 1e-9) << c.name;
    EXPECT_NEAR(t.y, c.y, 1e-9) << c.name;
    EXPECT_NEAR(t.scaleX, c.scale, 1e-9) << c.name;
    EXPECT_NEAR(t.scaleY, c.scale, 1e-9) << c.name;
    EXPECT_NEAR(t.rotation, c.rotation, 1e-9) << c.name;
}

// Entrance progress p is (time + offset) / duration, eased as p * p * (3 - 2p): offset 400 at time
// 0 gives p = 0.8 and opacity 0.64 * 1.4 = 0.896. An exit fills the last duration before end, here
// 2500 to 3000, and stays at 0 afterwards. Loops other than spin follow a sine, with the peak at a
// quarter period and the trough at three quarters; spin turns 360 degrees per period. Zoom stops
// at 0.01 instead of reaching 0. A duration of 0 counts as 1 ms, so the entrance still starts
// hidden.
INSTANTIATE_TEST_SUITE_P(Cases, TextMotionAnimation,
    ::testing::Values(AnimationCase{"fade in at 0", "in", animation(1, 500, 3000), 0, 0, 0, 0, 1, 0},
        AnimationCase{"fade in halfway", "in", animation(1, 500, 3000), 250, 0.5, 0, 0, 1, 0},
        AnimationCase{"fade in done", "in", animation(1, 500, 3000), 500, 1, 0, 0, 1, 0},
        AnimationCase{"fade in long after", "in", animation(1, 500, 3000), 2900, 1, 0, 0, 1, 0},
        AnimationCase{"fade in with offset", "in", animation(1, 500, 3000, 400), 0, 0.896, 0, 0, 1, 0},
        AnimationCase{"offset completes early", "in", animation(1, 500, 3000, 400), 100, 1, 0, 0, 1, 0},
        AnimationCase{"fade out before", "out", animation(1, 500, 3000), 2500, 1, 0, 0, 1, 0},
        AnimationCase{"fade out halfway", "out", animation(1, 500, 3000), 2750, 0.5, 0, 0, 1, 0},
        AnimationCase{"fade out at end", "out", animation(1, 500, 3000), 3000, 0, 0, 0, 1, 0},
        AnimationCase{"fade out after end", "out", animation(1, 500, 3000), 3500, 0, 0, 0, 1, 0},
        AnimationCase{"rise in at 0", "in", animation(2, 500, 3000), 0, 0, 0, 0.15 * 1080, 1, 0},
        AnimationCase{"slide in halfway", "in", animation(3, 500, 3000), 250, 0.5, -960, 0, 1, 0},
        AnimationCase{"zoom in floor", "in", animation(4, 500, 3000), 0, 0, 0, 0, 0.01, 0},
        AnimationCase{"zoom in halfway", "in", animation(4, 500, 3000), 250, 0.5, 0, 0, 0.5, 0},
        AnimationCase{"rotate in at 0", "in", animation(5, 500, 3000), 0, 0, 0, 0, 1, -90},
        AnimationCase{"breathe quarter", "loop", animation(1, 1000, 3000), 250, 1, 0, 0, 1.08, 0},
        AnimationCase{"float quarter", "loop", animation(2, 1000, 3000), 250, 1, 0, 0.025 * 1080, 1, 0},
        AnimationCase{"sway three quarters", "loop", animation(3, 1000, 3000), 750, 1, 0, 0, 1, -5},
        AnimationCase{"blink trough", "loop", animation(4, 1000, 3000), 750, 0.55, 0, 0, 1, 0},
        AnimationCase{"blink peak", "loop", animation(4, 1000, 3000), 250, 1, 0, 0, 1, 0},
        AnimationCase{"spin quarter", "loop", animation(5, 1000, 3000), 250, 1, 0, 0, 1, 90},
        AnimationCase{"spin next period", "loop", animation(5, 1000, 3000), 1250, 1, 0, 0, 1, 90},
        AnimationCase{"spin three quarters keeps sign", "loop", animation(5, 1000, 3000), 750, 1, 0, 0, 1, 270},
        AnimationCase{"spin whole turn", "loop", animation(5, 1000, 3000), 2000, 1, 0, 0, 1, 0},
        AnimationCase{"zero duration reads 1 ms", "in", animation(1, 0, 3000), 0, 0, 0, 0, 1, 0},
        AnimationCase{
            "exit without end stays hidden", "out", QJsonObject{{"type", 1}, {"duration", 500}}, 100, 0, 0, 0, 1, 0},
        AnimationCase{"type 0 does nothing", "in", animation(0, 500, 3000), 0, 1, 0, 0, 1, 0},
        AnimationCase{"fractional type reads 0", "in", QJsonObject{{"type", 2.5}, {"duration", 500}, {"end", 3000}}, 0,
            1, 0, 0, 1, 0}),
    [](const auto& info) { return std::to_string(info.index); });

// A plain TEST can share the suite name because the parameterised cases are registered under the
// prefix Cases/. The opacities of the phases multiply: at 750 the exit is halfway through 500 to
// 1000, so the result is 1 * 0.5 * 0.55 = 0.275.
TEST(TextMotionAnimation, PhasesCombine)
{
    ClipTransform t;
    t.visual.insert("textAnimations",
        QJsonObject{
            {"in", animation(1, 500, 1000)}, {"out", animation(1, 500, 1000)}, {"loop", animation(4, 1000, 1000)}});
    // in complete (1), out halfway (0.5), blink at its trough (0.55).
    EXPECT_NEAR(evaluateTextMotion(t, 750, 1920, 1080), 0.5 * 0.55, 1e-9);
}

// A value that is not an object counts as no animations. The comparison is exact because no easing
// is involved, so the opacity has to be 1 without rounding.
TEST(TextMotionAnimation, OpacityIsOneWithoutAnimations)
{
    ClipTransform t;
    t.visual.insert("textAnimations", "not an object");
    EXPECT_EQ(evaluateTextMotion(t, 0, 1920, 1080), 1.0);
}

// Track data whose samples are arrays of time, dx, dy and s, in that order. With both flags false
// only the position follows the object.
QJsonObject track(const QJsonArray& samples, bool scale = false, bool distance = false)
{
    return QJsonObject{{"samples", samples}, {"scale", scale}, {"distance", distance}};
}

// The start position is not zero, so a test can tell a track that adds to the clip's own position
// from one that replaces it.
ClipTransform tracked(const QJsonObject& data, bool enabled = true)
{
    ClipTransform t;
    t.x = 10;
    t.y = 20;
    t.visual.insert("textTrackData", data);
    t.visual.insert("textTrackingEnabled", enabled);
    return t;
}

TEST(TextMotionTracking, InterpolatesAndHolds)
{
    // At 250 a quarter of the way is done, so dx is 100 + 0.25 * 400 = 200 and dy is -40 + 0.25 *
    // 40 = -30. The interpolated s would be 1.25, but the scale flag is off.
    const QJsonArray samples{QJsonArray{0, 100, -40, 1}, QJsonArray{1000, 500, 0, 2}};
    ClipTransform t = tracked(track(samples));
    evaluateTextMotion(t, 250, 1920, 1080);
    EXPECT_DOUBLE_EQ(t.x, 10 + 200);
    EXPECT_DOUBLE_EQ(t.y, 20 - 30);
    EXPECT_DOUBLE_EQ(t.scaleX, 1); // scale not followed

    // Rebuilt because the previous call already moved t. Times outside the samples hold the
    // nearest one: -100 uses dx 100 and 5000 uses dx 500, with no extrapolation.
    t = tracked(track(samples));
    evaluateTextMotion(t, -100, 1920, 1080);
    EXPECT_DOUBLE_EQ(t.x, 110);
    t = tracked(track(samples));
    evaluateTextMotion(t, 5000, 1920, 1080);
    EXPECT_DOUBLE_EQ(t.x, 510);
}

// Halfway between s 1 and s 3 gives 2, which becomes the scale on both axes. Since dx and dy are 0
// in both samples, the shift of 50 and -10 comes from offsetX and offsetY alone.
TEST(TextMotionTracking, ScaleAndDistanceFollowObject)
{
    QJsonObject data = track(QJsonArray{QJsonArray{0, 0, 0, 1}, QJsonArray{1000, 0, 0, 3}}, true, true);
    data.insert("offsetX", 50);
    data.insert("offsetY", -10);
    ClipTransform t = tracked(data);
    evaluateTextMotion(t, 500, 1920, 1080); // s = 2
    EXPECT_DOUBLE_EQ(t.x, 10 + 50);
    EXPECT_DOUBLE_EQ(t.y, 20 - 10);
    EXPECT_DOUBLE_EQ(t.scaleX, 2);
    EXPECT_DOUBLE_EQ(t.scaleY, 2);
}

// The sample would move x to 110 and double the scale, so the unchanged 10 and 1 show that the
// switch stops both.
TEST(TextMotionTracking, IgnoredWhenOff)
{
    ClipTransform t = tracked(track(QJsonArray{QJsonArray{0, 100, 100, 2}}, true), false);
    evaluateTextMotion(t, 0, 1920, 1080);
    EXPECT_EQ(t.x, 10);
    EXPECT_EQ(t.scaleX, 1);
}

// Tracking gives 10 + 100, and a slide entrance at its midpoint still lacks half the canvas width,
// 960, so x ends at -850.
TEST(TextMotionTracking, AnimationAddsToTrackedPosition)
{
    ClipTransform t = tracked(track(QJsonArray{QJsonArray{0, 100, 0, 1}}));
    t.visual.insert("textAnimations", QJsonObject{{"in", animation(3, 500, 1000)}});
    evaluateTextMotion(t, 250, 1920, 1080);
    EXPECT_DOUBLE_EQ(t.x, 10 + 100 - 960);
}

// Empty input leaves its key out altogether instead of storing an empty value, which lets a test
// check that adjustment does not create the key. Tracks built here follow scale but not distance.
TextClip clipWithMotion(qint64 duration, const QJsonObject& animations, const QJsonArray& samples)
{
    TextClip clip;
    clip.durationMs = duration;
    if (!animations.isEmpty())
        clip.transform.visual.insert("textAnimations", animations);
    if (!samples.isEmpty())
        clip.transform.visual.insert("textTrackData", track(samples, true, false));
    return clip;
}

// A missing or mistyped level reads as empty in Qt's JSON classes, so a clip without a track
// yields an empty array.
QJsonArray samplesOf(const TextClip& clip)
{
    return clip.transform.visual.value("textTrackData").toObject().value("samples").toArray();
}

TEST(TextMotionAdjust, HeadTrimShiftsTrackWithInterpolatedHead)
{
    // Cutting at 400 falls between the two samples, so a new head is interpolated at 0.4 of the
    // way: dx 400, dy 100 + 0.4 * 100 = 140, s 1.4. The later sample moves from 1000 to 600.
    // Without the new head the track would hold the later sample from the start.
    TextClip clip = clipWithMotion(600, {}, QJsonArray{QJsonArray{0, 0, 100, 1}, QJsonArray{1000, 1000, 200, 2}});
    adjustTextMotion(clip, 400);
    const QJsonArray samples = samplesOf(clip);
    ASSERT_EQ(samples.size(), 2);
    const QJsonArray head = samples.at(0).toArray();
    // The default of -1 keeps a missing or non-numeric time from passing as 0.
    EXPECT_EQ(head.at(0).toInteger(-1), 0);
    EXPECT_DOUBLE_EQ(head.at(1).toDouble(), 400);
    EXPECT_DOUBLE_EQ(head.at(2).toDouble(), 140);
    EXPECT_DOUBLE_EQ(head.at(3).toDouble(), 1.4);
    EXPECT_EQ(samples.at(1).toArray(), (QJsonArray{600, 1000, 200, 2}));
    EXPECT_TRUE(clip.transform.visual.value("textTrackData").toObject().value("scale").toBool());
}

// A sample exactly at the cut is moved to 0 itself and no interpolated copy is added beside it.
// Two samples at time 0 would break the strictly rising times that validTextMotion demands.
TEST(TextMotionAdjust, SampleAtDeltaBecomesHead)
{
    TextClip clip = clipWithMotion(
        600, {}, QJsonArray{QJsonArray{0, 0, 0, 1}, QJsonArray{400, 5, 6, 1.5}, QJsonArray{900, 7, 8, 2}});
    adjustTextMotion(clip, 400);
    EXPECT_EQ(samplesOf(clip), (QJsonArray{QJsonArray{0, 5, 6, 1.5}, QJsonArray{500, 7, 8, 2}}));
}

// With every sample earlier than the cut, the value being held there, the one from 300, becomes
// the only sample at time 0, so the object's place is kept.
TEST(TextMotionAdjust, TrackBeforeDeltaKeepsLastSample)
{
    TextClip clip = clipWithMotion(600, {}, QJsonArray{QJsonArray{0, 1, 1, 1}, QJsonArray{300, 9, 9, 3}});
    adjustTextMotion(clip, 400);
    EXPECT_EQ(samplesOf(clip), (QJsonArray{QJsonArray{0, 9, 9, 3}}));
}

// The ends follow durationMs, from 3000 to 2500, even when nothing is shifted. Offsets and samples
// stay equal to what was stored.
TEST(TextMotionAdjust, ZeroDeltaOnlyRewritesEnds)
{
    const QJsonArray samples{QJsonArray{0, 1, 1, 1}};
    TextClip clip = clipWithMotion(
        2500, QJsonObject{{"in", animation(1, 500, 3000, 100)}, {"out", animation(1, 500, 3000)}}, samples);
    adjustTextMotion(clip, 0);
    const QJsonObject anims = clip.transform.visual.value("textAnimations").toObject();
    EXPECT_EQ(anims.value("in").toObject().value("end").toInteger(), 2500);
    EXPECT_EQ(anims.value("in").toObject().value("offset").toInteger(), 100);
    EXPECT_EQ(anims.value("out").toObject().value("end").toInteger(), 2500);
    EXPECT_EQ(samplesOf(clip), samples);
}

// The delta is added to entrance and loop offsets with a floor of 0: 100 - 300 gives 0 and 1000 -
// 300 gives 700. An exit is timed from the end of the clip, so a shift at the head leaves its
// offset alone. The samples do not move for a negative delta.
TEST(TextMotionAdjust, NegativeDeltaLowersOffsetsNotBelowZero)
{
    const QJsonArray samples{QJsonArray{0, 1, 1, 1}, QJsonArray{100, 2, 2, 2}};
    TextClip clip = clipWithMotion(4000,
        QJsonObject{{"in", animation(1, 500, 3000, 100)}, {"loop", animation(2, 500, 3000, 1000)},
            {"out", animation(1, 500, 3000, 700)}},
        samples);
    adjustTextMotion(clip, -300);
    const QJsonObject anims = clip.transform.visual.value("textAnimations").toObject();
    EXPECT_EQ(anims.value("in").toObject().value("offset").toInteger(-1), 0);
    EXPECT_EQ(anims.value("loop").toObject().value("offset").toInteger(-1), 700);
    EXPECT_EQ(anims.value("out").toObject().value("offset").toDouble(-1), 700); // exits keep theirs
    EXPECT_EQ(samplesOf(clip), samples);
}

// The entry has neither offset nor end. The offset counts from 0 and becomes 250, the end is
// written from the clip's 1000 ms, and no track key appears for a clip that had none.
TEST(TextMotionAdjust, PositiveDeltaRaisesEntranceOffset)
{
    TextClip clip = clipWithMotion(1000, QJsonObject{{"in", QJsonObject{{"type", 1}, {"duration", 300}}}}, {});
    adjustTextMotion(clip, 250);
    const QJsonObject in = clip.transform.visual.value("textAnimations").toObject().value("in").toObject();
    EXPECT_EQ(in.value("offset").toInteger(-1), 250);
    EXPECT_EQ(in.value("end").toInteger(-1), 1000);
    EXPECT_FALSE(clip.transform.visual.contains("textTrackData"));
}

struct ValidityCase {
    const char* name;
    QString key;
    QJsonValue value;
    bool valid;
};

class TextMotionValidity : public ::testing::TestWithParam<ValidityCase> { };

TEST_P(TextMotionValidity, Judges)
{
    const ValidityCase& c = GetParam();
    EXPECT_EQ(validTextMotion(c.key, c.value), c.valid) << c.name;
}

QJsonObject anims(const QString& phase, const QJsonObject& entry)
{
    return QJsonObject{{phase, entry}};
}

// Starts from a valid entry and replaces one member, so the verdict depends on that member alone.
QJsonObject entryWith(const QString& key, const QJsonValue& value)
{
    QJsonObject e = animation(1, 500, 3000);
    e.insert(key, value);
    return e;
}

QJsonObject entryWithout(const QString& key)
{
    QJsonObject e = animation(1, 500, 3000);
    e.remove(key);
    return e;
}

// Changes or adds one member of an otherwise valid track, so the verdict rests on that member.
QJsonObject trackWith(const QString& key, const QJsonValue& value)
{
    QJsonObject t = track(QJsonArray{QJsonArray{0, 1, 2, 1}});
    t.insert(key, value);
    return t;
}

// Times run 0, 1, 2 and so on, strictly rising, so that only the number of samples can cause a
// refusal.
QJsonArray manySamples(int count)
{
    QJsonArray samples;
    for (int i = 0; i < count; ++i)
        samples.append(QJsonArray{i, 0, 0, 1});
    return samples;
}

// The two keys that validTextMotion can accept; another key is refused whatever its value, as the
// case for textTrackingEnabled shows.
const QString A = QStringLiteral("textAnimations");
const QString T = QStringLiteral("textTrackData");

// Validation is stricter than evaluation: type 2.5 and duration 0 are refused here although
// evaluateTextMotion copes with both. An entry needs a whole type from 0 to 5, a duration from 1
// to 3600000 that may be fractional, and a numeric end; a missing or non-numeric offset reads as
// 0. Samples may be absent, but the scale and distance flags must be booleans. A sample holds four
// numbers with a whole, non-negative, strictly rising time. Limits are tested on both sides, such
// as 512 and 513 samples, and unknown members of a track are tolerated.
INSTANTIATE_TEST_SUITE_P(Cases, TextMotionValidity,
    ::testing::Values(ValidityCase{"empty animations", A, QJsonObject{}, true},
        ValidityCase{"all three phases", A,
            QJsonObject{{"in", animation(1, 1, 0)}, {"out", animation(5, 3600000, 9007199254740991.0)},
                {"loop", animation(0, 10, 10)}},
            true},
        ValidityCase{"animations not object", A, QJsonArray{}, false},
        ValidityCase{"unknown phase", A, anims("mid", animation(1, 500, 3000)), false},
        ValidityCase{"entry not object", A, QJsonObject{{"in", 3}}, false},
        ValidityCase{"type 6", A, anims("in", entryWith("type", 6)), false},
        ValidityCase{"type 2.5", A, anims("in", entryWith("type", 2.5)), false},
        ValidityCase{"type string", A, anims("in", entryWith("type", "1")), false},
        ValidityCase{"type missing", A, anims("in", entryWithout("type")), false},
        ValidityCase{"duration 0", A, anims("in", entryWith("duration", 0)), false},
        ValidityCase{"duration fractional", A, anims("in", entryWith("duration", 1.5)), true},
        ValidityCase{"duration above limit", A, anims("in", entryWith("duration", 3600001)), false},
        ValidityCase{"offset missing", A, anims("in", entryWithout("offset")), true},
        ValidityCase{"offset negative", A, anims("in", entryWith("offset", -1)), false},
        ValidityCase{"offset string reads 0", A, anims("in", entryWith("offset", "x")), true},
        ValidityCase{"end missing", A, anims("in", entryWithout("end")), false},
        ValidityCase{"end string", A, anims("out", entryWith("end", "3000")), false},
        ValidityCase{"end above 2^53-1", A, anims("out", entryWith("end", 9007199254740994.0)), false},
        ValidityCase{"empty samples", T, track(QJsonArray{}), true},
        ValidityCase{"missing samples", T, QJsonObject{{"scale", true}, {"distance", false}}, true},
        ValidityCase{"samples not array", T, trackWith("samples", 1), false},
        ValidityCase{"512 samples", T, track(manySamples(512)), true},
        ValidityCase{"513 samples", T, track(manySamples(513)), false},
        ValidityCase{"equal sample times", T, track(QJsonArray{QJsonArray{5, 0, 0, 1}, QJsonArray{5, 0, 0, 1}}), false},
        ValidityCase{"negative time", T, track(QJsonArray{QJsonArray{-1, 0, 0, 1}}), false},
        ValidityCase{"fractional time", T, track(QJsonArray{QJsonArray{0.5, 0, 0, 1}}), false},
        ValidityCase{"three numbers", T, track(QJsonArray{QJsonArray{0, 0, 0}}), false},
        ValidityCase{"string in sample", T, track(QJsonArray{QJsonArray{0, "0", 0, 1}}), false},
        ValidityCase{"dx at limit", T, track(QJsonArray{QJsonArray{0, -32768, 32768, 1}}), true},
        ValidityCase{"dx over limit", T, track(QJsonArray{QJsonArray{0, 32768.5, 0, 1}}), false},
        ValidityCase{"s 0.009", T, track(QJsonArray{QJsonArray{0, 0, 0, 0.009}}), false},
        ValidityCase{"s 10.5", T, track(QJsonArray{QJsonArray{0, 0, 0, 10.5}}), false},
        ValidityCase{"s 10", T, track(QJsonArray{QJsonArray{0, 0, 0, 10}}), true},
        ValidityCase{"offsetX number", T, trackWith("offsetX", -65536), true},
        ValidityCase{"offsetX string", T, trackWith("offsetX", "5"), false},
        ValidityCase{"offsetY too large", T, trackWith("offsetY", 65537), false},
        ValidityCase{"scale missing", T, QJsonObject{{"samples", QJsonArray{}}, {"distance", true}}, false},
        ValidityCase{"distance not bool", T, trackWith("distance", 1), false},
        ValidityCase{"extra members kept", T, trackWith("editorState", "anything"), true},
        ValidityCase{"other key", "textTrackingEnabled", QJsonObject{}, false},
        ValidityCase{"track not object", T, QJsonArray{}, false}),
    [](const auto& info) { return std::to_string(info.index); });

} // namespace
} // namespace tesk
