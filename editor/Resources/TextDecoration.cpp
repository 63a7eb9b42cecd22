/*
 * Puts catalogue looks on a text clip and takes them off without losing the clip's own style. The
 * clip's "studioStyles" record holds one layer for each kind of decoration, and `base` with the
 * values the layers cover. `toggleTextDecoration` merges the layers before and after the change,
 * then walks both results to cover, uncover or keep each style key. It ends in
 * `applyStudioMotion`, which swaps the animation belonging to the same kind.
 */
#include "editor/Resources/TextDecoration.h"

#include "model/settings/ClipEffects.h"
#include "model/settings/TextStyle.h"

#include <QJsonArray>

namespace tesk {

namespace {

const QString kStudioStyles = QStringLiteral("studioStyles");
const QString kBase = QStringLiteral("base");
const QString kLayers = QStringLiteral("layers");
const QString kBubble = QStringLiteral("bubble");
const QString kWordArt = QStringLiteral("wordart");
const QString kClipEffects = QStringLiteral("clipEffects");
const QString kStudioKind = QStringLiteral("studioKind");
constexpr int kLastMotion = 273;

// What the layers show together: the word-art's values over the bubble's.
QJsonObject mergedLayers(const QJsonObject& layers)
{
    QJsonObject merged = layers.value(kBubble).toObject();
    const QJsonObject wordArt = layers.value(kWordArt).toObject();
    for (auto it = wordArt.constBegin(); it != wordArt.constEnd(); ++it)
        merged.insert(it.key(), it.value());
    return merged;
}

} // namespace

void toggleTextDecoration(TextClip& clip, const QJsonObject& manifest, const QString& name)
{
    const QString kind = manifest.value(QStringLiteral("kind")).toString();
    const QJsonObject properties
        = manifest.value(QStringLiteral("definition")).toObject().value(QStringLiteral("properties")).toObject();
    const QString typeKey = kind == kBubble ? QStringLiteral("textBubbleType") : QStringLiteral("textArtStyle");
    QJsonObject visual = clip.transform.visual;
    // Without the `contains` check, a resource that names no type would equal a clip that has
    // none, as two undefined values compare equal, and count as already on.
    const bool on = properties.contains(typeKey) && visual.value(typeKey) == properties.value(typeKey);

    const QJsonObject studio = clip.subtitle.value(kStudioStyles).toObject();
    QJsonObject base = studio.value(kBase).toObject();
    QJsonObject layers = studio.value(kLayers).toObject();
    // A decoration the clip got some other way counts as this kind's layer, showing its own type.
    if (!layers.contains(kind) && visual.value(typeKey).toInt(0) >= 1) {
        // The resource's own values stand in for the unknown layer. Where the clip shows something
        // else, the loop below takes it for the user's choice and saves it in `base`.
        QJsonObject adopted = properties;
        adopted.insert(typeKey, visual.value(typeKey));
        layers.insert(kind, adopted);
    }

    const QJsonObject previous = mergedLayers(layers);
    if (on)
        layers.remove(kind);
    else
        layers.insert(kind, properties);
    const QJsonObject next = mergedLayers(layers);

    for (auto it = previous.constBegin(); it != previous.constEnd(); ++it) {
        const QString& key = it.key();
        if (!textStyleProperty(key))
            continue;
        // A shown value that differs from the layer's is the user's. The type key is left out,
        // because it tells which decoration is on.
        const bool userSet = visual.value(key) != it.value() && key != typeKey;
        if (userSet)
            base.insert(key, visual.value(key));
        if (next.contains(key)) {
            // A user's value gives way only when the decoration now put on writes that key itself;
            // it is in `base` by then and can return later.
            if (!(userSet && (on || !properties.contains(key))))
                visual.insert(key, next.value(key));
        } else {
            // No layer covers the key any more. If the clip was red under a white layer, `base`
            // holds red and red returns; if the user had turned the white to green, green has just
            // replaced red in `base` and stays.
            if (base.contains(key))
                visual.insert(key, base.value(key));
            else
                visual.remove(key);
            base.remove(key);
        }
    }
    for (auto it = next.constBegin(); it != next.constEnd(); ++it) {
        const QString& key = it.key();
        if (previous.contains(key) || !textStyleProperty(key))
            continue;
        // A key the clip did not have gets no `base` entry, so uncovering it later removes it
        // again.
        if (visual.contains(key))
            base.insert(key, visual.value(key));
        visual.insert(key, it.value());
    }

    if (layers.isEmpty())
        clip.subtitle.remove(kStudioStyles);
    else
        clip.subtitle.insert(kStudioStyles, QJsonObject{{kBase, base}, {kLayers, layers}});
    clip.transform.visual = visual;
    // When taking off, a manifest with nothing but the kind carries no motion, so the call only
    // removes the earlier animation.
    applyStudioMotion(clip, on ? QJsonObject{{QStringLiteral("kind"), kind}} : manifest, name);
}

void applyStudioMotion(TextClip& clip, const QJsonObject& manifest, const QString& name)
{
    const QString kind = manifest.value(QStringLiteral("kind")).toString();
    const int motion = manifest.value(QStringLiteral("metadata")).toObject().value(QStringLiteral("motion")).toInt(0);
    QJsonArray effects = clip.transform.visual.value(kClipEffects).toArray();
    // An effect the user added has no placing kind, so it never matches one, not even an empty one.
    const QJsonValue placedBy(kind);
    // Going from the back keeps the indexes still to be visited valid after a removal.
    for (qsizetype i = effects.size() - 1; i >= 0; --i) {
        if (effects.at(i).toObject().value(kStudioKind) == placedBy)
            effects.removeAt(i);
    }
    if (motion >= 1 && motion <= kLastMotion) {
        effects.append(QJsonObject{{QStringLiteral("id"), newId()}, {QStringLiteral("type"), motion},
            {QStringLiteral("start"), 0}, {QStringLiteral("end"), clip.durationMs}, {kStudioKind, kind},
            {QStringLiteral("resourceKind"), QStringLiteral("animation")}, {QStringLiteral("name"), name}});
    }
    if (effects.isEmpty())
        clip.transform.visual.remove(kClipEffects);
    else if (validClipEffects(effects))
        clip.transform.visual.insert(kClipEffects, effects);
}

} // namespace tesk
