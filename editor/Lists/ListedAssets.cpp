#include "editor/Lists/ListedAssets.h"

namespace tesk {

ListedAssets::ListedAssets(const Project& project, const ProjectDiskFacts& disk)
{
    m_assets.reserve(project.assets.size());
    m_index.reserve(project.assets.size());
    // One walk over the library costs less than a look-up in it per asset.
    QHash<QString, QJsonObject> entries;
    entries.reserve(project.library.size());
    for (auto it = project.library.begin(); it != project.library.end(); ++it)
        entries.insert(it.key(), it.value().toObject());
    for (const Asset& asset : project.assets) {
        ListedAsset listed;
        listed.asset = &asset;
        listed.entry = entries.value(asset.id);
        listed.virtualAsset = virtualAssetEntry(listed.entry);
        listed.disk = disk.value(asset.id);
        if (!m_index.contains(asset.id))
            m_index.insert(asset.id, m_assets.size());
        m_assets.append(std::move(listed));
    }
}

const ListedAsset* ListedAssets::find(const QString& assetId) const
{
    const auto found = m_index.constFind(assetId);
    return found == m_index.constEnd() ? nullptr : &m_assets.at(*found);
}

} // namespace tesk
