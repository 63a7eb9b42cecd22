#include "render/MatteSettings.h"

#include <algorithm>

namespace tesk {

MatteSettings readMatteSettings(const MatteLook& look, const MatteSettings* previous, CutoutStrokeCaches& strokes)
{
    MatteSettings s;
    s.portraitEnabled = look.portraitEnabled;
    s.portraitFolder = look.portraitFolder;
    s.portraitExpand = look.portraitExpand;
    s.portraitFeather = look.portraitFeather;
    s.portraitInverted = look.portraitInverted;
    s.portraitOutline = matteOutline(look.portraitOutline, QStringLiteral("portraitOutline"));

    s.chromaEnabled = look.chromaEnabled;
    s.chromaStrength = look.chromaStrength;
    s.chromaColor = look.chromaColor;
    s.chromaShadow = look.chromaShadow;
    s.chromaCleanup = look.chromaCleanup;
    s.chromaFeather = look.chromaFeather;

    s.cutoutUsed = look.cutoutUsed;
    if (s.cutoutUsed) {
        s.strokeRecords = look.cutoutStrokes;
        s.trackingRecord = look.cutoutTracking;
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
    s.cutoutExpand = look.cutoutExpand;
    s.cutoutFeather = look.cutoutFeather;
    s.cutoutInverted = look.cutoutInverted;
    s.cutoutScaleX = look.cutoutScaleX;
    s.cutoutScaleY = look.cutoutScaleY;
    s.cutoutX = look.cutoutX;
    s.cutoutY = look.cutoutY;
    s.cutoutOutline = matteOutline(look.cutoutOutline, QStringLiteral("cutoutOutline"));

    s.maskUsed = look.maskUsed;
    if (s.maskUsed) {
        s.shapeRecords = look.maskShapes;
        const bool same = previous && previous->maskUsed && previous->shapeRecords == s.shapeRecords;
        s.maskShapes
            = readMaskShapes(s.shapeRecords, look.maskParameters, strokes, same ? &previous->maskShapes : nullptr);
        s.maskPending = std::any_of(
            s.maskShapes.cbegin(), s.maskShapes.cend(), [](const MaskShape& shape) { return shape.pending; });
    }
    s.maskShadowEnabled = look.maskShadowEnabled;
    s.maskShadowBlur = look.maskShadowBlur;
    s.maskShadowDistance = look.maskShadowDistance;
    s.maskShadowAngle = look.maskShadowAngle;
    s.maskShadowColor = look.maskShadowColor;
    s.maskShadowOpacity = look.maskShadowOpacity;
    s.maskOutline = matteOutline(look.maskOutline, QStringLiteral("maskOutline"));
    return s;
}

} // namespace tesk
