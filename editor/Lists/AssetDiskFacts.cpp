/*
 * Reads from the disk whether asset files exist and when they were created, for one path or a
 * whole project. TurnDiskFacts keeps the answers for one turn of the event loop, with the path
 * each came from, so a changed path is noticed.
 */
#include "editor/Lists/AssetDiskFacts.h"

#include "platform/LocalFiles.h"

#include <QTimer>

namespace tesk {

AssetDiskFacts assetDiskFacts(const QString& path)
{
    const platform::FileStatus status = platform::fileStatus(path);
    return {status.regularFile, status.exists ? status.createdMs : 0};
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
        // Set before the loop, so further calls in this turn reuse the facts. The queued call has
        // m_turn as its context and is dropped if this object is destroyed first.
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
