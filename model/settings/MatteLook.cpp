/*
 * Turns a layer's settings document into one plain record that the painter can compare and draw
 * from. matteLook first asks hasMatteEffects whether there is pixel work at all and returns a
 * blank record if not. Otherwise a Reader supplies the single values over the matte defaults,
 * while lists, records and texts come straight from the document. Outlines go through
 * matteOutlineLook, which has fallbacks of its own and does not consult those defaults.
 */
#include "model/settings/MatteLook.h"

#include "model/settings/JsonChecks.h"
#include "model/settings/Matte.h"

#include <QJsonValue>
#include <algorithm>

namespace tesk {

namespace {

// Reads keys of one settings document, missing ones at the matte defaults.
class Reader {
public:
    // Keeps a reference to the document, so a Reader must not outlive it. The defaults are fetched
    // once here and not again for each key.
    explicit Reader(const QJsonObject& visual)
        : m_visual(visual)
        , m_defaults(matteDefaults())
    {
    }

    QJsonValue value(const char* key) const
    {
        const QLatin1String name(key);
        // The default stands in only for an absent key. A key present with the wrong type is
        // returned as it is and then reads as 0 or false in number() and flag().
        const auto found = m_visual.constFind(name);
        return found != m_visual.constEnd() ? found.value() : m_defaults.value(name);
    }
    double number(const char* key) const { return value(key).toDouble(0); }
    bool flag(const char* key) const { return value(key).toBool(false); }
    QRgb colour(const char* key) const { return settings::colourValue(number(key)); }

private:
    const QJsonObject& m_visual;
    const QJsonObject m_defaults;
};

} // namespace

MatteOutlineLook matteOutlineLook(const QJsonObject& settings, const QString& prefix)
{
    // Tests the type, not mere presence: a size stored as text falls back to 4 here, where a
    // Reader would give 0.
    const auto real = [&](const QString& key, double fallback) {
        const QJsonValue v = settings.value(key);
        return v.isDouble() ? v.toDouble() : fallback;
    };
    MatteOutlineLook look;
    look.type = settings::truncatedInt(real(prefix + QLatin1String("Type"), 0));
    look.enabled = settings.value(prefix + QLatin1String("Enabled")).toBool(false);
    look.size = real(prefix + QLatin1String("Size"), 4);
    look.colour = settings::colourValue(real(prefix + QLatin1String("Color"), double(0xFFFFFF)));
    // Stored as a percentage, held as a fraction: 40 becomes 0.4, 250 is cut to 1 and -5 to 0.
    look.opacity = std::clamp(real(prefix + QLatin1String("Opacity"), 100) / 100.0, 0.0, 1.0);
    return look;
}

namespace {

bool nonEmptyText(const QJsonObject& visual, QLatin1String key)
{
    return !visual.value(key).toString().isEmpty();
}

} // namespace

MatteLook matteLook(const QJsonObject& visual)
{
    MatteLook s;
    s.active = hasMatteEffects(visual);
    if (!s.active)
        return s;
    const Reader read(visual);
    // Any one of the three is enough, whether or not the cut-out or the portrait is switched on.
    s.framesMatter = !visual.value(QLatin1String("cutoutTracking")).toObject().isEmpty()
        || nonEmptyText(visual, QLatin1String("visionData")) || nonEmptyText(visual, QLatin1String("portraitData"));
    s.timeMap = ClipSpeed(visual.value(QLatin1String("sourceTimeMap")).toObject());

    s.portraitEnabled = read.flag("portraitEnabled");
    const QJsonValue portraitData = visual.value(QLatin1String("portraitData"));
    // Decided by type, not by content: an empty text under "portraitData" is still taken, and
    // "visionData" is not consulted.
    s.portraitFolder
        = portraitData.isString() ? portraitData.toString() : visual.value(QLatin1String("visionData")).toString();
    s.portraitExpand = read.number("portraitExpand");
    s.portraitFeather = read.number("portraitFeather");
    s.portraitInverted = read.flag("portraitInverted");
    s.portraitOutline = matteOutlineLook(visual, QStringLiteral("portraitOutline"));

    s.chromaEnabled = read.flag("chromaEnabled");
    s.chromaStrength = read.number("chromaStrength");
    s.chromaColor = read.colour("chromaColor");
    s.chromaShadow = read.number("chromaShadow");
    s.chromaCleanup = read.number("chromaCleanup");
    s.chromaFeather = read.number("chromaFeather");

    // Both switches are needed. The strokes and tracking of an unused cut-out stay empty, so
    // editing them does not make two otherwise equal looks differ.
    s.cutoutUsed = read.flag("cutoutEnabled") && read.flag("cutoutApplied");
    if (s.cutoutUsed) {
        s.cutoutStrokes = visual.value(QLatin1String("cutoutStrokes")).toArray();
        s.cutoutTracking = visual.value(QLatin1String("cutoutTracking")).toObject();
    }
    s.cutoutExpand = read.number("cutoutExpand");
    s.cutoutFeather = read.number("cutoutFeather");
    s.cutoutInverted = read.flag("cutoutInverted");
    s.cutoutScaleX = read.number("cutoutScaleX");
    s.cutoutScaleY = read.number("cutoutScaleY");
    s.cutoutX = read.number("cutoutX");
    s.cutoutY = read.number("cutoutY");
    s.cutoutOutline = matteOutlineLook(visual, QStringLiteral("cutoutOutline"));

    const QJsonArray shapes = visual.value(QLatin1String("maskShapes")).toArray();
    s.maskUsed = read.flag("maskEnabled") && !shapes.isEmpty();
    if (s.maskUsed) {
        s.maskShapes = shapes;
        s.maskValues = maskShapeParameters(visual, shapes, MaskFamily::Matte);
    }
    s.maskShadowEnabled = read.flag("maskShadowEnabled");
    s.maskShadowBlur = read.number("maskShadowBlur");
    s.maskShadowDistance = read.number("maskShadowDistance");
    s.maskShadowAngle = read.number("maskShadowAngle");
    s.maskShadowColor = read.colour("maskShadowColor");
    s.maskShadowOpacity = read.number("maskShadowOpacity");
    s.maskOutline = matteOutlineLook(visual, QStringLiteral("maskOutline"));
    return s;
}

} // namespace tesk
