#pragma once

#include "model/Project.h"

#include <QStringList>

namespace tesk {

// Packs the main track of `project` from time 0 in start order when its
// magnet is on and the track is not locked. With linkage on, the records of
// the other unlocked tracks follow the main-track record they lie after.
// A result that fails Project::valid leaves the project exactly as it was
// and answers false; true otherwise, also when there was nothing to pack.
bool packMainTrack(Project* project);

// Ids of the records on one track, in list order: audio clips for "audio",
// text clips for "text", main clips of that track kind otherwise.
QStringList trackRecordIds(const Project& project, const QString& kind, int lane);

} // namespace tesk
