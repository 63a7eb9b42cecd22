#pragma once

#include "model/Project.h"

#include <QDir>
#include <QJsonObject>
#include <QString>

// The parts of reading a project file that bring old files to the current form.
namespace tesk::projectmigrations {

// Files of versions 1 and 2 name one media file at the top level; it becomes the
// project's only asset and every clip uses it. Fails only for a version 2 file
// without a clip list.
bool readSingleMedia(const QJsonObject& json, int version, const QDir& projectFolder, Project& project, QString* error);

// Files without "timelineNameDefault" count a name as generated when it is one
// the editor would have made for the timeline's ordinal.
bool generatedTimelineName(const QString& name, qint64 ordinal);

// Adjustment layers used to be clips on an editor-made still "Adjustments/canvas.png";
// such clips get the flag that marks them today.
void markAdjustmentLayers(Project& project);

} // namespace tesk::projectmigrations
