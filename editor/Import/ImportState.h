#pragma once

#include "editor/Import/ImportBatchState.h"

#include <QString>
#include <QStringList>

namespace tesk {

// Drops, generated media and the properties clipboard.
struct ImportState {
    bool dropBatch = false;
    QString pendingMediaKind;
    QString pendingMediaPath;
    QString mediaProcessKind;
    QStringList deletedMediaPaths;
    bool propertiesCopied = false;
};

} // namespace tesk
