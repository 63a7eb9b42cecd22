#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <numbers>
#include <vector>

#include "model/VisualLook.h"
#include "model/settings/KeyframeTracks.h"
#include "model/settings/Keyframes.h"

namespace tesk {
namespace {

QJsonObject keyAt(qint64 time, const QJsonValue& value)
{
    return QJsonObject{{QStringLiteral("time"), time}, {QStringLiteral("value"), value}};
}

QJsonArray twoKeys(qint64 t0, const QJsonValue& v0, qint64 t1, const QJsonValue& v1)
{
    return QJsonArray{keyAt(t0, v0), keyAt(t1, v1)};
}

struct LookupCase {
    const char* name;
    QString property;
    QJsonArray keys;
    qint64 time;
    QJsonValue expected;
};

class KeyframeLookup : public ::testing::TestWithParam<LookupCase> { };

TEST_P(KeyframeLookup, GivesValueAtTime)
{
    const LookupCase& c = GetParam();
    const KeyframeTrack track = keyframeTrack(c.property, c.keys);
    for (const QJsonValue& value : {keyframeValue(c.property, c.keys, c.time), track.valueAt(c.time)}) {
        ASSERT_EQ(value.type(), c.expected.type()) << c.name;
        if (c.expected.isDouble()) {
            EXPECT_NEAR(value.toDouble(), c.expected.toDouble(), 1e-9) << c.name;
        } else {
            EXPECT_EQ(value, c.expected) << c.name;
        }
    }
    EXPECT_NEAR(track.numberAt(c.time), c.expected.toDouble(0.0), 1e-9) << c.name;
}

const QJsonArray kRamp = twoKeys(1000, 0, 2000, 10);
const QJsonArray kThree = QJsonArray{keyAt(0, 1), keyAt(100, 5), keyAt(200, 9)};

const std::vector<LookupCase>& lookupCases()
{
    static const std::vector<LookupCase> cases{
        LookupCase{"single key before it", "opacity", QJsonArray{keyAt(500, 40)}, 0, 40},
        LookupCase{"single key after it", "opacity", QJsonArray{keyAt(500, 40)}, 99999, 40},
        LookupCase{"before first key holds first", "opacity", kRamp, -5, 0},
        LookupCase{"exactly at first key", "opacity", kRamp, 1000, 0},
        LookupCase{"quarter way blends", "opacity", kRamp, 1250, 2.5},
        LookupCase{"just before last key", "opacity", kRamp, 1999, 9.99},
        LookupCase{"exactly at last key", "opacity", kRamp, 2000, 10},
        LookupCase{"after last key holds last", "opacity", kRamp, 50000, 10},
        LookupCase{"middle key exact", "x", kThree, 100, 5}, LookupCase{"second segment", "x", kThree, 150, 7},
        LookupCase{"Type suffix holds", "strokeType", twoKeys(0, 0, 1000, 4), 999, 0},
        LookupCase{"Mode suffix holds", "stabilizeMode", twoKeys(0, 0, 1000, 2), 600, 0},
        LookupCase{"Align suffix holds", "textAlign", twoKeys(0, 0, 1000, 3), 600, 0},
        LookupCase{":style suffix holds", "mask:a:style", twoKeys(0, 0, 1000, 3), 600, 0},
        LookupCase{":align suffix holds", "mask:a:align", twoKeys(0, 0, 1000, 3), 600, 0},
        LookupCase{"held key switches at the key", "strokeType", twoKeys(0, 0, 1000, 4), 1000, 4},
        LookupCase{"motionSamples holds", "motionSamples", twoKeys(0, 1, 1000, 6), 500, 1},
        LookupCase{"motionDirection holds", "motionDirection", twoKeys(0, 0, 1000, 2), 500, 0},
        LookupCase{"textArtStyle holds", "textArtStyle", twoKeys(0, 0, 1000, 6), 500, 0},
        LookupCase{"textShapeStrokeStyle holds", "textShapeStrokeStyle", twoKeys(0, 0, 1000, 2), 500, 0},
        LookupCase{"gradeBeatStyle holds", "gradeBeatStyle", twoKeys(0, 1, 1000, 5), 500, 1},
        LookupCase{"gradeClonePreset holds", "gradeClonePreset", twoKeys(0, 0, 1000, 3), 500, 0},
        LookupCase{"gradeSmartScene holds", "gradeSmartScene", twoKeys(0, 0, 1000, 3), 500, 0},
        LookupCase{"string value holds", "mask:a:path", twoKeys(0, "M0", 1000, "M1"), 500, "M0"},
        LookupCase{"array value holds", "opacity", twoKeys(0, QJsonArray{1}, 1000, 5), 500, QJsonArray{1}},
        LookupCase{"non-number next reads 0", "opacity", twoKeys(0, 10, 1000, "x"), 500, 5},
        LookupCase{"colour halfway grey", "strokeColor", twoKeys(0, 0, 1000, 0xFFFFFF), 500, 0x808080},
        LookupCase{"colour red to blue quarter", "shadowColor", twoKeys(0, 16711680, 1000, 255), 250, (191 << 16) | 64},
        LookupCase{"colour above 24 bits dropped", "textColor", twoKeys(0, 0x1000000, 1000, 0x1000000), 500, 0},
        LookupCase{"missing time reads 0", "opacity", QJsonArray{QJsonObject{{"value", 2}}, keyAt(1000, 12)}, 500, 7}};
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyframeLookup, ::testing::ValuesIn(lookupCases()),
    [](const auto& info) { return std::to_string(info.index); });

// The typed track gives the value read from the document at every millisecond around and between
// the keys of each case: before the first, on each key, inside each span, past the last.
TEST(KeyframeLookup, TypedTrackGivesTheDocumentsValueAtEveryTime)
{
    for (const LookupCase& c : lookupCases()) {
        const KeyframeTrack track = keyframeTrack(c.property, c.keys);
        const qint64 first = track.times.first();
        const qint64 last = track.times.last();
        for (qint64 t = first - 3; t <= last + 3; t += std::max<qint64>(1, (last - first) / 400)) {
            ASSERT_EQ(track.valueAt(t), keyframeValue(c.property, c.keys, t)) << c.name << " at " << t;
        }
        for (const qint64 t : track.times) {
            for (const qint64 near : {t - 1, t, t + 1})
                ASSERT_EQ(track.valueAt(near), keyframeValue(c.property, c.keys, near)) << c.name << " at " << near;
        }
    }
}

TEST(KeyframeLookup, ColourBlendsEachChannelSeparately)
{
    // 0x10FF20 -> 0x30000A at p = 0.5: red 0x20, green 0x80 (127.5 rounds up), blue 0x15.
    const QJsonValue v = keyframeValue("strokeColor", twoKeys(0, 0x10FF20, 100, 0x30000A), 50);
    ASSERT_TRUE(v.isDouble());
    EXPECT_EQ(v.toInteger(), (0x20 << 16) | (0x80 << 8) | 0x15);
}

TEST(KeyframeLookup, EmptyArrayGivesUndefined)
{
    EXPECT_TRUE(keyframeValue("opacity", QJsonArray{}, 0).isUndefined());
}

TEST(KeyframeLookup, HeldPropertyPredicate)
{
    EXPECT_TRUE(keyframeHeldProperty("blendMode"));
    EXPECT_TRUE(keyframeHeldProperty("motionSamples"));
    EXPECT_FALSE(keyframeHeldProperty("opacity"));
    EXPECT_FALSE(keyframeHeldProperty("strokeSize"));
    EXPECT_FALSE(keyframeHeldProperty("stroketype")); // suffixes are case-sensitive
}

ClipTransform plainTransform(const QJsonObject& visual)
{
    ClipTransform t;
    t.visual = visual;
    return t;
}

TEST(EvaluatedTransform, UntouchedClipGetsEmptyPasses)
{
    ClipTransform t = plainTransform(QJsonObject{{"opacity", 70}});
    t.x = 12;
    t.scaleX = 2;
    t.mirror = true;
    const ClipTransform r = evaluatedTransform(t, 500, 1920, 1080);
    EXPECT_EQ(r.x, 12);
    EXPECT_EQ(r.scaleX, 2);
    EXPECT_TRUE(r.mirror);
    EXPECT_TRUE(r.uniform);
    EXPECT_EQ(r.visual.value("opacity").toDouble(), 70);
    EXPECT_EQ(r.visual.value("fxPasses"), QJsonValue(QJsonArray{}));
    EXPECT_EQ(r.visual.size(), 2);
}

TEST(EvaluatedTransform, KeyframesWriteFieldsAndDocumentKeys)
{
    const QJsonObject keys{{"scaleX", twoKeys(0, 1, 1000, 3)}, {"x", twoKeys(0, -100, 1000, 100)},
        {"rotation", QJsonArray{keyAt(0, 45)}}, {"radius", twoKeys(0, 0, 1000, 40)},
        {"opacity", twoKeys(0, 100, 1000, 0)}, {"y", QJsonArray{}}};
    ClipTransform t = plainTransform(QJsonObject{{"keys", keys}, {"opacity", 10}});
    t.y = 33;
    const ClipTransform r = evaluatedTransform(t, 250, 1920, 1080);
    EXPECT_DOUBLE_EQ(r.scaleX, 1.5);
    EXPECT_DOUBLE_EQ(r.scaleY, 1.0);
    EXPECT_DOUBLE_EQ(r.x, -50);
    EXPECT_DOUBLE_EQ(r.y, 33); // empty array: the stored value applies
    EXPECT_DOUBLE_EQ(r.rotation, 45);
    EXPECT_DOUBLE_EQ(r.radius, 10);
    EXPECT_DOUBLE_EQ(r.visual.value("opacity").toDouble(), 75);
    EXPECT_EQ(r.visual.value("keys").toObject(), keys); // the map stays in the result
    // The argument is left alone.
    EXPECT_EQ(t.visual.value("opacity").toDouble(), 10);
    EXPECT_FALSE(t.visual.contains("fxPasses"));
}

TEST(EvaluatedTransform, NonNumberFieldKeyReadsZero)
{
    const ClipTransform r = evaluatedTransform(
        plainTransform(QJsonObject{{"keys", QJsonObject{{"x", QJsonArray{keyAt(0, "a")}}}}}), 10, 1920, 1080);
    EXPECT_EQ(r.x, 0);
}

struct BeatCase {
    const char* name;
    QJsonArray hits;
    qint64 time;
    double pulse;
};

class BeatPulse : public ::testing::TestWithParam<BeatCase> { };

TEST_P(BeatPulse, LiftsAroundBeats)
{
    const BeatCase& c = GetParam();
    const ClipTransform r = evaluatedTransform(
        plainTransform(QJsonObject{{"gradeBeatEnabled", true}, {"gradeBeatHits", c.hits}}), c.time, 1920, 1080);
    EXPECT_NEAR(r.visual.value("gradeBeatPulse").toDouble(-1), c.pulse, 1e-9) << c.name;
    EXPECT_EQ(r.visual.value("gradeBeatClock").toDouble(-1), double(c.time)) << c.name;
    EXPECT_EQ(r.scaleX, 1.0); // style 0 leaves the transform alone
    EXPECT_EQ(r.rotation, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BeatPulse,
    ::testing::Values(BeatCase{"at the beat", QJsonArray{1000}, 1000, 100},
        BeatCase{"17 ms before", QJsonArray{1000}, 983, 80}, BeatCase{"17 ms after", QJsonArray{1000}, 1017, 80},
        BeatCase{"85 ms before", QJsonArray{1000}, 915, 0}, BeatCase{"85 ms after", QJsonArray{1000}, 1085, 0},
        BeatCase{"no hits", QJsonArray{}, 1000, 0},
        BeatCase{"two hits midpoint", QJsonArray{1000, 1100}, 1050, 100.0 * (1.0 - 50.0 / 85.0)},
        BeatCase{"larger of overlapping", QJsonArray{1000, 1060}, 1040, 100.0 * (1.0 - 20.0 / 85.0)},
        BeatCase{"non-number hit reads 0", QJsonArray{"x"}, 0, 100}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(BeatPulse, OffWritesNothing)
{
    const ClipTransform r = evaluatedTransform(
        plainTransform(QJsonObject{{"gradeBeatHits", QJsonArray{1000}}, {"gradeBeatStyle", 3}}), 1000, 1920, 1080);
    EXPECT_FALSE(r.visual.contains("gradeBeatPulse"));
    EXPECT_FALSE(r.visual.contains("gradeBeatClock"));
    EXPECT_EQ(r.scaleX, 1.0);
}

TEST(BeatPulse, StylesMoveTheTransform)
{
    const QJsonObject base{{"gradeBeatEnabled", true}, {"gradeBeatHits", QJsonArray{1000}}};
    QJsonObject zoom = base;
    zoom.insert("gradeBeatStyle", 3);
    ClipTransform t = plainTransform(zoom);
    t.scaleX = 2;
    ClipTransform r = evaluatedTransform(t, 1000, 1920, 1080);
    EXPECT_NEAR(r.scaleX, 2 * 1.06, 1e-12);
    EXPECT_NEAR(r.scaleY, 1.06, 1e-12);

    QJsonObject swing = base;
    swing.insert("gradeBeatStyle", 2);
    swing.insert("gradeBeatStrength", 100);
    r = evaluatedTransform(plainTransform(swing), 1000, 1920, 1080);
    EXPECT_NEAR(r.rotation, std::sin(40.0) * 3.0, 1e-12);

    QJsonObject retro = base;
    retro.insert("gradeBeatStyle", 4);
    r = evaluatedTransform(plainTransform(retro), 983, 1920, 1080);
    EXPECT_NEAR(r.rotation, 0.5 * 0.8 * std::sin(0.04 * 983) * 1.2, 1e-12);

    QJsonObject flash = base;
    flash.insert("gradeBeatStyle", 1);
    r = evaluatedTransform(plainTransform(flash), 1000, 1920, 1080);
    EXPECT_EQ(r.rotation, 0.0);
    EXPECT_EQ(r.scaleX, 1.0);
    EXPECT_EQ(r.visual.value("gradeBeatPulse").toDouble(), 100);
}

QJsonObject trackFor(const QString& shape, const QJsonArray& xs, const QJsonArray& ys)
{
    return QJsonObject{{shape, QJsonObject{{"x", xs}, {"y", ys}}}};
}

TEST(MaskTracking, AddsOffsetsToKeyedParametersAndClamps)
{
    const QJsonObject visual{{"maskEnabled", true}, {"mask:s1:x", 10}, {"mask:s1:y", -20},
        {"keys", QJsonObject{{"mask:s1:x", QJsonArray{keyAt(0, 150)}}}},
        {"maskTracking", trackFor("s1", twoKeys(0, 0, 1000, 160), QJsonArray{keyAt(500, -300)})}};
    ClipTransform r = evaluatedTransform(plainTransform(visual), 500, 1920, 1080);
    EXPECT_EQ(r.visual.value("mask:s1:x").toDouble(), 200); // 150 + 80, clamped
    EXPECT_EQ(r.visual.value("mask:s1:y").toDouble(), -200); // -20 - 300, clamped
    r = evaluatedTransform(plainTransform(visual), 250, 1920, 1080);
    EXPECT_DOUBLE_EQ(r.visual.value("mask:s1:x").toDouble(), 190); // before the y sample: held
    EXPECT_EQ(r.visual.value("mask:s1:y").toDouble(), -200);
}

TEST(MaskTracking, MissingParameterStartsFromZero)
{
    const QJsonObject visual{
        {"maskEnabled", true}, {"maskTracking", trackFor("s2", QJsonArray{keyAt(0, 35)}, QJsonArray{})}};
    const ClipTransform r = evaluatedTransform(plainTransform(visual), 9000, 1920, 1080);
    EXPECT_EQ(r.visual.value("mask:s2:x").toDouble(), 35);
    EXPECT_FALSE(r.visual.contains("mask:s2:y"));
}

TEST(MaskTracking, IgnoredWhileMaskOff)
{
    QJsonObject visual{{"keys", QJsonObject{{"mask:s1:x", QJsonArray{keyAt(0, 150)}}}},
        {"maskTracking", trackFor("s1", QJsonArray{keyAt(0, 80)}, QJsonArray{})}};
    ClipTransform r = evaluatedTransform(plainTransform(visual), 0, 1920, 1080);
    EXPECT_EQ(r.visual.value("mask:s1:x").toDouble(), 150);
    visual.insert("maskEnabled", false);
    r = evaluatedTransform(plainTransform(visual), 0, 1920, 1080);
    EXPECT_EQ(r.visual.value("mask:s1:x").toDouble(), 150);
}

TEST(MaskTracking, GradeMaskUsesItsOwnKeys)
{
    const QJsonObject visual{{"gradeMaskEnabled", true}, {"gradeMask:g:y", 5},
        {"maskTracking", trackFor("g", QJsonArray{keyAt(0, 1)}, QJsonArray{keyAt(0, 1)})},
        {"gradeMaskTracking", trackFor("g", QJsonArray{}, twoKeys(0, 0, 100, -10))}};
    const ClipTransform r = evaluatedTransform(plainTransform(visual), 50, 1920, 1080);
    EXPECT_DOUBLE_EQ(r.visual.value("gradeMask:g:y").toDouble(), 0);
    EXPECT_FALSE(r.visual.contains("gradeMask:g:x"));
    EXPECT_FALSE(r.visual.contains("mask:g:x")); // the clip mask is off
}

TEST(EvaluatedTransform, EffectsAndTextMotionBuildOnKeyframes)
{
    const QJsonObject visual{
        {"keys", QJsonObject{{"opacity", twoKeys(0, 80, 1000, 80)}, {"x", QJsonArray{keyAt(0, 100)}}}},
        {"clipEffects", QJsonArray{QJsonObject{{"id", "f"}, {"type", 0}, {"start", 1000}, {"end", 2000}}}},
        {"textAnimations", QJsonObject{{"loop", QJsonObject{{"type", 2}, {"duration", 1000}, {"end", 5000}}}}}};
    const ClipTransform r = evaluatedTransform(plainTransform(visual), 1500, 1920, 1080);
    EXPECT_DOUBLE_EQ(r.visual.value("opacity").toDouble(), 40); // fade halves keyed opacity
    // Float loop at phase 1.5: sin(3π) is ~0, so x and y stay at the keyed base.
    EXPECT_NEAR(r.y, 0.025 * 1080 * std::sin(3 * std::numbers::pi), 1e-9);
    EXPECT_DOUBLE_EQ(r.x, 100);
    EXPECT_EQ(r.visual.value("textAnimationOpacity").toDouble(), 1.0);
    EXPECT_EQ(r.visual.value("fxPasses"), QJsonValue(QJsonArray{}));
}

TEST(EvaluatedTransform, TextMotionOnlyWhenItsKeysExist)
{
    const ClipTransform r
        = evaluatedTransform(plainTransform(QJsonObject{{"textTrackingEnabled", true}}), 0, 1920, 1080);
    EXPECT_FALSE(r.visual.contains("textAnimationOpacity"));
    const ClipTransform tracked
        = evaluatedTransform(plainTransform(QJsonObject{{"textTrackData", QJsonObject{}}}), 0, 1920, 1080);
    EXPECT_EQ(tracked.visual.value("textAnimationOpacity").toDouble(), 1.0);
}

// A clip keyed only in its placement and opacity: a look prepared once and moved by the typed
// tracks is the look of the settings evaluated at each time, across keys, holds and both ends.
TEST(PlacementKeyframes, MoveAPreparedLookAsEvaluatingTheSettingsDoes)
{
    struct Case {
        const char* name;
        QJsonObject visual;
    };
    const Case cases[] = {
        {"x and y on their own spans",
            {{"keys", QJsonObject{{"x", twoKeys(2000, 0, 6000, 200)}, {"y", twoKeys(3000, -50, 4000, 80)}}}}},
        {"opacity fading in over a blend mode",
            {{"blendMode", "screen"}, {"keys", QJsonObject{{"opacity", twoKeys(2500, 0, 4500, 100)}}}}},
        {"scale and rotation, one key each",
            {{"keys",
                QJsonObject{{"scaleX", QJsonArray{keyAt(3000, 2)}}, {"scaleY", twoKeys(2000, 0.5, 2600, 1.5)},
                    {"rotation", QJsonArray{keyAt(4500, 90)}}}}}},
        {"the shared radius, one corner its own",
            {{"radiusTR", 30}, {"keys", QJsonObject{{"radius", twoKeys(2000, 0, 6000, 40)}}}}},
        {"a key without a number holds and reads zero",
            {{"keys", QJsonObject{{"x", QJsonArray{keyAt(2000, "left"), keyAt(4000, 100), keyAt(5000, 300)}}}}}},
        {"an empty key list beside a moving one",
            {{"keys", QJsonObject{{"y", QJsonArray()}, {"opacity", twoKeys(2000, 90, 6000, 10)}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PlacementKeyframes> keyframes = placementKeyframes(c.visual);
        ASSERT_TRUE(keyframes.has_value());
        ClipTransform stored;
        stored.visual = c.visual;
        ClipTransform transform = evaluatedTransform(stored, 0, 1920, 1080);
        VisualLook look = visualLook(transform);
        for (qint64 t = 1000; t <= 7000; t += 125) {
            keyframes->apply(look, transform, t);
            const ClipTransform expected = evaluatedTransform(stored, t, 1920, 1080);
            EXPECT_EQ(look, visualLook(expected)) << t;
            EXPECT_EQ(transform.x, expected.x) << t;
            EXPECT_EQ(transform.y, expected.y) << t;
            EXPECT_EQ(transform.scaleX, expected.scaleX) << t;
            EXPECT_EQ(transform.scaleY, expected.scaleY) << t;
            EXPECT_EQ(transform.rotation, expected.rotation) << t;
            EXPECT_EQ(transform.radius, expected.radius) << t;
        }
    }
}

TEST(PlacementKeyframes, AnythingElseThatMovesLeavesThemToTheWholeEvaluation)
{
    const QJsonObject x{{"x", twoKeys(0, 0, 1000, 10)}};
    const QJsonObject cases[] = {
        {{"keys", QJsonObject{{"x", twoKeys(0, 0, 1000, 10)}, {"gradeBrightness", twoKeys(0, 0, 1000, 50)}}}},
        {{"keys", x}, {"gradeBeatEnabled", true}},
        {{"keys", x}, {"maskTracking", QJsonObject()}},
        {{"keys", x}, {"gradeMaskTracking", QJsonObject()}},
        {{"keys", x}, {"clipEffects", QJsonArray()}},
        {{"keys", x}, {"textAnimations", QJsonObject()}},
        {{"keys", x}, {"textTrackData", QJsonObject()}},
    };
    for (const QJsonObject& visual : cases)
        EXPECT_FALSE(placementKeyframes(visual).has_value()) << QJsonDocument(visual).toJson().constData();
    EXPECT_TRUE(placementKeyframes({{"keys", x}}).has_value());
    EXPECT_TRUE(placementKeyframes({}).has_value()) << "nothing moves: an empty set of tracks";
    EXPECT_TRUE(placementKeyframes({}).value().tracks.isEmpty());
}

} // namespace
} // namespace tesk
