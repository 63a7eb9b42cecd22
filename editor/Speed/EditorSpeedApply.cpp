#include "editor/EditorController.h"

namespace tesk {

// Speed curves are applied once the speed inspector exists; nothing is pending before.
bool EditorController::applySpeedSettings()
{
    return false;
}

} // namespace tesk
