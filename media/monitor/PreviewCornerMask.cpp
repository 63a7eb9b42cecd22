/*
 * Paints only the area between an item's bounds and a rounded rectangle inside them; the setters
 * repaint and signal just when the stored value changes.
 */
#include "media/monitor/PreviewCornerMask.h"

#include <QPainter>
#include <QPainterPath>

namespace tesk {

PreviewCornerMask::PreviewCornerMask(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void PreviewCornerMask::setRadius(qreal radius)
{
    const qreal stored = radius > 0 ? radius : 0;
    if (stored == m_radius)
        return;
    m_radius = stored;
    update();
    emit radiusChanged();
}

void PreviewCornerMask::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit colorChanged();
}

void PreviewCornerMask::paint(QPainter* painter)
{
    if (m_radius <= 0)
        return;
    const QRectF bounds(0, 0, width(), height());
    // Capped at half the shorter side: a radius of 80 on a 200x100 item is drawn as 50.
    const qreal r = std::min(m_radius, std::min(bounds.width(), bounds.height()) / 2);
    QPainterPath corners;
    // The rounded rectangle lies inside both shapes, so under this rule it stays unpainted and
    // only the corners are filled.
    corners.setFillRule(Qt::OddEvenFill);
    corners.addRect(bounds);
    corners.addRoundedRect(bounds, r, r, Qt::AbsoluteSize);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->fillPath(corners, m_color);
}

} // namespace tesk
