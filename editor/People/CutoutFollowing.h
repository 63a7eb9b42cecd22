#pragma once

#include "model/Project.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <atomic>
#include <optional>

namespace tesk::cutoutfollow {

// The cut-out strokes of a video clip follow their object over the clip's source range: the
// tracking runs on a worker thread, and its `cutoutTracking` record, the strokes with their
// reference times and motion ids, and the fingerprint of the inputs go back into the clip.

// Shared by the worker and the GUI thread: the worker writes `progress` at any time and the rest
// before it ends; the GUI thread reads the rest only after the thread finished.
struct FollowResult {
    // The strokes to follow, given before the run and updated by it.
    QJsonArray strokes;
    QJsonObject tracking;
    QString error;
    std::atomic<double> progress{0.0};
};

struct FollowStart {
    Clip clip;
    Asset asset;
    // The source time under the playhead, for strokes drawn without one.
    qint64 referenceTime = 0;
    // The clip's strokes, each with a reference time.
    QJsonArray strokes;
    // The fingerprint of what the tracking would be computed from.
    QString signature;
    // The clip already holds tracking of exactly these inputs.
    bool tracked = false;
};

// The start of following the cut-out of main clip `index` under `playhead`; none for a missing
// asset, a still picture, sound alone or no strokes.
std::optional<FollowStart> followStart(const Project& project, int index, qint64 playhead);

// The fingerprint of following `strokes` over `clip` of `asset`: the media file's path, size and
// modification time with the clip's source range.
QString followSignature(const Asset& asset, const Clip& clip, const QJsonArray& strokes);

// Writes the result into clip `clipId` of `project` (the timeline the run started on). Empty on
// success, else why it was not applied.
QString applyFollowing(Project& project, const QString& clipId, const FollowStart& start, const QJsonArray& strokes,
    const QJsonObject& tracking);

} // namespace tesk::cutoutfollow
