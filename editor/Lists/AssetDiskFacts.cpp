#include "editor/Lists/AssetDiskFacts.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace tesk {

AssetDiskFacts assetDiskFacts(const QString& path)
{
    const QFileInfo file(path);
    AssetDiskFacts facts;
    // One status query answers both; a path that is not there is no file.
    facts.regularFile = file.isFile();
    if (file.exists()) {
        // The file's own time in UTC: the local time QFileInfo gives costs two time-zone
        // conversions per file.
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

const ProjectDiskFacts& TurnDiskFacts::of(const Project& project)
{
    if (!m_fresh) {
        m_paths.clear();
        m_facts.clear();
        m_fresh = true;
        // Queued, so it runs once control is back in the event loop: the next turn looks again.
        QTimer::singleShot(0, &m_turn, [this] { m_fresh = false; });
    }
    for (const Asset& asset : project.assets) {
        const auto looked = m_paths.constFind(asset.id);
        if (looked != m_paths.constEnd() && *looked == asset.path)
            continue;
        m_paths.insert(asset.id, asset.path);
        m_facts.insert(asset.id, assetDiskFacts(asset.path));
    }
    return m_facts;
}

} // namespace tesk
