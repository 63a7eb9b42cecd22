#pragma once

#include "media/monitor/MonitorDecoderPool.h"
#include "media/monitor/MonitorEffects.h"
#include "media/monitor/MonitorLayer.h"
#include "media/scrub/ScrubPreview.h"
#include "render/VisualEffects.h"

#include <QImage>
#include <QJsonObject>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QSize>
#include <QThreadPool>
#include <QtQml/qqmlregistration.h>
#include <map>
#include <memory>
#include <optional>

class QPainter;
class QVideoFrame;
class QVideoSink;

namespace tesk {

class MonitorHost;

// The program monitor: composes the editor's layer descriptions at the preview position into
// one picture. Each layer's source comes from a pool decoder, the editor's scrub preview
// (main clip while scrubbing) or the editor's playing player (main clip while playing); layers
// with mattes or effects go through the effect pool first. Composed in the scene graph when
// every layer is a plain faded rectangle on a hardware renderer, else painted as one texture.
// Item type of the module "Tesk.Media". GUI thread, but for the effect pool.
class VisualMixer : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The editor controller (a MonitorHost); null detaches.
    Q_PROPERTY(QObject* editor READ editor WRITE setEditor NOTIFY editorChanged)

public:
    // One record per layer id of the last sync.
    struct Layer {
        // A record whose effect work spreads its rows over `pool`, the mixer's.
        explicit Layer(QThreadPool& pool)
            : work(std::make_shared<LayerEffectWork>(pool))
        {
        }

        std::shared_ptr<LayerEffectWork> work;
        LayerPaintCache paintCache;
        QImage image;
        qint64 framePosition = -1;
        qint64 preparedImageKey = 0;
        qint64 preparedPosition = -1;
        QString path;
        QString decoderKey;
        MonitorLayer description;
        ClipTransform preparedTransform;
        // The clip effects' passes at the prepared time (a moving layer's transform keeps its stored document).
        EffectsLook preparedPasses;
        // The clip's settings, without clip effects outside their active time, and what is read
        // of them once per change: a count of their changes and whether they hold clip effects.
        QJsonObject rawVisual;
        // The document and effect activity `rawVisual` was made from.
        QJsonObject sourceVisual;
        bool sourceEffectsActive = false;
        quint64 visualVersion = 0;
        quint64 preparedVersion = 0;
        bool clipEffects = false;
        QJsonObject structure;
        bool effectsKnown = false;
        bool matte = false;
        qint64 structureVersion = 0;
        QSize preparedCanvas{-1, -1};
    };

    explicit VisualMixer(QQuickItem* parent = nullptr);
    ~VisualMixer() override;

    QObject* editor() const { return m_editorObject; }
    void setEditor(QObject* editor);

    // Rebuilds the layer records from the editor.
    void sync();
    // Sync now, or once per event-loop turn while the editor plays or scrubs.
    void queueSync();
    // Composes every layer bottom first onto the painter's device (black, premultiplied).
    void paint(QPainter* painter);
    // Starts effect preparation of a layer when its frame or settings changed.
    void prepareEffects(const QString& id);

    // The layers of the last sync, in drawing order, with promoted primaries.
    const MonitorLayers& layerDescriptions() const { return m_lastLayers; }
    // The record of a layer of the last sync, or null.
    const Layer* layer(const QString& id) const;
    const MonitorDecoderPool& decoderPool() const { return m_decoders; }
    qint64 retiredDecoderCount() const { return m_decoders.retiredDecoderCount(); }
    int playbackDecoderSeeks() const { return m_decoders.playbackDecoderSeeks(); }
    // The picture shown for a layer: its processed picture when it has mattes.
    QImage shownImage(const Layer& layer) const;
    // The reveal the processed picture of a layer still lacks, left for the compositor to draw
    // straight onto the painted canvas; none when the picture is whole.
    std::optional<CanvasReveal> pendingReveal(const Layer& layer) const;

signals:
    void editorChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    void bindLiveSink();
    void submitLiveFrame(const QVideoFrame& frame);
    void onLiveFrame();
    void refreshPrimaryFrame();
    void onDecoderFrame(const QString& key);
    void onCodeAnimationFrame(const QString& clipId);
    void onEditorDestroyed();
    void disconnectEditor();
    void dropLayers();
    bool playing() const;
    bool scrubbing() const;
    QString playerSource() const;
    void startEffectTask(const QString& id, const std::shared_ptr<LayerEffectWork>& work);
    void installEffect(const QString& id, const std::shared_ptr<LayerEffectWork>& work, const QImage& image,
        quint64 generation, qint64 structureVersion, const std::optional<CanvasReveal>& reveal);
    // True when the layers are composed in the scene graph rather than painted.
    bool composesInScene() const;
    // The size in pixels of the painted canvas.
    QSize paintedPixels(qreal ratio) const;
    QSGNode* composeScene(QSGNode* old);
    QSGNode* composePainted(QSGNode* old);

    // What the painted texture was made from; an equal one paints nothing again.
    struct PaintedLayer {
        QString id;
        qint64 image = 0;
        int width = 0;
        int height = 0;
        VisualLook look;
        // An adjustment layer's look and frame time, which its grade and move read.
        LayerLook adjustment;
        qint64 adjustmentFrameTime = 0;
        std::optional<CanvasReveal> reveal;

        bool operator==(const PaintedLayer&) const = default;
    };
    struct PainterSignature {
        double width = -1.0;
        double height = -1.0;
        double ratio = 0.0;
        QSize canvas;
        QList<PaintedLayer> layers;

        bool operator==(const PainterSignature&) const = default;
    };

    PainterSignature m_painterSignature;
    MonitorDecoderPool m_decoders;
    QPointer<ScrubPreview> m_editorScrubPreview;
    QImage m_canvasImage;
    QImage m_layerImage;
    // The threads every layer's passes and the painted frame spread their rows over.
    QThreadPool m_pixelPool;
    // What painting the composed frame keeps beyond each layer's own caches.
    RenderCaches m_paintCaches{m_pixelPool};
    ScrubPreview m_livePreview;
    QPointer<QVideoSink> m_liveSink;
    QMetaObject::Connection m_liveConnection;
    QThreadPool m_effectPool;
    bool m_syncQueued = false;
    QPointer<QObject> m_editorObject;
    MonitorHost* m_host = nullptr;
    std::map<QString, std::unique_ptr<Layer>> m_layers;
    MonitorLayers m_lastLayers;
};

} // namespace tesk
