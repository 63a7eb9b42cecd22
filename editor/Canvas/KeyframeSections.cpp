/*
 * Translates between inspector sections and property keys, and decides which keyframes of a clip
 * count. groupKeys goes from a section name to the keys it covers, while keyframeSectionEnabled
 * and audioFrameEnabled go from a single key to the switch that governs it. clipKeyframeTimes
 * applies those two checks: collectTimes walks the visual and then the audio key table into one
 * shared set, so equal times merge and come out sorted. Nothing here changes the clip.
 */
#include "editor/Canvas/KeyframeSections.h"

#include "model/settings/ColorGrade.h"
#include "model/settings/Matte.h"
#include "model/settings/VisualSettings.h"

#include <QJsonArray>
#include <initializer_list>
#include <set>

namespace tesk {

namespace {

// `absent` stands in only for a missing key. A stored value that is not a boolean, such as null or
// 1, reads as false even where `absent` is true.
bool flag(const QJsonObject& visual, const QString& key, bool absent)
{
    const QJsonValue value = visual.value(key);
    return value.isUndefined() ? absent : value.toBool();
}

bool maskShapeListed(const QJsonObject& visual, const QString& shapeId)
{
    const QJsonArray shapes = visual.value(QStringLiteral("maskShapes")).toArray();
    for (const QJsonValue& shape : shapes) {
        if (shape.toObject().value(QStringLiteral("id")).toString() == shapeId)
            return true;
    }
    return false;
}

// `keys` maps each property key to its array of keyframes. The switch is checked once per
// property, so a section that is off drops all its entries together.
void collectTimes(const QJsonObject& keys, const Clip& clip, bool audio, std::set<qint64>& times)
{
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        const bool enabled
            = audio ? audioFrameEnabled(clip, it.key()) : keyframeSectionEnabled(clip.transform, it.key());
        if (!enabled)
            continue;
        const QJsonArray entries = it.value().toArray();
        for (const QJsonValue& entry : entries) {
            // A time that is missing or not a whole number reads as 0, and so counts only when the
            // source range covers 0.
            const qint64 time = entry.toObject().value(QStringLiteral("time")).toInteger(0);
            // The range is half-open: with inMs 1000 and outMs 3000, a keyframe at 2999 counts and
            // one at 3000 does not.
            if (clip.inMs <= time && time < clip.outMs)
                times.insert(time);
        }
    }
}

QStringList keyList(std::initializer_list<const char*> names)
{
    QStringList keys;
    for (const char* name : names)
        keys.append(QLatin1String(name));
    return keys;
}

// A mask-shape section: the shape's parameters under "mask:<id>:", or the one parameter named.
QStringList maskGroupKeys(const QString& group)
{
    // A complete parameter key has a default of its own and is returned as it is, before the text
    // is taken for a shape's group name.
    if (!maskParameterDefault(group).isUndefined())
        return {group};
    // Everything after the second colon is the one-character marker plus the shape type; mid(1)
    // drops the marker. For shape "s1" the prefix below is then "mask:s1:".
    const QString type = group.section(QLatin1Char(':'), 2).mid(1);
    if (type.isEmpty())
        return {};
    const QString prefix = group.section(QLatin1Char(':'), 0, 1) + QLatin1Char(':');
    QStringList keys;
    for (const QString& parameter : maskParameters(type))
        keys.append(prefix + parameter);
    return keys;
}

// An effect value of its own: every key of the effect defaults but the switches.
bool singleEffectKey(const QString& group)
{
    // Built on the first call and reused, as groupKeys may ask for many names.
    static const QJsonObject defaults = visualEffectDefaults();
    return defaults.contains(group) && !group.endsWith(QLatin1String("Enabled"));
}

} // namespace

