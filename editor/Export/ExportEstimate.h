#pragma once

#include "export/ExportRequest.h"

#include <QString>
#include <QVariantMap>

namespace tesk {

struct Project;

// What the export dialog shows for the outputs it chose: duration, predicted bytes and seconds
// of work. Pure arithmetic over the project in memory, cheap enough for every settings change.
QVariantMap exportEstimate(const Project& project, const ExportRequest& request);

// The refusal of an export whose estimated size does not fit the free space left where
// `folder` lies; empty when it fits or the system cannot tell.
QString exportSpaceRefusal(const Project& project, const QVariantMap& settings, const QString& folder);
// That refusal's sentence for an export of about `bytes`.
QString exportSpaceText(double bytes);

// A project name made safe as a folder name on every platform ("TESK" when nothing is left).
QString exportOutputName(const QString& projectName);

} // namespace tesk
