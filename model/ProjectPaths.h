#pragma once

#include <QDir>
#include <QJsonObject>

namespace tesk {

// Rewrites the file paths held inside a timeline's clip settings (vision and
// portrait folders, grade LUTs, graphic images) between absolute and relative
// form against `directory`. Asset paths and everything in "music" are left alone.
QJsonObject timelineVisionPaths(QJsonObject timeline, const QDir& directory, bool relative);

} // namespace tesk
