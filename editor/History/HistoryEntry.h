#pragma once

#include "model/Project.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tesk {

// One undo point: the whole project, the selection by ids and the playhead.
// Cheap to hold because the project shares its unchanged containers.
struct HistoryEntry {
    Project project;
    QStringList clipIds;
    QStringList musicIds;
    QStringList textIds;
    QString assetId;
    QString clipId;
    qint64 playhead = 0;
};

} // namespace tesk
