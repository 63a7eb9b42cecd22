#pragma once

#include "editor/Selection/SelectionModel.h"
#include "model/Project.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace tesk {

// Markers (and keyframes) of clips and audio clips are stored in source-media
// ms so they stay with the media through moves, trims and splits. Source time
// m is visible when inMs <= m < outMs, at this distance from the clip's start
// (mirrored for a reversed clip).
template <typename AnyClip> std::optional<qint64> visibleOffset(const AnyClip& clip, qint64 m)
{
    if (m < clip.inMs || m >= clip.outMs)
        return std::nullopt;
    return clip.reversed ? clip.outMs - 1 - m : m - clip.inMs;
}

// The source time shown at distance d from the clip's start, 0 <= d < length.
template <typename AnyClip> qint64 sourceTimeAt(const AnyClip& clip, qint64 d)
{
    return clip.reversed ? clip.outMs - 1 - d : clip.inMs + d;
}

// Most markers one clip may carry.
inline constexpr int kClipMarkerLimit = 1024;

// The marker-list rule shared by clips, audio clips and text clips: "clear",
// "remove", "toggle" and "move"; true when the list changed. A toggle removes
// `offset` when present and otherwise inserts `target` at its sorted place.
bool editMarker(QList<qint64>& markers, const QString& action, qint64 offset, qint64 target);

// The marker strip's command on every record with that id on an unlocked
// lane whose distances `offset` and `target` both lie inside it; true when a
// list changed.
bool editClipMarkerIn(Project& project, const QString& id, const QString& action, qint64 offset, qint64 target);

// Toggles a marker at timeline `time` on every selected record it falls in,
// skipping locked lanes and the clips and audio clips `busy` names; true when
// a list changed.
bool markSelectedIn(
    Project& project, const SelectionLists& selection, qint64 time, const std::function<bool(const QString&)>& busy);

} // namespace tesk
