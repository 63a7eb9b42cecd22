/*
 * Builds the mixer's scene-graph node on each update, either as a tree with one textured node per
 * shown layer or as a single texture painted through QPainter. Both ways walk `m_lastLayers` for
 * the drawing order, look up each record in `m_layers`, skip pictures of ids without one, and take
 * pixels from `shownImage` and `pendingReveal`. The choice can change between updates, so each
 * compose function deletes an old node of the other kind before building its own. The painted way
 * keeps a signature of its inputs and returns the old node untouched while that signature is
 * equal.
 */
#include "media/monitor/MonitorHost.h"
#include "media/monitor/VisualMixer.h"
#include "render/Compose.h"
#include "render/TransitionRenderer.h"
#include "render/VisualEffects.h"

#include <QElapsedTimer>
#include <QMatrix4x4>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGOpacityNode>
#include <QSGRendererInterface>
#include <QSGSimpleRectNode>
#include <QSGTransformNode>
#include <QtGlobal>
#include <cmath>

namespace tesk {

namespace {

// One shown layer of the scene: placement, then opacity, then the textured rectangle.
class SceneLayer : public QSGTransformNode {
public:
    QSGOpacityNode* opacityNode = nullptr;
    QSGImageNode* imageNode = nullptr;
    qint64 textureKey = 0;
};

// The scene-graph way's root: the black background, then one node per shown layer.
class MixerScene : public QSGNode {
public:
    QSGSimpleRectNode* background = nullptr;
    QHash<QString, SceneLayer*> nodes;
};

// The node owns the new texture; the old one goes at once.
void replaceTexture(QSGImageNode* node, QSGTexture* texture, const QImage& image)
{
    // Ownership is dropped before the swap so that the delete below is the one place that frees
    // the old texture. A new node has none, and deleting null does nothing.
    QSGTexture* old = node->texture();
    node->setOwnsTexture(false);
    node->setTexture(texture);
    node->setOwnsTexture(true);
    delete old;
    node->setFiltering(QSGTexture::Linear);
    node->setSourceRect(QRectF(QPointF(0, 0), image.size()));
}

} // namespace

void VisualMixer::paint(QPainter* painter)
{
    if (!m_host || width() <= 0 || height() <= 0)
        return;
    const QSize canvas = m_host->monitorCanvas();
    // An empty canvas shows nothing: there is no scale onto it.
    if (canvas.width() <= 0 || canvas.height() <= 0)
        return;
    const QSize pixels = paintedPixels(painter->device()->devicePixelRatioF());
    if (m_canvasImage.size() != pixels)
        m_canvasImage = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    QList<PreparedLayer> prepared;
    prepared.reserve(m_lastLayers.size());
    for (const MonitorLayer& description : std::as_const(m_lastLayers)) {
        const auto found = m_layers.find(description.id);
        if (found == m_layers.end())
            continue;
        Layer& layer = *found->second;
        PreparedLayer entry;
        // The entries point into the layer records, so no record may be removed before
        // `composeFrame` returns.
        entry.look = &layer.description.look;
        entry.canvasSize = canvas;
        // An adjustment layer, or one whose frame has not arrived, still enters the list, but with
        // its look and caches only.
        if (!entry.look->placement.adjustment && !layer.image.isNull()) {
            entry.picture = shownImage(layer);
            entry.sourceSize = QSize(description.width, description.height);
            entry.mattesApplied = layer.matte;
            entry.reveal = pendingReveal(layer);
            entry.paintCache = &layer.paintCache;
        }
        entry.caches = &layer.work->caches;
        prepared.append(entry);
    }
    composeFrame(m_canvasImage, Qt::black, prepared, m_paintCaches, &m_layerImage);
    painter->drawImage(boundingRect(), m_canvasImage);
}

QSize VisualMixer::paintedPixels(qreal ratio) const
{
    // Rounds up so a fractional edge still gets a pixel: a width of 333 at ratio 1.5 is 499.5,
    // giving 500.
    return {int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio))};
}

bool VisualMixer::composesInScene() const
{
    QQuickWindow* shownIn = window();
    // `composeScene` uses the host and the window without testing them, so this test must come
    // first. With no layer records the answer stays true and the scene is just the black
    // background.
    bool scene = m_host && shownIn && shownIn->rendererInterface()->graphicsApi() != QSGRendererInterface::Software;
    for (auto it = m_layers.cbegin(); scene && it != m_layers.cend(); ++it)
        scene = !it->second->description.look.placement.adjustment && it->second->description.look.placement.simple();
    return scene;
}

