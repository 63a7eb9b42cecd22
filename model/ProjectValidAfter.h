#pragma once

#include "model/Project.h"
#include "model/settings/SpeedMap.h"

namespace tesk {

// The same answer as `candidate.valid()` for a candidate made from `checked`, a project that
// passed the gate: a snapshot of another timeline equal to the one of that id in `checked`,
// restored against the same assets, library and name, restored then and is not restored again,
// so an edit of the active timeline costs nothing per other timeline.
bool validAfter(const Project& candidate, const Project& checked);
// The same answer, reading a clip's length limit from the map `speedMaps` keeps when it was made
// of that clip's settings.
bool validAfter(const Project& candidate, const Project& checked, const SpeedMapCache& speedMaps);

// The same answer for a candidate whose text clips are those of `checked`, unchanged and in the
// same order, with new ones added at the end and nothing else of the text tracks changed: only
// the added clips are checked against the others. The caller knows this of its candidate (a
// debug build checks it).
bool validAfterAddingTexts(const Project& candidate, const Project& checked);

} // namespace tesk
