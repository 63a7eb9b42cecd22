#include "editor/EditorController.h"

namespace tesk {

// Closing finalises the project first; the editor stays open when that fails.
bool EditorController::closeEditor()
{
    return closeAndLeave();
}

// The periodic save writes only when the project changed since the last save.
bool EditorController::autoSaveIfChanged()
{
    return autoSaveWhenChanged();
}

} // namespace tesk