QSGNode* VisualMixer::updatePaintNode(QSGNode* old, UpdatePaintNodeData* data)
{
    Q_UNUSED(data);
    return composesInScene() ? composeScene(old) : composePainted(old);
}

QSGNode* VisualMixer::composeScene(QSGNode* old)
{
    auto* root = dynamic_cast<MixerScene*>(old);
    if (!root) {
        delete old;
        root = new MixerScene;
        root->background = new QSGSimpleRectNode;
        root->background->setColor(Qt::black);
        root->appendChildNode(root->background);
    }
    m_painterSignature = {};
    root->background->setRect(0, 0, width(), height());
    const QSize canvas = m_host->monitorCanvas();
    // At least 1, because both sizes are divided by below.
    const double cw = std::max(1, canvas.width());
    const double ch = std::max(1, canvas.height());

    // The last node placed. Each shown layer goes right after it, which makes the sibling order
    // the drawing order.
    QSGNode* anchor = root->background;
    QSet<QString> seen;
    for (const MonitorLayer& description : std::as_const(m_lastLayers)) {
        const QString& id = description.id;
        const auto found = m_layers.find(id);
        if (found == m_layers.end())
            continue;
        const Layer& layer = *found->second;
        QImage image = shownImage(layer);
        if (image.isNull())
            continue;
        // A reveal left for the painted canvas while the layers were painted is drawn here, into
        // a picture of its own that the texture keeps.
        if (const std::optional<CanvasReveal> reveal = pendingReveal(layer)) {
            EffectScratch own;
            image = transitionLayer(image, reveal->index, reveal->phase, false, own, layer.work->caches.transitions,
                layer.work->caches.pixels());
        }
        // A reference into the hash, so a new node is stored at once. If a step below fails, the
        // id never reaches `seen`; the loop at the end then deletes the node and the next update
        // starts afresh.
        SceneLayer*& node = root->nodes[id];
        if (!node) {
            node = new SceneLayer;
            node->opacityNode = new QSGOpacityNode;
            node->appendChildNode(node->opacityNode);
            node->imageNode = window()->createImageNode();
            if (!node->imageNode)
                continue;
            node->opacityNode->appendChildNode(node->imageNode);
        }
        if (!node->imageNode)
            continue;
        // The cache key changes with the picture's pixels, so a layer that only moves or fades
        // keeps its texture and uploads nothing.
        if (node->textureKey != image.cacheKey()) {
            QSGTexture* texture = window()->createTextureFromImage(image);
            if (!texture)
                continue;
            replaceTexture(node->imageNode, texture, image);
            node->textureKey = image.cacheKey();
        }
        // The natural size decides the drawn size, so a frame decoded smaller covers the same area.
        const double w = std::max(1, description.width);
        const double h = std::max(1, description.height);
        // The largest scale at which the whole picture fits: 1080x1920 on a 1920x1080 canvas takes
        // min(1.78, 0.5625), so it is drawn 607.5x1080.
        const double fit = std::min(cw / w, ch / h);
        const double dw = w * fit;
        const double dh = h * fit;
        const VisualLook& look = layer.description.look.placement;
        const double sx = look.scaleX * (look.mirror ? -1.0 : 1.0);
        QMatrix4x4 matrix;
        // A point passes through these calls last to first: scale and mirror, rotation, move to
        // the canvas centre plus offset, then canvas to item units. On a 1920 wide canvas in a 960
        // wide item, x = 100 puts the centre at (960 + 100) * 0.5 = 530. Rotating in canvas units
        // keeps the picture from shearing when the two item scales differ.
        matrix.scale(float(width() / cw), float(height() / ch));
        matrix.translate(float(cw * 0.5 + look.x), float(ch * 0.5 + look.y));
        matrix.rotate(float(look.rotation), 0, 0, 1);
        matrix.scale(float(sx), float(look.scaleY));
        node->setMatrix(matrix);
        // Centred on the origin, so rotation, scale and mirroring all act about the picture's
        // middle.
        node->imageNode->setRect(QRectF(-dw / 2, -dh / 2, dw, dh));
        node->opacityNode->setOpacity(look.alpha());
        // A node already in place is left alone. One that changed order must be unlinked first,
        // since a node can be inserted only while it has no parent.
        if (!node->parent()) {
            root->insertChildNodeAfter(node, anchor);
        } else if (node->previousSibling() != anchor) {
            root->removeChildNode(node);
            root->insertChildNodeAfter(node, anchor);
        }
        anchor = node;
        seen.insert(id);
    }
    // Drops the nodes of layers not shown in this pass. Deleting a node also frees its opacity and
    // image children and the texture the image node owns.
    for (auto it = root->nodes.begin(); it != root->nodes.end();) {
        if (seen.contains(it.key())) {
            ++it;
            continue;
        }
        if (it.value()->parent())
            root->removeChildNode(it.value());
        delete it.value();
        it = root->nodes.erase(it);
    }
    return root;
}

