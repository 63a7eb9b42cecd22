/*
 * Checks sectionModified, which decides whether an inspector section holds anything that differs
 * from its defaults. Its input is a group name and a map of current values, in which "keys" holds
 * keyframes and "mixed" lists keys whose values differ across a selection. A table covers single
 * rules by hand. The scans after it take their keys from the defaults, mask parameters and beauty
 * catalog of the model, so a newly added setting is tested without editing this code.
 */
#include "model/settings/InspectorSections.h"

#include "model/settings/AudioSettings.h"
#include "model/settings/Beauty.h"
#include "model/settings/ColorGrade.h"
#include "model/settings/Matte.h"
#include "model/settings/Speed.h"
#include "model/settings/TextStyle.h"
#include "model/settings/VisualSettings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariantList>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <ostream>

using namespace tesk;

namespace {

// A value that differs from the given default by more than the tolerance.
QVariant otherThan(const QJsonValue& value)
{
    // The result keeps the default's type, so a case fails on the value and not on a type
    // mismatch. A number moves by 1, far above the tolerance, and text and lists grow by one
    // element.
    switch (value.type()) {
    case QJsonValue::Double:
        return value.toDouble() + 1;
    case QJsonValue::Bool:
        return !value.toBool();
    case QJsonValue::String:
        return value.toString() + "x";
    case QJsonValue::Array: {
        QVariantList list = value.toArray().toVariantList();
        list.append(1);
        return list;
    }
    // Objects land here, and so do null and undefined, which read as an empty map and come out as
    // a map with one entry.
    default: {
        QVariantMap map = value.toObject().toVariantMap();
        map.insert("extra", 1);
        return map;
    }
    }
}

// Builds the map that belongs under "keys": one setting with its list of timed values. Times rise
// by 100 from 100, so the values {100, 40} become entries at 100 and 200.
QVariantMap keyframes(const QString& key, const QVariantList& values)
{
    QVariantList entries;
    int time = 0;
    for (const QVariant& value : values)
        entries.append(QVariantMap{{"time", time += 100}, {"value", value}});
    return {{key, entries}};
}

struct SectionCase {
    const char* name;
    QString group;
    // Current values by key, plus the special entries "keys" and "mixed" where a case needs them.
    QVariantMap values;
    bool modified;
};

// Names the case in test listings (the default would print its bytes).
void PrintTo(const SectionCase& c, std::ostream* os)
{
    *os << c.name;
}

class SectionModified : public ::testing::TestWithParam<SectionCase> { };

TEST_P(SectionModified, Decides)
{
    const SectionCase& c = GetParam();
    EXPECT_EQ(sectionModified(c.group, c.values), c.modified) << c.name;
    // The same values go through the JSON overload as well, so the two forms can't drift apart.
    EXPECT_EQ(sectionModified(c.group, QJsonObject::fromVariantMap(c.values)), c.modified) << c.name << " (json)";
}

// One mask shape without any parameter keys, so its parameters count as being at their defaults.
// Only an uninverted "rect" is the unmodified state.
QVariantMap rectShape(const QString& id, bool inverted = false, const QString& type = "rect")
{
    return {{"maskShapes", QVariantList{QVariantMap{{"id", id}, {"type", type}, {"inverted", inverted}}}}};
}

// The map is taken by value, so the caller's map stays as it was and calls can be nested inside
// the table.
QVariantMap with(QVariantMap map, const QString& key, const QVariant& value)
{
    map.insert(key, value);
    return map;
}

// Parameter keys have the form mask:id:parameter. The name is taken by index from maskParameters,
// so the table doesn't depend on what the parameters are called.
QString rectKey(const QString& id, int index)
{
    return "mask:" + id + ":" + maskParameters("rect").at(index);
}

// Numbers compare with a tolerance: opacity 100.000005 still equals 100, while 100.0001 doesn't.
// Types must match, so the text "100" and the value true both count as changes. A mixed key counts
// even when its value is the default, but not when it belongs to another section. One keyframe
// away from the default is enough, and a keyframe without a value is ignored. For masks, no shape
// and one default rectangle are both unmodified; a second rectangle is a change by itself.
INSTANTIATE_TEST_SUITE_P(Table, SectionModified,
    ::testing::Values(SectionCase{"nothing given", "blend", {}, false},
        SectionCase{"opacity at default", "blend", {{"opacity", 100}}, false},
        SectionCase{"mixed at default", "blend", {{"opacity", 100}, {"mixed", QStringList{"opacity"}}}, true},
        SectionCase{"mixed other key", "blend", {{"mixed", QStringList{"scaleX"}}}, false},
        SectionCase{"within tolerance", "filter", {{"opacity", 100.000005}}, false},
        SectionCase{"beyond tolerance", "filter", {{"opacity", 100.0001}}, true},
        SectionCase{"number as text", "filter", {{"opacity", "100"}}, true},
        SectionCase{"bool against number", "filter", {{"opacity", true}}, true},
        SectionCase{"keyframe away", "blend", with({{"keys", keyframes("opacity", {100, 40})}}, "opacity", 100), true},
        SectionCase{"keyframes at default", "blend", {{"keys", keyframes("opacity", {100, 100})}}, false},
        SectionCase{"keyframe without value", "blend",
            {{"keys", QVariantMap{{"opacity", QVariantList{QVariantMap{{"time", 5}}}}}}}, false},
        SectionCase{"blend switch only", "blend", {{"blendEnabled", false}}, false},
        SectionCase{"blend mode", "blend", {{"blendMode", "multiply"}}, true},
        SectionCase{"corner radius", "transform", {{"radiusTR", 5}}, true},
        SectionCase{"corners at zero", "transform",
            {{"radiusTL", 0}, {"radiusTR", 0}, {"radiusBL", 0}, {"radiusBR", 0}, {"scaleX", 1}, {"uniform", true}},
            false},
        SectionCase{"uniform off", "transform", {{"uniform", false}}, true},
        SectionCase{"mirror not in section", "transform", {{"mirror", true}}, false},
        SectionCase{"no shapes", "mask", {}, false},
        SectionCase{"no shapes but mixed", "mask", {{"mixed", QStringList{"maskShapes"}}}, true},
        SectionCase{"default rectangle", "mask", rectShape("s1"), false},
        SectionCase{"inverted rectangle", "mask", rectShape("s1", true), true},
        SectionCase{"circle", "mask", rectShape("s1", false, "circle"), true},
        SectionCase{"two rectangles", "mask",
            {{"maskShapes",
                QVariantList{QVariantMap{{"id", "a"}, {"type", "rect"}}, QVariantMap{{"id", "b"}, {"type", "rect"}}}}},
            true},
        SectionCase{"rectangle moved", "mask",
            with(rectShape("s1"), rectKey("s1", 0), otherThan(maskParameterDefault(rectKey("s1", 0)))), true},
        SectionCase{"other shape's key", "mask",
            with(rectShape("s1"), rectKey("s2", 0), otherThan(maskParameterDefault(rectKey("s2", 0)))), false},
        SectionCase{"tracking all off", "text:tracking",
            {{"mode", 0}, {"direction", 0}, {"scale", false}, {"distance", false}}, false},
        SectionCase{"tracking mode", "text:tracking", {{"mode", 1}}, true},
        SectionCase{"tracking direction", "text:tracking", {{"direction", 2}}, true},
        SectionCase{"tracking scale", "text:tracking", {{"scale", true}}, true},
        SectionCase{"tracking distance", "text:tracking", {{"distance", true}}, true},
        SectionCase{"regular speed default", "regularSpeed", {{"rate", 1}, {"pitchFollow", false}}, false},
        SectionCase{"regular speed rate", "regularSpeed", {{"rate", 2}}, true},
        SectionCase{"pitch follow", "regularSpeed", {{"pitchFollow", true}}, true},
        SectionCase{
            "curve flat", "curveSpeed", {{"preset", "none"}, {"nodes", speedPreset("none").toVariantList()}}, false},
        SectionCase{"curve preset", "curveSpeed", {{"preset", "hero"}}, true},
        SectionCase{"curve nodes", "curveSpeed", {{"nodes", speedPreset("jump").toVariantList()}}, true},
        SectionCase{"beat default", "beatSpeed", {{"beatStrength", 50}, {"beatEffect", "none"}}, false},
        SectionCase{"beat strength", "beatSpeed", {{"beatStrength", 60}}, true},
        SectionCase{"beat source mixed", "beatSpeed", {{"mixed", QStringList{"beatSource"}}}, true},
        SectionCase{"rate is not a beat key", "beatSpeed", {{"rate", 3}}, false},
        SectionCase{"unknown group", "zzzNothing", {{"zzzNothing", 5}, {"mixed", QStringList{"zzzNothing"}}}, false}));

// Every default key with the given prefix, except section switches.
QStringList defaultKeys(const QJsonObject& defaults, const QString& prefix)
{
    QStringList keys;
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        // Switches are left out because turning a section on or off doesn't count as modifying it.
        if (it.key().startsWith(prefix) && !it.key().endsWith("Enabled"))
            keys.append(it.key());
    }
    return keys;
}

