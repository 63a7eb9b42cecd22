#pragma once

#include "editor/Selection/SelectionModel.h"
#include "model/Project.h"

#include <QVariantList>

namespace tesk {

// What a rubber band over [first, last] (either order) and the covered
// `rows` selects on top of `base`: every item of a covered lane that
// overlaps the span (touching is no hit), and every member of a group one of
// them or of `base` belongs to. Index lists ascending, text ids in project
// order. Rows are maps {lane, audio}; text lane n is written as -100 - n.
SelectionLists marqueeHits(
    const Project& project, const SelectionLists& base, qint64 first, qint64 last, const QVariantList& rows);

} // namespace tesk
