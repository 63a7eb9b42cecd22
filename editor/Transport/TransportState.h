#pragma once

#include <QElapsedTimer>
#include <QVariantMap>
#include <QtGlobal>

namespace tesk {

// Playback, hover-axis, scrub and trim-preview state of the monitor.
struct TransportState {
    bool playing = false;
    // Main clip under the playhead; -1 in a gap or past the end.
    int currentClipIndex = -1;
    bool audioPreparing = false;
    bool previewReady = false;
    bool axisPreviewActive = false;
    qint64 axisTime = 0;
    bool axisAuditionRequested = false;
    bool scrubbing = false;
    bool assetPreviewActive = false;
    int libraryPreviewGeneration = 0;
    bool trimPreviewActive = false;
    qint64 trimPreviewTime = 0;
    QVariantMap trimPreviewPlan;
    // Paces the moving-clip refresh during playback.
    QElapsedTimer movingClipPace;
};

} // namespace tesk
