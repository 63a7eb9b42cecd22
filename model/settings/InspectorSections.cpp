/*
 * Decides whether an inspector section shows a change from its defaults. sectionModified picks a
 * rule by the group's name: text tracking, masks, beauty and speed have tests of their own, and
 * the other groups become a list of keys for keyListModified. Outside tracking and beauty, single
 * values are judged by differsFromDefault, which asks about a mixed selection first, then the
 * current value, then the keyframes. The default documents are built on first use and kept in
 * function statics, so later calls only read them.
 */
#include "model/settings/InspectorSections.h"

#include "model/Project.h"
#include "model/settings/AudioSettings.h"
#include "model/settings/Beauty.h"
#include "model/settings/ColorGrade.h"
#include "model/settings/GraphicStyle.h"
#include "model/settings/Matte.h"
#include "model/settings/Schema.h"
#include "model/settings/Speed.h"
#include "model/settings/TextStyle.h"
#include "model/settings/VisualSettings.h"

#include <QHash>
#include <QJsonValue>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <cmath>

namespace tesk {

namespace {

// Every family default in one document, later families winning on shared keys.
const QJsonObject& mergedDefaults()
{
    static const QJsonObject defaults = [] {
        QJsonObject merged = transformJson(ClipTransform{});
        for (const QJsonObject& family : {visualEffectDefaults(), matteDefaults(), colorDefaults(), beautyDefaults(),
                 textStyleDefaults(), graphicStyleDefaults(), audioDefaults()}) {
            for (auto it = family.constBegin(); it != family.constEnd(); ++it)
                merged.insert(it.key(), it.value());
        }
        return merged;
    }();
    return defaults;
}

const QJsonObject& speedSectionDefaults()
{
    // Kept apart from the merged document, so that names such as "rate" or "preset" are compared
    // with the speed defaults alone.
    static const QJsonObject defaults = speedDefaults();
    return defaults;
}

// Beauty field ids per beauty group, taken from the catalogue sections the group shows.
const QHash<QString, QSet<QString>>& beautyGroupKeys()
{
    static const QHash<QString, QSet<QString>> groups = [] {
        const QHash<QString, QStringList> sections{
            {"beauty", {"skin", "face", "eyes", "nose", "mouth", "brows"}},
            {"beautySkin", {"skin"}},
            {"beautyFace", {"face"}},
            {"beautyFeatures", {"eyes", "nose", "mouth", "brows"}},
            {"body", {"body"}},
            {"bodySmart", {"body"}},
        };
        const QVariantList catalog = beautyCatalog();
        QHash<QString, QSet<QString>> keys;
        // Each group gets the union of the field ids of its sections: "beautyFeatures" collects
        // those of the eyes, nose, mouth and brows, while "body" and "bodySmart" end up with the
        // same set.
        for (auto it = sections.constBegin(); it != sections.constEnd(); ++it) {
            QSet<QString>& fields = keys[it.key()];
            for (const QVariant& entry : catalog) {
                const QVariantMap section = entry.toMap();
                if (!it.value().contains(section.value("id").toString()))
                    continue;
                for (const QVariant& field : section.value("fields").toList())
                    fields.insert(field.toMap().value("id").toString());
            }
        }
        return keys;
    }();
    return groups;
}

bool differs(const QJsonValue& value, const QJsonValue& defaultValue)
{
    // Numbers have a small tolerance, so rounding is no change: 1.000001 equals a default of 1,
    // 1.001 does not. Values of other types, or of two different types, must match exactly.
    if (value.isDouble() && defaultValue.isDouble())
        return std::fabs(value.toDouble() - defaultValue.toDouble()) > 0.00001;
    return value != defaultValue;
}

bool differsFromDefault(const QVariantMap& values, const QString& key, const QJsonValue& defaultValue)
{
    // Asked before the default, so a key without a default still counts when the selected clips
    // disagree on it.
    if (values.value("mixed").toStringList().contains(key))
        return true;
    if (defaultValue.isUndefined())
        return false;
    const auto current = values.constFind(key);
    // A key missing from the map is no difference by itself; its keyframes are still looked at.
    if (current != values.constEnd() && differs(QJsonValue::fromVariant(*current), defaultValue))
        return true;
    // One keyframe off the default is enough: with a default of 0, keys of 0 and 5 count as
    // modified even while the current value is 0.
    const QVariantList keyframes = values.value("keys").toMap().value(key).toList();
    for (const QVariant& keyframe : keyframes) {
        const QVariantMap entry = keyframe.toMap();
        const auto value = entry.constFind("value");
        if (value != entry.constEnd() && differs(QJsonValue::fromVariant(*value), defaultValue))
            return true;
    }
    return false;
}

QStringList prefixScan(const QString& prefix)
{
    QStringList keys;
    const QJsonObject& defaults = mergedDefaults();
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        if (it.key().startsWith(prefix))
            keys.append(it.key());
    }
    return keys;
}

bool keyListModified(const QVariantMap& values, const QStringList& keys)
{
    static const QSet<QString> ignored{"portraitData", "cutoutTracking", "cutoutTrackingSignature"};
    static const QSet<QString> corners{"radiusTL", "radiusTR", "radiusBL", "radiusBR"};
    const QJsonObject& defaults = mergedDefaults();
    for (const QString& key : keys) {
        // Skipped before differsFromDefault is called, so a switch that is mixed among the clips
        // does not mark the section either.
        if (key.endsWith("Enabled") || ignored.contains(key))
            continue;
        QJsonValue defaultValue = defaults.value(key);
        // A corner radius without a default of its own is compared with 0. Left undefined, a
        // stored radius of 12 would pass as unmodified.
        if (defaultValue.isUndefined() && corners.contains(key))
            defaultValue = 0;
        if (differsFromDefault(values, key, defaultValue))
            return true;
    }
    return false;
}

bool trackingModified(const QVariantMap& values)
{
    // These fields are not compared with a defaults document: zero and false are taken as the
    // untouched state.
    return values.value("mode").toInt() != 0 || values.value("direction").toInt() != 0 || values.value("scale").toBool()
        || values.value("distance").toBool();
}

bool maskKeysModified(const QVariantMap& values, const QString& prefix, const QString& type)
{
    for (const QString& parameter : maskParameters(type)) {
        const QString key = prefix + parameter;
        if (differsFromDefault(values, key, maskParameterDefault(key)))
            return true;
    }
    return false;
}

bool maskParametersModified(const QString& group, const QVariantMap& values)
{
    // The group can carry the shape's type after an "@": "mask:a:@rect" gives the prefix "mask:a:"
    // and the type "rect". Without the sign the whole group is the prefix and the type is empty.
    const qsizetype at = group.indexOf(QChar(0x40));
    const QString prefix = at < 0 ? group : group.left(at);
    const QString type = at < 0 ? QString() : group.mid(at + 1);
    return maskKeysModified(values, prefix, type);
}

bool maskShapesModified(const QVariantMap& values)
{
    const QVariantList shapes = values.value("maskShapes").toList();
    // With no shapes to compare, only clips that disagree about the list make a change.
    if (shapes.isEmpty())
        return values.value("mixed").toStringList().contains("maskShapes");
    if (shapes.size() >= 2)
        return true;
    const QVariantMap shape = shapes.first().toMap();
    // One rectangle that is not inverted counts as the default state, so only its parameters
    // remain to be compared.
    if (shape.value("type").toString() != "rect" || shape.value("inverted").toBool())
        return true;
    return maskKeysModified(values, "mask:" + shape.value("id").toString() + ":", "rect");
}

bool isBeautyGroup(const QString& group)
{
    return beautyGroupKeys().contains(group) || group == "makeup" || group == "beautyManual" || group == "bodyManual";
}

bool beautyModified(const QString& group, const QVariantMap& values)
{
    static const QSet<QString> bodyTools{"stretch", "bodySlim", "scale"};
    // A group without catalogue sections, such as "makeup" or "bodyManual", gets an empty set
    // here, so only the makeup and stroke tests can mark it.
    const QSet<QString> beautyKeys = beautyGroupKeys().value(group);
    const bool makeup = group == "makeup" || group == "beauty";
    const bool strokes = group == "beauty" || group == "body" || group.endsWith("Manual");
    const bool bodyGroup = group == "body" || group == "bodyManual";

    const QVariantMap objects = values.value("beautyObjects").toMap();
    for (const QVariant& entry : objects) {
        const QVariantMap object = entry.toMap();
        const QVariantMap settings = object.value("values").toMap();
        for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
            const QString& name = it.key();
            const double value = it.value().toDouble();
            if (beautyKeys.contains(name) && value != 0)
                return true;
            if (makeup && name.startsWith("makeup:") && value != 0)
                return true;
            // A makeup amount rests at 60, not 0: an amount of 0 counts as modified. These names
            // do not start with "makeup:", so the test above leaves them alone.
            if (makeup && name.startsWith("makeupAmount:") && value != 60)
                return true;
        }
        if (!strokes)
            continue;
        for (const QVariant& stroke : object.value("strokes").toList()) {
            const bool bodyTool = bodyTools.contains(stroke.toMap().value("tool").toString());
            // Each stroke belongs to one side by its tool: a "stretch" stroke marks "body" and
            // "bodyManual", while a tool outside the set marks "beauty" and "beautyManual".
            if (bodyGroup ? bodyTool : !bodyTool)
                return true;
        }
    }
    return false;
}

