#include "editor/EditorController.h"

namespace tesk {

// The clip and asset rows for the interface are built with their lists.
QVariantList EditorController::clips() const
{
    return {};
}

QVariantList EditorController::assets() const
{
    return {};
}

} // namespace tesk
