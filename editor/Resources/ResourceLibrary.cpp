#include "editor/EditorController.h"

namespace tesk {

// The resource library hooks in here when it is built.
void EditorController::setupResources()
{
}

} // namespace tesk
