#include "render/MatteSettings.h"

#include "model/settings/Matte.h"
#include "render/PixelMath.h"

#include <QJsonValue>

#include <algorithm>

namespace tesk {

namespace {

// Reads keys of one settings object, missing ones at the matte defaults.
class Reader {
public:
    explicit Reader(const QJsonObject& visual)
        : visual(visual)
    {
    }

    QJsonValue value(const char* key) const
    {
        const QLatin1String name(key);
        const QJsonValue found = visual.value(name);
        return found.isUndefined() ? defaults().value(name) : found;
    }
    double number(const char* key) const { return value(key).toDouble(0); }
    bool flag(const char* key) const { return value(key).toBool(false); }
    QRgb colour(const char* key) const { return QRgb(quint32(pixel::toInt(number(key))) & 0xFFFFFFu); }

private:
    static const QJsonObject& defaults()
    {
        static const QJsonObject table = matteDefaults();
        return table;
    }

    const QJsonObject& visual;
};

} // namespace

MatteSettings readMatteSettings(const QJsonObject& visual, const MatteSettings* previous, CutoutStrokeCaches& strokes)
{
    const Reader read(visual);
    MatteSettings s;
    s.grade = gradeLook(visual);
    s.effects = effectsLook(visual);
    s.beauty = beautyLook(visual);

    s.portraitEnabled = read.flag("portraitEnabled");
    const QJsonValue portraitData = visual.value(QStringLiteral("portraitData"));
    s.portraitFolder
        = portraitData.isString() ? portraitData.toString() : visual.value(QStringLiteral("visionData")).toString();
    s.portraitExpand = read.number("portraitExpand");
    s.portraitFeather = read.number("portraitFeather");
    s.portraitInverted = read.flag("portraitInverted");
    s.portraitOutline = readMatteOutline(visual, QStringLiteral("portraitOutline"));

    s.chromaEnabled = read.flag("chromaEnabled");
    s.chromaStrength = read.number("chromaStrength");
    s.chromaColor = read.colour("chromaColor");
    s.chromaShadow = read.number("chromaShadow");
    s.chromaCleanup = read.number("chromaCleanup");
    s.chromaFeather = read.number("chromaFeather");

    s.cutoutUsed = read.flag("cutoutEnabled") && read.flag("cutoutApplied");
    if (s.cutoutUsed) {
        s.strokeRecords = visual.value(QStringLiteral("cutoutStrokes")).toArray();
        s.trackingRecord = visual.value(QStringLiteral("cutoutTracking")).toObject();
        if (previous && previous->cutoutUsed && previous->strokeRecords == s.strokeRecords)
            s.cutoutStrokes = previous->cutoutStrokes;
        else
            s.cutoutStrokes = readCutoutStrokes(s.strokeRecords, strokes);
        if (previous && previous->cutoutUsed && previous->trackingRecord == s.trackingRecord)
            s.cutoutTracking = previous->cutoutTracking;
        else
            s.cutoutTracking = readCutoutTracking(s.trackingRecord);
        s.cutoutTracked = !s.trackingRecord.isEmpty();
        s.cutoutSettled = std::none_of(s.cutoutStrokes.cbegin(), s.cutoutStrokes.cend(),
            [](const CutoutStroke& stroke) { return stroke.unidentified(); });
    }
    s.cutoutExpand = read.number("cutoutExpand");
    s.cutoutFeather = read.number("cutoutFeather");
    s.cutoutInverted = read.flag("cutoutInverted");
    s.cutoutScaleX = read.number("cutoutScaleX");
    s.cutoutScaleY = read.number("cutoutScaleY");
    s.cutoutX = read.number("cutoutX");
    s.cutoutY = read.number("cutoutY");
    s.cutoutOutline = readMatteOutline(visual, QStringLiteral("cutoutOutline"));

    s.shapeRecords = visual.value(QStringLiteral("maskShapes")).toArray();
    s.maskUsed = read.flag("maskEnabled") && !s.shapeRecords.isEmpty();
    if (s.maskUsed) {
        const bool same = previous && previous->maskUsed && previous->shapeRecords == s.shapeRecords;
        s.maskShapes = readMaskShapes(s.shapeRecords, visual, strokes, same ? &previous->maskShapes : nullptr);
        s.maskPending = std::any_of(
            s.maskShapes.cbegin(), s.maskShapes.cend(), [](const MaskShape& shape) { return shape.pending; });
    } else {
        s.shapeRecords = QJsonArray();
    }
    s.maskShadowEnabled = read.flag("maskShadowEnabled");
    s.maskShadowBlur = read.number("maskShadowBlur");
    s.maskShadowDistance = read.number("maskShadowDistance");
    s.maskShadowAngle = read.number("maskShadowAngle");
    s.maskShadowColor = read.colour("maskShadowColor");
    s.maskShadowOpacity = read.number("maskShadowOpacity");
    s.maskOutline = readMatteOutline(visual, QStringLiteral("maskOutline"));
    return s;
}

} // namespace tesk
