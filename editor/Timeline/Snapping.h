#pragma once

#include "editor/Selection/SelectionModel.h"
#include "model/Project.h"

#include <QList>
#include <QVariantList>

namespace tesk {

// Capture radius of a snap: 8 screen pixels at `pixelsPerSecond`, in ms.
double snapRadius(double pixelsPerSecond);

// One time of a drag that may be moving the selection: pulled onto the
// timeline start, the playhead, timeline markers, clip edges and keyframes
// and audio-clip edges, never onto a moving selection's own edges; never
// before 0. Off while auto-snap is off or without a positive zoom.
qint64 snapTimelineTime(const Project& project, qint64 playhead, const SelectionLists& selection, qint64 time,
    double pixelsPerSecond, bool moving);

// Every pointer snap candidate of the project, ascending, without repeats:
// 0, timeline markers, the edges, keyframes and visible markers of clips and
// audio clips, the edges and markers of text clips. The playhead is no
// candidate, so the list stays valid while it moves.
QList<qint64> pointerSnapCandidates(const Project& project);

// The candidate nearest to `time` within `radius` (strictly), the earlier
// one on a tie; `time` itself when none is that close.
qint64 nearestCandidate(const QList<qint64>& sorted, qint64 time, double radius);

struct BlockSnap {
    qint64 start = 0;
    bool snapped = false;
    // The candidate hit, -1 for none.
    qint64 guide = -1;
};

// Where a dragged block starts so that one of its edges lands on a
// candidate: a library drag of `assets` (indices, each asset once) or, with
// `moving`, the selection. A block is never placed before 0.
BlockSnap snapBlock(const Project& project, qint64 playhead, const SelectionLists& selection,
    const QVariantList& assets, bool moving, qint64 time, double pixelsPerSecond);

} // namespace tesk