// The tests run in order and the first match wins. Fixed section names such as "stroke" come
// before the effect defaults, and the defaults come before the placement names from "scale" on, so
// moving a test can change what a name gives.
QStringList groupKeys(const QString& group)
{
    if (group == QLatin1String("filter") || group == QLatin1String("opacity") || group == QLatin1String("blend"))
        return {QStringLiteral("opacity")};
    if (group == QLatin1String("chroma"))
        return keyList({"chromaColor", "chromaStrength", "chromaShadow", "chromaFeather", "chromaCleanup"});
    if (group.startsWith(QLatin1String("grade")))
        return colorGroup(group);
    if (group == QLatin1String("maskOutline"))
        return keyList({"maskOutlineType", "maskOutlineColor", "maskOutlineSize", "maskOutlineOpacity"});
    if (group == QLatin1String("maskShadow"))
        return keyList(
            {"maskShadowColor", "maskShadowOpacity", "maskShadowBlur", "maskShadowDistance", "maskShadowAngle"});
    if (group.startsWith(QLatin1String("mask:")))
        return maskGroupKeys(group);
    if (group == QLatin1String("deform"))
        return keyList(
            {"deformTLX", "deformTLY", "deformTRX", "deformTRY", "deformBLX", "deformBLY", "deformBRX", "deformBRY"});
    if (group == QLatin1String("stroke"))
        return keyList({"strokeColor", "strokeSize", "strokeOpacity"});
    if (group == QLatin1String("shadow"))
        return keyList({"shadowColor", "shadowOpacity", "shadowBlur", "shadowDistance", "shadowAngle"});
    if (group == QLatin1String("motion"))
        return keyList({"motionAmount", "motionFusion"});
    if (singleEffectKey(group))
        return {group};
    if (group == QLatin1String("scale"))
        return keyList({"scaleX", "scaleY"});
    if (group == QLatin1String("position"))
        return keyList({"x", "y"});
    if (group == QLatin1String("rotation"))
        return {group};
    if (group == QLatin1String("radius"))
        return keyList({"radius", "radiusTL", "radiusTR", "radiusBR", "radiusBL"});
    if (group == QLatin1String("transform"))
        return keyList(
            {"scaleX", "scaleY", "x", "y", "rotation", "radius", "radiusTL", "radiusTR", "radiusBR", "radiusBL"});
    return {};
}

bool keyframeSectionEnabled(const ClipTransform& transform, const QString& key)
{
    const QJsonObject& visual = transform.visual;
    if (colorProperty(key))
        return flag(visual, QStringLiteral("grade") + colorSection(key) + QStringLiteral("Enabled"), false);
    // Opacity hangs on the blend switch, which counts as on when absent, unlike the other switches
    // read here.
    if (key == QLatin1String("opacity"))
        return flag(visual, QStringLiteral("blendEnabled"), true);
    const bool maskOn = flag(visual, QStringLiteral("maskEnabled"), false);
    // A shape's keys need the mask switch and a shape of that id in the list, so keys left behind
    // by a removed shape do not count.
    if (key.startsWith(QLatin1String("mask:")))
        return maskOn && maskShapeListed(visual, key.section(QLatin1Char(':'), 1, 1));
    // Outline and shadow of the mask depend on two switches: "maskShadowBlur" needs maskEnabled
    // here and maskShadowEnabled in the loop below.
    if ((key.startsWith(QLatin1String("maskOutline")) || key.startsWith(QLatin1String("maskShadow"))) && !maskOn)
        return false;
    for (const char* prefix : {"deform", "stroke", "shadow", "motion", "chroma", "maskOutline", "maskShadow"}) {
        if (key.startsWith(QLatin1String(prefix)))
            return flag(visual, QLatin1String(prefix) + QStringLiteral("Enabled"), false);
    }
    return true;
}

bool audioFrameEnabled(const Clip& clip, const QString& key)
{
    const QJsonObject& settings = clip.audioSettings;
    if (flag(settings, QStringLiteral("detached"), false))
        return false;
    if (key == QLatin1String("pan"))
        return flag(settings, QStringLiteral("panEnabled"), false);
    if (key == QLatin1String("channelMode"))
        return flag(settings, QStringLiteral("channelsEnabled"), false);
    return true;
}

QList<ClipKeyframe> clipKeyframeTimes(const Clip& clip)
{
    std::set<qint64> times;
    collectTimes(clip.transform.visual.value(QStringLiteral("keys")).toObject(), clip, false, times);
    collectTimes(clip.audioSettings.value(QStringLiteral("keys")).toObject(), clip, true, times);
    QList<ClipKeyframe> keyframes;
    keyframes.reserve(qsizetype(times.size()));
    // The set iterates in ascending order. With inMs 1000, a keyframe at 1500 gets the offset 500.
    for (qint64 time : times)
        keyframes.append({time, time - clip.inMs});
    return keyframes;
}

} // namespace tesk