TEST(SectionModifiedScan, StrokeComparesEveryStrokeKeyButItsSwitch)
{
    const QJsonObject defaults = visualEffectDefaults();
    const QStringList keys = defaultKeys(defaults, "stroke");
    // Without this check an empty list would let the loop below pass without testing anything.
    ASSERT_FALSE(keys.isEmpty());
    for (const QString& key : keys) {
        EXPECT_TRUE(sectionModified("stroke", QVariantMap{{key, otherThan(defaults.value(key))}})) << key.toStdString();
        EXPECT_FALSE(sectionModified("stroke", QVariantMap{{key, defaults.value(key).toVariant()}}))
            << key.toStdString();
        // The key is named as mixed but has no value here, which must be enough to mark the
        // section.
        EXPECT_TRUE(sectionModified("stroke", QVariantMap{{"mixed", QStringList{key}}})) << key.toStdString();
    }
    if (defaults.contains("strokeEnabled")) {
        // The switch is both changed and mixed, the two ways a key can count, and must still be
        // ignored.
        EXPECT_FALSE(sectionModified("stroke",
            QVariantMap{
                {"strokeEnabled", otherThan(defaults["strokeEnabled"])}, {"mixed", QStringList{"strokeEnabled"}}}));
    }
    // Keys of another section do not count.
    const QStringList shadow = defaultKeys(defaults, "shadow");
    ASSERT_FALSE(shadow.isEmpty());
    // The same changed value is given to both sections: stroke must ignore it and shadow must
    // report it, which proves the value itself was a real change.
    EXPECT_FALSE(sectionModified("stroke", QVariantMap{{shadow.first(), otherThan(defaults.value(shadow.first()))}}));
    EXPECT_TRUE(sectionModified("shadow", QVariantMap{{shadow.first(), otherThan(defaults.value(shadow.first()))}}));
}

