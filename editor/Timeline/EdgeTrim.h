#pragma once

#include "model/Project.h"

#include <QString>
#include <QVariantMap>

namespace tesk {

// The plan of dragging one edge of the last clip (or audio clip) with that
// id to `edge`, on a project laid out explicitly: the edge clamped to the
// minimum length, the source media and the neighbours on the same lane that
// it does not overlap. {valid: false} when the clip, its asset or an
// unlocked lane is missing or the bounds cross; otherwise the ten keys
// valid, id, audio, left, edge, lane, start, length, inPoint, outPoint.
QVariantMap planClipTrim(const Project& project, const QString& id, bool audio, bool left, qint64 edge);

// Applies an accepted plan to every record with its id on a project laid out
// explicitly: fade envelopes stay where they were in the content and fades
// are clamped. The index of the last such record, -1 when none.
int applyClipTrim(Project& project, const QVariantMap& plan);

// The timeline time whose frame the monitor shows for a plan: the new start
// of a left edge, the last millisecond inside the clip for a right edge.
qint64 trimFrameTime(const QVariantMap& plan);

} // namespace tesk
