#pragma once

#include <QString>
#include <optional>

namespace tesk {

enum class ExportOutcome { Completed, Failed, Cancelled };

// What the editor tells the user when the shared export job ends. A selection export
// speaks through its own clip operations, so it leaves the status line alone and raises
// no error of its own; its completion is still announced.
struct ExportNotice {
    // The new status line (its source text), or nothing where it stays.
    std::optional<QString> status;
    bool raisesError = false;
    bool announcesCompletion = false;
};

ExportNotice exportNotice(ExportOutcome outcome, bool clipExportActive, const QString& path);

} // namespace tesk
