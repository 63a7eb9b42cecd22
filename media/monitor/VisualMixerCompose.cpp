#include "media/monitor/MonitorHost.h"
#include "media/monitor/VisualMixer.h"
#include "render/ColorGrade.h"
#include "render/VisualBlend.h"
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

constexpr const char* kLookKeys[] = {"scaleX", "scaleY", "x", "y", "rotation", "mirror", "uniform", "radius",
    "radiusTL", "radiusTR", "radiusBL", "radiusBR", "blendEnabled", "blendMode", "opacity", "deformEnabled",
    "deformTLX", "deformTLY", "deformTRX", "deformTRY", "deformBLX", "deformBLY", "deformBRX", "deformBRY",
    "strokeEnabled", "strokeType", "strokeColor", "strokeSize", "strokeOpacity", "shadowEnabled", "shadowColor",
    "shadowOpacity", "shadowBlur", "shadowDistance", "shadowAngle"};

double real(const QVariantMap& map, const char* key, double fallback)
{
    const QVariant value = map.value(QLatin1String(key));
    return value.isValid() ? value.toDouble() : fallback;
}

bool flag(const QVariantMap& map, const char* key, bool fallback)
{
    const QVariant value = map.value(QLatin1String(key));
    return value.isValid() ? value.toBool() : fallback;
}

bool adjustmentRecord(const VisualMixer::Layer& layer)
{
    return layer.rawVisual.value(QStringLiteral("gradeAdjustmentLayer")).toBool();
}

// Alpha and blend mode of a layer: the blend section's values while it is on.
struct LayerBlend {
    double alpha = 1.0;
    QString mode;
};

LayerBlend layerBlend(const QVariantMap& geometry)
{
    if (!flag(geometry, "blendEnabled", true))
        return {};
    return {real(geometry, "opacity", 100.0) / 100.0, geometry.value(QStringLiteral("blendMode")).toString()};
}

ClipTransform placementOf(const QVariantMap& geometry)
{
    ClipTransform transform;
    transform.scaleX = real(geometry, "scaleX", 1.0);
    transform.scaleY = real(geometry, "scaleY", 1.0);
    transform.x = real(geometry, "x", 0.0);
    transform.y = real(geometry, "y", 0.0);
    transform.rotation = real(geometry, "rotation", 0.0);
    transform.radius = real(geometry, "radius", 0.0);
    transform.mirror = flag(geometry, "mirror", false);
    transform.visual = QJsonObject::fromVariantMap(geometry);
    return transform;
}

QSize naturalSize(const QVariantMap& description)
{
    return {description.value(QStringLiteral("width")).toInt(), description.value(QStringLiteral("height")).toInt()};
}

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
    QSGTexture* old = node->texture();
    node->setOwnsTexture(false);
    node->setTexture(texture);
    node->setOwnsTexture(true);
    delete old;
    node->setFiltering(QSGTexture::Linear);
    node->setSourceRect(QRectF(QPointF(0, 0), image.size()));
}

} // namespace

QVariantMap VisualMixer::layerGeometry(const QVariantMap& transform)
{
    QVariantMap geometry;
    for (const char* key : kLookKeys) {
        const auto it = transform.constFind(QLatin1String(key));
        if (it != transform.constEnd())
            geometry.insert(it.key(), it.value());
    }
    return geometry;
}

bool VisualMixer::simpleLayer(const QVariantMap& geometry)
{
    if (flag(geometry, "deformEnabled", false) || flag(geometry, "shadowEnabled", false))
        return false;
    // A stroke of type 0 is not drawn.
    if (flag(geometry, "strokeEnabled", false) && geometry.value(QStringLiteral("strokeType")).toInt() != 0)
        return false;
    if (flag(geometry, "blendEnabled", true)
        && geometry.value(QStringLiteral("blendMode"), QStringLiteral("normal")).toString() != u"normal")
        return false;
    for (const char* key : {"radius", "radiusTL", "radiusTR", "radiusBL", "radiusBR"}) {
        if (real(geometry, key, 0.0) > 0.0)
            return false;
    }
    return true;
}

