#pragma once

#include <QImage>
#include <QQuickWindow>

class QSGImageNode;
class QSGNode;

namespace tesk {

// The image node of an item that shows one picture, for its updatePaintNode: `old` kept, or made,
// with its texture made again only when the picture changed (`textureKey` holds the cache key
// of the picture the node shows), filtered linearly over the whole picture. Null, with `old`
// deleted, when there is no picture or no window. The caller places the node's rectangle.
QSGImageNode* pictureNode(QQuickWindow* window, QSGNode* old, const QImage& picture, qint64& textureKey,
    QQuickWindow::CreateTextureOptions options = {});

} // namespace tesk
