/*
 * Paints one text clip in white onto a cover, placed by its transform at the given time, and
 * leaves the painter's state as it was.
 */
#include "app/CoverLayers.h"

#include "model/settings/Keyframes.h"

#include <QFont>
#include <QPainter>

namespace tesk {

void paintCoverTextLayer(QPainter& painter, const TextClip& text, qint64 clipTimeMs, const QSizeF& canvas)
{
    if (text.text.isEmpty())
        return;
    const ClipTransform transform = evaluatedTransform(text.transform, clipTimeMs, canvas.width(), canvas.height());
    painter.save();
    QFont font = painter.font();
    // A size of 0 or less becomes 56, and 3000 is cut to 2048; Qt needs a pixel size above 0.
    font.setPixelSize(qBound(1, int(text.fontSize > 0 ? text.fontSize : 56), 2048));
    painter.setFont(font);
    painter.setPen(Qt::white);
    // x and y are offsets from the canvas centre. Moving the origin there first makes rotation and
    // scale turn about the middle of the text, as the box below is centred on the origin.
    painter.translate(canvas.width() / 2 + transform.x, canvas.height() / 2 + transform.y);
    painter.rotate(transform.rotation);
    painter.scale(transform.scaleX, transform.scaleY);
    const QRectF box(-canvas.width() / 2, -canvas.height() / 2, canvas.width(), canvas.height());
    painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, text.text);
    painter.restore();
}

} // namespace tesk
