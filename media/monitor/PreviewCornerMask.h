#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tesk {

// Rounds the corners of a picture by painting the four corner areas outside a rounded rectangle
// in the colour behind it: the black of the monitor canvas unless told otherwise. Item type of
// "Tesk.Media".
class PreviewCornerMask : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit PreviewCornerMask(QQuickItem* parent = nullptr);

    qreal radius() const { return m_radius; }
    // Anything not above 0 (NaN too) stores 0.
    void setRadius(qreal radius);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void radiusChanged();
    void colorChanged();

private:
    qreal m_radius = 0;
    QColor m_color = Qt::black;
};

} // namespace tesk
