#include "editor/Lists/AssetDiskFacts.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace tesk {

AssetDiskFacts assetDiskFacts(const QString& path)
{
    const QFileInfo file(path);
    AssetDiskFacts facts;
    // One status query answers both; a path that is not there is no file.
    facts.regularFile = file.isFile();
    if (file.exists()) {
        // The file's own time in UTC: the local time QFileInfo gives costs two time-zone
        // conversions per file on every change.
        const QDateTime born = QFile(path).fileTime(QFileDevice::FileBirthTime);
        facts.createdMs = born.isValid() ? born.toMSecsSinceEpoch() : qint64(0);
    }
    return facts;
}

ProjectDiskFacts projectDiskFacts(const Project& project)
{
    ProjectDiskFacts facts;
    facts.reserve(project.assets.size());
    for (const Asset& asset : project.assets)
        facts.insert(asset.id, assetDiskFacts(asset.path));
    return facts;
}

} // namespace tesk
