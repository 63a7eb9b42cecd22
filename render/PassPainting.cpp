/*
 * Paints a square with a radial gradient that runs from the full colour at the centre to the same
 * colour at zero alpha.
 */
#include "render/PassPainting.h"

#include <QRadialGradient>
#include <QRectF>

namespace tesk::pixel {

void paintGlow(QPainter& painter, const QColor& colour, QPointF centre, double radius)
{
    // Written as a negation so that NaN returns too.
    if (!(radius > 0))
        return;
    QRadialGradient gradient(centre, radius);
    QColor clear = colour;
    clear.setAlpha(0);
    gradient.setColorAt(0, colour);
    gradient.setColorAt(1, clear);
    painter.fillRect(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), gradient);
}

} // namespace tesk::pixel
