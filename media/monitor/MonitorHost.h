#pragma once

#include "media/monitor/MonitorLayer.h"
#include "render/CanvasReveal.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

class QMediaPlayer;

namespace tesk {

class ScrubPreview;

// The announcements of the open editor that the monitor follows; the editor owns one and
// forwards its own signals into it.
class MonitorSignals : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // The project changed.
    void changed();
    // A visual setting changed without a project change.
    void visualPropertiesChanged();
    void previewPositionChanged();
    void previewChanged();
    // The editor shows another media player.
    void videoPlayerChanged();
    // A code-animation clip's renderer has a new frame.
    void codeAnimationFrameChanged(const QString& clipId);
};

// What the monitor needs of the open editor, implemented by editor/ (the controller). The
// monitor's `editor` property takes the controller as a QObject and reaches it through this.
class MonitorHost {
public:
    virtual ~MonitorHost() = default;

    // The layers at the preview position, bottom first. Called on every sync (each tick while
    // playing): the editor prepares them once per change.
    virtual MonitorLayers monitorLayers() const = 0;
    // The editor's current player, which shows the main clip while the timeline plays.
    virtual QMediaPlayer* monitorPlayer() const = 0;
    // The editor's own frame decoder, which shows the main clip while the user scrubs.
    virtual ScrubPreview* monitorScrubPreview() = 0;
    virtual bool monitorPlaying() const = 0;
    virtual bool monitorScrubbing() const = 0;
    virtual QSize monitorCanvas() const = 0;
    // The last frame a code-animation clip's renderer drew; null while it has none.
    virtual QImage monitorCodeAnimationFrame(const QString& clipId) const = 0;
    // Keeps a processed layer picture for hit tests on the canvas, under "id|path"; `reveal` is
    // the reveal the monitor left out of it to switch straight into its canvas, which a hit test
    // still has to see.
    virtual void keepLayerEffect(const QString& key, const QImage& image, const std::optional<CanvasReveal>& reveal)
        = 0;
    virtual MonitorSignals& monitorSignals() = 0;
};

} // namespace tesk

Q_DECLARE_INTERFACE(tesk::MonitorHost, "tesk.MonitorHost")
