/*
 * Puts one inspector section of a clip back to its defaults, either in the clip's own settings or
 * in the separate copies kept for the grade mask. resetSection picks a helper by the group string,
 * lets it write defaults into a working copy of the transform, flattens the section's remaining
 * keyframes to the values now held, and only then assigns the copy to the clip. That order
 * matters, because the flattening reads its values from the already reset transform.
 * resetGradeMaskSection instead edits the clip in place and deletes the keyframes of the scoped
 * keys.
 */
#include "editor/Canvas/PropertyReset.h"

#include "editor/Canvas/ClipKeyframeEdit.h"
#include "editor/Canvas/KeyframeSections.h"
#include "editor/Canvas/MaskScope.h"
#include "model/settings/Beauty.h"
#include "model/settings/ColorGrade.h"
#include "model/settings/Matte.h"
#include "model/settings/Schema.h"
#include "model/settings/VisualSettings.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tesk {

namespace {

// `absent` decides what a missing key means, since sections differ: a missing blendEnabled counts
// as on, a missing grade switch as off. A value that is present but not a boolean reads as false.
bool switchedOn(const QJsonObject& visual, const QString& key, bool absent)
{
    const QJsonValue value = visual.value(key);
    return value.isUndefined() ? absent : value.toBool();
}

// Writes the default of every key of `defaults` that begins with `prefix`, switches left out;
// with `keyframes` given, their keyframes go too.
void resetPrefixed(QJsonObject& visual, const QJsonObject& defaults, const QString& prefix, QJsonObject* keyframes)
{
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        // The prefix alone would also match the section's own switch, and writing its default
        // could turn the section off in the middle of a reset.
        if (!it.key().startsWith(prefix) || it.key().endsWith(QLatin1String("Enabled")))
            continue;
        visual.insert(it.key(), it.value());
        if (keyframes)
            keyframes->remove(it.key());
    }
}

// The shape of a mask section, by its id: no longer inverted.
void clearInverted(QJsonObject& visual, const QString& shapesKey, const QString& shapeId)
{
    // Qt's JSON containers hand out copies, so a changed shape must go back into the array and the
    // array back into `visual`.
    QJsonArray shapes = visual.value(shapesKey).toArray();
    bool touched = false;
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        QJsonObject shape = shapes.at(i).toObject();
        if (shape.value(QLatin1String("id")).toString() != shapeId)
            continue;
        shape.insert(QStringLiteral("inverted"), false);
        shapes.replace(i, shape);
        touched = true;
    }
    if (touched)
        visual.insert(shapesKey, shapes);
}

// The second colon-separated field: "mask:s1:size" gives "s1", and a group without a colon gives
// an empty string.
QString shapeIdOf(const QString& group)
{
    return group.section(QLatin1Char(':'), 1, 1);
}

// The switch name is built from the section, so "Basic" is looked up as gradeBasicEnabled. Keys
// are chosen by what colorSection answers for them, not by prefix, and the result is false when
// the switch is off or missing.
bool resetGrade(ClipTransform& transform, const QString& section)
{
    QJsonObject& visual = transform.visual;
    if (!switchedOn(visual, QStringLiteral("grade") + section + QStringLiteral("Enabled"), false))
        return false;
    const QJsonObject defaults = colorDefaults();
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        if (it.key() == QLatin1String("gradeAdjustmentLayer") || it.key().endsWith(QLatin1String("Enabled"))
            || colorSection(it.key()) != section)
            continue;
        visual.insert(it.key(), it.value());
    }
    return true;
}

// Also turns geometryEnabled on, whatever it was before. The four corner radii are removed rather
// than set to 0, so no corner keeps a value of its own beside the common radius.
void resetTransform(ClipTransform& transform)
{
    transform.scaleX = 1;
    transform.scaleY = 1;
    transform.x = 0;
    transform.y = 0;
    transform.rotation = 0;
    transform.radius = 0;
    transform.uniform = true;
    transform.visual.insert(QStringLiteral("geometryEnabled"), true);
    for (const char* corner : {"radiusTL", "radiusTR", "radiusBL", "radiusBR"})
        transform.visual.remove(QLatin1String(corner));
}

// The sections whose values come from the effect defaults, behind their own switch.
bool effectSection(const QString& group)
{
    for (const char* name : {"deform", "stroke", "shadow", "motion", "chroma", "maskOutline", "maskShadow"}) {
        if (group == QLatin1String(name))
            return true;
    }
    return false;
}

// The cut-out and outline sections: their values and their keyframes go.
bool matteSection(const QString& group, QJsonObject& visual, QJsonObject& keyframes)
{
    if (group == QLatin1String("customCutout"))
        resetPrefixed(visual, matteDefaults(), QStringLiteral("cutout"), &keyframes);
    else if (group == QLatin1String("cutoutOutline"))
        resetPrefixed(visual, matteDefaults(), group, &keyframes);
    else if (group == QLatin1String("portraitOutline"))
        resetPrefixed(visual, beautyDefaults(), group, &keyframes);
    else
        return false;
    return true;
}

