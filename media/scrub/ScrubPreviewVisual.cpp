/*
 * Paints a preview's current picture, centred and with its proportions kept, as a Qt Quick item.
 * Binding a preview copies its image, each frameChanged refreshes the copy and schedules a
 * repaint, and updatePaintNode draws from the copy.
 */
#include "media/scrub/ScrubPreviewVisual.h"

#include "media/ImageNode.h"
#include "media/scrub/ScrubPreview.h"

#include <QQuickWindow>
#include <QSGImageNode>

namespace tesk {

ScrubPreviewVisual::ScrubPreviewVisual(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    connect(this, &QQuickItem::widthChanged, this, &QQuickItem::update);
    connect(this, &QQuickItem::heightChanged, this, &QQuickItem::update);
}

void ScrubPreviewVisual::setPreview(ScrubPreview* next)
{
    if (m_bound && m_bound == next)
        return;
    if (m_bound && next == nullptr) {
        disconnect(m_connection);
        m_bound.clear();
        m_image = QImage();
        update();
        emit previewChanged();
        return;
    }
    if (!m_bound && next == nullptr)
        return;
    disconnect(m_connection);
    m_bound = next;
    m_connection = connect(next, &ScrubPreview::frameChanged, this, [this] {
        m_image = m_bound ? m_bound->frameImage() : QImage();
        update();
    });
    // The signal reports later changes only, so the picture already on show is fetched here.
    m_image = next->frameImage();
    update();
    emit previewChanged();
}

QRectF ScrubPreviewVisual::fittedRect(const QSizeF& imageSize, const QSizeF& item)
{
    if (imageSize.isEmpty() || item.isEmpty())
        return {};
    // A 1920 × 1080 image in a 400 × 400 item becomes 400 × 225, placed 87.5 down.
    const QSizeF scaled = imageSize.scaled(item, Qt::KeepAspectRatio);
    return {(item.width() - scaled.width()) / 2.0, (item.height() - scaled.height()) / 2.0, scaled.width(),
        scaled.height()};
}

// Qt blocks the GUI thread during this call, so m_image needs no lock.
QSGNode* ScrubPreviewVisual::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    QSGImageNode* node = pictureNode(window(), old, m_image, m_textureKey);
    if (node == nullptr)
        return nullptr;
    node->setRect(fittedRect(m_image.size(), size()));
    return node;
}

} // namespace tesk