bool speedModified(const QString& group, const QVariantMap& values)
{
    QStringList keys;
    if (group == "regularSpeed")
        keys = {"rate", "pitchFollow"};
    else if (group == "curveSpeed")
        keys = {"preset", "nodes"};
    else
        keys = {"beatEffect", "beatSource", "beatFrequency", "beatSpeed", "beatStrength"};
    const QJsonObject& defaults = speedSectionDefaults();
    for (const QString& key : keys) {
        if (differsFromDefault(values, key, defaults.value(key)))
            return true;
    }
    return false;
}

QStringList textKeys(const QString& group, const QString& section)
{
    QStringList keys = textStyleGroup(group) + graphicStyleGroup(group);
    // The section "shadow" gives the prefix "textShadow"; an empty section gives "text", which
    // takes in each default key that starts so.
    const QString prefix
        = section.isEmpty() ? QStringLiteral("text") : "text" + section.left(1).toUpper() + section.mid(1);
    return keys + prefixScan(prefix);
}

QStringList audioKeys(const QString& section)
{
    QStringList keys = audioGroupKeys(section);
    // An empty prefix would match every key in prefixScan, so an empty section scans nothing. The
    // keys of "balance" are found under "pan".
    if (!section.isEmpty())
        keys += prefixScan(section == "balance" ? QStringLiteral("pan") : section);
    return keys;
}

} // namespace

