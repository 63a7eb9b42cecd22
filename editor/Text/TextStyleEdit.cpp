/*
 * Edits the style, transform and keyframes of selected text clips directly in the project passed
 * in. Keyframes live under "keys" in a clip's visual object, one array per property, with times
 * counted from the clip's start. The edits take a copy of that object, change it and insert it
 * again at the end of each clip. A false return can come after earlier clips were changed, so the
 * caller has to drop the whole copy. textSectionSwitch and keyframeableTextGroup decide which
 * property groups can take keyframes.
 */
#include "editor/Text/TextStyleEdit.h"

#include "editor/Text/TextClipEdit.h"
#include "editor/Text/TextStyleView.h"
#include "model/settings/TextStyle.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>

#include <algorithm>
#include <array>
#include <cmath>

namespace tesk {

namespace {

const QString kKeys = QStringLiteral("keys");
const QString kTime = QStringLiteral("time");
const QString kPrefix = QStringLiteral("text:");
const QString kUniform = QStringLiteral("uniform");
const QString kShapeWidth = QStringLiteral("textShapeWidth");
const QString kShapeHeight = QStringLiteral("textShapeHeight");
const QString kScaleX = QStringLiteral("scaleX");
const QString kScaleY = QStringLiteral("scaleY");

// A list holds at most this many keyframes after a toggle.
constexpr qsizetype kMaxKeyframes = 512;
// Upper bound for a shape side that proportionalValues works out; the side given by the caller is
// not clamped there.
constexpr double kMaxShapeSide = 8192;

// The effect sections that have a switch, in the order a group is matched against them.
const std::array<const char*, 10> kSections{
    "blend", "stroke", "background", "glow", "shadow", "bend", "shapeFill", "shapeStroke", "shapeRound", "shapeShadow"};

QString capitalised(const QString& name)
{
    return name.left(1).toUpper() + name.mid(1);
}

// `keys` without the keyframes at `time`.
QJsonArray withoutTime(const QJsonArray& keys, qint64 time)
{
    QJsonArray kept;
    for (const QJsonValue& key : keys) {
        // An entry without a time reads as 0 and so counts as a keyframe at the clip's start.
        if (key.toObject().value(kTime).toInteger() != time)
            kept.append(key);
    }
    return kept;
}

bool hasKeyframeAt(const QJsonArray& keys, qint64 time)
{
    return std::any_of(keys.begin(), keys.end(),
        [time](const QJsonValue& key) { return key.toObject().value(kTime).toInteger() == time; });
}

// `values` with the other side of a proportional shape and the second scale filled in.
QVariantMap proportionalValues(const TextClip& clip, qint64 playhead, QVariantMap values)
{
    const bool width = values.contains(kShapeWidth);
    const bool height = values.contains(kShapeHeight);
    // With both sides given, or neither, the shape values stay as they are.
    if (width != height) {
        // The ratio comes from the style evaluated at the playhead, or at the clip's start when
        // the playhead lies before it.
        const QJsonObject style = flattened(clip, std::max<qint64>(0, playhead - clip.startMs));
        const double w = style.value(kShapeWidth).toDouble();
        const double h = style.value(kShapeHeight).toDouble();
        if (width) {
            // A 200 by 100 shape given width 300 gets height 300 * 100 / 200 = 150. A current
            // width of 1 or less is not divided by, which also rules out a division by zero, and
            // the clamp bounds the result.
            double other = values.value(kShapeWidth).toDouble() * h;
            if (w > 1)
                other /= w;
            values.insert(kShapeHeight, std::clamp(other, 1.0, kMaxShapeSide));
        } else {
            double other = values.value(kShapeHeight).toDouble() * w;
            if (h > 1)
                other /= h;
            values.insert(kShapeWidth, std::clamp(other, 1.0, kMaxShapeSide));
        }
    }
    // When both scales are given, scaleX wins and scaleY is overwritten.
    if (values.contains(kScaleX))
        values.insert(kScaleY, values.value(kScaleX));
    else if (values.contains(kScaleY))
        values.insert(kScaleX, values.value(kScaleY));
    return values;
}

// Applies one value of the text pages to `clip`; false when the key or the value is refused.
bool applyTextProperty(TextClip& clip, const QString& key, const QVariant& value, QJsonValue* stored)
{
    // Keys are tried as a style property first, then as the uniform flag, then as a numeric
    // transform field. `stored` receives the value for a keyframe and is set only on success.
    if (textStyleProperty(key)) {
        const QJsonValue json = QJsonValue::fromVariant(value);
        if (!validTextStyleValue(key, json))
            return false;
        clip.transform.visual.insert(key, json);
        *stored = json;
        return true;
    }
    if (key == kUniform) {
        clip.transform.uniform = value.toBool();
        *stored = clip.transform.uniform;
        return true;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    double* field = textTransformField(clip.transform, key);
    // Refuses text that is no number, infinities and NaN, and keys that name no transform field,
    // before anything is written.
    if (!ok || !std::isfinite(number) || !field)
        return false;
    *field = number;
    *stored = QJsonValue::fromVariant(value);
    return true;
}

} // namespace

// Also true when none of the ids matches a clip, so a caller that needs a real keyframe has to
// check the selection itself.
bool textKeyframesAt(const Project& project, const QStringList& ids, qint64 playhead, const QStringList& keys)
{
    for (const TextClip& clip : project.texts) {
        if (!ids.contains(clip.id))
            continue;
        const QJsonObject keyed = clip.transform.visual.value(kKeys).toObject();
        for (const QString& key : keys) {
            const QJsonArray list = keyed.value(key).toArray();
            if (list.isEmpty() || !hasKeyframeAt(list, playhead - clip.startMs))
                return false;
        }
    }
    return true;
}

QString textSectionSwitch(const QString& group)
{
    // The group may come with or without its "text:" prefix. "text:textStrokeColor" becomes
    // "textStrokeColor", which starts with "textStroke" and gives "textStrokeEnabled";
    // "textShapeWidth" matches no section and gives an empty string.
    const QString name = group.startsWith(kPrefix) ? group.mid(kPrefix.size()) : group;
    for (const char* section : kSections) {
        const QString upper = capitalised(QLatin1String(section));
        if (name == QLatin1String(section) || name.startsWith(QLatin1String("text") + upper))
            return QLatin1String("text") + upper + QLatin1String("Enabled");
    }
    return {};
}

bool keyframeableTextGroup(const QVariantMap& style, const QString& group)
{
    const QString switchKey = textSectionSwitch(group);
    // A switch missing from `style` counts as off. A group outside the sections has no switch and
    // goes straight to the key check.
    if (!switchKey.isEmpty() && style.value(switchKey) != QVariant(true))
        return false;
    for (const QString& key : textStyleGroup(group)) {
        const QVariant value = style.value(key);
        // canConvert judges the type and not the content, so a string passes too. Modes and the
        // font size are therefore ruled out by name.
        if (!value.isValid() || !value.canConvert<double>() || key.endsWith(QLatin1String("Mode"))
            || key == QLatin1String("textFontSize"))
            return false;
    }
    return true;
}

bool toggleTextKeyframesIn(
    Project& project, const QStringList& ids, qint64 playhead, const QStringList& keys, bool removing)
{
    for (TextClip& clip : project.texts) {
        if (!ids.contains(clip.id))
            continue;
        const qint64 time = playhead - clip.startMs;
        QJsonObject& visual = clip.transform.visual;
        QJsonObject keyed = visual.value(kKeys).toObject();
        // Evaluated once per clip, before its keyframes change, so all keys take their values from
        // the same state. Removing needs no values.
        const QJsonObject style = removing ? QJsonObject() : flattened(clip, time);
        for (const QString& key : keys) {
            // Dropping the keyframe at this time first lets a full list be keyed again: 512
            // entries with one here shrink to 511 and pass the limit, while 512 at other times
            // fail.
            QJsonArray list = withoutTime(keyed.value(key).toArray(), time);
            if (!removing) {
                if (list.size() >= kMaxKeyframes)
                    return false;
                list = upsertKeyframe(list, time, style.value(key));
            }
            // An emptied list must go altogether, because editTextProperties takes the mere
            // presence of a key as a sign that the property is keyframed and would add keyframes
            // to it again.
            if (list.isEmpty())
                keyed.remove(key);
            else
                keyed.insert(key, list);
        }
        visual.insert(kKeys, keyed);
    }
    return true;
}

bool editTextProperties(Project& project, const QStringList& ids, qint64 playhead, const QVariantMap& values,
    const std::function<bool(const QString&)>& busy, bool* changed)
{
    *changed = false;
    for (TextClip& clip : project.texts) {
        // Locked and busy clips are skipped without failing the edit, unlike in
        // resetTextPropertiesIn. An empty `busy` function means no clip is busy.
        if (!ids.contains(clip.id) || project.textLaneLocked(clip.lane) || (busy && busy(clip.id)))
            continue;
        const TextClip before = clip;
        // Worked out per clip, since the missing side depends on each clip's own ratio. The
        // uniform flag is read before the edit, so a flag among `values` does not affect how the
        // others are filled in.
        const QVariantMap given = clip.transform.uniform ? proportionalValues(clip, playhead, values) : values;
        const qint64 time = playhead - clip.startMs;
        const bool inside = textClipCovers(clip, playhead);
        QJsonObject keyed = clip.transform.visual.value(kKeys).toObject();
        for (auto it = given.constBegin(); it != given.constEnd(); ++it) {
            QJsonValue stored;
            if (!applyTextProperty(clip, it.key(), it.value(), &stored))
                return false;
            // The plain value is written in any case. The keyframe follows only if the property
            // already has some and the playhead is within the clip: playhead 5000 on a clip
            // starting at 3000 writes it at 2000.
            if (inside && keyed.contains(it.key()))
                keyed.insert(it.key(), upsertKeyframe(keyed.value(it.key()).toArray(), time, stored));
        }
        clip.transform.visual.insert(kKeys, keyed);
        if (!(clip == before))
            *changed = true;
    }
    return true;
}

bool resetTextPropertiesIn(Project& project, const QStringList& ids, const QString& group)
{
    const QJsonObject& defaults = textPageDefaults();
    // The names appended below go into this local list only, so keyframeableTextGroup, which reads
    // the same group, does not see them.
    QStringList keys = textStyleGroup(group);
    if (group == QLatin1String("text:background"))
        keys << QStringLiteral("textBubbleTail") << QStringLiteral("textBubbleOutline")
             << QStringLiteral("textBubbleAccentColor") << QStringLiteral("textBubbleType");
    else if (group == QLatin1String("text:glow"))
        keys << QStringLiteral("textGlowMode");
    else if (group == QLatin1String("text:bend"))
        keys << QStringLiteral("textBendMode");

    for (TextClip& clip : project.texts) {
        if (!ids.contains(clip.id))
            continue;
        // One locked clip fails the whole reset, even if clips before it were already reset in the
        // copy.
        if (project.textLaneLocked(clip.lane))
            return false;
        QJsonObject& visual = clip.transform.visual;
        QJsonObject keyed = visual.value(kKeys).toObject();
        for (const QString& key : keys) {
            // Keyframes go even when the key has neither a page default nor a transform field;
            // such a key loses nothing else.
            keyed.remove(key);
            if (defaults.contains(key)) {
                visual.insert(key, defaults.value(key));
            } else if (double* field = textTransformField(clip.transform, key)) {
                *field = (key == kScaleX || key == kScaleY) ? 1.0 : 0.0;
            }
        }
        visual.insert(kKeys, keyed);
    }
    return true;
}

} // namespace tesk
