#pragma once

#include "model/Project.h"

#include <QList>
#include <QVariantList>

namespace tesk {

// The video and audio rows of a project, top to bottom: one map per lane in
// use with `audio`, `lane`, `occupied`, `type` and `state`.
QVariantList rowsFor(const Project& project);

// Clips and audio clips of `after` whose start differs from `before`, as
// {`id`, `audio`, `start`}: clips first, then audio clips, in the order of
// `after`. New items are never listed, nor (with skipSelected) the items at
// the given indices of `before`.
QVariantList shiftedPositions(const Project& before, const Project& after, const QList<int>& clipIndices,
    const QList<int>& audioIndices, bool skipSelected);

// What the main-track magnet would move if the selected clips were lifted
// off the timeline; empty unless the main track is an unlocked video track
// with its magnet on and a clip is selected.
QVariantList liftedMainPositions(const Project& project, const QList<int>& clipIndices, const QList<int>& audioIndices);

} // namespace tesk
