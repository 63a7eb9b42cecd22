#include "editor/EditorController.h"

namespace tesk {

// The portrait worker starts with the vision integration.
void EditorController::warmPortraitWorker()
{
}

} // namespace tesk
