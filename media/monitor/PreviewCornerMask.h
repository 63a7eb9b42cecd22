#pragma once

#include <QQuickPaintedItem>

namespace tesk {

// Rounds the corners of the clip picture in the monitor by painting the four corner areas
// outside a rounded rectangle in the black of the monitor canvas. Item type of "Tesk.Media".
class PreviewCornerMask : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit PreviewCornerMask(QQuickItem* parent = nullptr);

    qreal radius() const { return m_radius; }
    // Anything not above 0 (NaN too) stores 0.
    void setRadius(qreal radius);

    void paint(QPainter* painter) override;

signals:
    void radiusChanged();

private:
    qreal m_radius = 0;
};

} // namespace tesk
