#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QQuickItem>
#include <QRect>
#include <QVector>
#include <QtQml/qqmlregistration.h>

namespace tesk {

// The brush stroke being drawn on the matte editor: a line with round caps and joins through
// the points it is given, in one colour and width. A point only joins the list; the next frame
// paints the stretches added since the last one into a layer the item keeps in the opaque
// colour, and shows the part of the layer the stroke covers with the colour's alpha. So a frame
// costs the new stretch and the stroke's own area, never the whole item, overlapping stretches
// show the even tint of one line, and an empty stroke shows nothing at all. Item type of
// "Tesk.Media".
class MatteStrokeGuide : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit MatteStrokeGuide(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal lineWidth() const { return m_lineWidth; }
    // Anything not above 0 (NaN too) stores 0, which draws nothing.
    void setLineWidth(qreal width);
    int count() const { return int(m_points.size()); }

    // A point of the stroke in fractions of the item's size, so that the stroke follows a resize.
    Q_INVOKABLE void append(qreal x, qreal y);
    Q_INVOKABLE void clear();

signals:
    void colorChanged();
    void lineWidthChanged();
    void countChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    QPointF at(int index) const;
    // The rectangle of the item a stretch ending at `index` covers, its caps included.
    QRect stretchBounds(int index) const;
    void repaintAll();
    void paintPending(qreal ratio);

    QColor m_color = QColor(0x87, 0xed, 0xc4, 0xa0);
    qreal m_lineWidth = 0;
    QVector<QPointF> m_points;
    // The line in the opaque colour, the size of the item in device pixels; the points before
    // `m_painted` are in it, inside `m_layerBounds` (item coordinates). The layer is touched only
    // while the scene graph synchronises, so a cleared stroke is erased there too (`m_erase`).
    QImage m_layer;
    QRect m_layerBounds;
    int m_painted = 0;
    bool m_erase = false;
    // The layer changed since the node's texture was made from it.
    bool m_textureStale = true;
};

} // namespace tesk
