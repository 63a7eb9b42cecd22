#pragma once

#include "editor/Selection/SelectionModel.h"
#include "model/Project.h"

#include <QJsonObject>

namespace tesk::automation {

// What the outside agent reads of the open project before it edits: the
// revision a batch must quote, the active timeline in the project file's form,
// the assets (with whether their file is there), the selection by clip ids,
// the playhead and the length. Reads only.
QJsonObject snapshot(const Project& project, const SelectionLists& selection, quint64 revision, qint64 playhead);

} // namespace tesk::automation