QSGNode* VisualMixer::composePainted(QSGNode* old)
{
    QQuickWindow* shownIn = window();
    if (!shownIn) {
        delete old;
        return nullptr;
    }
    QSGImageNode* node = nullptr;
    if (dynamic_cast<MixerScene*>(old)) {
        delete old;
    } else if (old) {
        // An image node from the last painted update is kept, and its texture is replaced only if
        // something changed.
        node = dynamic_cast<QSGImageNode*>(old);
        if (!node)
            delete old;
    }
    const qreal ratio = shownIn->devicePixelRatio();
    PainterSignature signature;
    signature.width = width();
    signature.height = height();
    signature.ratio = ratio;
    if (m_host)
        signature.canvas = m_host->monitorCanvas();
    signature.layers.reserve(m_lastLayers.size());
    for (const MonitorLayer& description : std::as_const(m_lastLayers)) {
        const auto found = m_layers.find(description.id);
        const Layer* layer = found == m_layers.end() ? nullptr : found->second.get();
        // A layer without a record gets key 0 and a default look, so the arrival of its record
        // changes the signature. Anything new that `paint` reads must be added here too, or a
        // change to it would leave the old texture on screen.
        PaintedLayer entry{description.id, layer ? shownImage(*layer).cacheKey() : qint64(0), description.width,
            description.height, layer ? layer->description.look.placement : VisualLook(), {}, 0,
            layer ? pendingReveal(*layer) : std::nullopt};
        if (layer && layer->description.look.placement.adjustment) {
            entry.adjustment = layer->description.look;
            entry.adjustmentFrameTime = layer->description.cutoutFrameTime;
        }
        signature.layers.append(entry);
    }
    // The signature alone is not enough: without a node there is no texture to reuse.
    if (node && signature == m_painterSignature)
        return node;

    QImage image(
        int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)), QImage::Format_ARGB32_Premultiplied);
    // An item of zero width or height gives a null image, and then no node is shown.
    if (image.isNull()) {
        delete node;
        return nullptr;
    }
    // Must be set before painting: the painter then works in item units, and `paint` reads the
    // ratio back to size its canvas in real pixels.
    image.setDevicePixelRatio(ratio);
    // `paint` returns without drawing when there is no host or the canvas is empty, and this black
    // is then what shows.
    image.fill(Qt::black);
    const bool profiling = qEnvironmentVariableIntValue("TESK_PROFILE_COMPOSITE") != 0;
    QElapsedTimer timer;
    if (profiling)
        timer.start();
    {
        // The inner scope ends the painter before the image is turned into a texture.
        QPainter painter(&image);
        paint(&painter);
    }
    const double paintMs = profiling ? timer.nsecsElapsed() / 1e6 : 0.0;
    QSGTexture* texture = shownIn->createTextureFromImage(image);
    if (profiling) {
        qInfo() << "COMPOSITE paint ms" << paintMs << "texture creation ms" << timer.nsecsElapsed() / 1e6 - paintMs
                << "pixels" << image.size();
    }
    if (!node)
        node = shownIn->createImageNode();
    if (!node || !texture) {
        delete node;
        delete texture;
        return nullptr;
    }
    replaceTexture(node, texture, image);
    node->setRect(0, 0, width(), height());
    // Stored only after success, so a failed attempt is not taken for a finished picture.
    m_painterSignature = signature;
    return node;
}

} // namespace tesk
