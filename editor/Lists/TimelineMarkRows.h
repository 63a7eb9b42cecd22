#pragma once

#include "editor/Lists/KeyedRowModel.h"

#include <QList>
#include <QVariantList>

namespace tesk {

// The roles of the seam transitions' rows: "seamId", "time", "lane", "duration", "maximum",
// "name", and "start" and "length" spanning the transition around its cut.
QList<QByteArray> seamRowRoles();
// The rows of the seam maps `seams` (as `seamTransitionList` gives them), known by seam id.
QList<KeyedRow> seamRowsOf(const QVariantList& seams);

// The roles of the ruler markers' rows: "time", "number" (1 for the first marker), and "start"
// and "length" (the time, 0).
QList<QByteArray> markerRowRoles();
// The rows of the ascending marker times `markers`. A marker is known by its time and how many
// markers before it sit at the same time, so a moved marker leaves one row and enters another.
QList<KeyedRow> markerRowsOf(const QList<qint64>& markers);

} // namespace tesk
