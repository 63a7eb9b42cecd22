#pragma once

#include "editor/Selection/PlacementPlan.h"
#include "model/Project.h"

#include <QFileInfo>
#include <QString>

// What the drop planner and the selection move planner share: how a plan says no, how a placed
// piece is named and which lane count a kind of lane uses.
namespace tesk::placement {

// A plan that does not hold, with the sentence the interface shows.
inline PlacementPlan refusal(const QString& message)
{
    return PlacementPlan::refused(message);
}

// The file name of an asset's media, as a plan names the pieces it places; empty without the asset.
inline QString assetName(const Project& project, const QString& assetId)
{
    const Asset* asset = project.asset(assetId);
    return asset ? QFileInfo(asset->path).fileName() : QString();
}

// Video lanes and audio lanes a timeline may hold, each.
inline constexpr int kMaxLanes = 32;

inline int& laneCount(Project* project, bool audio)
{
    return audio ? project->audioLaneCount : project->videoLaneCount;
}

} // namespace tesk::placement
