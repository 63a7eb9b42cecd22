#pragma once

#include "export/ExportRequest.h"

#include <QString>
#include <QVariantMap>

namespace tesk {

struct Project;

// What the export dialog shows for the outputs it chose: duration, predicted bytes and seconds
// of work. Pure arithmetic over the project in memory, cheap enough for every settings change.
QVariantMap exportEstimate(const Project& project, const ExportRequest& request);

// The settings-store key of a project's last export folder: the digest of its exact path.
QString exportFolderKey(const QString& projectPath);

// A project name made safe as a folder name on every platform ("TESK" when nothing is left).
QString exportOutputName(const QString& projectName);

} // namespace tesk
