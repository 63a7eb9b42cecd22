/*
 * Draws one layer into a painter, either by regrading the pixels already there or by placing a
 * picture with its shadow and stroke, and tells callers when a look changes nothing or needs
 * baking. The transform overload only builds the look and hands over to the look overload, which
 * sets up one coordinate system with the fitted picture's top left corner at the origin. Matting
 * comes first because the shadow is derived from the matted picture; shadow, picture and stroke
 * are then painted from back to front in those same coordinates.
 */
#include "render/VisualEffects.h"

#include "model/settings/Matte.h"
#include "model/settings/VisualSettings.h"
#include "render/ColorGrade.h"
#include "render/LayerShadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

// Grades what the painter's image holds under an adjustment or filter layer.
void paintAdjustment(QPainter* painter, const LayerLook& look, RenderCaches& caches)
{
    QPaintDevice* device = painter->device();
    // The cast to QImage below holds only for image devices; on any other device the layer draws
    // nothing.
    if (!device || device->devType() != QInternal::Image)
        return;
    const double opacity = look.placement.opacity;
    const bool filter = look.placement.filter;
    if (filter && opacity <= 0)
        return;
    // copy() detaches a snapshot, because the painter is still active on the image being graded.
    const QImage graded = gradeImage(static_cast<QImage*>(device)->copy(), look.grade, caches);
    painter->save();
    // The snapshot is in device pixels, so a transform left on the painter would misplace it.
    painter->resetTransform();
    // A filter is laid over the old pixels by its opacity on a 0 to 100 scale: 25 lets three
    // quarters of the ungraded picture show. An adjustment layer uses Source mode, so graded
    // pixels replace the old ones, alpha included.
    if (filter) {
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->setOpacity(opacity / 100.0);
    } else {
        painter->setCompositionMode(QPainter::CompositionMode_Source);
    }
    painter->drawImage(QPointF(0, 0), graded);
    painter->restore();
}

// Runs clockwise from the end of the top left corner, rounding each corner with one quadratic
// curve whose control point is the square corner. A radius of 0 collapses to a sharp corner. Two
// radii on one side must not add up to more than that side, which the caller ensures by clamping.
QPainterPath cornerPath(double w, double h, double tl, double tr, double br, double bl)
{
    QPainterPath path;
    path.moveTo(tl, 0);
    path.lineTo(w - tr, 0);
    path.quadTo(w, 0, w, tr);
    path.lineTo(w, h - br);
    path.quadTo(w, h, w - br, h);
    path.lineTo(bl, h);
    path.quadTo(0, h, 0, h - bl);
    path.lineTo(0, tl);
    path.quadTo(0, 0, tl, 0);
    path.closeSubpath();
    return path;
}

// Samples the outline at 161 points and pushes each along the normal by a sine of its index. Qt's
// angles run counter-clockwise while y points down, hence (sin, cos) as the normal. The swing is a
// quarter of the width, capped at 3: width 8 gives 2, width 20 gives 3.
QPainterPath wavyOutline(const QPainterPath& outline, double width)
{
    const double amplitude = std::min(0.25 * width, 3.0);
    QPainterPath wave;
    for (int i = 0; i <= 160; ++i) {
        const double t = i / 160.0;
        const QPointF p = outline.pointAtPercent(t);
        const double phi = outline.angleAtPercent(t) * M_PI / 180.0;
        const double shift = std::sin(2.37 * i) * amplitude;
        const QPointF sample = p + QPointF(std::sin(phi), std::cos(phi)) * shift;
        if (i == 0)
            wave.moveTo(sample);
        else
            wave.lineTo(sample);
    }
    return wave;
}

