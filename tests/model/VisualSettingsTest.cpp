/*
 * Pins down the JSON document of visual settings: which keys and values are valid, which defaults
 * exist, and how a clip's transform is written over them. Validity runs through one parameterised
 * test fed by a table, with small helpers that build documents around a single key, a seam
 * transition or a keyframe track. Many table entries pair a value on a limit with one just past
 * it. The later tests tie the parts together, since the defaults must pass the same validation and
 * reappear in the transform's JSON.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "model/settings/Matte.h"
#include "model/settings/VisualSettings.h"

namespace tesk {
namespace {

// One row of the table. The name goes into the failure message, because the generated test names
// are bare index numbers; a row inserted in the middle therefore shifts the numbers of the rows
// after it.
struct VisualCase {
    const char* name;
    QJsonObject document;
    bool valid;
};

// Needs no setup of its own; it only carries the row into TEST_P through GetParam().
class VisualValidity : public ::testing::TestWithParam<VisualCase> { };

TEST_P(VisualValidity, JudgesDocument)
{
    EXPECT_EQ(validVisual(GetParam().document), GetParam().valid) << GetParam().name;
}

// A document with a single key, so the verdict depends on that key and its value alone.
QJsonObject one(const QString& key, const QJsonValue& value)
{
    return QJsonObject{{key, value}};
}

// The duration is a raw JSON value so that a row can pass a string or a fraction. The default id
// and left are valid, and a row blanks one of them to test just that.
QJsonObject seam(const QJsonValue& duration, const QString& id = "s", const QString& left = "l")
{
    return QJsonObject{{"id", id}, {"left", left}, {"duration", duration}};
}

// A seam transition whose compact JSON is exactly `bytes` long.
QJsonObject seamOfSize(int bytes)
{
    QJsonObject s = seam(100);
    // The empty note has to be in place before measuring, so that its key, quotes and comma are
    // part of the base size.
    s.insert("note", QString());
    const qsizetype base = QJsonDocument(s).toJson(QJsonDocument::Compact).size();
    // Each 'n' is one byte in UTF-8 and needs no escape, so the text grows by exactly the number
    // of letters. The base is 46 bytes here, so a size of 4096 takes 4050 letters. Sizes below the
    // base can't be reached. The insert replaces the empty note and adds no second key.
    s.insert("note", QString(bytes - base, 'n'));
    return s;
}

// Takes raw JSON for both parts so that rows can build keyframes with a wrong type of time or
// value.
QJsonObject keyEntry(const QJsonValue& time, const QJsonValue& value)
{
    return QJsonObject{{"time", time}, {"value", value}};
}

// Puts the entries under one property inside "keys", the map from property name to its keyframe
// track.
QJsonObject keyed(const QString& property, const QJsonArray& entries)
{
    return one("keys", QJsonObject{{property, entries}});
}

// Times rise by 10 and the value stays at 50, which is valid for opacity, so only the number of
// entries can decide the verdict. With 512 entries the last time is 5110.
QJsonArray rampOf(int count)
{
    QJsonArray entries;
    for (int i = 0; i < count; ++i)
        entries.append(keyEntry(i * 10, 50));
    return entries;
}

// Limits are inclusive: opacity 100 passes and 100.5 fails, a seam of 2 or 60000 passes and 1 or
// 60001 fails. An unclaimed key passes only in the row where its name ends in "Enabled" and it
// holds a bool. Keyframe times must be whole, not negative, strictly rising and at most 2^53-1,
// beyond which a double can no longer tell all neighbouring integers apart. Keyframe values follow
// the rule of their own property: 30000 fits x but not opacity, so that document fails.
INSTANTIATE_TEST_SUITE_P(Cases, VisualValidity,
    ::testing::Values(VisualCase{"empty document", {}, true}, VisualCase{"blend add", one("blendMode", "add"), true},
        VisualCase{"blend colordodge", one("blendMode", "colordodge"), true},
        VisualCase{"blend wrong case", one("blendMode", "Add"), false},
        VisualCase{"blend number", one("blendMode", 3), false},
        VisualCase{"blendEnabled bool", one("blendEnabled", false), true},
        VisualCase{"opacity 0", one("opacity", 0), true}, VisualCase{"opacity 100", one("opacity", 100), true},
        VisualCase{"opacity 100.5", one("opacity", 100.5), false},
        VisualCase{"opacity string", one("opacity", "50"), false},
        VisualCase{"deform low edge", one("deformTLX", -8192), true},
        VisualCase{"deform past edge", one("deformBRY", 8192.5), false},
        VisualCase{"stroke colour white", one("strokeColor", 16777215), true},
        VisualCase{"stroke colour too big", one("strokeColor", 16777216), false},
        VisualCase{"stroke colour fraction", one("strokeColor", 255.5), false},
        VisualCase{"stroke opacity 100", one("strokeOpacity", 100), true},
        VisualCase{"shadow opacity 101", one("shadowOpacity", 101), false},
        VisualCase{"stroke type 4", one("strokeType", 4), true},
        VisualCase{"stroke type 5", one("strokeType", 5), false},
        VisualCase{"stroke type 1.5", one("strokeType", 1.5), false},
        VisualCase{"stabilise mode 2", one("stabilizeMode", 2), true},
        VisualCase{"motion direction 3", one("motionDirection", 3), false},
        VisualCase{"motion samples 6", one("motionSamples", 6), true},
        VisualCase{"motion samples 3", one("motionSamples", 3), false},
        VisualCase{"motion amount 101", one("motionAmount", 101), false},
        VisualCase{"motion fusion 0", one("motionFusion", 0), true},
        VisualCase{"stroke size 400", one("strokeSize", 400), true},
        VisualCase{"stroke size 400.5", one("strokeSize", 400.5), false},
        VisualCase{"shadow blur 201", one("shadowBlur", 201), false},
        VisualCase{"shadow distance 2000", one("shadowDistance", 2000), true},
        VisualCase{"shadow angle -360", one("shadowAngle", -360), true},
        VisualCase{"shadow angle -360.5", one("shadowAngle", -360.5), false},
        VisualCase{"corner radius 4096", one("radiusTL", 4096), true},
        VisualCase{"corner radius negative", one("radiusBR", -1), false},
        VisualCase{"scaleX 0.005", one("scaleX", 0.005), false}, VisualCase{"scaleX 0.01", one("scaleX", 0.01), true},
        VisualCase{"scaleY 10", one("scaleY", 10), true}, VisualCase{"rotation 361", one("rotation", 361), false},
        VisualCase{"x 32768", one("x", 32768), true}, VisualCase{"y -32769", one("y", -32769), false},
        VisualCase{"unclaimed Enabled bool", one("fancyEnabled", true), true},
        VisualCase{"unclaimed Enabled number", one("fancyEnabled", 1), false},
        VisualCase{"unclaimed key", one("sparkle", 1), false},
        VisualCase{"unclaimed key bool", one("sparkle", true), false},
        VisualCase{"seam shortest", one("seamTransition", seam(2)), true},
        VisualCase{"seam longest", one("seamTransition", seam(60000)), true},
        VisualCase{"seam too short", one("seamTransition", seam(1)), false},
        VisualCase{"seam too long", one("seamTransition", seam(60001)), false},
        VisualCase{"seam fractional", one("seamTransition", seam(2.5)), false},
        VisualCase{"seam duration string", one("seamTransition", seam("100")), false},
        VisualCase{"seam missing duration", one("seamTransition", QJsonObject{{"id", "s"}, {"left", "l"}}), false},
        VisualCase{"seam empty id", one("seamTransition", seam(100, "")), false},
        VisualCase{"seam empty left", one("seamTransition", seam(100, "s", "")), false},
        VisualCase{"seam not object", one("seamTransition", "s"), false},
        VisualCase{"seam 4096 bytes", one("seamTransition", seamOfSize(4096)), true},
        VisualCase{"seam 4097 bytes", one("seamTransition", seamOfSize(4097)), false},
        VisualCase{"clip effects valid",
            one("clipEffects", QJsonArray{QJsonObject{{"id", "a"}, {"type", 3}, {"start", 0}, {"end", 10}}}), true},
        VisualCase{"clip effects bad type",
            one("clipEffects", QJsonArray{QJsonObject{{"id", "a"}, {"type", 300}, {"start", 0}, {"end", 10}}}), false},
        VisualCase{"text animations empty", one("textAnimations", QJsonObject{}), true},
        VisualCase{"text animations bad phase", one("textAnimations", QJsonObject{{"mid", QJsonObject{}}}), false},
        VisualCase{"text track missing flags", one("textTrackData", QJsonObject{}), false},
        VisualCase{"text style value", one("textFontSize", 56), true},
        VisualCase{"text style out of range", one("textFontSize", 7), false},
        VisualCase{"grade value", one("gradeBrightness", 0), true},
        VisualCase{"grade out of range", one("gradeBrightness", 101), false},
        VisualCase{"matte value", one("cutoutX", 200), true},
        VisualCase{"matte out of range", one("cutoutX", 201), false},
        VisualCase{
            "one bad key spoils all", QJsonObject{{"opacity", 50}, {"blendMode", "screen"}, {"sparkle", 1}}, false},
        VisualCase{"keys empty map", one("keys", QJsonObject{}), true},
        VisualCase{"keys not object", one("keys", QJsonArray{}), false},
        VisualCase{"keys member not array", one("keys", QJsonObject{{"opacity", 5}}), false},
        VisualCase{"keys empty array", keyed("opacity", {}), true},
        VisualCase{"keys 512 entries", keyed("opacity", rampOf(512)), true},
        VisualCase{"keys 513 entries", keyed("opacity", rampOf(513)), false},
        VisualCase{"keys equal times", keyed("opacity", {keyEntry(0, 1), keyEntry(0, 2)}), false},
        VisualCase{"keys falling times", keyed("opacity", {keyEntry(10, 1), keyEntry(5, 2)}), false},
        VisualCase{"keys fractional time", keyed("opacity", {keyEntry(12.5, 1)}), false},
        VisualCase{"keys negative time", keyed("opacity", {keyEntry(-1, 1)}), false},
        VisualCase{"keys time at 2^53-1", keyed("opacity", {keyEntry(9007199254740991.0, 1)}), true},
        VisualCase{"keys time past 2^53-1", keyed("opacity", {keyEntry(9007199254740994.0, 1)}), false},
        VisualCase{"keys missing time", keyed("opacity", {QJsonObject{{"value", 1}}}), false},
        VisualCase{"keys string time", keyed("opacity", {keyEntry("0", 1)}), false},
        VisualCase{"keys entry not object", keyed("opacity", {3}), false},
        VisualCase{"keys opacity string value", keyed("opacity", {keyEntry(0, "50")}), false},
        VisualCase{"keys opacity out of range", keyed("opacity", {keyEntry(0, 101)}), false},
        VisualCase{"keys transform fields", keyed("scaleX", {keyEntry(0, 0.5), keyEntry(10, 10)}), true},
        VisualCase{"keys scale too small", keyed("scaleY", {keyEntry(0, 0.001)}), false},
        VisualCase{"keys motion samples of the set", keyed("motionSamples", {keyEntry(0, 4), keyEntry(5, 6)}), true},
        VisualCase{"keys motion samples off the set", keyed("motionSamples", {keyEntry(0, 4), keyEntry(5, 3)}), false},
        VisualCase{"keys stroke colour fractional", keyed("strokeColor", {keyEntry(0, 255), keyEntry(5, 0.5)}), false},
        VisualCase{"keys second track judged by its own rule",
            one("keys",
                QJsonObject{{"x", QJsonArray{keyEntry(0, 30000)}}, {"opacity", QJsonArray{keyEntry(0, 30000)}}}),
            false},
        VisualCase{"keys unclaimed property", keyed("sparkle", {keyEntry(0, 1)}), false},
        VisualCase{"keys text style", keyed("textFontSize", {keyEntry(0, 8), keyEntry(1, 400)}), true},
        VisualCase{"keys text style out of range", keyed("textFontSize", {keyEntry(0, 401)}), false},
        VisualCase{"keys grade", keyed("gradeBrightness", {keyEntry(0, -100)}), true},
        VisualCase{"keys grade out of range", keyed("gradeBrightness", {keyEntry(0, -101)}), false},
        VisualCase{"keys mask parameter string", keyed("mask:s1:text", {keyEntry(0, "你好")}), true},
        VisualCase{"keys mask parameter bad string", keyed("mask:s1:x", {keyEntry(0, "1")}), false},
        VisualCase{"keys matte string needs number", keyed("cutoutTrackingSignature", {keyEntry(0, "sig")}), false},
        VisualCase{"keys matte number", keyed("cutoutX", {keyEntry(0, -200)}), true}),
    [](const auto& info) { return std::to_string(info.index); });

// The effect defaults are the matte defaults with the effect keys laid over them. Matte keys are
// checked for presence only, effect keys for their exact value, and the size comparison at the end
// rules out anything else.
TEST(VisualEffectDefaults, MatteDefaultsWithEffectKeysOver)
{
    const QJsonObject defaults = visualEffectDefaults();
    const QJsonObject matte = matteDefaults();
    for (auto it = matte.begin(); it != matte.end(); ++it)
        EXPECT_TRUE(defaults.contains(it.key())) << it.key().toStdString();
    // Written out in full as the expected values, so a changed default in the code has to be
    // changed here as well.
    const QJsonObject effects{{"deformEnabled", false}, {"deformTLX", 0}, {"deformTLY", 0}, {"deformTRX", 0},
        {"deformTRY", 0}, {"deformBLX", 0}, {"deformBLY", 0}, {"deformBRX", 0}, {"deformBRY", 0},
        {"strokeEnabled", false}, {"strokeType", 0}, {"strokeColor", 16777215}, {"strokeSize", 4},
        {"strokeOpacity", 100}, {"shadowEnabled", false}, {"shadowColor", 0}, {"shadowOpacity", 50}, {"shadowBlur", 12},
        {"shadowDistance", 10}, {"shadowAngle", 45}, {"stabilizeEnabled", false}, {"stabilizeMode", 0},
        {"motionEnabled", false}, {"motionAmount", 50}, {"motionFusion", 50}, {"motionDirection", 0},
        {"motionSamples", 4}};
    // A JSON object keeps one entry per key, so a count of 27 also shows that no key in the list
    // above was typed twice.
    ASSERT_EQ(effects.size(), 27);
    for (auto it = effects.begin(); it != effects.end(); ++it)
        EXPECT_EQ(defaults.value(it.key()), it.value()) << it.key().toStdString();
    // Merging counts a key found in both sets once, where adding the two sizes would count it
    // twice. As every merged key is already known to be in the defaults, an equal size means there
    // are no extra ones.
    QJsonObject merged = matte;
    for (auto it = effects.begin(); it != effects.end(); ++it)
        merged.insert(it.key(), it.value());
    EXPECT_EQ(defaults.size(), merged.size());
    // Opacity and blend mode are no effect defaults; transformJson supplies them, as the next test
    // shows. Were they added here, its count of 11 further keys would no longer hold.
    EXPECT_FALSE(defaults.contains("opacity"));
    EXPECT_FALSE(defaults.contains("blendMode"));
    // The defaults have to obey the validator's own ranges, so narrowing a range past a default
    // value fails here.
    EXPECT_TRUE(validVisual(defaults));
}

// With an untouched transform the effect defaults must come through unchanged, joined by the
// transform's own keys.
TEST(TransformJson, DefaultTransform)
{
    const QJsonObject json = transformJson(ClipTransform{});
    const QJsonObject defaults = visualEffectDefaults();
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        EXPECT_EQ(json.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(json.value("scaleX").toDouble(), 1.0);
    EXPECT_EQ(json.value("scaleY").toDouble(), 1.0);
    EXPECT_EQ(json.value("x").toDouble(-1), 0.0);
    EXPECT_EQ(json.value("y").toDouble(-1), 0.0);
    EXPECT_EQ(json.value("rotation").toDouble(-1), 0.0);
    EXPECT_EQ(json.value("radius").toDouble(-1), 0.0);
    EXPECT_EQ(json.value("uniform"), QJsonValue(true));
    EXPECT_EQ(json.value("mirror"), QJsonValue(false));
    EXPECT_EQ(json.value("opacity").toDouble(), 100.0);
    EXPECT_EQ(json.value("blendEnabled"), QJsonValue(true));
    EXPECT_EQ(json.value("blendMode").toString(), "normal");
    // The 11 are the keys read one by one above, from scaleX to blendMode. None of them may also
    // be an effect default, or the sum would come out too high.
    EXPECT_EQ(json.size(), defaults.size() + 11);
}

// Three layers are written in order: the defaults, then the clip's visual document, then the
// transform's own fields. A later layer wins where they share a key.
TEST(TransformJson, DocumentOverDefaultsAndFieldsOverDocument)
{
    ClipTransform t;
    t.x = 12.5;
    t.mirror = true;
    // Each key tests one step: opacity 40 and strokeSize 9 replace the defaults 100 and 4,
    // blendEnabled false replaces true, and x 999 must lose to the field's 12.5.
    t.visual = QJsonObject{{"opacity", 40}, {"strokeSize", 9}, {"x", 999}, {"blendEnabled", false}};
    const QJsonObject json = transformJson(t);
    EXPECT_EQ(json.value("opacity").toDouble(), 40.0);
    EXPECT_EQ(json.value("strokeSize").toDouble(), 9.0);
    EXPECT_EQ(json.value("x").toDouble(), 12.5);
    EXPECT_EQ(json.value("mirror"), QJsonValue(true));
    EXPECT_EQ(json.value("blendEnabled"), QJsonValue(false));
    // The document above doesn't name a blend mode, so the default still shows through.
    EXPECT_EQ(json.value("blendMode").toString(), "normal");
}

// Choice keys take one of a few whole numbers instead of any value in a range. The table above
// shows the difference: motionSamples accepts 4 and 6 but not 3, and strokeType refuses 1.5.
TEST(VisualEffectChoiceKey, NamesWholeNumberChoices)
{
    for (const char* key : {"strokeType", "stabilizeMode", "motionDirection", "motionSamples"})
        EXPECT_TRUE(visualEffectChoiceKey(key)) << key;
    // These are numeric too, but are amounts limited by a range, so they must not be reported as
    // choices.
    for (const char* key : {"strokeSize", "motionAmount", "opacity", "shadowAngle"})
        EXPECT_FALSE(visualEffectChoiceKey(key)) << key;
}

} // namespace
} // namespace tesk
