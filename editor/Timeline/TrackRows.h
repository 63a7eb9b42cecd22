#pragma once

#include "model/Project.h"

#include <QList>
#include <QVariantList>

namespace tesk {

// The video and audio rows of a project, top to bottom: one map per lane in
// use with `audio`, `lane`, `occupied`, `type` and `state`.
QVariantList rowsFor(const Project& project);

// The row number of text lane `lane` in the timeline's hit tests: text lane 0 is -100.
inline constexpr int kTextRowBase = -100;

// Whether a clip covers `time`, in [start, start + length), on a row of the timeline: a row at or
// below kTextRowBase is text lane kTextRowBase - row, `audio` the audio lane `lane`, else the
// video lane `lane`.
bool rowHoldsClipAt(const Project& project, qint64 time, bool audio, int lane);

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