TEST(SectionModifiedScan, CutoutTrackingIsNeverAModification)
{
    const QJsonObject defaults = matteDefaults();
    // Tracking keys share the cutout prefix but must be excluded by name, both when changed and
    // when mixed.
    for (const char* key : {"cutoutTracking", "cutoutTrackingSignature"})
        EXPECT_FALSE(sectionModified("customCutout", QVariantMap{{key, "changed"}, {"mixed", QStringList{key}}}))
            << key;
    const QStringList cutout = defaultKeys(defaults, "cutout");
    for (const QString& key : cutout) {
        // These two would break the expectation below, which holds for the other cutout keys.
        if (key == "cutoutTracking" || key == "cutoutTrackingSignature")
            continue;
        EXPECT_TRUE(sectionModified("customCutout", QVariantMap{{key, otherThan(defaults.value(key))}}))
            << key.toStdString();
    }
}

TEST(SectionModifiedScan, MaskParameterGroupComparesItsShapesKeys)
{
    const QStringList parameters = maskParameters("linear");
    ASSERT_FALSE(parameters.isEmpty());
    // The group name carries both the shape's id and its type, so the parameters to compare are
    // known although the values hold no maskShapes list.
    const QString group = QString("mask:s7:") + QChar(0x40) + "linear";
    EXPECT_FALSE(sectionModified(group, QVariantMap()));
    for (const QString& parameter : parameters) {
        const QString key = "mask:s7:" + parameter;
        const QJsonValue fallback = maskParameterDefault(key);
        // An undefined default would mean the key was not recognised, and the comparisons below
        // would then prove nothing.
        ASSERT_FALSE(fallback.isUndefined()) << key.toStdString();
        EXPECT_FALSE(sectionModified(group, QVariantMap{{key, fallback.toVariant()}}));
        // The first keyframe is at the default and the second is not, so the check has to look
        // past the first entry.
        EXPECT_TRUE(
            sectionModified(group, QVariantMap{{"keys", keyframes(key, {fallback.toVariant(), otherThan(fallback)})}}))
            << key.toStdString();
    }
    // "size" belongs to other shape types only; another shape's keys never count.
    EXPECT_FALSE(parameters.contains("size"));
    EXPECT_FALSE(sectionModified(group, QVariantMap{{"mask:s7:size", 999}}));
    // The parameter name is right for this type but the id is s8, so the id must match as well.
    EXPECT_FALSE(sectionModified(group, QVariantMap{{"mask:s8:" + parameters.first(), 999}}));
}

