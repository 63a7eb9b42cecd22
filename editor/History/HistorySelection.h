#pragma once

#include "editor/History/HistoryEntry.h"
#include "editor/Selection/SelectionModel.h"

#include <QtGlobal>

namespace tesk {

// The selection and the playhead as the controller holds them: by index.
struct HistorySelection {
    SelectionLists lists;
    SelectionFocus focus;
    qint64 playhead = 0;

    bool operator==(const HistorySelection&) const = default;
};

// An undo point of `project` with `present`, by ids; indices outside the
// project's lists are skipped.
HistoryEntry historyEntry(const Project& project, const HistorySelection& present);

// What restoring `entry` selects in its own project: the ids still there, the
// current clip by id only when no text clip is selected, and the playhead
// kept within [0, playheadLimit].
HistorySelection restoredSelection(const HistoryEntry& entry, qint64 playheadLimit);

} // namespace tesk
