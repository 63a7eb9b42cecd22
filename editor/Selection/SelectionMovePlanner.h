#pragma once

#include "editor/Selection/PlacementPlanner.h"
#include "editor/Selection/SelectionModel.h"

#include <QVariantMap>
#include <functional>

namespace tesk {

// What the move planner reads of the editor besides the working copy.
struct SelectionMoveContext {
    SelectionLists selection;
    // The selection summary's `locked`: busy or on a locked lane.
    bool locked = false;
    // The editor's project as it stands; clip kinds on a target lane are read here.
    const Project* current = nullptr;
    std::function<bool(const Project&)> preservesBusyClips;
    // What the placement planner reads when the selection moves out of one video or audio row.
    PlacementContext placement;
};

// Plans moving the selection so that its earliest item starts at `position`
// and the item `anchor` lands on row `row` (text rows first, then the video
// and audio rows), or with `insertion` into fresh lanes in the gap above
// that row; every item keeps its row and time distance to the others.
// Changes `project` into the result; callers pass a copy.
PlacementPlan planSelectionPlacement(Project* project, qint64 position, int row, bool insertion, const QString& anchor,
    bool commit, const SelectionMoveContext& context);

} // namespace tesk
