#pragma once

#include "editor/Selection/SelectionModel.h"
#include "model/Project.h"

namespace tesk {

// What the selection becomes after a change of the clip lists.
struct RestoredSelection {
    SelectionFocus focus;
    // No text stays selected; the clip or audio list holds the current item alone.
    SelectionLists lists;
    // A positioned project keeps its playhead and re-derives the clip under it; a sequential
    // one moves it to `position`, the start of the current clip, or to 0 with the monitor
    // emptied when no clip is left.
    bool keepPlayhead = false;
    bool clearMonitor = false;
    qint64 position = 0;

    bool operator==(const RestoredSelection&) const = default;
};

// The current clip moves to the nearest valid index (the last one when it fell off the end), a
// music index that left the list is dropped, and the library asset follows the current clip or
// music clip. An inspected clip keeps the lists empty: the inspector goes on showing it.
RestoredSelection restoredSelection(const Project& project, const SelectionFocus& before);

} // namespace tesk
