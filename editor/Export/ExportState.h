#pragma once

namespace tesk {

// The online session check that comes before an export.
struct ExportState {
    bool exportVerifying = false;
    int verificationGeneration = 0;
    // The shared export job is exporting selected clips.
    bool clipExportActive = false;
};

} // namespace tesk
