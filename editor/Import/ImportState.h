#pragma once

#include "editor/Import/ImportBatchState.h"
#include "editor/Selection/Clipboard.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace tesk {

// Drops, generated media and the properties clipboard.
struct ImportState {
    // A drop waits for the end of its import batch.
    bool dropPending = false;
    // Where the last drop was made: on the timeline (else the library), its
    // time (-1: none) and lane code (-1: none).
    bool dropToTimeline = false;
    qint64 dropPosition = -1;
    int dropLane = -1;
    // Absolute paths of the accepted files of the last drop, one per media key.
    QStringList droppedPaths;
    // The playhead when the running recording began.
    qint64 recordingStart = 0;
    QString pendingMediaKind;
    QString pendingMediaPath;
    QString mediaProcessKind;
    QStringList deletedMediaPaths;
    // The property clipboard: kept across timelines and projects while the editor runs.
    bool propertiesCopied = false;
    CopiedProperties copiedProperties;
    // The running import or opening batch.
    ImportBatchState batch;
    // The ffmpeg run making an editor-made file, while it runs.
    QProcess* mediaProcess = nullptr;
};

} // namespace tesk
