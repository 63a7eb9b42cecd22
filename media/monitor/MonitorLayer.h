#pragma once

#include "model/LayerLook.h"
#include "model/Project.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace tesk {

// One layer the monitor composes at the preview position, as the editor prepares it: the clip's
// source, where in it the frame lies, and how it looks at that moment.
struct MonitorLayer {
    QString id;
    // The source file; a code animation or adjustment layer keeps its placeholder asset's.
    QString path;
    // The natural size the picture is fitted by.
    int width = 0;
    int height = 0;
    double fps = 0.0;
    bool still = false;
    qint64 inPoint = 0;
    qint64 outPoint = 0;
    bool reversed = false;
    // The main clip shown at the time (the player's or the scrub preview's picture).
    bool primary = false;
    // A speed curve maps the clip's time onto its source.
    bool liveSpeed = false;
    double sourceRate = 1.0;
    bool sourceReversed = false;
    // The source time of the frame, in ms.
    qint64 position = 0;
    QJsonObject codeAnimation;
    // The clip's own settings document, as stored.
    QJsonObject rawVisual;
    // The clip's transform evaluated at the time, and its look.
    ClipTransform transform;
    LayerLook look;
    // The source time cut-out tracking reads (the unmapped media time).
    qint64 cutoutFrameTime = 0;
    // Clip effects are active at the time.
    bool effectsActive = false;

    bool codeAnimated() const { return !codeAnimation.isEmpty(); }
    // The source plays backwards.
    bool playsBackwards() const { return sourceReversed; }

    bool operator==(const MonitorLayer&) const = default;
};

using MonitorLayers = QList<MonitorLayer>;

// The flat settings of a layer's evaluated transform that effect and grading passes read: the
// transform's document over the effect defaults, without keyframes. The cut-out frame time travels
// beside them (`cutoutFrameTime`, `layerEffectFrameTime`).
QJsonObject monitorLayerSettings(const MonitorLayer& layer);

} // namespace tesk
