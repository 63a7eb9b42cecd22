#include "editor/EditorController.h"

namespace tesk {

void EditorController::cancelExportVerification()
{
    if (!exportState.exportVerifying)
        return;
    ++exportState.verificationGeneration;
    exportState.exportVerifying = false;
    emit exportVerificationChanged();
}

} // namespace tesk
