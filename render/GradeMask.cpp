/*
 * Confines a finished colour grade to the masked areas of a picture. applyGradeMask gets the
 * look's shapes through a memo guarded by a mutex, has them turned into one 8-bit alpha mask and
 * blends the graded picture back towards the ungraded one wherever the mask is below 255. The
 * graded picture is changed in place, so the ungraded one has to come in separately.
 */
#include "render/ColorGradePipeline.h"

#include "render/MaskShapes.h"
#include "render/MatteFilters.h"
#include "render/RenderCaches.h"

#include <QMutexLocker>
#include <algorithm>
#include <cstdint>

namespace tesk::grade {

// The three images must match in size; on a mismatch the graded picture is left as it is. Alpha is
// taken from the ungraded input.
void blendMask(QImage& graded, const QImage& mask, const QImage& ungraded)
{
    if (mask.size() != graded.size() || ungraded.size() != graded.size() || mask.format() != QImage::Format_Alpha8)
        return;
    const int width = graded.width();
    for (int y = 0; y < graded.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(graded.scanLine(y));
        const std::uint8_t* weight = mask.constScanLine(y);
        const QRgb* input = reinterpret_cast<const QRgb*>(ungraded.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const int a = weight[x];
            // Adding 127 before the division rounds to the nearest value: 200 graded over 100
            // ungraded at weight 128 is 38427 / 255 = 150.
            const auto mix = [a](int inside, int outside) { return (inside * a + outside * (255 - a) + 127) / 255; };
            line[x] = qRgba(mix(qRed(line[x]), qRed(input[x])), mix(qGreen(line[x]), qGreen(input[x])),
                mix(qBlue(line[x]), qBlue(input[x])), qAlpha(input[x]));
        }
    }
}

QList<MaskShape> gradeMaskShapes(const GradeLook& look, RenderCaches& caches)
{
    RenderCaches::GradeMaskShapes& memo = caches.gradeMask;
    QMutexLocker lock(&memo.mutex);
    // The read flag keeps a memo that was never filled from matching a look with empty records.
    const bool sameRecords = memo.read && memo.records == look.maskShapes;
    if (sameRecords && memo.values == look.maskValues)
        return memo.shapes;
    // Unchanged records keep their decoded strokes; only the parameters are taken afresh.
    QList<MaskShape> shapes
        = readMaskShapes(look.maskShapes, look.maskValues, caches.strokes, sameRecords ? &memo.shapes : nullptr);
    memo.records = look.maskShapes;
    memo.values = look.maskValues;
    memo.shapes = shapes;
    memo.read = true;
    return shapes;
}

void applyGradeMask(QImage& working, const QImage& picture, const GradeLook& look, RenderCaches& caches)
{
    const QList<MaskShape> shapes = gradeMaskShapes(look, caches);
    const auto ready = [](const MaskShape& shape) { return shape.ready; };
    // Without a ready shape the grade stays on the whole picture.
    if (std::any_of(shapes.cbegin(), shapes.cend(), ready)) {
        // A cut-out shape samples the colours of the graded picture, seen as opaque.
        const auto cutout = [](const MaskShape& shape) { return shape.ready && shape.type == u"cutout"; };
        const QImage source = std::any_of(shapes.cbegin(), shapes.cend(), cutout)
            ? working.convertToFormat(QImage::Format_RGB32)
            : working;
        const QImage mask
            = maskShapesAlpha(source, shapes, MatteLengths(working.size(), QSizeF(working.size())), caches.strokes);
        blendMask(working, mask, picture.convertToFormat(QImage::Format_ARGB32));
    }
}

} // namespace tesk::grade