bool sectionModified(const QString& group, const QVariantMap& values)
{
    // Has to come before the general "text:" test below, which would treat "tracking" as a section
    // of style keys.
    if (group == "text:tracking")
        return trackingModified(values);
    if (group.startsWith("mask:"))
        return maskParametersModified(group, values);
    if (group == "mask")
        return maskShapesModified(values);
    if (isBeautyGroup(group))
        return beautyModified(group, values);
    if (group.startsWith("grade:"))
        return keyListModified(values, settings::sectionKeys(settings::gradeSchema(), group.mid(6)));
    if (group.startsWith("text:"))
        return keyListModified(values, textKeys(group, group.mid(5)));
    if (group.startsWith("audio:"))
        return keyListModified(values, audioKeys(group.mid(6)));
    // Listed by name, as these keys share no common prefix to scan for.
    if (group == "transform")
        return keyListModified(values,
            {"scaleX", "scaleY", "x", "y", "rotation", "radius", "radiusTL", "radiusTR", "radiusBL", "radiusBR",
                "uniform"});
    // The effect schema is asked before the names below, so a group for which it has keys never
    // reaches them.
    if (const QStringList keys = settings::sectionKeys(settings::effectSchema(), group); !keys.isEmpty())
        return keyListModified(values, keys);
    if (group == "filter")
        return keyListModified(values, {"opacity"});
    if (group == "regularSpeed" || group == "curveSpeed" || group == "beatSpeed")
        return speedModified(group, values);
    if (group == "customCutout")
        return keyListModified(values, prefixScan("cutout"));
    if (group == "maskTracking")
        return keyListModified(values, prefixScan("maskTrack"));
    // Any other group name serves as a key prefix itself. A name that no key starts with gives an
    // empty list, and so false.
    return keyListModified(values, prefixScan(group));
}

bool sectionModified(const QString& group, const QJsonObject& values)
{
    return sectionModified(group, values.toVariantMap());
}

} // namespace tesk
