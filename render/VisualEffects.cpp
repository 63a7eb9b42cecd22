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

bool flag(const QJsonObject& settings, const char* key)
{
    return settings.value(QLatin1String(key)).toBool(false);
}

double number(const QJsonObject& settings, const char* key, double fallback)
{
    return settings.value(QLatin1String(key)).toDouble(fallback);
}

QColor opaqueColour(const QJsonObject& settings, const char* key)
{
    return QColor::fromRgb(QRgb(qint64(number(settings, key, 0)) & 0xffffff));
}

// Grades what the painter's image holds under an adjustment or filter layer.
void paintAdjustment(QPainter* painter, const QJsonObject& settings)
{
    QPaintDevice* device = painter->device();
    if (!device || device->devType() != QInternal::Image)
        return;
    const double opacity = number(settings, "opacity", 100);
    const bool filter = flag(settings, "gradeFilterLayer");
    if (filter && opacity <= 0)
        return;
    const QImage graded = gradeImage(static_cast<QImage*>(device)->copy(), settings);
    painter->save();
    painter->resetTransform();
    if (filter) {
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->setOpacity(opacity / 100.0);
    } else {
        painter->setCompositionMode(QPainter::CompositionMode_Source);
    }
    painter->drawImage(QPointF(0, 0), graded);
    painter->restore();
}

double cornerRadius(const QJsonObject& settings, const char* key, double fallback, double limit)
{
    return std::clamp(number(settings, key, fallback), 0.0, limit);
}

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

void paintStroke(QPainter* painter, const QPainterPath& outline, const QJsonObject& settings, int type)
{
    QColor colour = opaqueColour(settings, "strokeColor");
    const double a = number(settings, "strokeOpacity", 0) / 100.0;
    const double width = number(settings, "strokeSize", 0);
    painter->setBrush(Qt::NoBrush);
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
    QSize sourceSize, MatteRenderCache* cache, bool mattesApplied)
{
    if (!painter || image.isNull())
        return;
    const QJsonObject settings = transformJson(transform);
    if (flag(settings, "gradeAdjustmentLayer")) {
        paintAdjustment(painter, settings);
        return;
    }

    const QSizeF source
        = (sourceSize.width() < 1 || sourceSize.height() < 1) ? QSizeF(image.size()) : QSizeF(sourceSize);
    const double fit = std::min(canvasSize.width() / source.width(), canvasSize.height() / source.height());
    const double w = fit * source.width();
    const double h = fit * source.height();
    if (!(w > 0) || !(h > 0))
        return;

    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(canvasSize.width() * 0.5 + transform.x, canvasSize.height() * 0.5 + transform.y);
    painter->rotate(transform.rotation);
    painter->scale(transform.mirror ? -transform.scaleX : transform.scaleX, transform.scaleY);
    painter->translate(-w / 2, -h / 2);

    if (flag(settings, "deformEnabled")) {
        const QPolygonF from{QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)};
        const QPolygonF to{QPointF(number(settings, "deformTLX", 0), number(settings, "deformTLY", 0)),
            QPointF(w + number(settings, "deformTRX", 0), number(settings, "deformTRY", 0)),
            QPointF(w + number(settings, "deformBRX", 0), h + number(settings, "deformBRY", 0)),
            QPointF(number(settings, "deformBLX", 0), h + number(settings, "deformBLY", 0))};
        QTransform deform;
        if (!QTransform::quadToQuad(from, to, deform)) {
            painter->restore();
            return;
        }
        painter->setWorldTransform(deform, true);
    }

    const double limit = std::min(w, h) * 0.5;
    const double rTL = cornerRadius(settings, "radiusTL", transform.radius, limit);
    const double rTR = cornerRadius(settings, "radiusTR", transform.radius, limit);
    const double rBR = cornerRadius(settings, "radiusBR", transform.radius, limit);
    const double rBL = cornerRadius(settings, "radiusBL", transform.radius, limit);
    const QPainterPath outline = cornerPath(w, h, rTL, rTR, rBR, rBL);
    const QSizeF layerSize(w, h);

    const QImage matted = mattesApplied ? image : renderMattedImage(image, settings, layerSize, cache);

    if (flag(settings, "shadowEnabled") && number(settings, "shadowOpacity", 0) > 0 && !matted.isNull()) {
        const ShadowImage shadow = layerShadow(matted, outline, layerSize, settings);
        const double k = w / matted.width();
        const double angle = number(settings, "shadowAngle", 0);
        const double distance = number(settings, "shadowDistance", 0);
        const double reach = w + h + 6 * number(settings, "shadowBlur", 0) + std::abs(distance);
        painter->save();
        painter->setClipPath(directionalShadowSupport(matted, outline, layerSize, angle, reach), Qt::IntersectClip);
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

    const int strokeType = int(number(settings, "strokeType", 0));
    if (flag(settings, "strokeEnabled") && strokeType != 0)
        paintStroke(painter, outline, settings, strokeType);

    painter->restore();
}

bool needsVisualBake(const ClipTransform& transform)
{
    const QJsonObject& visual = transform.visual;
    if (hasMatteEffects(visual))
        return true;
    return flag(visual, "deformEnabled") || flag(visual, "strokeEnabled") || flag(visual, "shadowEnabled");
}

} // namespace tesk
