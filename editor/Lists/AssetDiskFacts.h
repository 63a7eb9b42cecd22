#pragma once

#include "model/Project.h"

#include <QHash>
#include <QString>

namespace tesk {

// What the disk says of an asset's file. The lists ask at every build and watch no files.
struct AssetDiskFacts {
    bool regularFile = false;
    // The file's creation time, 0 without one (or without a file).
    qint64 createdMs = 0;
    bool operator==(const AssetDiskFacts&) const = default;
};

AssetDiskFacts assetDiskFacts(const QString& path);

// The facts of every asset of the project by id: one look at each file, shared by the lists
// that one change refreshes.
using ProjectDiskFacts = QHash<QString, AssetDiskFacts>;
ProjectDiskFacts projectDiskFacts(const Project& project);

} // namespace tesk
