/*
 * Flattens a clip's transform and its visual settings document into a typed VisualLook. Placement
 * fields are copied from the transform; the rest is read key by key, and a missing or wrongly
 * typed number or flag falls back to the effect schema's default, to the transform's radius for a
 * corner, or to false for the layer flags. An empty document takes a short path without key
 * lookups. rounded() and simple() then answer from the finished fields alone.
 */
#include "model/VisualLook.h"

#include "model/settings/Matte.h"
#include "model/settings/Schema.h"

#include <QJsonArray>
#include <QJsonValue>
#include <algorithm>

namespace tesk {

namespace {

double numberOf(const QJsonObject& visual, QLatin1String key, double fallback)
{
    return visual.value(key).toDouble(fallback);
}

// A key of the picture's own family, its default taken from the family's schema.
double numberOf(const QJsonObject& visual, QLatin1String key)
{
    // The result of find is dereferenced unchecked, so a key passed here must be a row of the
    // effect schema; other keys go through the overload with an explicit fallback.
    return numberOf(visual, key, settings::effectSchema().find(key)->fallback.toDouble());
}

bool flagOf(const QJsonObject& visual, QLatin1String key, bool fallback)
{
    return visual.value(key).toBool(fallback);
}

bool flagOf(const QJsonObject& visual, QLatin1String key)
{
    return flagOf(visual, key, settings::effectSchema().find(key)->fallback.toBool());
}

} // namespace

bool VisualLook::rounded() const
{
    // A positive shared radius decides at once; with a radius of 0, a single corner of 5 is
    // enough.
    if (radius > 0.0)
        return true;
    for (const double corner : corners) {
        if (corner > 0.0)
            return true;
    }
    return false;
}

bool VisualLook::simple() const
{
    // Parts that are switched off do not count: a stroke of type 0, or a "multiply" mode with
    // blending off, still leaves the look simple.
    return !deformation.enabled && !shadow.enabled && !stroke.drawn() && !rounded()
        && (!blendEnabled || blendMode == u"normal");
}

VisualLook visualLook(const ClipTransform& transform)
{
    const QJsonObject& visual = transform.visual;
    VisualLook look;
    look.x = transform.x;
    look.y = transform.y;
    look.scaleX = transform.scaleX;
    look.scaleY = transform.scaleY;
    look.rotation = transform.rotation;
    look.mirror = transform.mirror;
    look.uniform = transform.uniform;
    look.radius = transform.radius;
    // Without a document the remaining fields keep the struct's defaults. The corners default to
    // 0, so they have to be given the shared radius here.
    if (visual.isEmpty()) {
        look.corners.fill(transform.radius);
        return look;
    }
    const QLatin1String corners[]
        = {QLatin1String("radiusTL"), QLatin1String("radiusTR"), QLatin1String("radiusBR"), QLatin1String("radiusBL")};
    // With a transform radius of 8 and only radiusTL set, to 20, the corners become 20, 8, 8, 8.
    for (int i = 0; i < 4; ++i)
        look.corners[i] = numberOf(visual, corners[i], transform.radius);
    look.opacity = numberOf(visual, QLatin1String("opacity"));
    look.blendEnabled = flagOf(visual, QLatin1String("blendEnabled"));
    const QJsonValue mode = visual.value(QLatin1String("blendMode"));
    if (mode.isString())
        look.blendMode = mode.toString();

    look.stroke.enabled = flagOf(visual, QLatin1String("strokeEnabled"));
    look.stroke.type = int(numberOf(visual, QLatin1String("strokeType")));
    // Going through qint64 leaves room for numbers above the int range before the mask keeps the
    // low 24 bits: 4294901760 (0xffff0000) becomes 0xff0000.
    look.stroke.colour = int(qint64(numberOf(visual, QLatin1String("strokeColor"))) & 0xffffff);
    look.stroke.size = numberOf(visual, QLatin1String("strokeSize"));
    look.stroke.opacity = numberOf(visual, QLatin1String("strokeOpacity"));

    look.shadow.enabled = flagOf(visual, QLatin1String("shadowEnabled"));
    look.shadow.colour = int(qint64(numberOf(visual, QLatin1String("shadowColor"))) & 0xffffff);
    look.shadow.opacity = numberOf(visual, QLatin1String("shadowOpacity"));
    look.shadow.blur = numberOf(visual, QLatin1String("shadowBlur"));
    look.shadow.distance = numberOf(visual, QLatin1String("shadowDistance"));
    look.shadow.angle = numberOf(visual, QLatin1String("shadowAngle"));

    look.deformation.enabled = flagOf(visual, QLatin1String("deformEnabled"));
    const QLatin1String offsets[] = {QLatin1String("deformTLX"), QLatin1String("deformTLY"), QLatin1String("deformTRX"),
        QLatin1String("deformTRY"), QLatin1String("deformBRX"), QLatin1String("deformBRY"), QLatin1String("deformBLX"),
        QLatin1String("deformBLY")};
    for (int i = 0; i < 8; ++i)
        look.deformation.offsets[i] = numberOf(visual, offsets[i]);

    look.adjustment = flagOf(visual, QLatin1String("gradeAdjustmentLayer"), false);
    look.filter = flagOf(visual, QLatin1String("gradeFilterLayer"), false);
    const QJsonArray effects = visual.value(QLatin1String("clipEffects")).toArray();
    look.effects = !effects.isEmpty();
    look.transition = std::any_of(effects.begin(), effects.end(), [](const QJsonValue& effect) {
        return effect.toObject().value(QLatin1String("resourceKind")) == QJsonValue(QStringLiteral("transition"));
    });
    look.matte = hasMatteEffects(visual);
    // Text tracking counts only with both its flag and its data, while cut-out and mask tracking
    // count as soon as their key is present.
    look.animated = !visual.value(QLatin1String("keys")).toObject().isEmpty()
        || visual.contains(QLatin1String("cutoutTracking")) || visual.contains(QLatin1String("maskTracking"))
        || flagOf(visual, QLatin1String("gradeBeatEnabled"), false) || visual.contains(QLatin1String("textAnimations"))
        || (flagOf(visual, QLatin1String("textTrackingEnabled"), false)
            && visual.contains(QLatin1String("textTrackData")));
    return look;
}

} // namespace tesk