void VisualMixer::paint(QPainter* painter)
{
    if (!host || width() <= 0 || height() <= 0)
        return;
    const QSize canvas = host->monitorCanvas();
    // An empty canvas shows nothing: there is no scale onto it.
    if (canvas.width() <= 0 || canvas.height() <= 0)
        return;
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));

    bool offscreen = false;
    for (const auto& entry : layers) {
        const LayerBlend blend = layerBlend(entry.second->geometry);
        if (adjustmentRecord(*entry.second)
            || (flag(entry.second->geometry, "blendEnabled", true)
                && (blend.alpha < 1.0 || !visualBlendExpression(blend.mode).isEmpty())))
            offscreen = true;
    }
    if (offscreen) {
        if (canvasImage.size() != pixels) {
            canvasImage = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            layerImage = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        }
        canvasImage.fill(Qt::black);
    } else {
        painter->fillRect(boundingRect(), Qt::black);
    }

    bool painted = false;
    for (const QVariant& entry : std::as_const(lastLayers)) {
        const QVariantMap description = entry.toMap();
        const auto found = layers.find(description.value(QStringLiteral("id")).toString());
        if (found == layers.end())
            continue;
        Layer& layer = *found->second;
        if (adjustmentRecord(layer)) {
            // An adjustment layer never grades the black background alone.
            if (!painted || !offscreen)
                continue;
            const QJsonObject settings = QJsonObject::fromVariantMap(layer.transform);
            double alpha = 1.0;
            if (!isTransitionAdjustment(settings) && settings.value(QStringLiteral("blendEnabled")).toBool(true)) {
                alpha = settings.value(QStringLiteral("opacity")).toDouble(100.0) / 100.0;
                if (alpha <= 0.0)
                    continue;
            }
            const QImage adjusted = adjustmentImage(canvasImage, settings, canvas);
            QPainter onto(&canvasImage);
            onto.setOpacity(std::min(alpha, 1.0));
            onto.drawImage(0, 0, adjusted);
            continue;
        }
        if (layer.image.isNull())
            continue;
        const ClipTransform placement = placementOf(layer.geometry);
        const LayerBlend blend = layerBlend(layer.geometry);
        if (blend.alpha <= 0.0)
            continue;
        const bool blends = !visualBlendExpression(blend.mode).isEmpty();
        const bool separate = offscreen && (blends || blend.alpha < 1.0);
        QPainter own;
        QPainter* target = painter;
        if (offscreen) {
            if (separate)
                layerImage.fill(Qt::transparent);
            own.begin(separate ? &layerImage : &canvasImage);
            target = &own;
            target->scale(double(pixels.width()) / canvas.width(), double(pixels.height()) / canvas.height());
        } else {
            painter->save();
            painter->scale(width() / canvas.width(), height() / canvas.height());
        }
        target->setOpacity(1.0);
        const QImage picture = shownImage(layer);
        if (!picture.isNull()) {
            paintVisualLayer(
                target, picture, placement, canvas, naturalSize(description), &layer.matteCache, layer.matte);
            painted = true;
        }
        if (offscreen)
            own.end();
        else
            painter->restore();
        if (blends) {
            compositeVisualLayer(canvasImage, layerImage, blend.mode, std::min(blend.alpha, 1.0));
        } else if (separate) {
            QPainter onto(&canvasImage);
            onto.setOpacity(blend.alpha);
            onto.drawImage(0, 0, layerImage);
        }
    }
    if (offscreen)
        painter->drawImage(boundingRect(), canvasImage);
}

