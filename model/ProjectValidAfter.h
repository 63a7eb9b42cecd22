#pragma once

#include "model/Project.h"

namespace tesk {

// The same answer as `candidate.valid()` for a candidate made from `checked`, a project that
// passed the gate: a snapshot of another timeline equal to the one of that id in `checked`,
// restored against the same assets, library and name, restored then and is not restored again,
// so an edit of the active timeline costs nothing per other timeline.
bool validAfter(const Project& candidate, const Project& checked);

} // namespace tesk