bool resetMaskShape(ClipTransform& transform, const QString& group)
{
    const QStringList keys = groupKeys(group);
    if (keys.isEmpty())
        return false;
    QJsonObject& visual = transform.visual;
    for (const QString& key : keys)
        visual.insert(key, maskParameterDefault(key));
    const QString shapeId = shapeIdOf(group);
    clearInverted(visual, QStringLiteral("maskShapes"), shapeId);
    QJsonObject tracking = visual.value(QLatin1String("maskTracking")).toObject();
    if (tracking.contains(shapeId)) {
        tracking.remove(shapeId);
        visual.insert(QStringLiteral("maskTracking"), tracking);
    }
    return true;
}

// Every keyframe of the section takes the value the reset clip now holds; the corner keys,
// which the transform reset removes, take its radius.
void flattenKeyframes(ClipTransform& transform, const QString& group)
{
    QJsonObject keyframes = keyframesOf(transform.visual);
    const QJsonObject settings = transformJson(transform);
    for (const QString& key : groupKeys(group)) {
        QJsonArray track = keyframes.value(key).toArray();
        if (track.isEmpty())
            continue;
        const QJsonValue held = settings.value(key);
        const QJsonValue value = held.isUndefined() ? QJsonValue(transform.radius) : held;
        for (qsizetype i = 0; i < track.size(); ++i) {
            QJsonObject entry = track.at(i).toObject();
            // Only the value is overwritten; the time and whatever else the entry holds stay.
            // Three opacity keyframes thus remain three, all with the same value.
            entry.insert(QStringLiteral("value"), value);
            track.replace(i, entry);
        }
        keyframes.insert(key, track);
    }
    storeKeyframes(transform.visual, keyframes);
}

} // namespace

// All edits go to a copy of the transform, so each early `return false` leaves the clip untouched,
// even after a helper ran.
bool resetSection(Clip& clip, const QString& group)
{
    ClipTransform transform = clip.transform;
    QJsonObject& visual = transform.visual;
    QJsonObject keyframes = keyframesOf(visual);
    if (group.startsWith(QLatin1String("grade:"))) {
        if (!resetGrade(transform, group.mid(6)))
            return false;
    } else if (group == QLatin1String("filter")) {
        if (!clip.filterLayer())
            return false;
        visual.insert(QStringLiteral("opacity"), settings::kOpacityDefault);
    } else if (group == QLatin1String("blend")) {
        if (!switchedOn(visual, QStringLiteral("blendEnabled"), true))
            return false;
        visual.insert(QStringLiteral("opacity"), settings::kOpacityDefault);
        visual.insert(QStringLiteral("blendMode"), QStringLiteral("normal"));
    } else if (group == QLatin1String("transform")) {
        resetTransform(transform);
    } else if (effectSection(group)) {
        if (!keyframeSectionEnabled(transform, group))
            return false;
        // No keyframe object is passed: these tracks survive, and flattenKeyframes rewrites them
        // below.
        resetPrefixed(visual, visualEffectDefaults(), group, nullptr);
    } else if (matteSection(group, visual, keyframes)) {
        // matteSection removed the tracks from the local copy only. They have to be stored before
        // flattenKeyframes, which reads the tracks from the transform again and would otherwise
        // keep them.
        storeKeyframes(visual, keyframes);
    } else if (group.startsWith(QLatin1String("mask:"))) {
        if (!resetMaskShape(transform, group))
            return false;
    } else {
        return false;
    }
    flattenKeyframes(transform, group);
    clip.transform = transform;
    return true;
}

void resetGradeMaskSection(Clip& clip, const QString& group)
{
    const QJsonObject defaults = matteDefaults();
    QJsonObject& visual = clip.transform.visual;
    QJsonObject keyframes = keyframesOf(visual);
    for (const QString& key : groupKeys(group)) {
        const QString scoped = scopedMaskKey(key, true);
        // Defaults are listed under the plain key, while the value and its keyframes live under
        // the scoped one. Keys that matteDefaults lacks take their mask parameter default.
        const QJsonValue fallback = defaults.value(key);
        visual.insert(scoped, fallback.isUndefined() ? maskParameterDefault(key) : fallback);
        keyframes.remove(scoped);
    }
    visual.insert(QStringLiteral("keys"), keyframes);
    if (group.startsWith(QLatin1String("mask:")))
        clearInverted(visual, QStringLiteral("gradeMaskShapes"), shapeIdOf(group));
}

} // namespace tesk
