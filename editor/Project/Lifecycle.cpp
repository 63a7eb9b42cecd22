#include "editor/EditorController.h"

namespace tesk {

// Leaving the editor drops the open project's transient work and history.
void EditorController::closeEditor()
{
    cancelClipOperations();
    undoStack.clear();
    redoStack.clear();
    busy = false;
    editing = false;
    emit changed();
}

// Routine saves come with the canonical save.
void EditorController::autoSaveIfChanged() { }

} // namespace tesk
