#pragma once

#include "model/LayerLook.h"
#include "model/Project.h"
#include "model/settings/KeyframeTracks.h"

#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QString>
#include <memory>

namespace tesk {

// How a layer's settings move it with time, prepared once per change of the clip by whoever lists
// the layers: the clip's transform as stored, its look, the typed keyframes that move both to a
// moment, and the canvas the placement is expressed in. Shared by the layers of every moment.
struct LayerMotion {
    ClipTransform stored;
    LayerLook look;
    LookKeyframes keyframes;
    QSize canvas;
};

// The motion of a clip's stored transform on `canvas`, for a clip whose settings change with time.
std::shared_ptr<const LayerMotion> layerMotion(const ClipTransform& stored, QSize canvas);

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
    // The clip's transform at the time, and its look. Where `motion` moves them, the transform's
    // placement is the moment's and its document the stored one.
    ClipTransform transform;
    LayerLook look;
    // The prepared motion of a layer whose settings change with time, or null; `keyTime` is the
    // moment on the clip's keyframe clock.
    std::shared_ptr<const LayerMotion> motion;
    qint64 keyTime = 0;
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

} // namespace tesk
