/*
 * Checks that keyed clip settings give the same result whichever way they are read. The first
 * tests take single tracks, looked up straight from the JSON and through a typed KeyframeTrack.
 * The next run whole settings through evaluatedTransform(), which applies keyframes, beat pulses,
 * mask tracking, clip effects and text motion to a ClipTransform. The last group uses that
 * evaluation as the reference: a LayerLook prepared once and then moved by LookKeyframes must
 * equal the look built from the evaluated settings. Small helpers build the settings objects, and
 * expectSameMoment() holds the comparison that the larger LookKeyframes tests share.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "KeyRows.h"
#include "model/LayerLook.h"
#include "model/VisualLook.h"
#include "model/settings/KeyframeTracks.h"
#include "model/settings/Keyframes.h"
#include "model/settings/Schema.h"

namespace tesk {
namespace {

using keyrows::keyAt;
using keyrows::twoKeys;

// One lookup: a property, its stored keys, a time and the value due then. The property name
// matters as much as the keys, because it decides whether the value blends as a number, blends as
// a colour or holds until the next key.
struct LookupCase {
    // Printed with each failure, since the generated test names carry just an index.
    const char* name;
    QString property;
    QJsonArray keys;
    qint64 time;
    // Its JSON type is part of the expectation: a held string must come back as a string, not as a
    // number.
    QJsonValue expected;
};

// Serves the TEST_P below. The plain TESTs with the same suite name do not use this fixture, have
// no parameter and are listed without the Cases prefix.
class KeyframeLookup : public ::testing::TestWithParam<LookupCase> { };

TEST_P(KeyframeLookup, GivesValueAtTime)
{
    const LookupCase& c = GetParam();
    const KeyframeTrack track = keyframeTrack(c.property, c.keys);
    // Both routes face the same expectation: the lookup that walks the JSON array and the typed
    // track built from it beforehand.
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

// Rises by 10 over 1000 ms, so the expected values can be worked out by hand: 1250 gives 2.5 and
// 1999 gives 9.99.
const QJsonArray kRamp = twoKeys(1000, 0, 2000, 10);
// Three keys, so that a lookup can land on a middle key and in a second span: at 150 the value is
// 5 + 0.5 * (9 - 5) = 7.
const QJsonArray kThree = QJsonArray{keyAt(0, 1), keyAt(100, 5), keyAt(200, 9)};

// A function-local static, built once on the first call. The parameterized test and the sweep
// further down read the same list, so a new case is covered by both. The sweep takes the first and
// last key time of each, so a case needs at least one key.
const std::vector<LookupCase>& lookupCases()
{
    // Blended colours work per channel with rounding: from 16711680 (0xFF0000) to 255 (0x0000FF)
    // at a quarter, red is 255 * 0.75 = 191.25, giving 191, and blue is 63.75, giving 64. Bits
    // above the lower 24 are cut, so 0x1000000 becomes 0. A span holds when its first key is not a
    // number, but a non-number second key counts as 0, so 10 to "x" is 5 halfway. A key without a
    // time sits at 0, which puts 500 midway between 2 and 12.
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

// Tests are named by index because GoogleTest accepts only letters, digits and underscores in
// parameterized names, and the case names contain spaces and colons.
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
        // The step is at least 1, since a single key has a span of 0 and a step of 0 would never
        // end the loop. A span of 1000 ms gives 1000 / 400 = 2 in integer division, while the 100
        // ms and 200 ms spans fall back to 1.
        for (qint64 t = first - 3; t <= last + 3; t += std::max<qint64>(1, (last - first) / 400)) {
            // Compared without a tolerance: the two routes must produce the identical number, so
            // they have to do the same arithmetic in the same order of rounding.
            ASSERT_EQ(track.valueAt(t), keyframeValue(c.property, c.keys, t)) << c.name << " at " << t;
        }
        // The stepped loop can jump over a key: from 997 in steps of 2 it visits 999 and 1001 but
        // not 1000. This loop visits each key and both its neighbours, where a hold or a change of
        // span shows.
        for (const qint64 t : track.times) {
            for (const qint64 near : {t - 1, t, t + 1})
                ASSERT_EQ(track.valueAt(near), keyframeValue(c.property, c.keys, near)) << c.name << " at " << near;
        }
    }
}

// Blending the packed integers instead would halve 0x10FF20 + 0x30000A to 0x207F95, where green's
// odd half spills into blue.
TEST(KeyframeLookup, ColourBlendsEachChannelSeparately)
{
    // 0x10FF20 -> 0x30000A at p = 0.5: red 0x20, green 0x80 (127.5 rounds up), blue 0x15.
    const QJsonValue v = keyframeValue("strokeColor", twoKeys(0, 0x10FF20, 100, 0x30000A), 50);
    ASSERT_TRUE(v.isDouble());
    EXPECT_EQ(v.toInteger(), (0x20 << 16) | (0x80 << 8) | 0x15);
}

// Undefined, rather than null or 0, keeps "no key here" apart from a key whose value is 0. The
// evaluation test below relies on the same distinction: an empty track leaves the stored y of 33
// in place.
TEST(KeyframeLookup, EmptyArrayGivesUndefined)
{
    EXPECT_TRUE(keyframeValue("opacity", QJsonArray{}, 0).isUndefined());
}

// "blendMode" is held through its Mode suffix. "motionSamples" has none of the held suffixes in
// the lookup cases and is still held, so the rule is not purely one of suffixes.
TEST(KeyframeLookup, HeldPropertyPredicate)
{
    EXPECT_TRUE(keyframeHeldProperty("blendMode"));
    EXPECT_TRUE(keyframeHeldProperty("motionSamples"));
    EXPECT_FALSE(keyframeHeldProperty("opacity"));
    EXPECT_FALSE(keyframeHeldProperty("strokeSize"));
    EXPECT_FALSE(keyframeHeldProperty("stroketype")); // suffixes are case-sensitive
}

// The remaining fields keep ClipTransform's defaults, which the tests below count on: scales of 1,
// a rotation of 0 and uniform set.
ClipTransform plainTransform(const QJsonObject& visual)
{
    ClipTransform t;
    t.visual = visual;
    return t;
}

// Evaluation adds "fxPasses" even to a clip without effects, as an empty array, so a reader finds
// the list either way. The size of 2 is the stored opacity plus that list: a further key written
// for a clip with nothing switched on fails here.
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
    // Keying scaleX does not carry over to scaleY, even though uniform is set by default.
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

// A set of beat times, a moment and the pulse due then, as a percentage from 0 to 100.
struct BeatCase {
    const char* name;
    QJsonArray hits;
    qint64 time;
    double pulse;
};

// Parameterized over the cases below. The plain BeatPulse tests after them cover the switch and
// the styles.
class BeatPulse : public ::testing::TestWithParam<BeatCase> { };

TEST_P(BeatPulse, LiftsAroundBeats)
{
    const BeatCase& c = GetParam();
    const ClipTransform r = evaluatedTransform(
        plainTransform(QJsonObject{{"gradeBeatEnabled", true}, {"gradeBeatHits", c.hits}}), c.time, 1920, 1080);
    // The fallback of -1 makes a missing key fail even in the cases that expect a pulse of 0.
    EXPECT_NEAR(r.visual.value("gradeBeatPulse").toDouble(-1), c.pulse, 1e-9) << c.name;
    // The clock is the evaluated time itself, and it is written even when there are no hits.
    EXPECT_EQ(r.visual.value("gradeBeatClock").toDouble(-1), double(c.time)) << c.name;
    EXPECT_EQ(r.scaleX, 1.0); // style 0 leaves the transform alone
    EXPECT_EQ(r.rotation, 0.0);
}

// The pulse falls off linearly over 85 ms on either side of a hit: 17 ms away gives 100 * (1 - 17
// / 85) = 80, and 85 ms away gives 0. Where hits overlap the larger pulse wins rather than the
// sum: at 1040 the hit at 1000 gives about 52.9 and the one at 1060 about 76.5, so 76.5 is
// expected. A hit that is not a number counts as a beat at 0.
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

// Each style is added to the same base with one hit at 1000, so evaluating at 1000 gives the full
// pulse.
TEST(BeatPulse, StylesMoveTheTransform)
{
    const QJsonObject base{{"gradeBeatEnabled", true}, {"gradeBeatHits", QJsonArray{1000}}};
    QJsonObject zoom = base;
    zoom.insert("gradeBeatStyle", 3);
    ClipTransform t = plainTransform(zoom);
    // A scale other than 1 shows that the zoom multiplies the clip's own scale, giving 2.12,
    // rather than adding to it or replacing it.
    t.scaleX = 2;
    ClipTransform r = evaluatedTransform(t, 1000, 1920, 1080);
    EXPECT_NEAR(r.scaleX, 2 * 1.06, 1e-12);
    EXPECT_NEAR(r.scaleY, 1.06, 1e-12);

    QJsonObject swing = base;
    swing.insert("gradeBeatStyle", 2);
    swing.insert("gradeBeatStrength", 100);
    r = evaluatedTransform(plainTransform(swing), 1000, 1920, 1080);
    // The angle of the sine comes from the time, 0.04 * 1000 = 40 radians, and with strength 100
    // and a full pulse the swing reaches its whole factor of 3 degrees.
    EXPECT_NEAR(r.rotation, std::sin(40.0) * 3.0, 1e-12);

    QJsonObject retro = base;
    retro.insert("gradeBeatStyle", 4);
    r = evaluatedTransform(plainTransform(retro), 983, 1920, 1080);
    // Taken 17 ms before the hit so that the pulse of 0.8 takes part in the product. No strength
    // is stored here, and the factor is then 0.5 instead of 1.
    EXPECT_NEAR(r.rotation, 0.5 * 0.8 * std::sin(0.04 * 983) * 1.2, 1e-12);

    // Style 1 leaves the transform untouched and shows up only through the pulse in the settings.
    // The LookKeyframes rows at the end depend on this difference: a flashing beat moves effects
    // alone, a zooming one moves the placement too.
    QJsonObject flash = base;
    flash.insert("gradeBeatStyle", 1);
    r = evaluatedTransform(plainTransform(flash), 1000, 1920, 1080);
    EXPECT_EQ(r.rotation, 0.0);
    EXPECT_EQ(r.scaleX, 1.0);
    EXPECT_EQ(r.visual.value("gradeBeatPulse").toDouble(), 100);
}

// Tracking data for one shape id, with its own list of offset keys for each axis. An empty list
// means that axis is not tracked.
QJsonObject trackFor(const QString& shape, const QJsonArray& xs, const QJsonArray& ys)
{
    return QJsonObject{{shape, QJsonObject{{"x", xs}, {"y", ys}}}};
}

// Offsets go on top of the keyed value, not the stored one: at 250 the x track gives 40, and 150 +
// 40 = 190, where the stored 10 would give 50. The sum is limited to between -200 and 200
// afterwards, so 230 and -320 end at the limits.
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

// Shape "s2" has no stored or keyed position, so the offset of 35 becomes the value itself. A
// single sample holds for good, here out to 9000. The empty y list must not create a y key.
TEST(MaskTracking, MissingParameterStartsFromZero)
{
    const QJsonObject visual{
        {"maskEnabled", true}, {"maskTracking", trackFor("s2", QJsonArray{keyAt(0, 35)}, QJsonArray{})}};
    const ClipTransform r = evaluatedTransform(plainTransform(visual), 9000, 1920, 1080);
    EXPECT_EQ(r.visual.value("mask:s2:x").toDouble(), 35);
    EXPECT_FALSE(r.visual.contains("mask:s2:y"));
}

// The keyframe still applies with the mask off; only the offset of 80 is dropped. Added, it would
// give 230, limited to 200. A missing switch and one stored as false have to behave alike.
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

// Both tracking maps name the same shape id, so a mix-up of the two lists would show. Halfway
// along the grade track the offset is -5, which cancels the stored 5.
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

// The stages build on each other in order: keyframes first, then clip effects, then text motion.
// At 1500 the fade running from 1000 to 2000 is half done, so it scales the keyed opacity of 80,
// and the float loop moves the clip from the keyed x of 100.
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
    EXPECT_FALSE(r.visual.contains("textAnimationOpacity")) << "the fade travels in the look";
    // The effect here works through opacity alone and asks for no pass, so the list stays empty
    // although a clip effect is active.
    EXPECT_EQ(r.visual.value("fxPasses"), QJsonValue(QJsonArray{}));
}

TEST(EvaluatedTransform, TextMotionOnlyWhenItsKeysExist)
{
    // Tracking switched on without data moves nothing; data while it is on follows the object;
    // no fade is left in the settings.
    const QJsonObject data{{"samples", QJsonArray{QJsonArray{0, 30, -12, 1}}}, {"scale", false}, {"distance", false}};
    // Motion needs the switch and the data together. The sample holds time, x, y and scale in that
    // order, so at 0 it moves x by 30.
    const struct {
        const char* name;
        QJsonObject visual;
        double x;
    } rows[] = {
        {"tracking on without data", {{"textTrackingEnabled", true}}, 0},
        {"data while tracking is off", {{"textTrackData", data}}, 0},
        {"data while tracking is on", {{"textTrackingEnabled", true}, {"textTrackData", data}}, 30},
    };
    for (const auto& row : rows) {
        const ClipTransform r = evaluatedTransform(plainTransform(row.visual), 0, 1920, 1080);
        EXPECT_DOUBLE_EQ(r.x, row.x) << row.name;
        // With the pass list removed, the result has to equal the input settings exactly, which
        // catches any helper value that text motion might leave behind.
        QJsonObject left = r.visual;
        left.remove("fxPasses");
        EXPECT_EQ(left, row.visual) << row.name << ": nothing but the passes' list joins the settings";
    }
}

// Takes the settings by value, so a shared base such as everyFamilyOn() stays unchanged. A key in
// `more` replaces the same key in `visual` whole, with no merging: that is how a case switches one
// section off again, and why a nested "keys" object has to be given complete.
QJsonObject with(QJsonObject visual, const QJsonObject& more)
{
    for (auto it = more.constBegin(); it != more.constEnd(); ++it)
        visual.insert(it.key(), it.value());
    return visual;
}

// Every grade section on, a chroma key, an applied cut-out and a ready mask of two shapes, so each
// family's look reads every key it holds.
QJsonObject everyFamilyOn()
{
    QJsonObject visual{{"cutoutEnabled", true}, {"cutoutApplied", true}, {"chromaEnabled", true}, {"maskEnabled", true},
        {"portraitEnabled", true},
        {"maskShapes",
            QJsonArray{QJsonObject{{"id", "r"}, {"type", "rect"}}, QJsonObject{{"id", "t"}, {"type", "text"}}}},
        {"gradeMaskEnabled", true}, {"gradeMaskShapes", QJsonArray{QJsonObject{{"id", "g"}, {"type", "circle"}}}}};
    // Spells out switches such as "gradeSmartEnabled". The beat is not in this list, so the cases
    // that want a pulse switch it on themselves.
    for (const char* section : {"Smart", "Clone", "Correct", "Lut", "Adjust", "Hsl", "Rgb", "HueCurves", "Wheels"})
        visual.insert(QStringLiteral("grade") + QLatin1String(section) + QStringLiteral("Enabled"), true);
    return visual;
}

// The typed moment and the document's evaluation at `time` agree on the whole look and on the
// transform's placement; a look prepared at another moment reaches the same effect families.
void expectSameMoment(const QJsonObject& visual, qint64 time, const ClipTransform& placed = {})
{
    // `placed` supplies the fields outside the settings, such as position and scale. Its own
    // `visual` is overwritten here, so callers leave it empty.
    ClipTransform stored = placed;
    stored.visual = visual;
    // Built from the settings alone, without a time. The same object then serves apply() and
    // applyEffects(), which receive the moment as an argument.
    const LookKeyframes keyframes = lookKeyframes(visual);
    const ClipTransform expected = evaluatedTransform(stored, time, 1920, 1080);
    const LayerLook want = layerLook(expected);
    // Prepared from the settings as stored, before any keyframe is applied. apply() then has to
    // bring both this look and the transform to the moment in place.
    LayerLook look = layerLook(stored);
    ClipTransform transform = stored;
    keyframes.apply(look, transform, time, 1920, 1080);
    // A failed ASSERT returns from this helper only, so the caller's loops go on and report the
    // other times and cases as well. Comparing part by part also shows which part of the look
    // differs.
    ASSERT_EQ(look.placement, want.placement) << "at " << time;
    ASSERT_EQ(look.grade, want.grade) << "at " << time;
    ASSERT_EQ(look.matte, want.matte) << "at " << time;
    ASSERT_EQ(look.beauty, want.beauty) << "at " << time;
    ASSERT_EQ(look.effects, want.effects) << "at " << time;
    // The typed route is not asked to rewrite the settings JSON. Taking over the evaluated
    // settings narrows the comparison to the placement fields.
    transform.visual = expected.visual;
    ASSERT_EQ(transform, expected) << "at " << time;
    // Tests the claim in one direction: if movesPlacement() answers false, the stored placement
    // must be right at this time too. That it answers true where needed is pinned by the tests
    // with expected flags below.
    if (!keyframes.movesPlacement()) {
        ASSERT_EQ(look.placement, layerLook(stored).placement) << "a still placement moved, at " << time;
    }

    // Starts from a look 777 ms later, so its effects already carry other values. applyEffects()
    // must overwrite whatever depends on time; a value it skipped would stay behind from the later
    // moment. Placement and beauty are not compared on this route.
    LayerLook other = layerLook(evaluatedTransform(stored, time + 777, 1920, 1080));
    keyframes.applyEffects(other, time, 1920, 1080);
    ASSERT_EQ(other.grade, want.grade) << "from another moment, at " << time;
    ASSERT_EQ(other.matte, want.matte) << "from another moment, at " << time;
    ASSERT_EQ(other.effects, want.effects) << "from another moment, at " << time;
}

// Times around every key of the cases: before the first, on each key and beside it, inside the
// spans, past the last.
const qint64 kTimes[] = {0, 999, 1000, 1001, 1250, 1500, 1999, 2000, 2001, 2600, 3000, 3001, 4500, 9000};

// A settings object compared at each of kTimes. There is no expected value to store, because the
// evaluated document supplies it.
struct MomentCase {
    const char* name;
    QJsonObject visual;
};

TEST(LookKeyframes, AMomentOfThePreparedLookIsTheEvaluatedSettingsLook)
{
    const QJsonObject on = everyFamilyOn();
    // Spans are staggered so that one moment catches tracks in different states: in the first case
    // x is at 50 at 1500 while y still holds -50. Some cases key settings whose section is off or
    // whose shape does not exist, such as "mask:gone:x", and both routes must treat them alike. In
    // the tracked case the stored y of 150 plus an offset of 90 passes the limit of 200 by 2000,
    // while x there is the keyed 100 plus a tracked 10.
    const MomentCase cases[] = {
        {"placement and opacity, each its own span",
            {{"keys",
                QJsonObject{{"x", twoKeys(1000, 0, 3000, 200)}, {"y", twoKeys(2000, -50, 3000, 80)},
                    {"scaleX", QJsonArray{keyAt(2000, 2)}}, {"rotation", twoKeys(1000, -10, 2000, 10)},
                    {"opacity", twoKeys(1000, 0, 2000, 100)}}}}},
        {"the shared radius beside a corner stored and a corner keyed",
            {{"radiusTR", 30},
                {"keys",
                    QJsonObject{{"radius", twoKeys(1000, 0, 3000, 40)}, {"radiusBL", twoKeys(1000, 5, 2000, 15)}}}}},
        {"a key without a number holds and reads the default",
            {{"keys", QJsonObject{{"x", QJsonArray{keyAt(1000, "left"), keyAt(2000, 100), keyAt(3000, 300)}}}}}},
        {"stroke, shadow and deformation: numbers, held type and blended colours",
            {{"strokeEnabled", true}, {"shadowEnabled", true}, {"deformEnabled", true},
                {"keys",
                    QJsonObject{{"strokeType", twoKeys(1000, 1, 2000, 3)},
                        {"strokeColor", twoKeys(1000, 0xFF0000, 3000, 0x0000FF)},
                        {"strokeSize", twoKeys(1000, 2, 3000, 20)}, {"shadowAngle", twoKeys(1000, -90, 2000, 90)},
                        {"shadowColor", twoKeys(1000, 0x102030, 2000, 0x302010)},
                        {"deformBRY", twoKeys(1000, 0, 3000, 64)}, {"motionAmount", twoKeys(1000, 0, 2000, 90)}}}}},
        {"grade amounts, a held choice and the sums two keys make",
            with(on,
                {{"gradeClarity", 30},
                    {"keys",
                        QJsonObject{{"gradeSaturation", twoKeys(1000, -40, 3000, 60)},
                            {"gradeSharpen", twoKeys(1000, 0, 2000, 80)}, {"gradeLookMode", twoKeys(1000, 1, 2000, 4)},
                            {"gradeHsl3Sat", twoKeys(1000, 10, 2000, -10)}, {"gradeGainB", twoKeys(1000, 0, 3000, 50)},
                            {"gradeWheelMode", twoKeys(1000, 0, 2000, 1)},
                            {"gradeBeatStrength", twoKeys(1000, 0, 3000, 100)}}}})},
        {"grade keys while the grade is off change nothing",
            {{"keys", QJsonObject{{"gradeBrightness", twoKeys(1000, 0, 2000, 80)}}}}},
        {"the Adjust section's pixel amounts while it is off",
            with(on,
                {{"gradeAdjustEnabled", false},
                    {"keys",
                        QJsonObject{{"gradeGrain", twoKeys(1000, 0, 2000, 80)},
                            {"gradeSharpen", twoKeys(1000, 0, 2000, 80)}}}})},
        {"matte numbers, colours and outlines",
            with(on,
                {{"keys",
                    QJsonObject{{"cutoutX", twoKeys(1000, -100, 3000, 100)},
                        {"chromaColor", twoKeys(1000, 0x00FF00, 2000, 0x0000FF)},
                        {"maskOutlineOpacity", twoKeys(1000, 0, 2000, 100)},
                        {"cutoutOutlineType", twoKeys(1000, 2, 2000, 5)},
                        {"portraitOutlineColor", twoKeys(1000, 0, 2000, 0xFFFFFF)},
                        {"portraitFeather", twoKeys(1000, 0, 3000, 60)},
                        {"maskShadowBlur", twoKeys(1000, 0, 2000, 100)}}}})},
        {"matte keys while no matte has work change nothing",
            {{"keys", QJsonObject{{"chromaStrength", twoKeys(1000, 0, 2000, 80)}}}}},
        {"mask shape parameters of both lists, a text one held",
            with(on,
                {{"keys",
                    QJsonObject{{"mask:r:size", twoKeys(1000, 20, 3000, 80)},
                        {"mask:t:text", twoKeys(1000, "a", 2000, "b")}, {"mask:t:style", twoKeys(1000, 0, 2000, 2)},
                        {"gradeMask:g:angle", twoKeys(1000, 0, 2000, 90)},
                        {"mask:gone:x", twoKeys(1000, 0, 2000, 50)}}}})},
        {"a beat pulse, swinging, over keyed strength",
            with(on,
                {{"gradeBeatEnabled", true}, {"gradeBeatHits", QJsonArray{1000, 2040}}, {"gradeBeatStyle", 2},
                    {"gradeBeatStrength", 80}, {"keys", QJsonObject{{"rotation", twoKeys(1000, 0, 3000, 30)}}}})},
        {"a beat pulse zooming a plain clip",
            {{"gradeBeatEnabled", true}, {"gradeBeatHits", QJsonArray{1500, 2000}}, {"gradeBeatStyle", 3},
                {"keys", QJsonObject{{"scaleY", twoKeys(1000, 1, 3000, 2)}}}}},
        {"tracked masks of both lists over keyed and stored parameters, clamped",
            with(on,
                {{"mask:r:y", 150},
                    {"maskTracking",
                        QJsonObject{{"r",
                            QJsonObject{{"x", twoKeys(1000, -20, 3000, 40)}, {"y", twoKeys(1000, 0, 2000, 90)}}}}},
                    {"gradeMaskTracking", QJsonObject{{"g", QJsonObject{{"x", twoKeys(1500, 10, 2500, -10)}}}}},
                    {"keys", QJsonObject{{"mask:r:x", twoKeys(1000, 0, 2000, 100)}}}})},
        {"tracking while the mask is off moves nothing",
            {{"maskShapes", QJsonArray{QJsonObject{{"id", "r"}, {"type", "rect"}}}},
                {"maskTracking", QJsonObject{{"r", QJsonObject{{"x", twoKeys(1000, -20, 3000, 40)}}}}}}},
        {"clip effects fading a layer whose blending is off, moving it and asking for passes",
            {{"blendEnabled", false}, {"blendMode", "screen"},
                {"clipEffects",
                    QJsonArray{QJsonObject{{"id", "a"}, {"type", 0}, {"start", 1000}, {"end", 3000}},
                        QJsonObject{{"id", "b"}, {"type", 2}, {"start", 1000}, {"end", 2000}},
                        QJsonObject{{"id", "c"}, {"type", 65}, {"start", 1500}, {"end", 2500}},
                        QJsonObject{{"id", "d"}, {"type", 150}, {"start", 0}, {"end", 3001}, {"enabled", false}},
                        QJsonObject{{"id", "e"}, {"type", 0}, {"start", 1000}, {"end", 2000}, {"transitionIndex", 7},
                            {"pushPart", 2}}}},
                {"keys", QJsonObject{{"x", twoKeys(1000, 0, 3000, 300)}}}}},
        {"text animations in, loop and out over keyed placement",
            {{"textAnimations",
                 QJsonObject{{"in", QJsonObject{{"type", 2}, {"duration", 800}, {"offset", 0}, {"end", 4000}}},
                     {"loop", QJsonObject{{"type", 3}, {"duration", 700}, {"offset", 0}, {"end", 4000}}},
                     {"out", QJsonObject{{"type", 4}, {"duration", 1000}, {"offset", 0}, {"end", 4000}}}}},
                {"keys", QJsonObject{{"x", twoKeys(1000, 0, 3000, 200)}, {"rotation", twoKeys(1000, -10, 2000, 10)}}}}},
        {"text tracking following scale and distance, after clip effects",
            {{"textTrackingEnabled", true}, {"textTrackData", keyrows::movingTextTrackData()},
                {"clipEffects", QJsonArray{QJsonObject{{"id", "a"}, {"type", 2}, {"start", 1000}, {"end", 2000}}}},
                {"keys", QJsonObject{{"scaleX", twoKeys(1000, 1, 3000, 2)}}}}},
        {"text style keys on a picture's layer leave its look alone",
            {{"keys",
                QJsonObject{{"textColor", twoKeys(1000, 0, 2000, 0xFFFFFF)},
                    {"textShapeWidth", twoKeys(1000, 10, 2000, 90)}, {"y", twoKeys(1000, 0, 2000, 50)}}}}},
        {"an adjustment layer's keyed grade and opacity",
            {{"gradeAdjustmentLayer", true}, {"gradeAdjustEnabled", true}, {"gradeLookMode", 5},
                {"keys",
                    QJsonObject{
                        {"gradeBrightness", twoKeys(1000, -30, 3000, 40)}, {"opacity", twoKeys(1000, 20, 2000, 90)}}}}},
        {"a transition adjustment layer moved by its keys",
            {{"gradeAdjustmentLayer", true},
                {"clipEffects",
                    QJsonArray{QJsonObject{
                        {"id", "t"}, {"type", 0}, {"start", 0}, {"end", 4000}, {"resourceKind", "transition"}}}},
                {"keys", QJsonObject{{"x", twoKeys(1000, 0, 3000, 120)}, {"scaleX", twoKeys(1000, 1, 2000, 0.5)}}}}},
        {"clip effects over keyed opacity, graded",
            with(on,
                {{"clipEffects",
                     QJsonArray{QJsonObject{{"id", "a"}, {"type", 47}, {"start", 0}, {"end", 4000}},
                         QJsonObject{{"id", "b"}, {"type", 40}, {"start", 1000}, {"end", 2000}}}},
                    {"keys", QJsonObject{{"opacity", twoKeys(1000, 50, 3000, 90)}}}})},
    };
    // Fields away from their defaults show whether both routes start from the clip's own placement
    // where no key replaces it. With defaults alone, a route that ignored the stored position or
    // rotation would go unnoticed.
    ClipTransform placed;
    placed.x = 40;
    placed.scaleX = 0.5;
    placed.rotation = 12;
    placed.radius = 8;
    for (const MomentCase& c : cases) {
        // The helper's messages give only the time, so the trace adds the case name to its
        // failures.
        SCOPED_TRACE(c.name);
        for (const qint64 time : kTimes) {
            expectSameMoment(c.visual, time);
            expectSameMoment(c.visual, time, placed);
        }
    }
}

// Every keyframable key of the schema's families, keyed from one value to another within its
// bounds, moves the look as the document's evaluation does: no key the look reads is left out.
TEST(LookKeyframes, EveryKeyframableKeyOfTheSchemaMovesTheLookAsTheDocumentDoes)
{
    // Counts the rows actually compared, for the check after the loops.
    int keys = 0;
    for (const settings::SettingTable* table :
        {&settings::effectSchema(), &settings::matteSchema(), &settings::gradeSchema()}) {
        for (const settings::SettingRow& row : *table) {
            if (!row.keyframable)
                continue;
            ++keys;
            // Two different values inside the row's bounds, so the track really moves. For bounds
            // of -100 and 100 they would be -60 and 80; a choice uses its two ends.
            const auto [from, to] = keyrows::movingValues(row);
            // The families are switched on because a keyed setting in a section that is off need
            // not reach the look, and the comparison would then say nothing about that key.
            const QJsonObject visual = with(everyFamilyOn(),
                {{"strokeEnabled", true}, {"strokeType", 1}, {"shadowEnabled", true}, {"deformEnabled", true},
                    {"keys", QJsonObject{{row.key, twoKeys(1000, from, 2000, to)}}}});
            SCOPED_TRACE(row.key.toStdString());
            // One time before the first key, one on it, one inside the span, one a millisecond
            // before the last key, one on it and one after it.
            for (const qint64 time : {500, 1000, 1300, 1999, 2000, 2500})
                expectSameMoment(visual, time);
        }
    }
    // Guards against an empty pass: if the tables lost their rows or their keyframable flags, the
    // loops would compare nothing and still succeed.
    EXPECT_GT(keys, 150);
}

// Like twoKeys(), but for any number of keys and for switches and texts as well as numbers. Keys
// are stored in the order given, and nothing here sorts them, so list them by rising time.
QJsonArray heldKeys(std::initializer_list<std::pair<qint64, QJsonValue>> keys)
{
    QJsonArray track;
    for (const auto& [time, value] : keys)
        track.append(QJsonObject{{"time", time}, {"value", value}});
    return track;
}

// Keys no family's field takes (switches and texts keyed on and off, or keyed with numbers a
// switch does not read) move the look at their keys as the document's evaluation does, beside
// the typed tracks whose work they switch, and say what they move.
TEST(LookKeyframes, WhatNoFamilyKeyframesMovesTheLookAsTheDocumentDoes)
{
    // The two flags are the answers expected from movesPlacement() and movesEffects() for the
    // whole track, independent of a moment.
    struct Row {
        const char* reason;
        QJsonObject visual;
        bool placement;
        bool effects;
    };
    // Runs until 1500, while the row that uses it switches blending on at 1000, so the fade and
    // the switched blending overlap for 500 ms.
    const QJsonArray fade{QJsonObject{{"id", "a"}, {"type", 50}, {"start", 0}, {"end", 1500}}};
    // Booleans and texts hold from key to key: the first row blends at 1250, not at 2000, and
    // again at 3000. In the deformation row the keys carry numbers, and Qt's toBool() gives false
    // for a number, so even a keyed 1 turns the stored switch off. Stored and keyed values differ
    // on purpose, so a route that read the stored switch would be caught.
    const Row rows[] = {
        {"blending switched off and on again",
            {{"opacity", 40},
                {"keys", QJsonObject{{"blendEnabled", heldKeys({{1000, true}, {1500, false}, {2600, true}})}}}},
            true, false},
        {"a deformation switch keyed with numbers, which read as off",
            {{"deformEnabled", true}, {"deformTLX", 30},
                {"keys", QJsonObject{{"deformEnabled", twoKeys(1000, 1, 2000, 0)}}}},
            true, false},
        {"a blend mode keyed from one to another",
            {{"keys", QJsonObject{{"blendMode", heldKeys({{1000, "multiply"}, {2000, "screen"}})}}}}, true, false},
        // The placement says whether the matte pipeline has work, which the section switches.
        {"a grade section switched on under its keyed brightness",
            {{"gradeAdjustEnabled", false},
                {"keys",
                    QJsonObject{{"gradeAdjustEnabled", heldKeys({{1250, true}, {3000, false}})},
                        {"gradeBrightness", twoKeys(1000, -50, 2000, 50)}}}},
            true, true},
        {"blending switched on under an entrance's fade",
            {{"opacity", 50}, {"blendEnabled", false}, {"clipEffects", fade},
                {"keys", QJsonObject{{"blendEnabled", heldKeys({{1000, true}})}}}},
            true, true},
        {"a text size, a text switch and a parameter of no mask list on a picture",
            {{"keys",
                QJsonObject{{"textSize", twoKeys(1000, 10, 2000, 20)}, {"textBold", twoKeys(1000, 1, 2000, 0)},
                    {"title:a:size", twoKeys(1000, 1, 2000, 2)}}}},
            false, false},
    };
    // Both scales are changed here, along with position, rotation and radius, so the switched
    // settings are also compared on a clip that does not sit at the defaults.
    ClipTransform placed;
    placed.x = 120;
    placed.scaleX = placed.scaleY = 0.5;
    placed.rotation = 30;
    placed.radius = 12;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        const LookKeyframes keyframes = lookKeyframes(row.visual);
        // Exact answers are needed in both directions, since expectSameMoment() only notices a
        // placement that moves after movesPlacement() said it does not.
        EXPECT_EQ(keyframes.movesPlacement(), row.placement);
        EXPECT_EQ(keyframes.movesEffects(), row.effects);
        for (const qint64 time : kTimes) {
            expectSameMoment(row.visual, time);
            expectSameMoment(row.visual, time, placed);
        }
    }
}

TEST(LookKeyframes, TextMotionStyleKeysAndPlacementKeysMoveNoEffect)
{
    // The ramp is reused below under other property names through x.value("x"), which takes out
    // the array of keys alone.
    const QJsonObject x{{"x", twoKeys(0, 0, 1000, 10)}};
    // Text motion and the style keys of texts and graphics travel typed: they move a layer's
    // placement and a text's look, not its effects.
    for (const QJsonObject& carried : {QJsonObject{{"keys", x}, {"textAnimations", QJsonObject()}},
             QJsonObject{{"keys", x}, {"textTrackData", QJsonObject()}},
             QJsonObject{{"keys", QJsonObject{{"textColor", twoKeys(0, 1, 1000, 0)}}}},
             QJsonObject{{"keys", QJsonObject{{"textShapeWidth", twoKeys(0, 10, 1000, 20)}}}}}) {
        const LookKeyframes keyframes = lookKeyframes(carried);
        // These inputs have no names, so the settings themselves are printed to identify the one
        // that failed.
        EXPECT_FALSE(keyframes.movesEffects()) << QJsonDocument(carried).toJson().constData();
    }

    const LookKeyframes placement = lookKeyframes({{"keys", x}});
    EXPECT_FALSE(placement.movesEffects());
    // "motionAmount" stands for a key that no part of the look reads, so keying it must not count
    // as moving an effect.
    const LookKeyframes unread = lookKeyframes({{"keys", QJsonObject{{"motionAmount", x.value("x")}}}});
    EXPECT_FALSE(unread.movesEffects());
    // Being keyed or enabled is enough to count. "gradeTint" counts without its section switched
    // on, and the beat counts without any hits, so the answer rests on what the settings contain
    // rather than on whether a given moment shows a change.
    for (const QJsonObject& moving :
        {QJsonObject{{"keys", QJsonObject{{"gradeTint", x.value("x")}}}}, QJsonObject{{"gradeBeatEnabled", true}},
            QJsonObject{{"clipEffects", QJsonArray{QJsonObject{{"id", "a"}, {"type", 6}, {"start", 0}, {"end", 9}}}}},
            QJsonObject{
                {"maskEnabled", true}, {"maskTracking", QJsonObject{{"r", QJsonObject{{"x", x.value("x")}}}}}}}) {
        const LookKeyframes keyframes = lookKeyframes(moving);
        EXPECT_TRUE(keyframes.movesEffects()) << QJsonDocument(moving).toJson().constData();
    }
}

// Opacity and the corner radii count as placement, not as effects. Clip effects and a zooming beat
// count as both. An adjustment layer's keyed grade moves effects only, as on an ordinary layer.
TEST(LookKeyframes, SaysWhetherThePlacementOrTheEffectsMove)
{
    const QJsonArray ramp = twoKeys(0, 0, 1000, 10);
    const QJsonArray effect{QJsonObject{{"id", "a"}, {"type", 6}, {"start", 0}, {"end", 9}}};
    struct Row {
        const char* reason;
        QJsonObject visual;
        bool placement;
        bool effects;
    };
    const Row rows[] = {
        {"nothing keyed", {{"gradeAdjustEnabled", true}}, false, false},
        {"keyed position", {{"keys", QJsonObject{{"x", ramp}}}}, true, false},
        {"keyed opacity", {{"keys", QJsonObject{{"opacity", ramp}}}}, true, false},
        {"keyed corner", {{"keys", QJsonObject{{"radiusBL", ramp}}}}, true, false},
        {"keyed grade", {{"keys", QJsonObject{{"gradeTint", ramp}}}}, false, true},
        {"a key no look reads", {{"keys", QJsonObject{{"motionAmount", ramp}}}}, false, false},
        {"a flashing beat", {{"gradeBeatEnabled", true}, {"gradeBeatStyle", 1}}, false, true},
        {"a zooming beat", {{"gradeBeatEnabled", true}, {"gradeBeatStyle", 3}}, true, true},
        {"clip effects", {{"clipEffects", effect}}, true, true},
        {"an adjustment layer's keyed grade",
            {{"gradeAdjustmentLayer", true}, {"keys", QJsonObject{{"gradeContrast", ramp}}}}, false, true},
    };
    // EXPECT rather than ASSERT lets each row report both flags, even after an earlier row has
    // failed.
    for (const Row& row : rows) {
        const LookKeyframes keyframes = lookKeyframes(row.visual);
        EXPECT_EQ(keyframes.movesPlacement(), row.placement) << row.reason;
        EXPECT_EQ(keyframes.movesEffects(), row.effects) << row.reason;
    }
}

} // namespace
} // namespace tesk
