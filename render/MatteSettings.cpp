/*
 * Decodes the strokes, tracking and mask shapes of a matte look into plain settings, handing on
 * what the previous settings already decoded from equal sources.
 */
#include "render/MatteSettings.h"

#include <algorithm>

namespace tesk {

MatteSettings readMatteSettings(const MatteLook& look, const MatteSettings* previous, CutoutStrokeCaches& strokes)
{
    MatteSettings s;
    s.look = look;
    const MatteLook* before = previous ? &previous->look : nullptr;
    if (look.cutoutUsed) {
        // A previous look with the cut-out off left its lists undecoded, so equal sources alone
        // would not be enough to take them over.
        const bool used = before && before->cutoutUsed;
        if (used && before->cutoutStrokes == look.cutoutStrokes)
            s.cutoutStrokes = previous->cutoutStrokes;
        else
            s.cutoutStrokes = readCutoutStrokes(look.cutoutStrokes, strokes);
        if (used && before->cutoutTracking == look.cutoutTracking)
            s.cutoutTracking = previous->cutoutTracking;
        else
            s.cutoutTracking = readCutoutTracking(look.cutoutTracking);
        s.cutoutTracked = !look.cutoutTracking.isEmpty();
        // An empty stroke list also counts as settled.
        s.cutoutSettled = std::none_of(s.cutoutStrokes.cbegin(), s.cutoutStrokes.cend(),
            [](const CutoutStroke& stroke) { return stroke.unidentified(); });
    }
    if (look.maskUsed) {
        // The mask values are not compared here: they are passed on at every read, so shapes can
        // be reused while their parameters change from frame to frame.
        const bool same = before && before->maskUsed && before->maskShapes == look.maskShapes;
        s.maskShapes
            = readMaskShapes(look.maskShapes, look.maskValues, strokes, same ? &previous->maskShapes : nullptr);
        s.maskPending = std::any_of(
            s.maskShapes.cbegin(), s.maskShapes.cend(), [](const MaskShape& shape) { return shape.pending; });
    }
    s.portraitOutline = matteOutline(look.portraitOutline, QStringLiteral("portraitOutline"));
    s.cutoutOutline = matteOutline(look.cutoutOutline, QStringLiteral("cutoutOutline"));
    s.maskOutline = matteOutline(look.maskOutline, QStringLiteral("maskOutline"));
    return s;
}

} // namespace tesk