// Looks up a field id in the catalog so that the tests don't depend on particular field names. An
// unknown section and a section without fields both give an empty string, which callers must
// check.
QString firstFieldOf(const QString& section)
{
    for (const QVariant& entry : beautyCatalog()) {
        const QVariantMap map = entry.toMap();
        if (map.value("id").toString() == section)
            return map.value("fields").toList().value(0).toMap().value("id").toString();
    }
    return {};
}

// Wraps values and strokes as the settings of one person, "p1". Beauty values sit two levels down,
// below the person and its "values", not at the top of the map as in other sections.
QVariantMap person(const QVariantMap& values, const QVariantList& strokes = {})
{
    return {{"beautyObjects", QVariantMap{{"p1", QVariantMap{{"values", values}, {"strokes", strokes}}}}}};
}

QVariantList strokeWith(const QString& tool)
{
    return {QVariantMap{{"tool", tool}}};
}

TEST(SectionModifiedBeauty, PersonValuesAndStrokes)
{
    // One field from each of two catalog sections is enough to show which groups react to it.
    const QString skin = firstFieldOf("skin");
    const QString body = firstFieldOf("body");
    ASSERT_FALSE(skin.isEmpty());
    ASSERT_FALSE(body.isEmpty());

    // Fields default to 0 but the lip amount defaults to 60, so 60 is unmodified and 59 is a
    // change.
    EXPECT_FALSE(sectionModified("beauty", person({{skin, 0}, {"makeupAmount:lip", 60}})));
    EXPECT_TRUE(sectionModified("beauty", person({{skin, 0}, {"makeupAmount:lip", 59}})));
    // The makeup amount counts for the whole beauty group but not for its skin part.
    EXPECT_FALSE(sectionModified("beautySkin", person({{"makeupAmount:lip", 59}})));
    // The makeup:lip value has its own default of 0 and belongs to makeup, so the face part must
    // not react to it.
    EXPECT_TRUE(sectionModified("makeup", person({{"makeup:lip", 0.5}})));
    EXPECT_FALSE(sectionModified("makeup", person({{"makeup:lip", 0}})));
    EXPECT_FALSE(sectionModified("beautyFace", person({{"makeup:lip", 0.5}})));

    // A skin value marks the skin part and the beauty group around it, but neither the body group
    // nor the manual part, which depends on strokes.
    EXPECT_TRUE(sectionModified("beautySkin", person({{skin, 10}})));
    EXPECT_TRUE(sectionModified("beauty", person({{skin, 10}})));
    EXPECT_FALSE(sectionModified("body", person({{skin, 10}})));
    EXPECT_TRUE(sectionModified("body", person({{body, 10}})));
    // A negative value counts too: the test is for a difference from the default, not for a value
    // above it.
    EXPECT_TRUE(sectionModified("bodySmart", person({{body, -3}})));
    EXPECT_FALSE(sectionModified("beautyManual", person({{skin, 10}})));

    // For strokes the tool picks the group: bodySlim and scale are body tools, smooth is a beauty
    // tool. Strokes mark the manual parts and never the value-based ones, so stretch leaves
    // bodySmart alone and smooth leaves beautyFace alone.
    EXPECT_TRUE(sectionModified("body", person({}, strokeWith("bodySlim"))));
    EXPECT_FALSE(sectionModified("beautyManual", person({}, strokeWith("bodySlim"))));
    EXPECT_TRUE(sectionModified("beautyManual", person({}, strokeWith("smooth"))));
    EXPECT_TRUE(sectionModified("bodyManual", person({}, strokeWith("scale"))));
    EXPECT_FALSE(sectionModified("bodyManual", person({}, strokeWith("whiten"))));
    EXPECT_FALSE(sectionModified("bodySmart", person({}, strokeWith("stretch"))));
    EXPECT_FALSE(sectionModified("beautyFace", person({}, strokeWith("smooth"))));

    // Beauty sections look only at the people, never at the mixed list.
    EXPECT_FALSE(sectionModified("beauty", QVariantMap{{"mixed", QStringList{skin}}}));
}