QSGNode* VisualMixer::updatePaintNode(QSGNode* old, UpdatePaintNodeData* data)
{
    Q_UNUSED(data);
    QQuickWindow* shownIn = window();
    bool scene = host && shownIn && shownIn->rendererInterface()->graphicsApi() != QSGRendererInterface::Software;
    for (auto it = layers.cbegin(); scene && it != layers.cend(); ++it)
        scene = !adjustmentRecord(*it->second) && simpleLayer(it->second->geometry);
    return scene ? composeScene(old) : composePainted(old);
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
    painterSignature.clear();
    root->background->setRect(0, 0, width(), height());
    const QSize canvas = host->monitorCanvas();
    const double cw = std::max(1, canvas.width());
    const double ch = std::max(1, canvas.height());

    QSGNode* anchor = root->background;
    QSet<QString> seen;
    for (const QVariant& entry : std::as_const(lastLayers)) {
        const QVariantMap description = entry.toMap();
        const QString id = description.value(QStringLiteral("id")).toString();
        const auto found = layers.find(id);
        if (found == layers.end())
            continue;
        const Layer& layer = *found->second;
        const QImage image = shownImage(layer);
        if (image.isNull())
            continue;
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
        if (node->textureKey != image.cacheKey()) {
            QSGTexture* texture = window()->createTextureFromImage(image);
            if (!texture)
                continue;
            replaceTexture(node->imageNode, texture, image);
            node->textureKey = image.cacheKey();
        }
        // The natural size decides the drawn size, so a frame decoded smaller covers the same area.
        const double w = std::max(1, description.value(QStringLiteral("width")).toInt());
        const double h = std::max(1, description.value(QStringLiteral("height")).toInt());
        const double fit = std::min(cw / w, ch / h);
        const double dw = w * fit;
        const double dh = h * fit;
        const QVariantMap& geometry = layer.geometry;
        const double sx = real(geometry, "scaleX", 1.0) * (flag(geometry, "mirror", false) ? -1.0 : 1.0);
        QMatrix4x4 matrix;
        matrix.scale(float(width() / cw), float(height() / ch));
        matrix.translate(float(cw * 0.5 + real(geometry, "x", 0.0)), float(ch * 0.5 + real(geometry, "y", 0.0)));
        matrix.rotate(float(real(geometry, "rotation", 0.0)), 0, 0, 1);
        matrix.scale(float(sx), float(real(geometry, "scaleY", 1.0)));
        node->setMatrix(matrix);
        node->imageNode->setRect(QRectF(-dw / 2, -dh / 2, dw, dh));
        node->opacityNode->setOpacity(
            flag(geometry, "blendEnabled", true) ? real(geometry, "opacity", 100.0) / 100.0 : 1.0);
        if (!node->parent()) {
            root->insertChildNodeAfter(node, anchor);
        } else if (node->previousSibling() != anchor) {
            root->removeChildNode(node);
            root->insertChildNodeAfter(node, anchor);
        }
        anchor = node;
        seen.insert(id);
    }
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
        node = dynamic_cast<QSGImageNode*>(old);
        if (!node)
            delete old;
    }
    const qreal ratio = shownIn->devicePixelRatio();
    QVariantList signature{width(), height(), ratio};
    if (host) {
        const QSize canvas = host->monitorCanvas();
        signature << canvas.width() << canvas.height();
    }
    for (const QVariant& entry : std::as_const(lastLayers)) {
        const QVariantMap description = entry.toMap();
        const auto found = layers.find(description.value(QStringLiteral("id")).toString());
        const Layer* layer = found == layers.end() ? nullptr : found->second.get();
        signature.append(QVariantMap{
            {QStringLiteral("id"), description.value(QStringLiteral("id"))},
            {QStringLiteral("image"), layer ? shownImage(*layer).cacheKey() : qint64(0)},
            {QStringLiteral("width"), description.value(QStringLiteral("width"))},
            {QStringLiteral("height"), description.value(QStringLiteral("height"))},
            {QStringLiteral("geometry"), layer ? layer->geometry : QVariantMap()},
            {QStringLiteral("adjustment"), layer && adjustmentRecord(*layer) ? layer->transform : QVariantMap()},
        });
    }
    if (node && signature == painterSignature)
        return node;

    QImage image(
        int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        delete node;
        return nullptr;
    }
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    const bool profiling = qEnvironmentVariableIntValue("TESK_PROFILE_COMPOSITE") != 0;
    QElapsedTimer timer;
    if (profiling)
        timer.start();
    {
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
    painterSignature = signature;
    return node;
}

} // namespace tesk
