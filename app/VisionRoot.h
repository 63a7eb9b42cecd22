#pragma once

#include <QString>

namespace tesk {

// The vision service folder: the first of `stored`, `<currentDir>/services/vision` and
// `<programDir>/../../../services/vision` that holds a regular file "analyze.py", made
// absolute; empty when none does.
QString findVisionRoot(const QString& stored, const QString& currentDir, const QString& programDir);

// Fills in TESK_VISION_ROOT when it is unset or empty, from the settings key
// "runtime/visionRoot" and the folders above, and stores the folder found back there.
// Returns the folder in effect (empty when none).
QString exportVisionRoot(const QString& currentDir, const QString& programDir);

} // namespace tesk
