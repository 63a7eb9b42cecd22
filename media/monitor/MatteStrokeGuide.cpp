/*
 * Paints a growing stroke into a kept image and shows the covered part through an opacity node
 * with an image node below it. Setters, append() and clear() only change the item's state and ask
 * for a frame; updatePaintNode() calls paintPending() to bring the layer up to date, then makes a
 * new texture if the layer changed. m_painted separates the points already in the layer from those
 * waiting, so whatever invalidates old pixels must also reset it.
 */
#include "media/monitor/MatteStrokeGuide.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGOpacityNode>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

// A single point draws as a segment this long, so that its round caps show it as a dot.
constexpr qreal kDotLength = 0.1;

} // namespace

MatteStrokeGuide::MatteStrokeGuide(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void MatteStrokeGuide::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    // Compares without alpha. Alpha is applied by the node's opacity, so a change from 0x80 to
    // 0xa0 alone needs a new frame but no repainting of the line.
    const bool sameLine = color.rgb() == m_color.rgb();
    m_color = color;
    if (sameLine)
        update();
    else
        repaintAll();
    emit colorChanged();
}

void MatteStrokeGuide::setLineWidth(qreal width)
{
    const qreal stored = width > 0 ? width : 0;
    if (stored == m_lineWidth)
        return;
    m_lineWidth = stored;
    repaintAll();
    emit lineWidthChanged();
}

void MatteStrokeGuide::append(qreal x, qreal y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    m_points.append(QPointF(x, y));
    update();
    emit countChanged();
}

// Leaves the pixels for the next frame to erase. Resetting m_painted makes points appended before
// that frame start a stroke of their own, as paintPending() erases before it paints.
void MatteStrokeGuide::clear()
{
    if (m_points.isEmpty())
        return;
    m_points.clear();
    m_painted = 0;
    m_erase = true;
    update();
    emit countChanged();
}

QPointF MatteStrokeGuide::at(int index) const
{
    const QPointF& point = m_points.at(index);
    return QPointF(point.x() * width(), point.y() * height());
}

QRect MatteStrokeGuide::stretchBounds(int index) const
{
    const QPointF to = at(index);
    const QPointF from = index > 0 ? at(index - 1) : to;
    // Half the line for the caps, and a pixel more for the antialiased edge.
    const qreal margin = m_lineWidth / 2 + 1;
    return QRectF(QPointF(std::min(from.x(), to.x()) - margin, std::min(from.y(), to.y()) - margin),
        QPointF(std::max(from.x(), to.x()) + margin + kDotLength, std::max(from.y(), to.y()) + margin))
        .toAlignedRect();
}

// Dropping the layer makes the size test in paintPending() fail, which allocates a fresh one and
// paints every point again.
void MatteStrokeGuide::repaintAll()
{
    m_layer = QImage();
    m_layerBounds = QRect();
    m_painted = 0;
    m_textureStale = true;
    update();
}

void MatteStrokeGuide::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        repaintAll();
}

void MatteStrokeGuide::paintPending(qreal ratio)
{
    const QSize size(qCeil(width() * ratio), qCeil(height() * ratio));
    if (size.isEmpty())
        return;
    // The ratio is compared as well, so a window that moves to a screen with another ratio gets a
    // new layer.
    if (m_layer.size() != size || m_layer.devicePixelRatio() != ratio) {
        m_layer = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_layer.setDevicePixelRatio(ratio);
        m_layer.fill(Qt::transparent);
        m_layerBounds = QRect();
        m_painted = 0;
        m_erase = false;
        m_textureStale = true;
    }
    if (m_erase) {
        QPainter eraser(&m_layer);
        // Source mode overwrites the pixels; under the default mode, painting transparent would
        // change nothing.
        eraser.setCompositionMode(QPainter::CompositionMode_Source);
        eraser.fillRect(m_layerBounds, Qt::transparent);
        m_layerBounds = QRect();
        m_erase = false;
        m_textureStale = true;
    }
    const int total = int(m_points.size());
    // With no line width the points stay pending, and setLineWidth() has them painted once there
    // is one.
    if (m_painted >= total || m_lineWidth <= 0)
        return;
    QPainter painter(&m_layer);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The layer holds the line opaque and the node lays it on with the colour's alpha, so a
    // stretch over the line painted before leaves the line's tint as it was.
    painter.setPen(QPen(QColor(m_color.rgb()), m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The new stretches start at the point painted last, so that the line goes on unbroken.
    const int first = std::max(0, m_painted - 1);
    // True only for the first point of a stroke. With 5 points painted and 8 in the list, first is
    // 4 and the polyline runs through points 4 to 7.
    if (total - first == 1) {
        const QPointF point = at(first);
        painter.drawLine(point, point + QPointF(kDotLength, 0));
    } else {
        QVector<QPointF> line;
        line.reserve(total - first);
        for (int i = first; i < total; ++i)
            line.append(at(i));
        painter.drawPolyline(line.constData(), int(line.size()));
    }
    // Starts at m_painted, not first, because stretchBounds() already reaches back to the point
    // before.
    for (int i = m_painted; i < total; ++i)
        m_layerBounds |= stretchBounds(i);
    // Parts outside the item don't enlarge the texture, and a stroke wholly outside leaves the
    // bounds empty, so no node is made.
    m_layerBounds &= QRect(0, 0, qCeil(width()), qCeil(height()));
    m_painted = total;
    m_textureStale = true;
}

QSGNode* MatteStrokeGuide::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    QQuickWindow* shown = window();
    if (!shown) {
        delete old;
        return nullptr;
    }
    paintPending(shown->effectiveDevicePixelRatio());
    if (m_layerBounds.isEmpty()) {
        delete old;
        return nullptr;
    }
    auto* tint = static_cast<QSGOpacityNode*>(old);
    if (!tint) {
        tint = new QSGOpacityNode;
        QSGImageNode* image = shown->createImageNode();
        image->setOwnsTexture(true);
        image->setFiltering(QSGTexture::Linear);
        tint->appendChildNode(image);
        // A new image node has no texture yet, even when the layer itself hasn't changed.
        m_textureStale = true;
    }
    tint->setOpacity(m_color.alphaF());
    auto* image = static_cast<QSGImageNode*>(tint->firstChild());
    if (m_textureStale) {
        // Only the covered part of the layer becomes the texture, so its copy and upload follow
        // the stroke's size.
        const qreal ratio = m_layer.devicePixelRatio();
        // The bounds are in item pixels and the layer in device pixels: at a ratio of 1.5, 40 by
        // 30 at (10, 10) becomes 60 by 45 at (15, 15).
        const QRect device
            = QRectF(QPointF(m_layerBounds.topLeft()) * ratio, QSizeF(m_layerBounds.size()) * ratio).toAlignedRect();
        QImage covered = m_layer.copy(device & m_layer.rect());
        covered.setDevicePixelRatio(1);
        image->setTexture(shown->createTextureFromImage(covered));
        image->setSourceRect(QRectF(QPointF(0, 0), covered.size()));
        m_textureStale = false;
    }
    image->setRect(m_layerBounds);
    return tint;
}

} // namespace tesk
