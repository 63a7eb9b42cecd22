#pragma once

#include "export/ExportRequest.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tesk {

struct Project;
class UserLibraries;

// The folder an export of the project goes to when none was remembered:
// `moviesFolder`/TESK/<safe name, cut to 100 code units>.
QString defaultExportFolder(const QString& moviesFolder, const QString& projectName);

// The platform's movies folder, else the home folder's "Videos".
QString moviesFolder();

// What the export dialog opens with: timeline and output names, the folder (`rememberedFolder`,
// the one remembered for the project, else the default; created if missing), duration, canvas
// and whether there are subtitles.
QVariantMap timelineExportDetails(const Project& project, const QString& projectName, const QString& rememberedFolder);

// Remembers `folder` as one an export of a selection writes into, so the start-up sweep also
// looks there for the hidden temporaries a killed export leaves; no project's folder changes.
void rememberSelectionExportFolder(UserLibraries& libraries, const QString& folder);
// The stored export folders (UserLibraries::exportFolders) without repeats or empty entries.
QStringList rememberedExportFolders(const QStringList& stored);

// The encoder the preferences chose, read from the settings store when an export starts.
EncoderChoice exportEncoderChoice();

} // namespace tesk
