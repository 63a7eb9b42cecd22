#pragma once

#include "export/ExportRequest.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tesk {

struct Project;

// The folder an export of the project goes to when none was remembered:
// `moviesFolder`/TESK/<safe name, cut to 100 code units>.
QString defaultExportFolder(const QString& moviesFolder, const QString& projectName);

// The platform's movies folder, else the home folder's "Videos".
QString moviesFolder();

// What the export dialog opens with: timeline and output names, the folder (the one
// remembered for `projectPath`, else the default; created if missing), duration, canvas and
// whether there are subtitles.
QVariantMap timelineExportDetails(const Project& project, const QString& projectName, const QString& projectPath);

// Remembers `folder` as the export folder of the project at `projectPath`.
void rememberExportFolder(const QString& projectPath, const QString& folder);
// Remembers `folder` as one an export of a selection writes into, so the start-up sweep also
// looks there for the hidden temporaries a killed export leaves; no project's folder changes.
void rememberSelectionExportFolder(const QString& folder);
// Every export folder remembered for a project or a selection export, without repeats.
QStringList rememberedExportFolders();

// The encoder the preferences chose, read from the settings store when an export starts.
EncoderChoice exportEncoderChoice();

} // namespace tesk
