#pragma once

#include "editor/History/UndoHistory.h"
#include "model/Project.h"
#include "model/ProjectFileSize.h"
#include "model/settings/SpeedMap.h"

#include <QString>

namespace tesk {

// The open project, the copies kept of it and its undo history.
struct ProjectState {
    // A project is open in the editor.
    bool editing = false;
    // A task that replaces or rewrites the project (an import batch, a media bake, the close's
    // finishing) runs: edits wait for it.
    bool busy = false;
    // The project's file; empty for a project never saved.
    QString path;
    Project project;
    // The project as last written, which tells whether it has unsaved changes.
    Project saved;
    // The project an import or opening batch fills before it becomes the project.
    Project batch;
    // The selection copied by the last copy, with what it uses.
    Project clipboard;
    UndoHistory history;
    // The file length of the projects the commit was last asked about, kept record by record so
    // that a small edit of a large project is measured in what it changed.
    ProjectFileSize fileSize;
    // The speed map the retime, the commit's checks and the speed page read last, so a step of a
    // curve drag reads the curve into a map once; the page reads it in const calls.
    mutable SpeedMapCache speedMaps;
    // `saved` holds a written state of this project.
    bool hasSavedState = false;
    // Set only while closeWithoutSaving runs: the close writes nothing.
    bool closingWithoutSaving = false;
    // The project's media is being copied into its folder, and how far that copy is.
    bool copyingMedia = false;
    double copyProgress = 0.0;
};

} // namespace tesk
