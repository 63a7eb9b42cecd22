#include "app/CoverLayers.h"

#include "model/settings/Keyframes.h"

#include <QFont>
#include <QPainter>

namespace tesk {

void paintCoverVisualLayer(QPainter& painter, const QImage& frame, const ClipTransform& transform, const QSizeF& canvas,
    const QSizeF& sourceSize)
{
    const QSizeF source = sourceSize.isEmpty() ? QSizeF(frame.size()) : sourceSize;
    if (source.isEmpty())
        return;
    const QSizeF fitted = source.scaled(canvas, Qt::KeepAspectRatio);
    painter.save();
    painter.setOpacity(painter.opacity() * transform.visual.value(QStringLiteral("opacity")).toDouble(100) / 100.0);
    painter.translate(canvas.width() / 2 + transform.x, canvas.height() / 2 + transform.y);
    painter.rotate(transform.rotation);
    painter.scale(transform.mirror ? -transform.scaleX : transform.scaleX, transform.scaleY);
    painter.drawImage(QRectF(QPointF(-fitted.width() / 2, -fitted.height() / 2), fitted), frame);
    painter.restore();
}

void paintCoverTextLayer(QPainter& painter, const TextClip& text, qint64 clipTimeMs, const QSizeF& canvas)
{
    if (text.text.isEmpty())
        return;
    const ClipTransform transform = evaluatedTransform(text.transform, clipTimeMs, canvas.width(), canvas.height());
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(qBound(1, int(text.fontSize > 0 ? text.fontSize : 56), 2048));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.translate(canvas.width() / 2 + transform.x, canvas.height() / 2 + transform.y);
    painter.rotate(transform.rotation);
    painter.scale(transform.scaleX, transform.scaleY);
    const QRectF box(-canvas.width() / 2, -canvas.height() / 2, canvas.width(), canvas.height());
    painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, text.text);
    painter.restore();
}

} // namespace tesk
