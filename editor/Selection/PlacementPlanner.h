#pragma once

#include "editor/Selection/PlacementPlan.h"
#include "model/Project.h"

#include <QList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

namespace tesk {

// What the planner reads of the editor besides the working copy.
struct PlacementContext {
    // The present selection; a move carries these items.
    QList<int> selectedClips;
    QList<int> selectedAudio;
    bool textsSelected = false;
    // A selected item has a background operation.
    bool selectionBusy = false;
    // False when the planned project would drop or alter a busy item.
    std::function<bool(const Project&)> preservesBusyClips;
    // The editor's project as it stands, when the planned one is made from it: the other
    // timelines it left alone are not checked again.
    const Project* current = nullptr;
};

// The lane code of a request for new lanes inserted at display row `row`
// of the video and audio rows.
inline constexpr int kInsertLaneBase = 200;

// Plans dropping assets (indices into the asset list) or moving the present
// selection to `position` on the lane code `lane`, changing `project` into
// the result whether or not the plan holds; a plan onto one lane says its
// lane drop. `commit` also demands a project that passes Project::valid.
PlacementPlan planPlacement(Project* project, const QVariantList& assets, bool moving, qint64 position, int lane,
    bool commit, const PlacementContext& context);

} // namespace tesk