void paintStroke(QPainter* painter, const QPainterPath& outline, const LookStroke& stroke)
{
    const int type = stroke.type;
    QColor colour = QColor::fromRgb(QRgb(stroke.colour));
    const double a = stroke.opacity / 100.0;
    const double width = stroke.size;
    painter->setBrush(Qt::NoBrush);
    // The glow is six faint strokes from 4.6 down to 1.6 times the width; they overlap near the
    // outline, so it fades outwards.
    if (type == 2) {
        QColor halo = colour;
        halo.setAlphaF(float(std::clamp(0.12 * a, 0.0, 1.0)));
        for (int n = 6; n >= 1; --n) {
            painter->setPen(QPen(halo, (n * 0.6 + 1) * width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->drawPath(outline);
        }
    }
    colour.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    painter->setPen(QPen(colour, width, type == 3 ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPath(type == 4 ? wavyOutline(outline, width) : outline);
}

} // namespace

void paintVisualLayer(QPainter* painter, const QImage& image, const ClipTransform& transform, QSize canvasSize,
    QSize sourceSize, LayerPaintCache* cache, RenderCaches& caches, bool mattesApplied, MatteFrameTime frameTime)
{
    if (!painter || image.isNull())
        return;
    paintVisualLayer(
        painter, image, layerLook(transform), canvasSize, sourceSize, cache, caches, mattesApplied, frameTime);
}

void paintVisualLayer(QPainter* painter, const QImage& image, const LayerLook& layer, QSize canvasSize,
    QSize sourceSize, LayerPaintCache* cache, RenderCaches& caches, bool mattesApplied, MatteFrameTime frameTime)
{
    if (!painter || image.isNull())
        return;
    if (layer.placement.adjustment) {
        paintAdjustment(painter, layer, caches);
        return;
    }
    const VisualLook& look = layer.placement;

    const QSizeF source
        = (sourceSize.width() < 1 || sourceSize.height() < 1) ? QSizeF(image.size()) : QSizeF(sourceSize);
    // The smaller ratio keeps the whole picture visible: a 1000x1000 source on a 1920x1080 canvas
    // gets 1.08 and becomes 1080x1080.
    const double fit = std::min(canvasSize.width() / source.width(), canvasSize.height() / source.height());
    const double w = fit * source.width();
    const double h = fit * source.height();
    if (!(w > 0) || !(h > 0))
        return;

    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    // Points pass through these calls from last to first: centred on the origin, scaled and
    // mirrored, rotated, then moved to the canvas centre plus the offset. Reordering them would
    // make the picture turn or scale about a corner.
    painter->translate(canvasSize.width() * 0.5 + look.x, canvasSize.height() * 0.5 + look.y);
    painter->rotate(look.rotation);
    painter->scale(look.mirror ? -look.scaleX : look.scaleX, look.scaleY);
    painter->translate(-w / 2, -h / 2);

    if (look.deformation.enabled) {
        const std::array<double, 8>& d = look.deformation.offsets;
        // Offsets are x, y pairs for the top left, top right, bottom right and bottom left
        // corners, in fitted units before scaling and rotation.
        const QPolygonF from{QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)};
        const QPolygonF to{
            QPointF(d[0], d[1]), QPointF(w + d[2], d[3]), QPointF(w + d[4], h + d[5]), QPointF(d[6], h + d[7])};
        QTransform deform;
        // Corners that admit no projective mapping draw nothing; the early exit must still balance
        // the save above.
        if (!QTransform::quadToQuad(from, to, deform)) {
            painter->restore();
            return;
        }
        painter->setWorldTransform(deform, true);
    }

    // Half the shorter side keeps neighbouring corners from overlapping: a 400x200 picture allows
    // at most 100.
    const double limit = std::min(w, h) * 0.5;
    const double rTL = std::clamp(look.corners[0], 0.0, limit);
    const double rTR = std::clamp(look.corners[1], 0.0, limit);
    const double rBR = std::clamp(look.corners[2], 0.0, limit);
    const double rBL = std::clamp(look.corners[3], 0.0, limit);
    const QPainterPath outline = cornerPath(w, h, rTL, rTR, rBR, rBL);
    const QSizeF layerSize(w, h);

    // Without matte work the pipeline gives the picture back as it is.
    const QImage matted = mattesApplied || !look.matte
        ? image
        : renderMattedImage(image, layer, layerSize, caches, cache ? &cache->matte : nullptr, frameTime);

    const LookShadow& shadowLook = look.shadow;
    if (shadowLook.enabled && shadowLook.opacity > 0 && !matted.isNull()) {
        LayerShadowCache* shadows = cache ? &cache->shadow : nullptr;
        const ShadowImage shadow = layerShadow(matted, outline, layerSize, shadowLook, shadows);
        // Converts matted-picture pixels to layer units: a 500 pixel picture drawn 1000 wide gives
        // 2, so a margin of 20 pixels covers 40 units. The shadow distance is already in layer
        // units and is not scaled.
        const double k = w / matted.width();
        const double angle = shadowLook.angle;
        const double distance = shadowLook.distance;
        const double reach = w + h + 6 * shadowLook.blur + std::abs(distance);
        painter->save();
        painter->setClipPath(
            directionalShadowSupport(matted, outline, layerSize, angle, reach, shadows), Qt::IntersectClip);
        const double theta = angle * M_PI / 180.0;
        painter->drawImage(
            QRectF(std::cos(theta) * distance - shadow.margin * k, std::sin(theta) * distance - shadow.margin * k,
                shadow.image.width() * k, shadow.image.height() * k),
            shadow.image);
        painter->restore();
    }

    if (!matted.isNull()) {
        // Square corners clip nothing that the picture's own rectangle does not already bound.
        const bool rounded = rTL > 0 || rTR > 0 || rBR > 0 || rBL > 0;
        painter->save();
        if (rounded)
            painter->setClipPath(outline, Qt::IntersectClip);
        painter->drawImage(QRectF(0, 0, w, h), matted);
        painter->restore();
    }

    if (look.stroke.drawn())
        paintStroke(painter, outline, look.stroke);

    painter->restore();
}

// Compares exactly, so even a tiny offset or scale counts as a change. A shadow at opacity 0 does
// not.
bool placedAsIs(const VisualLook& look)
{
    return !look.deformation.enabled && !(look.shadow.enabled && look.shadow.opacity > 0) && !look.stroke.drawn()
        && !look.rounded() && look.x == 0 && look.y == 0 && look.scaleX == 1 && look.scaleY == 1 && look.rotation == 0
        && !look.mirror;
}

bool drawsUnchanged(const VisualLook& look, const QImage& image, QSize canvasSize)
{
    return image.size() == canvasSize && image.format() == QImage::Format_ARGB32_Premultiplied && !look.adjustment
        && !look.matte && placedAsIs(look);
}

// Tests the enabled flags alone, so a shadow at opacity 0 still asks for a bake although
// paintVisualLayer would not draw it.
bool needsVisualBake(const ClipTransform& transform)
{
    const VisualLook look = visualLook(transform);
    return look.matte || look.deformation.enabled || look.stroke.enabled || look.shadow.enabled;
}

} // namespace tesk
