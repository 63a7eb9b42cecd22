#include "media/scrub/ScrubPreviewVisual.h"

#include "media/scrub/ScrubPreview.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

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
    if (bound && bound == next)
        return;
    if (bound && next == nullptr) {
        disconnect(connection);
        bound.clear();
        image = QImage();
        update();
        emit previewChanged();
        return;
    }
    if (!bound && next == nullptr)
        return;
    disconnect(connection);
    bound = next;
    connection = connect(next, &ScrubPreview::frameChanged, this, [this] {
        image = bound ? bound->frameImage() : QImage();
        update();
    });
    image = next->frameImage();
    update();
    emit previewChanged();
}

QRectF ScrubPreviewVisual::fittedRect(const QSizeF& imageSize, const QSizeF& item)
{
    if (imageSize.isEmpty() || item.isEmpty())
        return {};
    const QSizeF scaled = imageSize.scaled(item, Qt::KeepAspectRatio);
    return {(item.width() - scaled.width()) / 2.0, (item.height() - scaled.height()) / 2.0, scaled.width(),
        scaled.height()};
}

QSGNode* ScrubPreviewVisual::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<QSGImageNode*>(old);
    QQuickWindow* view = window();
    if (image.isNull() || view == nullptr) {
        delete node;
        textureKey = 0;
        return nullptr;
    }
    if (node == nullptr || textureKey != image.cacheKey()) {
        QSGTexture* texture = view->createTextureFromImage(image);
        if (texture == nullptr) {
            delete node;
            textureKey = 0;
            return nullptr;
        }
        if (node == nullptr) {
            node = view->createImageNode();
            if (node == nullptr) {
                delete texture;
                return nullptr;
            }
        }
        QSGTexture* previous = node->texture();
        node->setOwnsTexture(false);
        node->setTexture(texture);
        delete previous;
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        node->setSourceRect(QRectF(QPointF(0, 0), image.size()));
        textureKey = image.cacheKey();
    }
    node->setRect(fittedRect(image.size(), size()));
    return node;
}

} // namespace tesk
