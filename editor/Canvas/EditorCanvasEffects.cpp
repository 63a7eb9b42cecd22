#include "editor/EditorController.h"

namespace tesk {

// Stabilisation and motion blur arrive with the clip effects; until then no
// clip has effect settings to process.
void EditorController::processVisualEffects()
{
}

} // namespace tesk