TEST(SectionModifiedFamilies, GradeSectionsCompareTheirOwnKeys)
{
    const QJsonObject defaults = colorDefaults();
    QString key;
    // Takes the first numeric setting that is no switch and stops there, so no grade key has to be
    // named here.
    for (auto it = defaults.constBegin(); it != defaults.constEnd() && key.isEmpty(); ++it) {
        if (!it.key().endsWith("Enabled") && it.value().isDouble())
            key = it.key();
    }
    ASSERT_FALSE(key.isEmpty());
    const QString section = colorSection(key);
    EXPECT_TRUE(sectionModified("grade:" + section, QVariantMap{{key, otherThan(defaults[key])}}));
    EXPECT_FALSE(sectionModified("grade:" + section, QVariantMap{{key, defaults[key].toVariant()}}));
    // Any section other than the key's own will do, so Hsl steps in when the key itself belongs to
    // Wheels.
    const QString other = section == "Wheels" ? "Hsl" : "Wheels";
    EXPECT_FALSE(sectionModified("grade:" + other, QVariantMap{{key, otherThan(defaults[key])}}));
}

TEST(SectionModifiedFamilies, TextGroupsScanTheirPrefix)
{
    // The group "text:glow" stands for the keys starting with textGlow; the shared defaults also
    // hold the keys of other groups, which must not leak in.
    const QJsonObject defaults = textStyleDefaults();
    const QStringList glow = defaultKeys(defaults, "textGlow");
    ASSERT_FALSE(glow.isEmpty());
    for (const QString& key : glow)
        EXPECT_TRUE(sectionModified("text:glow", QVariantMap{{key, otherThan(defaults[key])}})) << key.toStdString();
    EXPECT_FALSE(sectionModified("text:glow", QVariantMap{{glow.first(), defaults[glow.first()].toVariant()}}));
    // The switch shares the prefix but is not a change, even when turned on.
    EXPECT_FALSE(sectionModified("text:glow", QVariantMap{{"textGlowEnabled", true}}));
    const QStringList shadow = defaultKeys(defaults, "textShadow");
    if (!shadow.isEmpty()) {
        EXPECT_FALSE(sectionModified("text:glow", QVariantMap{{shadow.first(), otherThan(defaults[shadow.first()])}}));
    }
}

TEST(SectionModifiedFamilies, AudioGroupsUseTheirKeys)
{
    const QJsonObject defaults = audioDefaults();
    // The group name is "audio:" plus one of these names, while audioGroupKeys takes the bare
    // name.
    for (const QString section : {"basic", "pitch", "normalize", "balance"}) {
        const QStringList keys = audioGroupKeys(section);
        for (const QString& key : keys) {
            // Switches never count, and a key without a default has nothing to be compared with,
            // so neither can be expected to mark the section.
            if (key.endsWith("Enabled") || !defaults.contains(key))
                continue;
            EXPECT_TRUE(sectionModified("audio:" + section, QVariantMap{{key, otherThan(defaults[key])}}))
                << key.toStdString();
            EXPECT_FALSE(sectionModified("audio:" + section, QVariantMap{{key, defaults[key].toVariant()}}))
                << key.toStdString();
        }
    }
    if (defaults.contains("pan")) {
        // Names pan directly, so the balance group is known to react to it even if audioGroupKeys
        // stopped listing it.
        EXPECT_TRUE(sectionModified("audio:balance", QVariantMap{{"pan", otherThan(defaults["pan"])}}));
    }
}

} // namespace
