#include "editor/EditorController.h"

namespace tesk {

// Selection exports hook into the shared export job when they are built.
void EditorController::setupClipExports()
{
}

} // namespace tesk
