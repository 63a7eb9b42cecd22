#pragma once

#include "editor/Export/ExportVerification.h"

#include <QString>

namespace tesk {

// The export commands' state in the controller.
struct ExportState {
    // The online session check that comes before an export.
    ExportVerification verification;
    // The shared export job is exporting selected clips.
    bool clipExportActive = false;
    // The file the last export wrote.
    QString lastPath;
};

} // namespace tesk
