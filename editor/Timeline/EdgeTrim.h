#pragma once

#include "model/Project.h"

#include <QString>
#include <QVariantMap>

namespace tesk {

// Where one dragged edge leaves a clip (or audio clip).
struct TrimPlan {
    // False when the clip, its asset or an unlocked lane is missing or the bounds cross; the
    // other fields are then empty.
    bool valid = false;
    QString id;
    bool audio = false;
    bool left = false;
    // The dragged edge after clamping.
    qint64 edge = 0;
    int lane = 0;
    qint64 start = 0;
    qint64 length = 0;
    qint64 inMs = 0;
    qint64 outMs = 0;

    // The plan as the timeline's trim handles read it: {valid: false} when refused, otherwise
    // valid, id, audio, left, edge, lane, start, length, inPoint, outPoint.
    QVariantMap toMap() const;
    bool operator==(const TrimPlan&) const = default;
};

// The plan of dragging one edge of the last clip (or audio clip) with that
// id to `edge`, on a project laid out explicitly: the edge clamped to the
// minimum length, the source media and the neighbours on the same lane that
// it does not overlap.
TrimPlan planClipTrim(const Project& project, const QString& id, bool audio, bool left, qint64 edge);

// Applies an accepted plan to every record with its id on a project laid out
// explicitly: fade envelopes stay where they were in the content and fades
// are clamped. The index of the last such record, -1 when none.
int applyClipTrim(Project& project, const TrimPlan& plan);

// The timeline time whose frame the monitor shows for a plan: the new start
// of a left edge, the last millisecond inside the clip for a right edge.
qint64 trimFrameTime(const TrimPlan& plan);

} // namespace tesk
