#pragma once

#include "editor/Selection/SelectionModel.h"
#include "model/Project.h"

namespace tesk {

// The shortest length a cut or an edge trim leaves a main clip:
// max(1, ceil(1000 / frameRate)) ms.
qint64 oneFrameMs(double frameRate);

// Cuts the main clip `clip`, explicitly placed, at timeline time `time`: it keeps what lies
// before and the returned right piece, under a new id, starts at `time` with the rest. The
// right piece has no fade in and no seam of its own; envelopes and fades follow their pieces.
Clip cutMainClip(Clip& clip, qint64 time);

// The seam on the right of clip `from` now belongs to clip `to`: every seam transition in
// `clips` whose left side is `from` names `to` instead.
void handOverSeams(QList<Clip>& clips, const QString& from, const QString& to);

// Cuts the targets at `time` into a left piece (the record itself) and a new
// right piece appended to its list: main clips keeping at least one frame on
// each side, audio clips and (with `texts`) the selected text clips anywhere
// strictly inside. Locked lanes are skipped. `project` is laid out
// explicitly. True when something was cut.
bool splitIn(Project& project, const SelectionLists& targets, qint64 time, bool texts);

// Removes what lies before (`left`) or after the playhead of every selected
// record it passes strictly through; text clips on locked text lanes stay.
// `project` is laid out explicitly. True when something was trimmed.
bool trimIn(Project& project, const SelectionLists& selection, qint64 playhead, bool left);

} // namespace tesk
