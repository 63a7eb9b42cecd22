#pragma once

#include "editor/Timeline/EdgeTrim.h"
#include "editor/Transport/PlayerDecisions.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtGlobal>

namespace tesk {

// What the transport keeps beside its mode: the hover axis, scrub, trim and asset previews'
// details and the two timeline video players' bookkeeping.
struct TransportState {
    // Main clip under the playhead; -1 in a gap or past the end.
    int currentClipIndex = -1;
    bool previewReady = false;
    qint64 axisTime = 0;
    // A mix was asked for axis audio since the axis appeared.
    bool axisAuditionRequested = false;
    // Timeline playback or an axis audition sounds through the audio mix.
    bool liveAudio = false;
    // The shown clip's id and asset id joined by ":" at the last frame request.
    QString lastPreviewKey;
    // Current clip index, clip id and media path of the last scrub-decoder request.
    QString scrubFrameKey;
    int assetPreviewIndex = -1;
    // The source player starts as soon as its media is loaded.
    bool assetPreviewPending = false;
    // The video output taken from the source player while an audio-only asset plays.
    QPointer<QObject> sourceVideoOutput;
    int libraryPreviewGeneration = 0;
    qint64 trimPreviewTime = 0;
    TrimPlan trimPreviewPlan;
    // Paces the moving-clip refresh during playback.
    QElapsedTimer movingClipPace;

    // The active player's request.
    QString previewAssetId;
    qint64 previewSourceMs = 0;
    bool previewLoading = false;
    bool previewReversed = false;
    // The controller itself stops, pauses or re-sources the active player: its errors
    // are not the media's.
    bool playerSwitching = false;
    bool seekPending = false;
    qint64 seekTargetMs = 0;
    QElapsedTimer sinceSeek;
    // The clip just entered continues the previous clip's media (set by the tick).
    bool continuesPrevious = false;
    // The active player's sink whose frames complete seeks.
    QPointer<QVideoSink> watchedSink;
    QMetaObject::Connection frameWatch;
    // The file the active player let go at its last rest, while the monitor shows its frame.
    QString restedPath;

    // The warm player: the clip of the preview project it holds, paused at its entry.
    int warmClipIndex = -1;
    qint64 warmSourceMs = 0;
    qint64 warmAtMs = transport::kNoWarmUp;
    bool warmStarted = false;
    bool warmFrameReady = false;
    // The frame the warm player stopped on, handed to the monitor at the cut.
    QVideoFrame warmFrame;
};

} // namespace tesk
