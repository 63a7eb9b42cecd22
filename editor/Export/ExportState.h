#pragma once

#include "editor/Export/ExportVerification.h"

namespace tesk {

// The export commands' state in the controller.
struct ExportState {
    // The online session check that comes before an export.
    ExportVerification verification;
    // The shared export job is exporting selected clips.
    bool clipExportActive = false;
};

} // namespace tesk
