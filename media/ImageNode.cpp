/*
 * Updates a scene-graph image node in place, uploading a texture only when the picture's cache key
 * differs from `textureKey`. Where the old node is deleted the key returns to 0, so it never
 * describes a node that is gone.
 */
#include "media/ImageNode.h"

#include <QSGImageNode>
#include <QSGTexture>

namespace tesk {

QSGImageNode* pictureNode(QQuickWindow* window, QSGNode* old, const QImage& picture, qint64& textureKey,
    QQuickWindow::CreateTextureOptions options)
{
    auto* node = static_cast<QSGImageNode*>(old);
    if (picture.isNull() || window == nullptr) {
        delete node;
        textureKey = 0;
        return nullptr;
    }
    if (node != nullptr && textureKey == picture.cacheKey())
        return node;
    QSGTexture* texture = window->createTextureFromImage(picture, options);
    if (texture == nullptr) {
        delete node;
        textureKey = 0;
        return nullptr;
    }
    if (node == nullptr) {
        node = window->createImageNode();
        if (node == nullptr) {
            delete texture;
            return nullptr;
        }
    }
    // Ownership is off during the swap, so the old texture is freed once, after the node has let
    // go of it.
    QSGTexture* previous = node->texture();
    node->setOwnsTexture(false);
    node->setTexture(texture);
    delete previous;
    node->setOwnsTexture(true);
    node->setFiltering(QSGTexture::Linear);
    node->setSourceRect(QRectF(QPointF(0, 0), picture.size()));
    textureKey = picture.cacheKey();
    return node;
}

} // namespace tesk
