#include "editor/EditorController.h"

namespace tesk {

// Closing finalises the project first; the editor stays open when that fails.
void EditorController::closeEditor()
{
    closeAndLeave();
}

// The periodic save writes only when the project changed since the last save.
void EditorController::autoSaveIfChanged()
{
    autoSaveWhenChanged();
}

} // namespace tesk
