#pragma once

#include "editor/Selection/SelectionModel.h"
#include "model/Project.h"

namespace tesk {

// The shortest length a cut or an edge trim leaves a main clip:
// max(1, ceil(1000 / frameRate)) ms.
qint64 oneFrameMs(double frameRate);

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
