#include "editor/EditorController.h"
#include "editor/Import/AssetList.h"

namespace tesk {

// The clip and asset rows for the interface are built with their lists.
QVariantList EditorController::clips() const
{
    return {};
}

QVariantList EditorController::assets() const
{
    return assetList(project, importBatch.assetThumbnails);
}

} // namespace tesk
