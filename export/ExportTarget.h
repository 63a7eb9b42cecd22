#pragma once

#include "model/Project.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace tesk {

// Why an export may not write `target`, or an empty string when it may: a
// format outside `formats` or a folder that does not exist gives `badPlace`;
// an existing file (or link) and a path of the project's own media are never
// written over.
QString exportTargetRefusal(
    const QFileInfo& target, const QStringList& formats, const QString& badPlace, const Project& work);

} // namespace tesk
