#pragma once

#include <QElapsedTimer>
#include <QString>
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
    // Timeline playback or an axis audition sounds through the audio mix.
    bool liveAudio = false;
    // The shown clip's id and asset id joined by ":" at the last frame request.
    QString lastPreviewKey;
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
